// The xl sub-commands that write: a text, a series or a run of dates from a
// start cell, and the settings of missing values (the codes that read as
// missing, the value they read as, the symbol written for a missing value).
#include <cstdlib>
#include <vector>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "series/getseries.h"
#include "series/missing.h"
#include "series/workspace.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/xlcmd.h"

namespace {

// Each command reads its arguments token by token from the CmdSource, acts on the shared theExcel
// object and returns 0 or -1. Because the arguments are read strictly in order, excelWrite puts
// back a token that turns out to belong to the next reader. It then fills a buffer indexed by
// period from the start of the workspace and passes on the slice between two dates. The codes and
// the symbol for missing values are kept in theExcel, either as text or as a float, so they
// outlast the command that set them.
bool xlwriteended(int k) { return k == TK_EOL || k == TK_EOF; }

// A float code is shown in its shortest %g form, so -99.0 comes out as "-99" and 0.0 as "0".
std::string codeText(const Excel::Code& c) {
    if (const auto* s = std::get_if<std::string>(&c)) return *s;
    return kformat("%g", static_cast<double>(std::get<float>(c)));
}

}  // namespace

int excelWrite(CmdSource* src) {
    try {
        std::string col, row, tok;
        if (xlStartCellArg(src, "xl write", col, row) != 0) return -1;
        const int r = std::atoi(row.c_str());
        const int textkind = xltoken(src, tok, XL_LONGTEXT);
        // A quoted text ends the command here: it goes into the one cell, and no direction or
        // dates are read.
        if (textkind == TK_STRING) return theExcel.WriteString(col, r, tok) == 0 ? 0 : -1;
        xlGiveBack(textkind);
        char direction = 0;
        if (xlDirectionArg(src, direction) != 0) {
            rprintf("\nError:  in \"xl write column row\", following argument must\n");
            rprintf("specify the direction:  \"down\", \"right\", \"up\", or \"left\".\n");
            return -1;
        }
        std::string name;
        const int k = xltoken(src, name);
        const bool dateMode = k == TK_NUMBER;
        if (dateMode) {
            // A number in place of a name is already the first date, so it goes back for
            // xlDatesArg to read.
            ungettoken();
            name.clear();
        } else if (k != TK_WORD) {
            rprintf("\nError:  in \"xl write column row direction\", following argument must\n");
            rprintf("specify the data series name.\n");
            return -1;
        }
        KDate first(tdates[0]), last(tdates[1]);
        if (xlDatesArg(src, first, last) == -1) {
            rprintf("\nError:  in \"xl write column row direction\", following arguments must\n");
            rprintf("specify the starting and ending dates.\n");
            return -1;
        }
        // Only a given setting below 10 counts: 3 stays 3, while 12, or none given, becomes 2.
        theExcel.setDecimals(decsgiven && prdecs < 10 ? prdecs : 2);
        std::vector<float> buf(WORKLEN, MISSING);
        int freq;
        if (!dateMode) {
            if (getseries(name.c_str(), buf.data(), nullptr, src, 1) != 0) {
                rprintf("Error:  cannot find %s.\n", name.c_str());
                return -1;
            }
            freq = curfreq;
        } else {
            freq = first.frequency;
            // The global curfreq is set here too, and it keeps this value even if a later check
            // fails.
            curfreq = freq;
        }
        // The workspace start takes the frequency of the first date, so both differences count
        // periods of that frequency and serve as indexes into buf. With an annual start of 1990,
        // the dates 1995 and 2000 give i1 = 5 and i2 = 10.
        const KDate start(static_cast<short>(wsbaseyear), static_cast<short>(wsfirstmonth), first.frequency);
        const int i1 = first - start, i2 = last - start;
        if (i1 < 0) {
            rprintf("\nError:  First date for xl is before beginning of workspace bank.\n");
            return -1;
        }
        // A series of frequency 0 is accepted with dates of any frequency.
        if (!dateMode && freq != 0 && freq != first.frequency) {
            rprintf("\nError:  frequency of dates for xl command does not match frequency of series.\n");
            return -1;
        }
        if (i2 < 0) {
            rprintf("\nError:  in dates for xl command.\n");
            return -1;
        }
        if (i2 > nobs || i2 > MAXOBS - 1) {
            rprintf("\nError:  second date invalid in xl command.\n");
            return -1;
        }
        if (dateMode) {
            // The date and the index advance together, so each slot holds the date of its own
            // period. Frequencies 2 and 4 are turned into frequency 12 before the conversion to
            // float.
            KDate d = first;
            for (int i = i1; i <= i2; ++i, d = d + 1)
                buf[static_cast<size_t>(i)] =
                    d.frequency == 2 || d.frequency == 4 ? d.tofreq(12).tofloat() : d.tofloat();
        }
        // Both end dates are included: indexes 5 to 10 make 6 values.
        const int n = i2 - i1 + 1;
        // The last argument is nonzero only for dates; a series passes 0.
        return theExcel.WriteNumberArray(col, r, direction, n, buf.data() + i1, dateMode ? first.frequency : 0) == 0
                   ? 0
                   : -1;
    } catch (const SheetError&) {
        rprintf("\nError:  in Excel write command.\n");
        return -1;
    }
}

namespace {

// The list is full only for a code to be added: xl missing alone still lists it.
int missingListFull() {
    if (theExcel.missingCount() < Excel::maxMissing) return 0;
    rprintf("Error:  cannot have more than %d different entries for \"xl missing\".\n", Excel::maxMissing);
    rprintf("You can clear the list with \"xl clear missing\".\n");
    return -1;
}

}  // namespace

int xlMissing(CmdSource* src) {
    std::string tok;
    int k = xltoken(src, tok);
    bool badSign = false;
    // The sign arrives as a token of its own and is joined to the number after it: "-" and "99"
    // become "-99". With anything else after it, badSign blocks both branches that add a code,
    // even if that token is a word.
    if (k == '-' || k == '+') {
        std::string number;
        const int k2 = xltoken(src, number);
        if (k2 == TK_NUMBER) {
            tok += number;
            k = TK_NUMBER;
        } else {
            badSign = true;
            k = k2;
        }
    }
    if (!badSign && (k == TK_WORD || k == TK_STRING || k == '?')) {
        if (missingListFull() != 0) return -1;
        if (!xlwriteended(k)) skipline(fpof(src));
        theExcel.addMissingText(tok);
        return 0;
    }
    if (!badSign && k == TK_NUMBER) {
        if (missingListFull() != 0) return -1;
        // The rest of the line is dropped, so one command adds one code.
        skipline(fpof(src));
        theExcel.addMissingNumber(static_cast<float>(std::strtod(tok.c_str(), nullptr)));
        return 0;
    }
    rprintf("\nError:  \"xl missing\" must be followed by a valid\n");
    rprintf("argument, e.g. \"NA\", 0.0, ?, ....\n");
    if (theExcel.missingCount() > 0) {
        rprintf("\nList of missing value codes:\n");
        for (int i = 0; i < theExcel.missingCount(); ++i)
            rprintf("%d\t%s\n", i + 1, codeText(theExcel.missingCode(i)).c_str());
    }
    rprintf("\n");
    // A bare "xl missing" prints the usage and the list yet succeeds; a lone sign also ends the
    // line but fails through badSign.
    return !badSign && xlwriteended(k) ? 0 : -1;
}

int xlPrint(CmdSource* src) {
    std::string tok;
    int k = xltoken(src, tok);
    if (xlwriteended(k)) {
        rprintf("\nError:  \"xl print\" must be followed by a valid\n");
        rprintf("argument, e.g. \"missing [<symbol>]\"\n");
        return -1;
    }
    if (tok != "missing") {
        rprintf("\nError:  cannot process argument \"%s\" in \n\"xl print\" command.\n", tok.c_str());
        return -1;
    }
    // tok is reused: from here on it holds the symbol, no longer the word "missing".
    k = xltoken(src, tok);
    if (xlwriteended(k)) {
        rprintf("\nxl will print missing values as \"%s\"\n", codeText(theExcel.missingSymbolValue()).c_str());
        return 0;
    }
    // A number is stored as a float, anything else as the token's text.
    if (k == TK_NUMBER) theExcel.setMissingSymbol(static_cast<float>(std::strtod(tok.c_str(), nullptr)));
    else theExcel.setMissingSymbol(tok);
    return 0;
}
