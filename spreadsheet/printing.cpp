// Page set-up and printing of the open sheet: the print area, the page
// orientation, and printing the worksheet (or else the chart sheet).
#include <algorithm>

#include "lang/output.h"
#include "spreadsheet/excel.h"

// Sets up and prints the open sheet through the backend. The two set-up methods need an open
// worksheet, while printing falls back to the chart sheet. Without a usable sheet they return -1
// silently; a failure thrown by the backend is printed and also gives -1.
int Excel::setWorksheetPrintArea(const std::string& c1, int r1, const std::string& c2, int r2) {
    if (!hasWorksheet || worksheet == 0) return -1;
    try {
        CellBlock b;
        b.sheet = worksheet;
        if (r1 <= 0 || r2 <= 0) {
            // No rows: the print area goes.
            b.row1 = 1;
            b.row2 = 0;
        } else {
            const int a = ColLettersToNum(c1), z = ColLettersToNum(c2);
            if (a < 1 || z < 1) throw SheetError("no such cell");
            // The corners may come in any order, but a block needs first <= last: D10 and B2
            // become columns 2 to 4, rows 2 to 10.
            b.col1 = std::min(a, z);
            b.col2 = std::max(a, z);
            b.row1 = std::min(r1, r2);
            b.row2 = std::max(r1, r2);
        }
        application->setPrintArea(b);
        return 0;
    } catch (const std::exception&) {
        rprintf("Error:  in Excel::setWorksheetPrintArea().\n");
        return -1;
    }
}

int Excel::setWorksheetOrientation(const std::string& orientation) {
    if (!hasWorksheet || worksheet == 0) return -1;
    try {
        // The match is exact and case-sensitive; other text turns landscape off.
        application->setLandscape(worksheet, orientation == "landscape");
        return 0;
    } catch (const std::exception&) {
        rprintf("Error:  in Excel::setWorksheetOrientation().\n");
        return -1;
    }
}

int Excel::PrintSheet() {
    const bool sheet = hasWorksheet && worksheet != 0;
    if (!sheet && !(hasChart && chartsheet != 0)) return -1;
    try {
        // With both kinds of sheet open, the worksheet is the one printed.
        application->printSheet(sheet ? worksheet : chartsheet);
        return 0;
    } catch (const std::exception&) {
        rprintf("Error:  in Excel::PrintSheet().\n");
        return -1;
    }
}
