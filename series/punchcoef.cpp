// Punch files of regression coefficients in fixed-column layouts. The
// coefficient series holds, after its count n: the n coefficients, their n
// mexvals, SEE, RSQ, RHO, RBSQ, MAPE, the number of observations and n t
// statistics.
#include "series/punchcoef.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "series/datecmds.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "platform/atomicfile.h"
#include "platform/paths.h"
#include "series/getseries.h"
#include "series/missing.h"
#include "series/workspace.h"

// Keeps two output files open across commands, one for punch and one for eqpunch, and writes
// regression results to them as text columns. openpunch sets a file's pointer and flag together,
// and the writing commands refuse to run unless both show it open. pch, ipch and tpch fetch the
// series through readcoef, which checks the count n, and then pick values by their offset from n.
// titpch writes a heading and leaves its options in eq, so it must come before the tpch lines it
// heads. Those options last until the next titpch, even across a change of file.
char punchflag = 'n';
FILE* punchfp = nullptr;
char eqpunchflag = 'n';
FILE* eqpunchfp = nullptr;

namespace {
// Limits the coefficients and extra values of one ipch together; the leading RHO is not counted.
constexpr int IPCH_MAX = 30;

// pch starts each of its lines with the line end and leaves its last line
// open for the next pch; a writer of whole lines (ipch) must end that line
// first, or its head is glued onto pch's last value.
bool punchlineopen = false;


// Options of the equation punch file, set by titpch for the tpch lines after it.
struct EqOptions {
    bool rbsq = false, rho = false, rsq = false, see = false;
    // mex and tstat exclude each other: titpch drops tstat when both are asked for, since each
    // coefficient has room for one bracketed figure.
    bool fixed = false, down = false, mex = false, tstat = false;
    bool nostats = false;
    // Number of column titles in the heading; tpch pads a shorter row to this many columns.
    int titles = 0;
} eq;

int notopen() {
    rprintf("\r\nBefore using pch, you must open file with punch command.\r\n");
    return CMD_ERR;
}

// punch and eqpunch: open (closing an open file first), or "off".
int openpunch(CmdSource* src, FILE*& fp, char& flag, bool eqfile) {
    FILE* in = fpof(src);
    char name[260];
    const int k = getpathtoken(name, in, 258);
    if (k != TK_WORD && k != TK_STRING) {
        rprintf("\r\nFormat is \r\n punch <filename | off> \r\n");
        return CMD_ERR;
    }
    // Only the punch file has lines left open by pch, so eqpunch must leave this flag alone.
    if (!eqfile) punchlineopen = false;
    if (k == TK_WORD && std::strcmp(name, "off") == 0 && flag == 'y' && fp) {
        // pch leaves its last line without a line end, so one is written before the file is
        // closed.
        std::fputs("\n", fp);
        // The pointer and flag are cleared whether or not the close succeeds, so later commands
        // see no open file and cannot write through a closed pointer.
        const bool ok = closereplacing(fp);
        fp = nullptr;
        flag = 'n';
        if (!ok) rprintf("\nError:  the punched output could not be written; the old file is kept.\n");
        return ok ? CMD_OK : CMD_ERR;
    }
    if (flag == 'y' && fp) closereplacing(fp);
    fp = nullptr;
    flag = 'n';
    // Written beside the old file; it takes the old one's place when closed.
    fp = openreplacing(hostpath(name));
    if (!fp) {
        if (eqfile) {
            rprintf("Cannot open %s.\n", name);
        } else {
            rprintf("\r\nError:  in punch command.\n");
            rprintf("Cannot open %s.\n", name);
            rprintf("Returning...\r\n");
            okcancel("Warning!", "");
        }
        skipcmd(in);
        return CMD_ERR;
    }
    // What follows the file name on the command line becomes the first line of the file, each
    // token after one blank. With nothing after the name, the file starts with an empty line.
    char tok[LINEBUF_SIZE];
    for (;;) {
        int k = gettoken(tok, in, 0, 258);
        if (k == TK_EOL || k == TK_EOF || k == TK_ABORT) break;
        std::fprintf(fp, " %s", tok);
    }
    std::fputs("\n", fp);
    flag = 'y';
    return CMD_OK;
}

// The coefficient series and its count; false when it cannot be found.
bool readcoef(std::vector<float>& c, int number, bool report, int& n) {
    // The buffer has the full work length, not n values, because n is known only once the series
    // has been read.
    c.assign(WORKLEN, 0.0f);
    const std::string name = number > 0 ? numname(std::string("rcoef"), number) : std::string("rcoef");
    if (getseries(name.c_str(), c.data(), nullptr, nullptr, report ? 1 : 0) != 0) return false;
    // The count is stored as a float; adding 0.1 before truncating keeps a value slightly below a
    // whole number, such as 2.99999, from becoming 2 instead of 3.
    n = static_cast<int>(c[0] + 0.1);
    // A count that does not fit the series' own layout is not a coefficient series.
    if (n < 0 || 3 * n + 6 >= MAXOBS) return false;
    return true;
}

// Trades decimals for size to keep a width of 9: 0.5 prints as 0.500000, 12.5 as 12.5000 and
// 1234.5 as 1234.50. The limits leave room for a minus sign, so -0.5 also fits, as -0.500000.
const char* pchformat(double v) {
    const double a = std::fabs(v);
    if (a < 1) return "%9.6f";
    if (a < 100) return "%9.4f";
    if (a < 10000) return "%9.2f";
    return "%9.0f";
}
}  // namespace

CmdStatus punchcmd(CmdSource* src, const CmdEntry&) { return openpunch(src, punchfp, punchflag, false); }

CmdStatus eqpunchcmd(CmdSource* src, const CmdEntry&) { return openpunch(src, eqpunchfp, eqpunchflag, true); }

CmdStatus pchcmd(CmdSource* src, const CmdEntry&) {
    if (punchflag != 'y' || !punchfp) return notopen();
    FILE* in = fpof(src);
    char label[80], tok[80];
    auto format = []() {
        rprintf("\r\nFormat is\r\n pch <name> <number>\r\n");
        return CMD_ERR;
    };
    if (gettoken(label, in, 0, 78) != TK_WORD) return format();
    if (gettoken(tok, in, 0, 78) != TK_NUMBER) return format();
    const int sector = std::atoi(tok);
    int number = 0;
    // The series number is optional; any other token is given back for the next reader, and number
    // 0 selects plain rcoef.
    if (gettoken(tok, in, 0, 78) == TK_NUMBER)
        number = std::atoi(tok);
    else
        ungettoken();
    std::vector<float> c;
    int n = 0;
    if (!readcoef(c, number, true, n)) return format();
    // RHO takes the place of the count, which is already held in n, so the loop below can write it
    // as item 1 and coefficient i as item i + 1.
    c[0] = c[static_cast<size_t>(2 * n + 3)];
    for (int i = 0; i <= n; ++i) {
        // Five items go on a line: a label padded or cut to 5 characters, then 3 + 3 + 9 columns
        // for each item, 80 in all. With n = 6 there are 7 items, so the second line holds two.
        if (i % 5 == 0) std::fprintf(punchfp, "\n%-5.5s", label);
        const double v = c[static_cast<size_t>(i)];
        std::fprintf(punchfp, "%3d%3d", sector, i + 1);
        std::fprintf(punchfp, pchformat(v), v);
    }
    punchlineopen = true;
    return CMD_OK;
}

CmdStatus ipchcmd(CmdSource* src, const CmdEntry&) {
    if (punchflag != 'y' || !punchfp) return notopen();
    FILE* in = fpof(src);
    char tok[80], label[80];
    auto format = []() {
        rprintf("Format is: ipch [which] <label> <sector> [psn1] ... [psnN]\n");
        return CMD_ERR;
    };
    int number = 0;
    int k = gettoken(tok, in, 0, 78);
    if (k == TK_NUMBER) {
        number = std::atoi(tok);
        k = gettoken(tok, in, 0, 78);
    }
    if (k != TK_WORD) return format();
    // tok is reused for the tokens that follow, so the label needs its own copy; both buffers have
    // the same size.
    std::strcpy(label, tok);
    if (gettoken(tok, in, 0, 78) != TK_NUMBER) return format();
    const int sector = std::atoi(tok);
    char letter = 'a';
    k = gettoken(tok, in, 0, 78);
    // The word extra is a keyword here, not a letter. It is given back so that the positions loop
    // stops at it and the test after that loop finds it.
    if (k == TK_WORD && std::strcmp(tok, "extra") != 0)
        letter = tok[0];
    else
        ungettoken();
    std::vector<float> c;
    int n = 0;
    if (!readcoef(c, number, true, n)) return CMD_ERR;
    // The positions table holds IPCH_MAX values; a longer line is refused.
    auto toomany = [&]() {
        rprintf("Error:  ipch can write no more than %d values.\n", IPCH_MAX);
        return CMD_ERR;
    };
    // Must come before pos is filled, as its last valid index is IPCH_MAX; element 0 is not used.
    if (n > IPCH_MAX) return toomany();
    int pos[IPCH_MAX + 1];
    std::vector<double> values;
    // Positions default to 1 to n, and a shorter list replaces only the first ones: with n = 3,
    // giving 5 7 leaves 5 7 3.
    for (int i = 1; i <= n; ++i) pos[i] = i;
    for (int i = 1; i <= n; ++i) {
        k = gettoken(tok, in, 0, 78);
        if (k != TK_NUMBER) {
            ungettoken();
            break;
        }
        pos[i] = std::atoi(tok);
    }
    // RHO leads the values but has no position, so the value line holds one number more than the
    // position line.
    values.push_back(c[static_cast<size_t>(2 * n + 3)]);
    for (int i = 1; i <= n; ++i) values.push_back(c[static_cast<size_t>(i)]);
    int total = n;
    k = gettoken(tok, in, 0, 78);
    if (k == TK_WORD && std::strcmp(tok, "extra") == 0) {
        static float work[WORKLEN];
        for (;;) {
            k = gettoken(tok, in, 0, 78);
            double v = 0;
            if (k == TK_NUMBER) {
                v = std::strtod(tok, nullptr);
            } else if (k == '+' || k == '-') {
                const int sign = k;
                if (gettoken(tok, in, 0, 78) != TK_NUMBER) {
                    ungettoken();
                    break;
                }
                v = std::strtod(tok, nullptr);
                if (sign == '-') v = -v;
            } else if (k == TK_WORD) {
                if (getseries(tok, work, nullptr, nullptr, 1) != 0) return CMD_ERR;
                // The last regression date, counted in years from the base year.
                const int t = static_cast<int>(rdates[1]) - wsbaseyear;
                v = (t >= 0 && t < MAXOBS) ? work[t] : static_cast<double>(MISSING);
            } else {
                ungettoken();
                break;
            }
            // Tested before total grows, so the write to pos stays inside the table. Extra values
            // are numbered on from n, whatever positions were given for the coefficients.
            if (total >= IPCH_MAX) return toomany();
            ++total;
            pos[total] = total;
            values.push_back(v);
        }
    } else {
        ungettoken();
    }
    // The first write of the command. Parsing and the limit checks are finished by now, so an ipch
    // refused earlier leaves the file as it was.
    if (punchlineopen) std::fputs("\n", punchfp);
    punchlineopen = false;
    std::fprintf(punchfp, "%s %d %c %d \n", label, sector, letter, total);
    for (int i = 1; i <= total; ++i) std::fprintf(punchfp, " %d", pos[i]);
    std::fputs("\n", punchfp);
    for (double v : values) std::fprintf(punchfp, " %12.6f", v);
    std::fputs("\n", punchfp);
    return CMD_OK;
}

CmdStatus titpchcmd(CmdSource* src, const CmdEntry&) {
    // Reset before the check for an open file, so even a refused titpch clears the options of the
    // one before.
    eq = EqOptions{};
    if (eqpunchflag != 'y' || !eqpunchfp) return notopen();
    FILE* in = fpof(src);
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, in, 0, 78);
    if (k == '-') {
        if (gettoken(tok, in, 0, 78) != TK_WORD) {
            rprintflong("format of titpch is:\r\n");
            rprintflong(" titpch [-<options>] [<stub_len>] [\"str1\" \"str2\" ..\"strn\"]\r\n");
            return CMD_ERR;
        }
        // The letters may be combined in one word, as in -brt; letters without a case are ignored.
        for (const char* c = tok; *c; ++c) {
            switch (*c) {
            case 'b': eq.rbsq = true; break;
            case 'o': eq.rho = true; break;
            case 'r': eq.rsq = true; break;
            case 's': eq.see = true; break;
            case 'f': eq.fixed = true; break;
            case 'd': eq.down = true; break;
            case 'm': eq.mex = true; break;
            case 't': eq.tstat = true; break;
            default: break;
            }
        }
        if (eq.mex && eq.tstat) {
            rprintf(" Can't print both mexvals and T.  Printing mexvals...\r\n");
            eq.tstat = false;
        }
        k = gettoken(tok, in, 0, 78);
    }
    if (!eq.mex && !eq.tstat) eq.nostats = true;
    std::fputs("Sec#", eqpunchfp);
    // The stub length is the number of blanks between Sec# and the first title, making room for
    // the text that tpch prints after the sector.
    if (k == TK_NUMBER) {
        const int stub = std::atoi(tok);
        for (int i = 0; i < stub; ++i) std::fputc(' ', eqpunchfp);
        k = gettoken(tok, in, 0, 78);
    }
    while (k == TK_WORD || k == TK_STRING) {
        // Titles are right-aligned in 11 columns, the width tpch gives a coefficient in either of
        // its number formats.
        std::fprintf(eqpunchfp, "%11s", tok);
        if (eq.mex) std::fputs("    (mex) ", eqpunchfp);
        if (eq.tstat) std::fputs("    (T)   ", eqpunchfp);
        ++eq.titles;
        k = gettoken(tok, in, 0, 78);
    }
    std::fputs(" ", eqpunchfp);
    // The order RBSQ, RHO, RSQ, SEE must match the order in which tpch prints the values, or the
    // figures stand under the wrong headings.
    if (eq.rbsq) std::fputs("     RBSQ", eqpunchfp);
    if (eq.rho) std::fputs("     RHO ", eqpunchfp);
    if (eq.rsq) std::fputs("     RSQ ", eqpunchfp);
    if (eq.see) std::fputs("     SEE", eqpunchfp);
    std::fputs("\n", eqpunchfp);
    return CMD_OK;
}

CmdStatus tpchcmd(CmdSource* src, const CmdEntry&) {
    if (eqpunchflag != 'y' || !eqpunchfp) return notopen();
    FILE* in = fpof(src);
    char tok[LINEBUF_SIZE];
    auto format = []() {
        rprintf("Format is: tpch <sector> [string] [str_len]\n");
        return CMD_ERR;
    };
    if (gettoken(tok, in, 0, 78) != TK_NUMBER) return format();
    const int sector = std::atoi(tok);
    std::string text;
    // The text may be left out: a number found here is given back and read as the width instead.
    int k = gettoken(tok, in, 0, 258);
    if (k == TK_WORD || k == TK_STRING)
        text = tok;
    else
        ungettoken();
    int width = 30;
    if (gettoken(tok, in, 0, 78) == TK_NUMBER)
        width = std::atoi(tok);
    else
        ungettoken();
    std::vector<float> c;
    int n = 0;
    // Number 0 means that tpch reads plain rcoef, the unnumbered series.
    if (!readcoef(c, 0, true, n)) return format();

    // column[i - 1] is the title column of coefficient i, which lets equations with different
    // regressors share one heading. Without a list in parentheses, coefficient i goes to column i.
    std::vector<int> column;
    if (gettoken(tok, in, 0, 78) == '(') {
        int prev = 0;
        for (;;) {
            k = gettoken(tok, in, 0, 78);
            if (k != TK_NUMBER) break;
            const int v = std::atoi(tok);
            if (v < 1 || v > 500) {
                rprintf("tpch: Error in coefficient number: %d\r\n", v);
                return CMD_ERR;
            }
            // The row is written from left to right and cannot go back, so columns must rise
            // strictly; a repeated number is refused too.
            if (v <= prev) {
                rprintf("tpch: coefficient numbers must be in increasing order.\r\n");
                return CMD_ERR;
            }
            prev = v;
            column.push_back(v);
        }
        if (k != ')') rprintf("tpch: No matching paren.  I'll let you off easy this time.\r\n");
        if (static_cast<int>(column.size()) != n) {
            rprintf("tpch: ncoef != niv.  You need the same number of coefs as you have in the equation!\r\n");
            return CMD_ERR;
        }
    } else {
        ungettoken();
        for (int i = 1; i <= n; ++i) column.push_back(i);
    }
    const bool stats = eq.mex || eq.tstat;
    if (eq.mex && 3 * n + 7 > MAXOBS) {
        rprintf("No t statistics available\n");
        return format();
    }
    FILE* f = eqpunchfp;
    std::fprintf(f, "%-5d", sector);
    // The width serves as both padding and cut-off, so 30 gives %-30.30s and text of any length
    // takes the same room.
    const std::string textfmt = kformat("%%-%d.%ds", width, width);
    if (!text.empty()) std::fprintf(f, textfmt.c_str(), (eq.down && stats) ? "Sector" : text.c_str());
    auto gap = [&]() {
        std::fputs("           ", f);
        if (stats && !eq.down) std::fputs("         ", f);
    };
    int col = 0;
    for (int i = 1; i <= n; ++i) {
        const int target = column[static_cast<size_t>(i - 1)];
        // col is the last column filled. For columns 1 and 3 under four titles, a gap fills column
        // 2 before the second coefficient, and the loop after this one fills column 4.
        while (col + 1 < target) {
            gap();
            ++col;
        }
        col = target;
        const double v = c[static_cast<size_t>(i)];
        std::fprintf(f, eq.fixed ? " %10.4f" : "  %9.4g", v);
        if (stats && !eq.down) {
            // With n = 3, coefficient 2 has its mexval in c[5] and its t statistic in c[11]. Both
            // are printed without their sign.
            if (eq.mex)
                std::fprintf(f, " (%7.1f)", std::fabs(static_cast<double>(c[static_cast<size_t>(n + i)])));
            else
                std::fprintf(f, " (%7.2f)", std::fabs(static_cast<double>(c[static_cast<size_t>(2 * n + 6 + i)])));
        }
    }
    // Fills the titles to the right of the last coefficient, so that the summary statistics start
    // after the last title column.
    while (col < eq.titles) {
        gap();
        ++col;
    }
    if (eq.down && eq.nostats) {
        std::fputs("\n    ", f);
        if (!text.empty()) std::fprintf(f, textfmt.c_str(), text.c_str());
        for (int i = 1; i <= n; ++i)
            std::fprintf(f, " (%8.1f)", std::fabs(static_cast<double>(c[static_cast<size_t>(2 * n + 6 + i)])));
    }
    const char* sfmt = eq.fixed ? "  %7.4f" : "  %7.4g";
    // With n = 3, SEE, RSQ, RHO and RBSQ are c[7] to c[10]; they are printed in the reverse of RSQ
    // and RHO's stored order to follow the heading.
    if (eq.rbsq) std::fprintf(f, sfmt, static_cast<double>(c[static_cast<size_t>(2 * n + 4)]));
    if (eq.rho) std::fprintf(f, sfmt, static_cast<double>(c[static_cast<size_t>(2 * n + 3)]));
    if (eq.rsq) std::fprintf(f, sfmt, static_cast<double>(c[static_cast<size_t>(2 * n + 2)]));
    if (eq.see) std::fprintf(f, sfmt, static_cast<double>(c[static_cast<size_t>(2 * n + 1)]));
    std::fputs("\n", f);
    return CMD_OK;
}
