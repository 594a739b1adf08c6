// The ls command: links a series x to a guide series y at a link date, so that
// from there on (or up to there) x follows the movement of y, scaled to agree
// with x at the link date; by the ratio x/y, or with -i and -a by a linear
// link that keeps the sign of x when x and y differ in sign.
#include <cfloat>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "balancing/balancekit.h"
#include "balancing/scalecmds.h"
#include "series/datecmds.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "matrix/vamrouter.h"
#include "matrix/vamfile.h"
#include "platform/fpu.h"
#include "series/getseries.h"
#include "series/missing.h"
#include "lang/savefiles.h"
#include "series/workspace.h"

namespace {
// Extends one series by the movement of another from a link date. lscmd parses the flag, names,
// dates and direction, reads both series and refuses missing link values or unequal frequencies.
// It then derives either a ratio or a linear link from the values at the link date and
// recalculates the observations on the chosen side, skipping those where the guide is missing. The
// whole series, old values included, goes to the default VAM file through storesolutioninvam or to
// the workspace.
CmdStatus lsformat() {
    rprintflong("\r\nFormat: ls [-<flag>] <x> <y> <date> [direction]");
    rprintflong("\r\nwhere <x> is to be moved by <y> at the linking <date>");
    rprintflong("\r\n[direction] can be 'f' for forwards or 'b' for backward.");
    rprintflong("\r\nThe default is 'f'.\n");
    rprintflong("where <flag> may be \n");
    rprintflong("   f:  force the calculation without reporting problems.\n");
    rprintflong("   i:  if x and y are of opposite sign, use the inverse of y to move x.\n");
    rprintflong("See Help menu for more details.\n");
    return CMD_ERR;
}

CmdStatus badformat() {
    rprintf("Error:  In ls command; See help menu or type \"ls\" to see correct format.\n");
    return CMD_ERR;
}

// The link date outside the workspace: the abort line and the reason.
CmdStatus outside(const char* date, bool before) {
    rprintf("Error:  In ls command, linking aborted.\n");
    if (before)
        rprintf("\r\nThe link date %s is before the beginning of the workspace bank.\n", date);
    else
        rprintf("\r\nThe link date %s is after the end of the workspace bank.\n", date);
    return CMD_ERR;
}

// Values below the float epsilon count as 0; beyond the largest float they
// are held to it.
double floatlimits(double v) {
    // For example 5e-8 becomes 0 and -1e39 becomes -FLT_MAX. Holding the value in range matters
    // because converting a larger double to float is undefined. A value that is not a number
    // passes both tests and is returned as it is.
    const double a = std::fabs(v);
    if (a < FLT_EPSILON) return 0.0;
    if (a > FLT_MAX) return v < 0 ? -FLT_MAX : FLT_MAX;
    return v;
}

bool iszero7(double v) { return std::fabs(v) <= 1e-7; }

// Expects the name without its bank letter. The element number is checked against the vector's
// rows before the series is put in.
CmdStatus storesolutioninvam(VamFile* vam, const char* name, const std::vector<float>& x) {
    if (vam != defaultvam()) {
        rprintf("\nError:  in ls command.  If a bank letter is specified\n");
        rprintf("for the first variable, and if that bank is a Vam bank, then\n");
        rprintf("the bank must be the default Vam bank.\n");
        return CMD_ERR;
    }
    char stem[LINEBUF_SIZE];
    int row = -1;
    const int e = splitelem(name, stem, &row);
    const int idx = vam->find(stem);
    if (idx < 0) {
        rprintf("\r\nError:  in ls commmand.  No such vector as %s\r\n", stem);
        return CMD_ERR;
    }
    if (vam->getType(idx) != 'v' && vam->getType(idx) != 'l') {
        rprintf("\r\nError:  In ls command, the x variable must be a vector element\nor must be in the workspace.\n");
        return CMD_ERR;
    }
    if (vam->loadcmd(stem, 'x', 0) != 0) {
        rprintf("\nError:  in ls command, cannot load vector.\n");
        return CMD_ERR;
    }
    if (e < 1 || e > vam->getRows(idx)) {
        rprintf("\nError:  in ls command, illegal vector index (%d).\n", e);
        return CMD_ERR;
    }
    // Room for all of x and for all the file's periods, since tovamdates rearranges the values in
    // place.
    std::vector<float> buf(static_cast<size_t>(std::max(WORKLEN, vam->getNumPeriods() + 1)), MISSING);
    std::copy(x.begin(), x.end(), buf.begin());
    if (vam->tovamdates(buf.data()) != 0 || vam->putseries(e, buf.data(), 0) != 0) {
        rprintf("\nError:  in ls command, cannot store vector.\n");
        return CMD_ERR;
    }
    vam->store();
    return CMD_OK;
}
}  // namespace

CmdStatus lscmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = src ? src->fp : nullptr;
    char xname[LINEBUF_SIZE], yname[LINEBUF_SIZE], d1[LINEBUF_SIZE], d2[LINEBUF_SIZE], tok[LINEBUF_SIZE];
    char flag = 0;
    int k = gettoken(xname, fp, 0, 78);
    // Only the first letter of the flag word counts. Flag f changes no arithmetic; it merely
    // suppresses the warning about a negative ratio.
    if (k == '-') {
        if (gettoken(tok, fp, 0, 78) != TK_WORD || (tok[0] != 'f' && tok[0] != 'i' && tok[0] != 'a')) {
            rprintf("Error:  illegal flag given in ls command.\n");
            return CMD_ERR;
        }
        flag = tok[0];
        k = gettoken(xname, fp, 0, 78);
    }
    if (k != TK_WORD) return lsformat();
    std::vector<float> x(WORKLEN, MISSING), y(WORKLEN, MISSING);
    if (getseries(xname, x.data(), nullptr, src, 1) != 0) return badformat();
    // curfreq belongs to the series read last, so it is saved before y is read.
    const int fx = curfreq;
    if (gettoken(yname, fp, 0, 78) != TK_WORD) return badformat();
    if (getseries(yname, y.data(), nullptr, src, 0) != 0) {
        rprintf("Error:  In ls command, cannot find %s from the workspace or the assigned bank.\n", yname);
        return CMD_ERR;
    }
    const int fy = curfreq;
    if (gettoken(d1, fp, 0, 20) != TK_NUMBER) return badformat();
    bool second = false;
    int o2 = 0;
    // A token that is not a number is put back and read again below as the direction.
    if (gettoken(d2, fp, 0, 20) == TK_NUMBER) {
        second = true;
        o2 = obsno(std::strtod(d2, nullptr));
        if (o2 < 0 || o2 > MAXOBS - 1) {
            rprintf("Error:  In ls command, the second date %s is not valid.\n", d2);
            rprintf("\rAborted linking.\n");
            return CMD_ERR;
        }
    } else {
        ungettoken();
    }
    bool forward = true;
    // The direction is judged by its first letter, and forward holds when none is given.
    k = gettoken(tok, fp, 0, 5);
    if (k == TK_WORD) {
        if (tok[0] == 'b' || tok[0] == 'B') {
            forward = false;
        } else if (tok[0] != 'f' && tok[0] != 'F') {
            rprintf("\r\nUnclear which direction to extend %s.  See help menu.\n", xname);
            return CMD_ERR;
        }
    } else if (k == TK_EOL || k == TK_EOF) {
        ungettoken();
    }

    const int o1 = obsno(std::strtod(d1, nullptr));
    if (o1 < 0) return outside(d1, true);
    if (o1 >= MAXOBS) return outside(d1, false);
    const size_t l1 = static_cast<size_t>(o1);
    // The link is computed from this single observation, so both series need a value there; gaps
    // elsewhere are tolerated.
    if (ismissing(y[l1])) {
        rprintf("Error:  In ls command, linking aborted.\n");
        rprintf("Error:  In ls command, data missing at link date %s for '%s'.\n", d1, yname);
        return CMD_ERR;
    }
    if (ismissing(x[l1])) {
        rprintf("Error:  In ls command, linking aborted.\n");
        rprintf("\nData missing at link date %s for '%s'.\n", d1, xname);
        return CMD_ERR;
    }
    // obsno gives positions only, so the dates are parsed again for their frequency. All of them
    // must agree with x, or positions would stand for different periods.
    const int f1 = KDate(d1).frequency;
    const int f2 = second ? KDate(d2).frequency : f1;
    if (fx != fy) {
        rprintf("Error:  In ls command, linking aborted.\n");
        rprintf("\nFrequency of '%s' (%d) does not match frequency of '%s' (%d).\n", xname, fx, yname, fy);
        return CMD_ERR;
    }
    if (f1 != fx) {
        rprintf("Error:  In ls command, linking aborted.\n");
        rprintf("\nFrequency of '%s' (%d) does not match frequency of link date (%d).\n", xname, fx, f1);
        return CMD_ERR;
    }
    if (f2 != fx) {
        rprintf("Error:  In ls command, linking aborted.\n");
        rprintf("\nFrequency of '%s' (%d) does not match frequency of second date (%d).\n", xname, fx, f2);
        return CMD_ERR;
    }

    const double x1 = x[l1];
    double y1 = y[l1];
    // No finite multiple of a zero guide gives a nonzero x, so this pair is refused. A zero x is
    // allowed and gives a ratio of 0.
    if (iszero7(y1) && !iszero7(x1)) {
        rprintf("Error:  In ls command, the linking ratio is either zero or undefined.  Linking aborted.\n");
        return CMD_ERR;
    }
    if (iszero7(x1)) {
        rprintf("\nWarning:  In LinkSeries routine, the value to be moved is zero.\n");
        // Avoids 0 / 0 when both values are zero.
        if (iszero7(y1)) y1 = 1;
    }
    // With x = 50 and y = 100 at the link the ratio is 0.5, so a later y of 120 gives 60.
    const double ratio = x1 / y1;
    if (ratio < 0 && flag == 0) {
        rprintf("Warning:  In ls command, link ratio is %f.\n", ratio);
        rprintf("Results will be inversely correlated with the guide series.\n");
        rprintf("Options include\n\n");
        rprintf("   ls -f ...:  force calculation with the default algorithm\n");
        rprintf("   ls -i ...:  employ alternative algorithm to account for possible diffences in signs\n");
        rprintf("   ls -a ...:  employ alternative algorithm to account for possible diffences in signs\n");
        rprintf("               and to adjust the degree of scaling when y{base} is small.\n");
        rprintf("See the Help files for more details.\n");
        // Escape leaves with its own status, before any value of x has changed.
        if (okcancel("Warning:  link ratio < 0", "Warning") == 27) return CMD_ESC;
    }

    // The linear link x = k y + c0 of -i and -a passes through the link point
    // with a slope of the size of x over the base.
    const bool linear = flag == 'i' || flag == 'a';
    double base = y1;
    // With -a the slope rests on the mean of y at the link and over the f range on the side being
    // extended, which tempers an unusually small y at the link. Values 2, 4 and 6 give a base of
    // 4.
    if (flag == 'a') {
        const FRange r = frangeobs(fx);
        double sum = y1;
        int count = 1;
        const int lo = forward ? o1 + 1 : std::max(r.first, 0);
        const int hi = forward ? std::min(r.last, WORKLEN - 1) : o1 - 1;
        for (int t = lo; t <= hi; ++t) {
            if (ismissing(y[static_cast<size_t>(t)])) continue;
            sum += y[static_cast<size_t>(t)];
            ++count;
        }
        base = sum / count;
    }
    double kk;
    // A base next to zero would make the slope explode. With slope 0 the link becomes the constant
    // x1.
    if (base >= -9e-7 && base <= 1e-7) {
        base = 1;
        kk = 0;
    } else {
        // The slope is never negative, so x rises with y whatever the signs. With x1 = -10 and y1
        // = 5 under -i, kk is 2 and c0 is -20; a y of 6 gives -8, where the plain ratio would give
        // -12.
        kk = std::fabs(x1 / base);
    }
    const double c0 = x1 - kk * y1;

    if (forward) {
        // The second date is itself included, hence o2 + 1, but the end is held to the workspace.
        // The link observation keeps its value because the loop starts after it.
        const int end = second ? std::min(o2 + 1, nobs) : nobs;
        for (int t = o1 + 1; t < end; ++t) {
            const double yt = floatlimits(y[static_cast<size_t>(t)]);
            // Where the guide is missing, x keeps the value it had.
            if (ismissing(static_cast<float>(yt))) continue;
            double v = linear ? kk * yt + c0 : yt * ratio;
            fpclear();
            v = floatlimits(v);
            x[static_cast<size_t>(t)] = static_cast<float>(v);
        }
        if (addprintflag != 0) rprintf("\rSeries %s has been extended from %s forward by series %s.\n", xname, d1, yname);
    } else {
        // Runs from the second date, or the start of the workspace, up to the link. A second date
        // after the link leaves nothing to do.
        for (int t = second ? o2 : 0; t <= o1; ++t) {
            const double yt = y[static_cast<size_t>(t)];
            if (ismissing(static_cast<float>(yt))) continue;
            x[static_cast<size_t>(t)] = static_cast<float>(linear ? kk * yt + c0 : yt * ratio);
        }
        if (addprintflag != 0)
            rprintf("\rSeries %s has been extended from %s backwards by series %s.\n", xname, d1, yname);
    }

    // The letter decides the target: a VAM file takes the element back, while for other banks the
    // letter is dropped and the result goes to the workspace.
    if (VamFile* vam = vamofprefix(xname)) return storesolutioninvam(vam, xname + 2, x);
    const char* name = hasprefix(xname) ? xname + 2 : xname;
    if (saveflag == 'y' || annsaveflag == 'y') echoline(0, 'b', 0);
    // Set before the series is added, because reading y also changed the current frequency.
    wssetfreq(fx);
    return wsaddser(name, x.data()) < 0 ? CMD_ERR : CMD_OK;
}
