// print, type, p, t (mode 'y': results pane, grid and save file) and sprint,
// stype (mode 'n': the save file alone): a series or an expression in
// parentheses over the print dates, as rows of dated values.
#pragma once

#include <string>
#include <vector>

#include "lang/cmdtable.h"

CmdStatus prcmd(CmdSource* src, const CmdEntry& e);
// The handler itself, for the print menu (src null) and the update command.
int prcmdmode(CmdSource* src, char mode);
// Prints the series name (label shown for the temporary series of an expression).
int prseries(const char* name, char mode, const char* label, CmdSource* src);

// The print grid: what the window of print and type shows. Column 0 holds the
// date of each row, the other columns its values.
struct PrintGrid {
    std::string caption;
    int cols = 0;
    int rows = 0;
    std::vector<std::vector<std::string>> cells;  // rows x cols
    void reset(const std::string& cap, int ncols);
    void set(int row, int col, const std::string& text);
};
extern PrintGrid printgrid;
