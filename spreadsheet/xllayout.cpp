// The xl sub-commands that change the layout of the open worksheet: column
// widths and row heights, deleting a column or a row, merged cells and frozen
// panes. The sheet's own numbers of rows and columns bound every position.
#include <cctype>
#include <cstdlib>
#include <string>

#include "lang/output.h"
#include "lang/tokens.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/xlcmd.h"

namespace {

// Only the end of the line or of the file counts. TK_ABORT does not, so it falls through to the
// callers' tests of the token kind and is refused there with -1.
bool xllayoutended(int k) { return k == TK_EOL || k == TK_EOF; }

// A row given as text must be a whole number; anything else is an error of
// the command as a whole.
long wholeRow(const std::string& text) {
    // strtol stops at the first character it can't use, and end shows where: "12a" leaves it at
    // 'a' and is refused. Empty text and text without a number are refused too. A sign is
    // accepted, so "-3" comes back as -3 and the callers must still test the range.
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || *end != 0) throw SheetError("not a row number");
    return v;
}

// A cell word (B3, AA10) into its letters and its digits.
void splitCellText(const std::string& cell, std::string& letters, std::string& digits) {
    // Letters are taken from the front and the rest goes to digits unchecked: "AA10" gives "AA"
    // and "10", "B" gives empty digits, "10" gives empty letters. The cast is needed because
    // isalpha is undefined for negative char values.
    size_t i = 0;
    while (i < cell.size() && std::isalpha(static_cast<unsigned char>(cell[i]))) ++i;
    letters = cell.substr(0, i);
    digits = cell.substr(i);
}

void columnSyntax() {
    rprintf("Syntax is\n");
    rprintf("\t\"xl column width <column> <width>\n");
    rprintf("\t\"xl column delete <column>\n");
}

void rowSyntax() {
    rprintf("Syntax is\n");
    rprintf("\t\"xl row height <row> <height>\n");
    rprintf("\t\"xl row delete <row>\n");
}

// 27: the line ended before the instruction.
int columnBody(CmdSource* src) {
    std::string what, col, tok;
    const int k = xltoken(src, what);
    if (xllayoutended(k)) return 27;
    if (k != TK_WORD) {
        rprintf("\nError:  in \"xl column\" command, next argument must specify an instruction.\n");
        return -1;
    }
    int kind = 0;
    // The column is read before the instruction is looked at, as both instructions take one. An
    // unknown instruction without a column is therefore reported as a missing column.
    if (xlColumnArg(src, col, kind) != 0) {
        rprintf("\nError:  in \"xl column width\", following argument must specify the column.\n");
        return -1;
    }
    // Only the first letter is compared, so "w" does the same as "width". A new instruction needs
    // a first letter of its own.
    if (what[0] == 'w') {
        if (xltoken(src, tok) != TK_NUMBER) {
            rprintf("\nError:  in \"xl column width <column>\" command,\nnext argument must specify the width.\n");
            return -1;
        }
        if (theExcel.setColWidth(col, std::strtof(tok.c_str(), nullptr)) != 0) {
            rprintf("\nError:  in \"xl column width\" command, error when setting width.\n");
            return -1;
        }
        return 0;
    }
    if (what[0] == 'd') {
        if (theExcel.deleteCol(col) != 0) {
            rprintf("\nError:  in \"xl column delete <column>\" command, error when deleting.\n");
            return -1;
        }
        return 0;
    }
    rprintf("\nError:  in \"xl column\" command, next argument must specify a valid instruction.\n");
    return -1;
}

// Works as columnBody does: 27 if the line ends before the instruction, then the row, then a
// choice by first letter. The caller prints the usage for results other than 0.
int rowBody(CmdSource* src) {
    std::string what, row, tok;
    const int k = xltoken(src, what);
    if (xllayoutended(k)) return 27;
    if (k != TK_WORD) {
        rprintf("\nError:  in \"xl row\" command, next argument must be \"height\".\n");
        return -1;
    }
    int kind = 0;
    if (xlRowArg(src, row, kind) != 0) {
        rprintf("\nError:  in \"xl row %s\", following argument must specify the row.\n", what.c_str());
        return -1;
    }
    if (what[0] == 'h') {
        if (xltoken(src, tok) != TK_NUMBER) {
            rprintf("\nError:  in \"xl row height <row>\" command,\nnext argument must specify the height.\n");
            return -1;
        }
        if (theExcel.setRowHeight(row, std::strtof(tok.c_str(), nullptr)) != 0) {
            rprintf("\nError:  in \"xl row height\" command, error when setting height.\n");
            return -1;
        }
        return 0;
    }
    if (what[0] == 'd') {
        if (theExcel.deleteRow(row) != 0) {
            rprintf("\nError:  in \"xl row delete <row>\" command, error when deleting row.\n");
            return -1;
        }
        return 0;
    }
    rprintf("\nError:  in \"xl row\" command, next argument must specify a valid instruction.\n");
    return -1;
}

// Reads both corners and the optional last word before anything is tested against the sheet, so a
// malformed line changes nothing.
int mergeBody(CmdSource* src) {
    std::string c1, r1, c2, r2, tok;
    int kind = 0;
    if (xlStartCellArg(src, "xl merge", c1, r1) != 0) return -1;
    if (xlColumnArg(src, c2, kind) != 0) {
        rprintf("\nError:  in \"xl merge <column1> <row1>\", following argument must specify the column.\n");
        return -1;
    }
    if (xlRowArg(src, r2, kind) != 0) {
        rprintf("\nError:  in \"xl merge <column1> <row1> <column2>\", following argument must specify the row.\n");
        return -1;
    }
    // Merging is the default; the word "off" after the second corner turns the same call into an
    // unmerge.
    bool merge = true;
    const int k = xltoken(src, tok);
    if (!xllayoutended(k)) {
        if (k != TK_WORD || tok != "off") {
            rprintf("\nError:  in \"xl merge <column1> <row1> <column2> <row2>\", an optional final argument must be "
                    "\"off\".\n");
            return -1;
        }
        merge = false;
    }
    // The corners must lie on the sheet, with the second not above or left of the first. Rows 3 to
    // 5 pass on a sheet of 10 rows, while 5 to 3 fails because row2 < row1. Equal corners pass. A
    // refusal prints nothing here; xlMerge adds the usage.
    const int nr = theExcel.rowCount(), nc = theExcel.columnCount();
    const long row1 = wholeRow(r1), row2 = wholeRow(r2);
    const int col1 = Excel::ColLettersToNum(c1), col2 = Excel::ColLettersToNum(c2);
    if (row1 < 1 || row1 > nr || row2 < row1 || row2 > nr || col1 < 1 || col1 > nc || col2 < col1 || col2 > nc)
        return -1;
    return theExcel.setMerge(c1, r1, c2, r2, merge) == 0 ? 0 : -1;
}

// Takes up to three words: where to split, an optional start for the part before the split, and an
// optional cell for the part after it. The form of the first word (number, letters, or letters
// with digits) decides which kind of split is made and what the second word must look like.
int freezeBody(CmdSource* src) {
    std::string t1, t2, t3;
    const int k1 = xltoken(src, t1);
    if (xllayoutended(k1)) return 27;
    // Both kinds start as TK_EOL, so a word that was never read looks the same as one left out.
    // Reading stops at the first token that is neither number nor word.
    int k2 = TK_EOL, k3 = TK_EOL;
    if (k1 == TK_NUMBER || k1 == TK_WORD) {
        k2 = xltoken(src, t2);
        if (k2 == TK_NUMBER || k2 == TK_WORD) k3 = xltoken(src, t3);
    }
    if (!xllayoutended(k2) && k2 != TK_NUMBER && k2 != TK_WORD) return -1;
    if (!xllayoutended(k3) && k3 != TK_WORD) return -1;
    const bool has2 = !xllayoutended(k2), has3 = !xllayoutended(k3);
    const int nr = theExcel.rowCount(), nc = theExcel.columnCount();
    std::string split = t1, firstRow, firstCol, scrollCol, scrollRow;
    if (has3) splitCellText(t3, scrollCol, scrollRow);
    // A part that is not given is not tested.
    auto rowIn = [](const std::string& t, long lo, long hi) { return t.empty() || (wholeRow(t) >= lo && wholeRow(t) <= hi); };
    // Empty text passes as not given, which is why cell words with a missing half need their own
    // tests further down.
    auto colIn = [](const std::string& t, long lo, long hi) {
        if (t.empty()) return true;
        const int n = Excel::ColLettersToNum(t);
        return n >= lo && n <= hi;
    };
    // Must come before the branch for plain words, which would take "off" for column letters.
    if (k1 == TK_WORD && t1 == "off") {
        split = "off";
    } else if (k1 == TK_NUMBER) {
        // Split at a row. For "5 2 C8", s is 5, row 2 must lie in 1 to 4, and row 8 in 5 to the
        // last row; column C may be anywhere on the sheet. With a split at row 1 the range for the
        // second word is empty, so giving one is refused.
        if (has2 && k2 != TK_NUMBER) return -1;
        if (has2) firstRow = t2;
        const long s = wholeRow(t1);
        if (s < 1 || s > nr || !rowIn(firstRow, 1, s - 1) || !rowIn(scrollRow, s, nr) || !colIn(scrollCol, 1, nc))
            return -1;
        // Rebuilt from the parsed number, so "05" is passed on as "5".
        split = std::to_string(s);
    } else if (k1 == TK_WORD && std::isdigit(static_cast<unsigned char>(t1.back()))) {
        // A word ending in a digit is a cell and splits both ways, so a second word must be a cell
        // as well.
        if (has2 && k2 != TK_WORD) return -1;
        std::string letters, digits;
        splitCellText(t1, letters, digits);
        if (has2) splitCellText(t2, firstCol, firstRow);
        const long sr = wholeRow(digits);
        const int sc = Excel::ColLettersToNum(letters);
        if (sr < 1 || sr > nr || sc < 1 || sc > nc) return -1;
        // Without this test "D6 B" would pass, since the empty row counts as not given in rowIn.
        if (has2 && (firstCol.empty() || firstRow.empty())) return -1;
        if (!rowIn(firstRow, 1, sr - 1) || !colIn(firstCol, 1, sc - 1) || !rowIn(scrollRow, sr, nr) ||
            !colIn(scrollCol, sc, nc))
            return -1;
    } else if (k1 == TK_WORD) {
        // Other words are column letters. Rows are not split here, so the scroll row may be
        // anywhere on the sheet, while the scroll column must not lie before the split.
        if (has2 && k2 != TK_WORD) return -1;
        if (has2) firstCol = t2;
        const int sc = Excel::ColLettersToNum(t1);
        if (sc < 1 || sc > nc || !colIn(firstCol, 1, sc - 1) || !rowIn(scrollRow, 1, nr) || !colIn(scrollCol, sc, nc))
            return -1;
    } else {
        return -1;
    }
    // The third word must name a full cell; a lone "C" or "8" leaves one half empty, which the
    // range tests above let through.
    if (has3 && (scrollCol.empty() || scrollRow.empty())) return -1;
    // Parts that were not given are passed as empty strings.
    return theExcel.setFreeze(split, firstRow, firstCol, scrollCol, scrollRow) == 0 ? 0 : -1;
}

void freezeSyntax() {
    rprintf("Syntax is\n");
    rprintf("\txl freeze <[r | c | rc | off]> [[r | c | rc] [rc]]>\n");
}

}  // namespace

int xlColumn(CmdSource* src) {
    try {
        const int r = columnBody(src);
        // The usage follows each failure, 27 included, and the code itself goes back to the caller
        // unchanged.
        if (r != 0) columnSyntax();
        return r;
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel \"column\" command.\n");
        return -1;
    }
}

int xlRow(CmdSource* src) {
    try {
        const int r = rowBody(src);
        if (r != 0) rowSyntax();
        return r;
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel \"row\" command.\n");
        return -1;
    }
}

// Every failure becomes -1; unlike the column, row and freeze commands, a line that ends early has
// no 27 of its own.
int xlMerge(CmdSource* src) {
    try {
        if (mergeBody(src) == 0) return 0;
        rprintf("Syntax is\n");
        rprintf("\t\"xl merge <column1> <row1> <column2> <row2> [off]\"\n");
        return -1;
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel \"merge\" command.\n");
        return -1;
    }
}

int xlFreeze(CmdSource* src) {
    try {
        const int r = freezeBody(src);
        if (r != 0) freezeSyntax();
        return r;
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel \"freeze\" command.\n");
        // An exception skips the usage above, so it is printed here too, for instance after a row
        // such as "3x" in the third word.
        freezeSyntax();
        return -1;
    }
}
