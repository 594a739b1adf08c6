// Element-wise, change and level @-functions. Each evaluates its main argument
// straight into the result array and transforms it in place.
#include "series/elemfuncs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "series/datecmds.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "series/atfuncs.h"
#include "series/gapfill.h"
#include "series/missing.h"
#include "series/rhs.h"
#include "series/safemath.h"
#include "series/workspace.h"

namespace {
// Reads the argument list of an @-function through atopen and atarg into the caller's array and
// then rewrites that array in place. A handler whose arguments cannot be read reports its usage
// and returns before any transformation. Where an observation depends on its neighbour, the
// direction of the loop matters, because source and result share the array. The functions with a
// second series hold it in a vector of their own. Most loops cover all nobs observations, while
// the cumulating function works over the fdates range and the sum over the rdates range.
const char* elemname(int arg) {
    switch (arg) {
    case 'e': return "@exp";
    case 'l': return "@log";
    case 'r': return "@sqrt";
    case 'q': return "@sq";
    case 'a': return "@fabs";
    case 's': return "@sign";
    case 'n': return "@sin";
    case 'p': return "@pos";
    default: return "@ifpos";
    }
}

// "(x)": the one expression argument.
int onearg(float* x, CmdSource* src, char*& cursor) {
    // Both steps must succeed, and the expression must end at the closing parenthesis; a second
    // argument makes the call fail.
    if (atopen(src, cursor) != 0) return -1;
    return atarg(x, src, cursor, RHS_RPAREN) == RHS_RPAREN ? 0 : -1;
}

float elemtofloat(double v) { return static_cast<float>(v); }
}  // namespace

// One loop serves nine functions: arg picks the formula here and, through elemname, the name in
// the error message.
int atelem(float* x, CmdSource* src, char*& cursor, int arg) {
    if (onearg(x, src, cursor) != 0) return aterror(elemname(arg));
    const int n = nobs;
    for (int i = 0; i < n; ++i) {
        const float v = x[i];
        const double d = v;
        switch (arg) {
        case 'e':
            // The missing code is a tiny negative number, so exp would turn it into a value near 1
            // that no longer counts as missing.
            if (!ismissing(v)) x[i] = elemtofloat(safeexp(d));
            break;
        case 'l':
            x[i] = elemtofloat(safelog(d));
            break;
        case 'r':
            // A negative argument gives 0, where std::sqrt would give a NaN.
            x[i] = d < 0 ? 0.0f : elemtofloat(std::sqrt(d));
            break;
        case 'q':
            if (!ismissing(v)) x[i] = elemtofloat(d * d);
            break;
        case 'a':
            if (!ismissing(v)) x[i] = std::fabs(v);
            break;
        case 's':
            // Zero counts as positive here, unlike in the default case below, where it gives 0.
            x[i] = d >= 0 ? 1.0f : -1.0f;
            break;
        case 'n':
            x[i] = elemtofloat(std::sin(d));
            break;
        case 'p':
            if (!ismissing(v) && d < 0) x[i] = 0.0f;
            break;
        default:
            x[i] = d > 0 ? 1.0f : 0.0f;
            break;
        }
    }
    return 0;
}

// Replaces each value by its change from the one before. For 100 followed by 110, 'd' gives 10,
// 'l' gives log(110) - log(100), about 0.0953, and the percentage form gives 10.
int atdiff(float* x, CmdSource* src, char*& cursor, int arg) {
    const char* name = arg == 'd' ? "@diff" : arg == 'l' ? "@dlog" : "@pct";
    if (onearg(x, src, cursor) != 0) return aterror(name);
    // From the end down, so that x[t-1] is still the argument's value.
    for (int t = nobs - 1; t >= 1; --t) {
        const float a = x[t], b = x[t - 1];
        if (ismissing(a) || ismissing(b)) {
            x[t] = MISSING;
            continue;
        }
        const double da = a, db = b;
        if (arg == 'd') {
            x[t] = elemtofloat(da - db);
        } else if (arg == 'l') {
            if (std::fabs(da) < 1e-7 || std::fabs(db) < 1e-7)
                x[t] = MISSING;
            else
                x[t] = elemtofloat(safelog(da) - safelog(db));
        } else {
            // Only the divisor must be away from zero: a fall from 50 to 0 is a valid -100.
            if (std::fabs(db) < 1e-7)
                x[t] = MISSING;
            else
                x[t] = elemtofloat(100.0 * (da - db) / db);
        }
    }
    // The first observation has no predecessor. It is overwritten last because the step at t = 1
    // still reads it.
    if (nobs > 0) x[0] = MISSING;
    return 0;
}

int atround(float* x, CmdSource* src, char*& cursor, int) {
    char tok[80];
    if (atopen(src, cursor) != 0 || atarg(x, src, cursor, RHS_COMMA) != RHS_COMMA ||
        attoken(tok, 78, src, cursor, TK_NUMBER) != TK_NUMBER)
        return aterror("round");
    const int n = texttoint(tok);
    char close[80];
    if (attoken(close, 78, src, cursor, ')') != ')') return aterror("round");
    float scale = 1.0f;
    // A count of zero or less leaves the scale at 1, which rounds to whole numbers.
    for (int i = 0; i < n && i < 40; ++i) scale *= 10.0f;
    const float inv = 1.0f / scale;
    for (int i = 0; i < nobs; ++i) {
        const double s = static_cast<double>(scale) * x[i];
        // A scaled value this large is a whole number already (a float holds 24
        // bits): the value has no more decimals to round away and stays as it
        // is. Forcing it through a 32-bit integer would turn 3000000000 into
        // -2147483648 without a word.
        if (std::fabs(s) >= 4503599627370496.0) continue;
        // Halves go away from zero: with one decimal 1.25 becomes 12.5, then 13, then 1.3, and
        // -1.25 becomes -1.3.
        const double r = std::trunc(x[i] >= 0 ? s + 0.5 : s - 0.5);
        // A NaN gets past the size test above, since comparisons with it are false, and needs its
        // own branch.
        if (std::isnan(r)) {
            x[i] = elemtofloat(static_cast<double>(INT_MIN) * inv);
            continue;
        }
        x[i] = elemtofloat(r * inv);
    }
    return 0;
}

// Computes the power as exp(y * log(x)), so the formula is applied only to bases of at least 1e-7;
// a zero base stays zero.
int atpow(float* x, CmdSource* src, char*& cursor, int) {
    std::vector<float> y(WORKLEN, 0.0f);
    if (atopen(src, cursor) != 0 || atarg(x, src, cursor, RHS_COMMA) != RHS_COMMA ||
        atarg(y.data(), src, cursor, RHS_RPAREN) != RHS_RPAREN)
        return aterror("@pow");
    for (int i = 0; i < nobs; ++i) {
        if (ismissing(x[i]) || ismissing(y[i]) || static_cast<double>(x[i]) < 1e-7) continue;
        x[i] = elemtofloat(safeexp(static_cast<double>(y[i]) * safelog(x[i])));
    }
    return 0;
}

// Builds a level from percentage changes, starting at the observation next to the range. From a
// level of 100, changes of 5 and 10 give 105 and then 115.5. Each step reads the previous result,
// so one missing value makes the rest of the range missing.
int atpcl(float* x, CmdSource* src, char*& cursor, int) {
    int first = obsno(fdates[0]);
    int last = obsno(fdates[1]);
    if (last < 0) last = nobs;
    if (first < 0) first = 0;
    auto usage = []() {
        rprintf("\r\n@pcl(level, pct) in which pct of 1 means 1%%.\r\n");
        return -1;
    };
    std::vector<float> y(WORKLEN, 0.0f);
    if (atopen(src, cursor) != 0 || atarg(x, src, cursor, RHS_COMMA) != RHS_COMMA) return usage();
    int r = atarg(y.data(), src, cursor, 0);
    if (r < 0) return usage();
    const int yfreq = curfreq;
    bool forward = true;
    if (r == RHS_COMMA) {
        char word[80], close[80];
        if (attoken(word, 78, src, cursor, TK_WORD) != TK_WORD) return usage();
        // Only the first letter counts: any word not starting with f runs backward.
        forward = word[0] == 'f';
        if (attoken(close, 78, src, cursor, ')') != ')') return usage();
    }
    if (forward) {
        const int to = std::min(last, nobs - 1);
        // Starts at 1 or later because each step reads x[t-1].
        for (int t = std::max(first, 1); t <= to; ++t) {
            if (ismissing(y[t]) || ismissing(x[t - 1]))
                x[t] = MISSING;
            else
                x[t] = elemtofloat(static_cast<double>(x[t - 1]) * (1.0 + 0.01 * y[t]));
        }
    } else {
        // Stops short of the last observation because each step reads x[t+1]: 115.5 there and a
        // change of 10 at t give 105.
        for (int t = std::min(last, nobs - 2); t >= first; --t) {
            if (ismissing(y[t]) || ismissing(x[t + 1]))
                x[t] = MISSING;
            else
                x[t] = elemtofloat(static_cast<double>(x[t + 1]) / (1.0 + 0.01 * y[t]));
        }
    }
    curfreq = yfreq;
    return 0;
}

int atsum(float* x, CmdSource* src, char*& cursor, int) {
    if (onearg(x, src, cursor) != 0) return aterror("@sum");
    if (nobs <= 0) return 0;
    // The clamp needs an upper bound of at least 0, which the return on an empty workspace
    // ensures.
    int first = std::clamp(obsno(rdates[0]), 0, nobs - 1);
    int last = std::clamp(obsno(rdates[1]), 0, nobs - 1);
    double s = 0;
    for (int i = first; i <= last; ++i) s += x[i];
    for (int i = 0; i < nobs; ++i) x[i] = 0.0f;
    // The whole total stands at the end of the range: 1, 2, 3 becomes 0, 0, 6.
    x[last] = elemtofloat(s);
    return 0;
}

int atlint(float* x, CmdSource* src, char*& cursor, int) {
    if (onearg(x, src, cursor) != 0) return aterror("@lint");
    // Leading gaps are skipped first: lintfill gives up with the end index on a run without a left
    // neighbour, which would leave later gaps unfilled. Inner gaps are filled, so 1, missing,
    // missing, 4 becomes 1, 2, 3, 4, and trailing gaps stay missing.
    int i = 0;
    while (i < nobs && ismissing(x[i])) ++i;
    while (i < nobs) i = lintfill(x, i, nobs, 1);
    return 0;
}
