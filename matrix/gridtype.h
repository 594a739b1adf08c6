// gridtype: several series side by side, one column a series and one row a
// date, into the Mattype Display window and, when asked, into a text file.
// The table is module state shared by the command and the window.
#pragma once

#include <string>
#include <vector>

#include "lang/cmdtable.h"
#include "series/kdate.h"

// At most this many series a table.
constexpr int kGridMaxSeries = 400;

struct GridTable {
    std::vector<std::string> names;  // at most 32 characters each
    std::vector<int> precision;      // decimals of each series (0 to 10)
    std::vector<float> values;       // rows x names.size(), row by row
    int rows = 0;                    // number of dates
    KDate gridstart;                 // the first date

    int count() const { return static_cast<int>(names.size()); }
    float value(int r, int c) const {
        return values[static_cast<size_t>(r) * names.size() + static_cast<size_t>(c)];
    }
    // The text of grid cell (row, col): row 0 the names under "Dates", column
    // 0 the dates "%9.3f ", the rest each value in its series' format.
    std::string celltext(int row, int col) const;
};

// The table the window shows (empty when none).
extern GridTable gridtable;
// The window layer takes the new table (into gridtable) and shows it, modal
// when a script runs; unset in the headless program, where the table is kept
// as the last one made.
extern void (*gridtypehook)(GridTable&& table, bool modal);

CmdStatus gridtycmd(CmdSource* src, const CmdEntry& e);
