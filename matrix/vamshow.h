// The show grid: what the grid window of the show command displays and edits
// (its rows, columns, fixed rows, first shown cell, titles and a copy of the
// loaded view), kept in the engine so that any window layer can draw it.
#pragma once

#include <string>
#include <vector>

#include "series/kdate.h"

class VamFile;

struct ShowGrid {
    VamFile* bank = nullptr;  // the VAM file whose view is shown
    int slot = 0;             // its bank-letter index (0 for a)
    std::string entry;        // the entry's name
    char view = 'x';          // 'x' vector, 'r' row, 'c' column, 'y' one period
    float line = 0;           // row, column or period of the view
    KDate linedate;           // the period of a 'y' view
    std::string caption;      // the VAM file's title

    // The grid: counts include the fixed rows and the two title columns.
    int rowcount = 0;
    int colcount = 0;
    int fixedrows = 0;
    int defaultwidth = 80;
    int col0width = 25;
    int col1width = 80;
    int toprow = 0;   // first shown row
    int leftcol = 0;  // first shown column
    int datarows = 0;
    int datacols = 0;

    std::vector<std::string> rowtitles;
    std::vector<std::string> coltitles;

    // Copy of the loaded view: lines of width values (for 'y' rows x columns,
    // otherwise periods x elements: each element a grid row, each period a
    // grid column).
    int lines = 0;
    int width = 0;
    std::vector<float> data;

    bool modal = false;         // shown modally (the command came from a script)
    bool keptonscreen = false;  // moved inside the screen before a modal show
    bool freeonclose = false;   // freed, not hidden, when it closes
    bool closed = false;        // the user closed it
    bool changed = false;       // edited since the last save

    float value(int t, int c) const {
        return data[static_cast<size_t>(t - 1) * static_cast<size_t>(width) + static_cast<size_t>(c - 1)];
    }
    // An edit of line t, value c (both from 1): 0, or -1 outside the copy.
    int setvalue(int t, int c, float v);
    // Writes the copy into the bank's loaded view when that is still the view
    // shown, and marks the view edited: 0, or -1 when the view has changed.
    int save();
};

// The one grid window of the program, or null.
extern ShowGrid* ShowFm;
// The default column width of the show options.
extern int showcolwidth;
// The window layer shows the grid (modal: wait until it is closed); unset in
// the headless program, where the grid exists only as this model.
extern void (*showgridhook)(ShowGrid& grid, bool modal);
// Told before the grid is freed, so that the window can ask whether to save
// its edits while the VAM file still holds the view; unset headless.
extern void (*showgridclosehook)(ShowGrid& grid);
// Frees the grid window (it is marked to be freed when it closes).
void closeshowgrid();
