// print and type: row formatting of one series, and expressions printed
// through a temporary workspace series.
#include "series/prcmd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "series/getseries.h"
#include "series/kbank.h"
#include "series/random.h"
#include "series/rhs.h"
#include "lang/savefiles.h"
#include "series/workspace.h"

// Prints one series as dated rows, with copies for the save file and the grid. prcmdmode passes a
// plain name straight to prseries; an expression in parentheses is evaluated, stored in the
// workspace under a temporary name, printed by the same prseries and deleted again. prseries reads
// the dates that may follow, checks them against the workspace and formats each value with
// formatvalue. Dates given here stay in tdates and tdatek afterwards, and getseries reports a
// series' frequency through the shared curfreq.
PrintGrid printgrid;

void PrintGrid::reset(const std::string& cap, int ncols) {
    caption = cap;
    cols = ncols;
    rows = 1;
    cells.assign(1, std::vector<std::string>(static_cast<size_t>(ncols)));
}

// The grid grows by rows only: text for a column outside it is dropped silently. row must be 0 or
// more.
void PrintGrid::set(int row, int col, const std::string& text) {
    if (row >= rows) {
        rows = row + 1;
        cells.resize(static_cast<size_t>(rows), std::vector<std::string>(static_cast<size_t>(cols)));
    }
    if (col >= 0 && col < cols) cells[static_cast<size_t>(row)][static_cast<size_t>(col)] = text;
}

namespace {
constexpr int LABELLEN = 800;
const char* TEMPNAME = "boo_temp";

// Returns a printf format, not the text. Without a set format the decimals shrink as the value
// grows: 12345.6 is above 10000 and prints with 2 as 12345.60, while 1.5 gets 6. The limits are
// exclusive, so exactly 1000 still gets 4.
std::string valueformat(float v) {
    if (ismissing(v)) {
        // At least 10 wide, because "-0.000001" takes nine characters and needs a blank before it.
        int w = std::max(10, widthgiven ? prwidth : 11);
        return kformat("%%%d.%df", w, 6);
    }
    if (formatgiven) return kformat("%%%d.%df", prwidth, prdecs);
    const double a = std::fabs(static_cast<double>(v));
    int d = a > 1000000 ? 0 : a > 100000 ? 1 : a > 10000 ? 2 : a > 1000 ? 3 : a > 100 ? 4 : a > 10 ? 5 : a > 1 ? 6 : 7;
    return kformat("%%%d.%df", 11, d);
}

// Must agree with the width valueformat puts into its format, since formatvalue measures the
// finished text against it.
int fieldwidth(float v) {
    if (ismissing(v)) return std::max(10, widthgiven ? prwidth : 11);
    return formatgiven ? prwidth : 11;
}

// A value whose text fills or passes its field would run into the date or the
// value before it, and the row could no longer be read (nor a save file be
// read back): it keeps one blank before it. In the field it goes in E notation
// when that shows every digit the float carries (1.0000E+38); otherwise the
// row grows by what the shorter of its fixed form and the E form that keeps
// those digits needs.
std::string formatvalue(float v) {
    const double x = ismissing(v) ? -0.000001 : static_cast<double>(v);
    std::string t = kformat(valueformat(v).c_str(), x);
    const int width = fieldwidth(v);
    const size_t lead = t.find_first_not_of(' ');
    const std::string fixed = t.substr(lead == std::string::npos ? 0 : lead);
    if (static_cast<int>(fixed.size()) < width || !std::isfinite(x)) return t;
    // The digits after the point that the float needs in E notation (at most
    // six, the precision of a float).
    const std::string full = kformat("%.6E", x);
    const size_t point = full.find('.'), epos = full.find('E');
    int needed = 0;
    if (point != std::string::npos && epos != std::string::npos) {
        size_t last = epos;
        while (last > point + 1 && full[last - 1] == '0') --last;
        needed = static_cast<int>(last - point - 1);
    }
    // "d.ddE+dd" takes six characters besides its decimals and the sign.
    const int room = width - 1 - 6 - (x < 0 ? 1 : 0);
    // A width of 11 has room for 4 decimals, or 3 with a minus sign. 1.23456E+11 needs 5, so it
    // goes on to the lines below, where its E form of 11 characters beats the 12 fixed digits and
    // gets a blank in front. A very narrow width makes room negative, which fails this test, so
    // the precision is never negative.
    if (room >= needed) return kformat("%*.*E", width, std::min(room, 6), x);
    const std::string e = kformat("%.*E", needed, x);
    const std::string& shorter = fixed.size() <= e.size() ? fixed : e;
    return " " + shorter;
}

}  // namespace

int prseries(const char* name, char mode, const char* label, CmdSource* src) {
    FILE* fp = src ? src->fp : nullptr;
    std::vector<float> v(WORKLEN, MISSING);
    char sub[96];
    sub[0] = 0;
    if (getseries(name, v.data(), sub, src, 1, sub + sizeof sub) != 0) return CMD_ERR;
    const int freq = curfreq;
    const char* savelabel = (name[0] && name[1] == '.') ? name + 2 : name;
    const bool temp = std::strcmp(name, TEMPNAME) == 0;
    const char* head = temp ? label : name;

    char tok[80];
    int k = gettoken(tok, fp, 0, 78);
    if (k == TK_NUMBER) {
        tdates[0] = static_cast<float>(std::strtod(tok, nullptr));
        if (gettoken(tok, fp, 0, 78) == TK_NUMBER) tdates[1] = static_cast<float>(std::strtod(tok, nullptr));
    } else {
        ungettoken();
    }
    tdatek[0] = KDate(tdates[0]);
    tdatek[1] = KDate(tdates[1]);

    const KDate base(static_cast<short>(wsbaseyear), static_cast<short>(wsfirstmonth), tdatek[0].frequency);
    const int s = tdatek[0] - base;
    if (s < 0) {
        rprintf("First date for type command before beginning of workspace bank.\n");
        rprintf("Use tdates command to reset the dates for the type command.\n");
        return CMD_ERR;
    }
    if (freq != 0 && tdatek[0].frequency != freq) {
        rprintf("\r\nDates do not match frequency of series.\r\n");
        return CMD_ERR;
    }
    int per = freq == 1 ? 5 : (freq == 4 || freq == 2) ? 4 : 12;
    if (obsplgiven) per = probspl;
    // The row loop steps by per, so a step of 0 would never end.
    if (per <= 0) per = 1;
    const int e = tdatek[1] - base;
    if (e < 0) return CMD_OK;
    if (e >= nobs) {
        rprintf("\r\n second date too far out. \r\n");
        return CMD_ERR;
    }

    const bool tosave = saveflag == 'y' && savefp;
    const bool dump = savetype == "dump";
    if (mode == 'y') {
        printgrid.reset(head, per + 1);
        rprintf("%s\n", head);
    }
    if (tosave) {
        if (dump)
            std::fprintf(savefp, "%s ", savelabel);
        else
            std::fprintf(savefp, "%s %s", savetype.c_str(), savelabel);
    }
    int row = 0;
    // i is the workspace index of the first value in a row. With s = 3, e = 14 and per = 5 the
    // rows start at 3, 8 and 13, and the last one holds two values.
    for (int i = s; i <= e; i += per, ++row) {
        const std::string date = (tdatek[0] + (i - s)).text(yearformat);
        std::string line = kformat("%8s", date.c_str());
        // A dump keeps dates and values on one line after the name; otherwise each row starts with
        // a line end.
        if (tosave) std::fprintf(savefp, dump ? "%8s " : "\n%8s ", date.c_str());
        if (mode == 'y') printgrid.set(row, 0, date);
        for (int j = 0; j < per && i + j <= e; ++j) {
            const float x = v[static_cast<size_t>(i + j)];
            const std::string t = formatvalue(x);
            line += t;
            if (tosave) std::fputs(t.c_str(), savefp);
            if (mode == 'y') printgrid.set(row, j + 1, kformat(" %10.3f", static_cast<double>(x)));
        }
        if (mode == 'y') rprintf("%s\n", line.c_str());
    }
    if (tosave) std::fprintf(savefp, "\n");
    return CMD_OK;
}

int prcmdmode(CmdSource* src, char mode) {
    FILE* fp = src ? src->fp : nullptr;
    char tok[80];
    int k = gettoken(tok, fp, 0, 78);
    if (k == TK_WORD) return prseries(tok, mode, tok, src);
    if (k != '(') {
        rprintflong("\r\ninvalid name or expression. \r\n ");
        return CMD_ERR;
    }
    std::vector<float> a(WORKLEN + 1, 0.0f), b(WORKLEN + 1, 0.0f);
    // Goes into the observations outside the fdates range: with first = 10, last = 19 and nobs =
    // 40 these are 0 to 9 and 20 to 39.
    const float fill = missmode == 'n' ? 0.0f : MISSING;
    std::string tempname;
    char label[LABELLEN];
    {
        FdatesGuard fdguard;
        int first = fdatek[0].wsindex();
        int expfreq = fdatek[0].frequency;
        // A negative index starts the range at 0 and drops the fdates frequency, so that the
        // expression settles it.
        if (first < 0) {
            first = 0;
            expfreq = 0;
        }
        // An open range runs to the end of the workspace.
        int last = fdatek[1].frequency == 0 ? nobs - 1 : fdatek[1].wsindex();
        if (last < 0) last = nobs - 1;
        if (last >= nobs) {
            rprintf("\r\n second date too far out. \r\n");
            return CMD_ERR;
        }
        char* cur = label;
        label[0] = 0;
        int r = rhs(a.data(), src, cur, label + LABELLEN);
        if (r == CMD_ERR || r == CMD_ESC) {
            rprintf(" \r\n error in f command; check parentheses\r\n");
            return r;
        }
        if (r != RHS_RPAREN) {
            rprintf("\nError:  invalid expression in type command.\n");
            return CMD_ERR;
        }
        if (expfreq == 0) {
            expfreq = curfreq;
        } else if (curfreq != 0 && curfreq != expfreq) {
            rprintf("fdates inconsistent with the frequency of the series.\n");
            okcancel("Bad fdates", "");
            return CMD_ERR;
        }
        // The search for a free name calls getseries, which can change curfreq, so the
        // expression's frequency is set aside here and put back after the loop.
        const int exprfreq = curfreq;
        tempname = TEMPNAME;
        // A return of 0 means the name is taken. Names of eight random letters are then tried
        // until one is not found, so that an existing series is not overwritten.
        while (getseries(tempname.c_str(), b.data(), nullptr, nullptr, 0) == 0) {
            tempname.clear();
            for (int i = 0; i < 8; ++i) tempname += static_cast<char>('a' + runtimerand.next() % 26);
        }
        curfreq = exprfreq;
        if (curfreq == 0 && expfreq != 0) curfreq = expfreq;
        for (int i = 0; i < first && i < nobs; ++i) a[static_cast<size_t>(i)] = fill;
        for (int i = last + 1; i < nobs; ++i) a[static_cast<size_t>(i)] = fill;
        // Last resort, when neither the expression nor the fdates gave a frequency.
        if (curfreq == 0) curfreq = dfreq;
        if (!wsbank) return CMD_ERR;
        wsbank->setfreq(curfreq);
        if (wsbank->addser(tempname.c_str(), a.data(), 'y', -1) < 0) return CMD_ERR;
    }
    size_t n = std::strlen(label);
    // Drops the closing parenthesis of the expression from the label; the length test keeps an
    // empty label from being indexed before its start.
    if (n >= 1 && n <= LABELLEN - 1 && label[n - 1] == ')') label[n - 1] = 0;
    int r = prseries(tempname.c_str(), mode, label, src);
    // Runs whether prseries succeeded or failed, so the temporary series does not outlive the
    // command.
    wsbank->deleteser(tempname.c_str());
    return r;
}

CmdStatus prcmd(CmdSource* src, const CmdEntry& e) { return prcmdmode(src, static_cast<char>(e.k1)); }
