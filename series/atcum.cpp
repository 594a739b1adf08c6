// @cum and @peak: series built by running through time, returned as the value
// of the expression and also stored in the workspace bank under a name that
// the user gives first, so that one line keeps both.
#include <cmath>
#include <vector>

#include "series/datecmds.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "series/atfuncs.h"
#include "series/atstats.h"
#include "series/missing.h"
#include "series/rhs.h"
#include "series/workspace.h"

namespace {
bool storeatfreq(const char* name, const float* x, int freq) {
    curfreq = freq;
    return wssetfreq(freq) >= 0 && wsaddser(name, x) >= 0;
}

// "name," at the start of the argument list.
bool readname(char* name, CmdSource* src, char*& cursor) {
    char sep[80];
    return atopen(src, cursor) == 0 && attoken(name, 78, src, cursor, TK_WORD) == TK_WORD &&
           attoken(sep, 78, src, cursor, ',') == ',';
}

// The stored series goes into the workspace: a name with a bank letter
// ("a.k") would be stored under that very name, which no command can read.
bool banklettered(const char* name, const char* fn) {
    if (name[0] == 0 || name[1] != '.') return false;
    rprintf("\nError:  %s stores into the workspace; \"%s\" names a bank letter and is not allowed.\n", fn, name);
    return true;
}
}  // namespace

int atcum(float* x, CmdSource* src, char*& cursor, int) {
    // The range is taken before the arguments are read: an inner f range
    // cannot move it.
    const AtRange r = atrange();
    auto fail = []() {
        rprintf("syntax error in @cum(output,input,spill)");
        return -1;
    };
    char name[80];
    std::vector<float> y(WORKLEN, 0.0f);
    if (!readname(name, src, cursor)) return fail();
    if (banklettered(name, "@cum")) return -1;
    if (atarg(x, src, cursor, RHS_COMMA) != RHS_COMMA) return fail();
    int freq = curfreq;
    if (atarg(y.data(), src, cursor, RHS_RPAREN) != RHS_RPAREN) return fail();
    if (freq == 0) freq = KDate(fdates[0]).frequency;

    for (int t = 0; t < r.first && t < nobs; ++t) x[t] = MISSING;
    for (int t = r.last + 1; t < nobs; ++t) x[t] = MISSING;
    if (r.first <= r.last) {
        double stock = ismissing(x[r.first]) ? 0.0 : x[r.first];
        for (int t = r.first + 1; t <= r.last; ++t) {
            // The rate is taken as it stands, a missing one as its code.
            stock *= 1.0 - static_cast<double>(y[static_cast<size_t>(t)]);
            if (ismissing(x[t])) continue;
            stock += x[t];
            x[t] = static_cast<float>(stock);
        }
    }
    if (!storeatfreq(name, x, freq)) return fail();
    return 0;
}

int atpeak(float* x, CmdSource* src, char*& cursor, int) {
    auto fail = []() {
        rprintf("syntax error in @peak(output,input,spill)");
        return -1;
    };
    char name[80], rate[80], close[80];
    if (!readname(name, src, cursor)) return fail();
    if (banklettered(name, "@peak")) return -1;
    if (atarg(x, src, cursor, RHS_COMMA) != RHS_COMMA) return -1;
    const int freq = curfreq;
    if (attoken(rate, 78, src, cursor, TK_NUMBER) != TK_NUMBER || attoken(close, 78, src, cursor, ')') != ')')
        return fail();
    const double keep = 1.0 - static_cast<double>(atnumber(rate));
    // The whole workspace, values compared as numbers: a missing code is a
    // (tiny negative) value here like any other.
    for (int t = 1; t < nobs; ++t) {
        double p = keep * x[t - 1];
        if (std::fabs(p) < 1e-6) p = 0.0;
        if (x[t] < p) x[t] = static_cast<float>(p);
    }
    if (!storeatfreq(name, x, freq)) return fail();
    return 0;
}
