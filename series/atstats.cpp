// @mean, @stdev, @ma, @yoy, @ggr, @max, @min and @if. Each evaluates its series
// argument straight into the result array; the statistics then write their
// one number over the fdates range and leave the rest of the argument as it was.
#include "series/atstats.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "series/atfuncs.h"
#include "series/kdate.h"
#include "series/missing.h"
#include "series/rhs.h"
#include "series/workspace.h"

AtRange atrange() {
    // fdates may reach outside the workspace; the statistics never look there.
    return {std::max(fdfirst(), 0), std::min(fdlast(), nobs - 1)};
}

float atnumber(const char* token) {
    const double v = std::strtod(token, nullptr);
    if (!(std::fabs(v) <= FLT_MAX)) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(v);
}

namespace {
float tofloat(double v) { return static_cast<float>(v); }

void fillrange(float* x, float v) {
    const AtRange r = atrange();
    for (int i = r.first; i <= r.last; ++i) x[i] = v;
}

// ", date, date)" after the series argument: two number tokens.
bool readdates(CmdSource* src, char*& cursor, char* d1, char* d2) {
    char sep[80];
    return attoken(d1, 78, src, cursor, TK_NUMBER) == TK_NUMBER && attoken(sep, 78, src, cursor, ',') == ',' &&
           attoken(d2, 78, src, cursor, TK_NUMBER) == TK_NUMBER && attoken(sep, 78, src, cursor, ')') == ')';
}

// The checks that @mean, @stdev, @ggr, @max and @min make of their dates'
// indexes, with the first message that applies. fn is the name with the '@'.
bool indexesok(const char* fn, int i1, int i2) {
    if (i1 < 0) {
        rprintf("\nError:  In %s(), first date is before start date in k.cfg.\n", fn);
        return false;
    }
    if (i1 >= nobs) {
        rprintf("Error:  In %s(), first date exceeds the end of the workspace.\n", fn);
        return false;
    }
    if (i2 < 0) {
        rprintf("\nError:  In %s(), second date is before start date in k.cfg.\n", fn);
        return false;
    }
    if (i2 >= nobs) {
        rprintf("Error:  In %s(), second date exceeds the end of the workspace.\n", fn);
        return false;
    }
    return true;
}

void notafter(const char* fn) { rprintf("\nError:  In %s(), second date must come after the first.\n", fn); }

// "(x, date, date)" with float dates, checked; the indexes through i1, i2.
bool datedargs(float* x, CmdSource* src, char*& cursor, const char* fn, int& i1, int& i2) {
    char t1[80], t2[80];
    if (atopen(src, cursor) != 0 || atarg(x, src, cursor, RHS_COMMA) != RHS_COMMA || !readdates(src, cursor, t1, t2))
        return false;
    const KDate d1(atnumber(t1)), d2(atnumber(t2));
    i1 = d1.wsindex();
    i2 = d2.wsindex();
    if (!indexesok(fn, i1, i2)) return false;
    // Dates of different frequencies are not in order either. The ordering looks
    // at the years first and would let 1990 and 1991.2 pass, whose indexes count
    // different periods, so the frequencies are compared here.
    if (d1.frequency != d2.frequency) rprintf("Dates of different frequencies cannot be compared.\n");
    if (d1.frequency != d2.frequency || (d1 > d2) != 0) {
        notafter(fn);
        return false;
    }
    return true;
}

int meanorstdev(float* x, CmdSource* src, char*& cursor, bool stdev) {
    const char* fn = stdev ? "@stdev" : "@mean";
    int i1 = 0, i2 = 0;
    if (!datedargs(x, src, cursor, fn, i1, i2)) return aterror(fn);
    double sum = 0;
    int n = 0;
    for (int i = i1; i <= i2; ++i) {
        if (ismissing(x[i])) continue;
        sum += x[i];
        ++n;
    }
    float v = MISSING;
    if (n > 0 && !stdev) {
        v = tofloat(sum / n);
    } else if (n > 0) {
        const double m = sum / n;
        double ss = 0;
        for (int i = i1; i <= i2; ++i) {
            if (ismissing(x[i])) continue;
            const double d = x[i] - m;
            ss += d * d;
        }
        const double var = n > 1 ? ss / (n - 1) : ss;
        v = var > 1e-8 ? tofloat(std::sqrt(var)) : 0.0f;
    }
    fillrange(x, v);
    return 0;
}
}  // namespace

int atmean(float* x, CmdSource* src, char*& cursor, int) { return meanorstdev(x, src, cursor, false); }
int atstdev(float* x, CmdSource* src, char*& cursor, int) { return meanorstdev(x, src, cursor, true); }

int atma(float* x, CmdSource* src, char*& cursor, int) {
    constexpr int MAXTERMS = 20;
    char tok[80];
    if (atopen(src, cursor) != 0 || atarg(x, src, cursor, RHS_COMMA) != RHS_COMMA ||
        attoken(tok, 78, src, cursor, TK_NUMBER) != TK_NUMBER)
        return aterror("@ma");
    const int n = texttoint(tok);
    if (n < 1 || n > MAXTERMS) return aterror("@ma");
    float w[MAXTERMS];
    for (int k = 0; k < n; ++k) w[k] = 1.0f / static_cast<float>(n);
    const int k0 = gettoken(tok, src ? src->fp : nullptr, 0, 78);
    if (k0 == ',') {
        // Exactly n weights, oldest observation first, used as given.
        atappend(cursor, tok);
        for (int k = 0; k < n; ++k) {
            char num[80], sep[80];
            if (attoken(num, 78, src, cursor, TK_NUMBER) != TK_NUMBER) return aterror("@ma");
            w[k] = atnumber(num);
            const int want = k + 1 < n ? ',' : ')';
            if (attoken(sep, 78, src, cursor, want) != want) return aterror("@ma");
        }
    } else if (k0 == ')') {
        atappend(cursor, tok);
    } else {
        return aterror("@ma");
    }
    const AtRange r = atrange();
    std::vector<float> avg(WORKLEN);
    for (int t = r.first + n - 1; t <= r.last; ++t) {
        double s = 0;
        bool gap = false;
        for (int k = 0; k < n && !gap; ++k) {
            const float v = x[t - n + 1 + k];
            gap = ismissing(v);
            s += static_cast<double>(w[k]) * v;
        }
        avg[static_cast<size_t>(t)] = gap ? MISSING : tofloat(s);
    }
    for (int t = r.first; t <= r.last; ++t) x[t] = t < r.first + n - 1 ? MISSING : avg[static_cast<size_t>(t)];
    return 0;
}

int atyoy(float* x, CmdSource* src, char*& cursor, int) {
    if (atopen(src, cursor) != 0 || atarg(x, src, cursor, RHS_RPAREN) != RHS_RPAREN) return aterror("@yoy");
    // Periods per year; a series without frequency (0) meets itself.
    const int f = std::min(curfreq, nobs);
    for (int i = nobs - 1; i >= f; --i) {
        const float a = x[i], b = x[i - f];
        if (ismissing(a) || ismissing(b) || std::fabs(static_cast<double>(a)) < 1e-7 ||
            std::fabs(static_cast<double>(b)) < 1e-7)
            x[i] = MISSING;
        else
            x[i] = (a / b - 1.0f) * 100.0f;
    }
    for (int i = 0; i < f; ++i) x[i] = MISSING;
    return 0;
}

int atggr(float* x, CmdSource* src, char*& cursor, int) {
    int i1 = 0, i2 = 0;
    if (!datedargs(x, src, cursor, "@ggr", i1, i2)) return aterror("@ggr");
    const float a = x[i1], b = x[i2];
    const double da = a, db = b;
    float rate = MISSING;
    // Over zero periods there is no rate to take (the power would be 1/0).
    if (!ismissing(a) && !ismissing(b) && da != 0.0 && da * db >= 0.0 && i2 > i1)
        rate = tofloat((std::pow(db / da, 1.0 / (i2 - i1)) - 1.0) * 100.0);
    fillrange(x, rate);
    return 0;
}

int atextreme(float* x, CmdSource* src, char*& cursor, int arg) {
    const bool max = arg == 'x';
    const char* fn = max ? "@max" : "@min";
    if (atopen(src, cursor) != 0) return aterror(fn);
    const int end = atarg(x, src, cursor, 0);
    if (end < 0) return aterror(fn);
    AtRange r = atrange();
    if (end == RHS_COMMA) {
        char t1[80], t2[80];
        if (!readdates(src, cursor, t1, t2)) return aterror(fn);
        const KDate d1(t1), d2(t2);
        r.first = d1.wsindex();
        r.last = d2.wsindex();
        if (!indexesok(fn, r.first, r.last)) return aterror(fn);
        // Indexes of two frequencies count different periods: no range.
        if (d1.frequency != d2.frequency) rprintf("Dates of different frequencies cannot be compared.\n");
        if (d1.frequency != d2.frequency || r.last < r.first) {
            notafter(fn);
            return aterror(fn);
        }
    }
    const double start = max ? -static_cast<double>(FLT_MAX) : static_cast<double>(FLT_MAX);
    double ext = start;
    for (int i = r.first; i <= r.last; ++i) {
        if (ismissing(x[i])) continue;
        const double v = x[i];
        if (max ? v > ext : v < ext) ext = v;
    }
    fillrange(x, std::fabs(ext - start) < 1.0 ? MISSING : tofloat(ext));
    return 0;
}

int atif(float* x, CmdSource* src, char*& cursor, int) {
    std::vector<float> work(4 * static_cast<size_t>(WORKLEN), 0.0f);
    float* a = work.data();
    float* b = a + WORKLEN;
    float* yes = b + WORKLEN;
    float* no = yes + WORKLEN;
    if (atopen(src, cursor) != 0) return aterror("@if");
    const int end = rhs(a, src, cursor);
    if (end != RHS_LESS && end != RHS_EQUALS && end != RHS_GREATER) return aterror("@if");
    // The comparison ends the first expression; its characters join the text.
    --cursor;
    char op[3] = {static_cast<char>(end), 0, 0};
    char tok[80];
    if (gettoken(tok, src ? src->fp : nullptr, 0, 78) == '=')
        op[1] = '=';
    else
        ungettoken();
    if (op[0] == '=' && op[1] != '=') return aterror("@if");
    atappend(cursor, op);
    if (atarg(b, src, cursor, RHS_COMMA) != RHS_COMMA || atarg(yes, src, cursor, RHS_COMMA) != RHS_COMMA ||
        atarg(no, src, cursor, RHS_RPAREN) != RHS_RPAREN)
        return aterror("@if");
    const bool eq = op[1] == '=';
    for (int i = 0; i < nobs; ++i) {
        if (ismissing(a[i]) || ismissing(b[i])) {
            x[i] = MISSING;
            continue;
        }
        bool holds;
        switch (op[0]) {
        case '<': holds = eq ? a[i] <= b[i] : a[i] < b[i]; break;
        case '>': holds = eq ? a[i] >= b[i] : a[i] > b[i]; break;
        default: holds = a[i] == b[i]; break;  // exact float equality
        }
        x[i] = holds ? yes[i] : no[i];
    }
    return 0;
}
