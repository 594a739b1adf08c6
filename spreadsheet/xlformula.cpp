// The xl sub-commands that put a formula into a cell and raise or lower text
// appended to a cell; the spreadsheet computes and draws them.
#include "lang/output.h"
#include "lang/tokens.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/xlcmd.h"

namespace {

// Hands the status it is given straight back, so a caller can print the usage and return in one
// statement: 27 when the line ended before the column, -1 for a wrong argument.
int formulaSyntax(int status) {
    rprintf("Syntax is\n");
    rprintf("\txl formula <column> <row> \"<formula>\"\n");
    rprintf("\t\t\"such as \"=sum(A1:A10)\"\n");
    return status;
}

}  // namespace

int xlFormula(CmdSource* src) {
    try {
        std::string col, row, tok;
        int kind = 0;
        // The token kind decides how a missing column is reported. At the end of the line or file
        // only the usage is printed, with 27; other kinds get the error text first, and -1.
        if (xlColumnArg(src, col, kind) != 0) {
            if (kind == TK_EOL || kind == TK_EOF) return formulaSyntax(27);
            rprintf("\nError:  in \"xl formula\" command, next argument must be \"column\".\n");
            return formulaSyntax(-1);
        }
        if (xlRowArg(src, row, kind) != 0) {
            rprintf("\nError:  in \"xl formula <col 1>\" command, next argument must be \"row\".\n");
            return formulaSyntax(-1);
        }
        const int k = xltoken(src, tok);
        if (k != TK_WORD && k != TK_STRING && k != '=') {
            rprintf("\nError:  in \"xl formula <col 1><row 1>\" command, \nnext argument must be a valid formula "
                    "setting (i.e. \"=sum(A1:A10)\").\n");
            return formulaSyntax(-1);
        }
        const int r = std::atoi(row.c_str());
        // The same column and row are passed as both corners, so the range is a single cell.
        if (theExcel.setFormula(col, r, col, r, tok) != 0) return formulaSyntax(-1);
        return 0;
    } catch (const SheetError&) {
        rprintf("\nError:  in Excel \"formula\" command.\n");
        return -1;
    }
}

// Appends the text to what the cell holds, then raises (kind 0) or lowers (other kinds) just the
// appended part.
int xlSuperscript(CmdSource* src, int kind) {
    const char* w = kind == 0 ? "superscript" : "subscript";
    auto fail = [w] {
        rprintf("Syntax is\n");
        rprintf("\txl %s <column> <row> \"<text>\"\n", w);
        return -1;
    };
    try {
        std::string col, row, text;
        if (xlStartCellArg(src, std::string("xl ") + w, col, row) != 0) return fail();
        if (xltoken(src, text, XL_LONGTEXT) != TK_STRING) return fail();
        // Nothing to append counts as success, and the cell is neither read nor written.
        if (text.empty()) return 0;
        const int r = std::atoi(row.c_str());
        std::string current;
        // The old text has to be read before the write below replaces it, since its length also
        // fixes where the formatted part begins.
        if (theExcel.ReadString(col, r, current) != 0) return fail();
        const std::string joined = current + text;
        if (theExcel.WriteString(col, r, joined) != 0) return fail();
        // The start position counts from 1, so it is one past the old length. With "H" in the cell
        // and "2" as text, joined is "H2", the start is 2 and the length 1.
        if (theExcel.Superscript(col, r, static_cast<int>(current.size()) + 1, static_cast<int>(text.size()),
                                 kind != 0, joined) != 0)
            return fail();
        return 0;
    } catch (const SheetError&) {
        rprintf("\nError:  in Excel %s command.\n", w);
        return -1;
    }
}
