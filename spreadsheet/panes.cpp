// How the open worksheet is shown: frozen panes, merged cells, raised and
// lowered characters of a cell, and the gridlines of its window.
#include <cctype>
#include <cstdlib>

#include "lang/output.h"
#include "spreadsheet/excel.h"

namespace {

// Changes how the open worksheet is shown by turning text or small numbers into calls on the sheet
// backend. The text helpers sort out row and column arguments and throw SheetError for bad ones,
// and backend refusals arrive the same way; the Excel methods catch these, print a message and
// return -1. Pane and merge work goes through the window's selection, so the selection moves as a
// side effect, and in setFreeze the order of the calls decides the result.
bool panenumchar(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }

// A row or a scroll position given as text must be a whole number.
int wholeNumber(const std::string& text) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Nothing may follow the digits: "3.5" stops at the point and is refused, "+7" gives 7, and
    // "-2" parses but falls below 1.
    if (end == text.c_str() || *end != 0 || v < 1 || v > 1048576) throw SheetError("not a row");
    return static_cast<int>(v);
}

// Column letters that name a column of A to IV, all of them read.
bool wholeColumn(const std::string& letters) {
    const int n = Excel::ColLettersToNum(letters);
    // Empty text yields no column number and stops here. Two letters can still reach ZZ, which is
    // 702, so the last line holds the limit: IV is 256 and passes, IW is 257 and fails.
    if (n < 1 || letters.size() > 2) return false;
    for (char c : letters)
        if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    return n <= 256;
}

}  // namespace

// The shape of position picks the case: "off" unfreezes, "5" is a row, "C" a column, "B12" a cell.
// Position is checked before the old freeze is lifted, so a bad one leaves the panes as they were;
// a bad scroll argument is found later, when the panes may already have changed.
int Excel::setFreeze(const std::string& position, const std::string& rowBefore, const std::string& columnBefore,
                     const std::string& columnAfter, const std::string& rowAfter) {
    if (!hasWorksheet || worksheet == 0) {
        rprintf("Error:  in 'setFreeze,' worksheet is not open.\n");
        return -1;
    }
    try {
        SheetBackend& app = *application;
        app.activate(worksheet);
        if (position == "off") {
            app.setFreezePanes(worksheet, false);
            return 0;
        }
        CellBlock b;
        auto scrollColumn = [&](const std::string& letters) {
            const int n = ColLettersToNum(letters);
            if (n < 1) throw SheetError("no such column");
            app.setScrollColumn(worksheet, n);
        };
        // Signs and points count as number characters, so "-3" or "3.5" comes here and wholeNumber
        // refuses it, instead of being tried as column letters.
        if (!position.empty() && panenumchar(position.front())) {
            const int r = wholeNumber(position);
            app.setFreezePanes(worksheet, false);
            if (!rowBefore.empty()) app.setScrollRow(worksheet, wholeNumber(rowBefore));
            // The backend freezes at the first cell of the selection, so the block must be
            // selected before the call; afterwards the selection shrinks to the one cell in column
            // A.
            range("A", r, "Z", r, b);
            app.select(b);
            app.setFreezePanes(worksheet, true);
            range("A", r, "A", r, b);
            app.select(b);
        } else if (!position.empty() && panenumchar(position.back())) {
            // Walks back over the trailing number characters; digits ends as the count of
            // characters before them. "B12" goes from 3 to 1, giving letters "B" and row text
            // "12".
            size_t digits = position.size();
            while (digits > 0 && panenumchar(position[digits - 1])) --digits;
            const std::string letters = position.substr(0, digits);
            if (!wholeColumn(letters)) throw SheetError("no such column");
            const int r = wholeNumber(position.substr(digits));
            app.setFreezePanes(worksheet, false);
            if (!columnBefore.empty()) scrollColumn(columnBefore);
            if (!rowBefore.empty()) app.setScrollRow(worksheet, wholeNumber(rowBefore));
            range(letters, r, letters, r, b);
            app.select(b);
            app.setFreezePanes(worksheet, true);
            app.select(b);
        } else {
            if (!wholeColumn(position)) throw SheetError("no such column");
            app.setFreezePanes(worksheet, false);
            if (!columnBefore.empty()) scrollColumn(columnBefore);
            range(position, 1, position, 1000, b);
            app.select(b);
            app.setFreezePanes(worksheet, true);
            range(position, 1, position, 1, b);
            app.select(b);
        }
        // These scrolls follow the freeze, while the "before" ones set what the window shows at
        // the moment of freezing. With "off" the method has returned already and scroll arguments
        // are ignored.
        if (!columnAfter.empty()) scrollColumn(columnAfter);
        if (!rowAfter.empty()) app.setScrollRow(worksheet, wholeNumber(rowAfter));
        return 0;
    } catch (const std::exception&) {
        rprintf("Error:  in Excel::Freeze().\n");
        return -1;
    }
}

int Excel::setMerge(const std::string& c1, const std::string& r1, const std::string& c2, const std::string& r2,
                    bool merge) {
    if (!hasWorksheet || worksheet == 0) {
        rprintf("Error:  in 'setMerge,' worksheet is not open.\n");
        return -1;
    }
    try {
        CellBlock b;
        // The rows are converted inside the try, so text that is no row ends in the message and -1
        // before anything is selected or merged.
        range(c1, wholeNumber(r1), c2, wholeNumber(r2), b);
        application->select(b);
        application->setMerged(b, merge);
        return 0;
    } catch (const std::exception&) {
        rprintf("Error:  in Excel::setMerge().\n");
        return -1;
    }
}

// The backend counts start from 1; subscript true lowers the characters and false raises them. The
// text argument serves the error message and is not written to the cell.
int Excel::Superscript(const std::string& col, int row, int start, int length, bool subscript,
                       const std::string& text) {
    if (!hasWorksheet || worksheet == 0) {
        rprintf("Error:  in 'XL Superscript \"%s\",\nworksheet is not open.\n", text.c_str());
        return -1;
    }
    try {
        CellBlock b;
        range(col, row, col, row, b);
        application->select(b);
        application->raiseCharacters(b, start, length, subscript);
        return 0;
    } catch (const std::exception&) {
        rprintf("Error:  in Excel::Superscript().\n");
        return -1;
    }
}

int Excel::setGridlines(int show, const char* colour) {
    if (!application || !hasWorkbook || !hasWorksheet || worksheet == 0) return -1;
    try {
        // A negative show leaves the gridlines' visibility alone, and a null colour leaves their
        // colour: show -1 with "255" passes on just the colour 255.
        if (show >= 0) application->setGridlines(worksheet, show != 0);
        if (colour) application->setGridlineColor(worksheet, std::strtol(colour, nullptr, 10));
        return 0;
    } catch (const std::exception&) {
        rprintf("\nError:  cannot change gridlines settings.\n");
        return -1;
    }
}
