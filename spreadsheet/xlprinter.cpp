// xl printer: the print area and the page orientation of the open worksheet,
// and printing it, each setting applied as soon as it is read; printing waits
// for the end of the line, so the settings of the line all reach the page.
#include <cstdlib>
#include <string>

#include "lang/output.h"
#include "lang/tokens.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/xlcmd.h"

namespace {

// Handles what follows the word area: either off or clear, or a range of two corner cells. It
// takes its own tokens from the line, so printerBody goes on with the next setting after it.
int areaSetting(CmdSource* src) {
    std::string tok;
    const int k = xltoken(src, tok);
    if (xlWordish(k) && (tok == "off" || tok == "clear")) {
        // Clearing goes through the same call as setting, with row 0 for both corners, a row that
        // no worksheet has.
        if (theExcel.setWorksheetPrintArea("a", 0, "a", 0) == 0) return 0;
        rprintf("\nError:  in \"xl printer area off\" command.\n");
        return -1;
    }
    // The token was not off or clear, so it may be the first part of the range and goes back for
    // xlRangeArg to read.
    xlGiveBack(k);
    std::string c1, r1, c2, r2;
    if (xlRangeArg(src, "xl printer area", c1, r1, c2, r2) != 0) return -1;
    if (theExcel.setWorksheetPrintArea(c1, std::atoi(r1.c_str()), c2, std::atoi(r2.c_str())) == 0) return 0;
    rprintf("\nError:  in \"xl printer area<col 1><row 1><col 2><row 2>\" command, \nthe syntax or area is invalid.\n");
    return -1;
}

int printerBody(CmdSource* src) {
    bool print = false;
    for (;;) {
        std::string tok;
        const int k = xltoken(src, tok);
        if (k == TK_EOL || k == TK_EOF) break;
        if (k == TK_ABORT) {
            rprintf("\nError:  in \"xl printer\" command, \nnext argument must be a valid printer option (e.g. "
                    "\"off\").\n");
            return -1;
        }
        if (!xlWordish(k)) {
            rprintf("\nError:  in \"xl printer\" command,\tthe next argument must be valid.\n");
            return -1;
        }
        if (tok == "area") {
            if (areaSetting(src) != 0) return -1;
        } else if (tok == "landscape" || tok == "portrait") {
            if (theExcel.setWorksheetOrientation(tok) != 0) {
                rprintf("\nError:  in \"xl printer <orientation>\" command, \nthe valid options are \"portrait\" and "
                        "\"landscape\".\n");
                return -1;
            }
        } else if (tok == "print") {
            print = true;
        } else {
            rprintf("\nError:  in \"xl printer\" command, the next argument must be valid.\n");
            return -1;
        }
    }
    // A bad setting has already returned by now, so a faulty line prints no page, though the
    // settings read before the fault have been applied.
    if (print && theExcel.PrintSheet() != 0) {
        rprintf("\nError:  in \"xl printer print\" command.\n");
        return -1;
    }
    return 0;
}

}  // namespace

// The syntax text follows every failure that printerBody returns, a failed PrintSheet included. An
// exception gives just the one message below.
int xlPrinter(CmdSource* src) {
    try {
        if (printerBody(src) == 0) return 0;
        rprintf("Syntax is\n");
        rprintf("\t\"xl printer <settings>\"\n");
        rprintf("\t\"Valid settings include\n");
        rprintf("\t\t[<landscape>|<portrait>], [<area <fc><fr><lc><lr> > | <area off>], [<print>]\n");
        return -1;
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel \"printer\" command.\n");
        return -1;
    }
}
