// The f command: evaluates an expression over the fdates range (or a range in
// braces for this command alone) and stores it in the workspace bank, keeping
// the old values of the series outside the range.
#include "series/fcmd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "lang/cmdtable.h"
#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "series/getseries.h"
#include "series/kbank.h"
#include "series/rhs.h"
#include "lang/savefiles.h"
#include "series/workspace.h"

namespace {
// Parses a series name, an optional range in braces and an optional operator, evaluates the right
// side, merges it with the old values and writes the result to the workspace bank. The write comes
// last, so an earlier error returns with the stored series untouched. The frequency travels in the
// shared curfreq, which both the evaluation and the lookup of the old series can change; it is
// therefore saved in between and settled before the write.
constexpr int FTEXT = 2992;

// The destructor switches line copying off on every way out of the command, including the many
// error returns after it was switched on.
struct CopyLineReset {
    ~CopyLineReset() { copyline = copyline2 = 'n'; }
};

int badfdate() {
    rprintf("Bad fdate in f command.\n");
    return CMD_ERR;
}

int rangeerror() {
    rprintf("\nError:  in f command.\n");
    rprintf("fdates inconsistent with the frequency of the series.\n");
    okcancel("Bad fdates", "");
    return CMD_ERR;
}

// A date of frequency 0 is refused whatever index it yields.
bool inworkspace(const KDate& d) {
    int i = d.wsindex();
    return d.frequency != 0 && i >= 0 && i < nobs;
}
}  // namespace

// E takes the new values and L the old ones, and E becomes the result. With six observations and a
// range of indexes 2 to 3, positions 0, 1, 4 and 5 of E are overwritten from L, or with the fill
// value when there is no old series. Both arrays are static, so a call nested inside another would
// overwrite them.
CmdStatus fcmd(CmdSource* src, const CmdEntry&) {
    // The command's arrays live as long as the program: no allocation per command.
    static float E[WORKLEN], L[WORKLEN];
    FILE* fp = src ? src->fp : nullptr;
    const float fill = missmode == 'n' ? 0.0f : MISSING;
    FdatesGuard fdguard;

    // In this mode the line goes to the cc command, or is skipped when there is none, and no
    // series is touched.
    if (secondopt == 'y') {
        if (const CmdEntry* cc = findcommand("cc"); cc && cc->handler) cc->handler(src, *cc);
        else skipcmd(fp);
        return CMD_OK;
    }
    CopyLineReset copyreset;
    char name[80];
    if (gettoken(name, fp, 0, 78) != TK_WORD) {
        rprintf(" \r\n no left side variable \r\n");
        rprintf("\nError:  in f command.\n");
        return CMD_ERR;
    }
    char tok[80];
    int k = gettoken(tok, fp, 0, 2);
    if (k == '{') {
        if (gettoken(tok, fp, 0, 78) != TK_NUMBER) return badfdate();
        setfdate(0, static_cast<float>(std::strtod(tok, nullptr)));
        // A date given in braces must lie in the workspace, while a range set beforehand is merely
        // clipped to it further down.
        if (!inworkspace(fdatek[0])) return badfdate();
        k = gettoken(tok, fp, 0, 78);
        // A single date in braces means a range of one observation, so the end starts as a copy of
        // the start.
        fdatek[1] = fdatek[0];
        if (k == '-') {
            if (gettoken(tok, fp, 0, 78) != TK_NUMBER) return badfdate();
            setfdate(1, static_cast<float>(std::strtod(tok, nullptr)));
            if (!inworkspace(fdatek[1])) return badfdate();
            // The ordering looks at the years first, so 1990 and 1991.2 would pass
            // as a range although their indexes count different periods.
            if (fdatek[1].frequency != fdatek[0].frequency) {
                rprintf("Dates of different frequencies cannot be compared.\n");
                return badfdate();
            }
            if ((fdatek[1] < fdatek[0]) != 0) return badfdate();
            if (gettoken(tok, fp, 0, 78) != '}') return badfdate();
        } else if (k == '}') {
            // The float form has to follow as well, because functions on the right side, such as
            // @pcl, read fdates and not fdatek.
            fdates[1] = fdatek[0].tofloat();
        } else {
            rprintf("Expected } in f command.\n");
            return CMD_ERR;
        }
        k = gettoken(tok, fp, 0, 2);
    }
    char op = 0;
    if (k == '+' || k == '-' || k == '*' || k == '/') {
        op = static_cast<char>(k);
        k = gettoken(tok, fp, 0, 2);
    }
    if (k != '=') {
        rprintf("\r\n No = in f command; one supplied.\r\n");
        return CMD_ERR;
    }
    if (saveflag == 'y' || annsaveflag == 'y') {
        echoline(0, 'b', '%');
        copyline = copyline2 = 'y';
    }

    // The range; dates outside the workspace are held to it.
    int rangefreq = fdatek[0].frequency;
    int first = rangefreq == 0 ? 0 : fdatek[0].wsindex();
    int last = fdatek[1].frequency == 0 ? nobs - 1 : fdatek[1].wsindex();
    // A range wholly outside leaves first above last: with ten observations and indexes 12 to 15
    // they become 12 and 9, and the loops below then take all ten values from the old series or
    // the fill.
    first = std::max(first, 0);
    last = std::min(last, nobs - 1);

    char text[FTEXT];
    char* cur = text;
    // E is stored over the bank's record length; nothing reads it further.
    int r = rhs(E, src, cur, text + FTEXT, wsbank ? wsbank->maxobs() : MAXOBS);
    if (r == CMD_ERR || r == CMD_ESC) {
        rprintf("\nError:  in f command.  Check the syntax on the right-hand side.\n");
        return r;
    }
    if (r == 0) warnunused(src);
    // Kept because getseries replaces curfreq with the frequency of the bank it finds the series
    // in.
    const int ef = curfreq;
    // A range without a frequency adopts that of the expression, and an expression without one,
    // such as a constant, fits any range.
    if (rangefreq == 0)
        rangefreq = ef;
    else if (ef != 0 && ef != rangefreq)
        return rangeerror();
    if (name[1] == '.') {
        rprintf("\nError:  cannot specify bank letter on left-hand side\n");
        rprintf(" of an f command:  \"%s\" is not allowed.\n", name);
        return CMD_ERR;
    }
    // Only the first nobs old values are used.
    int owed = -1;
    // Without a bank letter the lookup goes on to the other banks, so the old values may come from
    // outside the workspace bank.
    const int got = getseries(name, L, nullptr, src, 0, nullptr, &owed);
    // Kept apart from a series that does not exist: treating it as new would put fill values over
    // the old ones outside the range.
    if (got == GS_READERROR) {
        rprintf("\nError:  in f command, %s cannot be read; it is left as it is.\n", name);
        return CMD_ERR;
    }
    if (got != 0) {
        if (op) {
            rprintf("\nError:  to use the %c= operator in the f command, the LHS series must exist.\n", op);
            return CMD_ERR;
        }
        curfreq = ef;
        if (curfreq == 0 && rangefreq != 0) curfreq = rangefreq;
        for (int i = 0; i < first && i < nobs; ++i) E[i] = fill;
        for (int i = std::max(last + 1, 0); i < nobs; ++i) E[i] = fill;
    } else {
        if (curfreq != 0 && rangefreq != 0 && curfreq != rangefreq) {
            // Only a series of the workspace bank clashing with a dated range is an error;
            // otherwise the result takes the range's frequency.
            if (lastbank == wsbank && fdatek[0].frequency != 0) return rangeerror();
            curfreq = rangefreq;
        }
        for (int i = 0; i < first && i < nobs; ++i) E[i] = L[i];
        for (int i = std::max(last + 1, 0); i < nobs; ++i) E[i] = L[i];
        if (op) {
            // The operator works inside the range only: an old 100 with += 5 becomes 105, while
            // values outside stay as copied.
            for (int i = first; i <= last; ++i) {
                const float e = E[i], l = L[i];
                if (ismissing(e) || ismissing(l)) {
                    E[i] = MISSING;
                    continue;
                }
                const double de = e, dl = l;
                switch (op) {
                case '+': E[i] = static_cast<float>(dl + de); break;
                case '-': E[i] = static_cast<float>(dl - de); break;
                case '*': E[i] = static_cast<float>(dl * de); break;
                // A divisor within 1e-6 of zero leaves the old value in place.
                default: E[i] = std::fabs(de) > 1e-6 ? static_cast<float>(dl / de) : l; break;
                }
            }
        }
    }
    if (curfreq == 0) curfreq = dfreq;
    // The frequency is set before the series is added, and a failure there skips the add.
    if (!wsbank || wsbank->setfreq(curfreq) < 0 || wsbank->addser(name, E, 'y', -1) < 0) {
        rprintf("\nError:  in f command, cannot write series %s to the workspace bank.\n", name);
        return CMD_ERR;
    }
    return CMD_OK;
}
