// @hpfilter and @prescott as @-functions: read x and an optional whole-number
// lambda, then replace the fdates range of x by its trend.
#include <cstdlib>

#include "lang/textutil.h"
#include "lang/tokens.h"
#include "series/atfuncs.h"
#include "series/elemfuncs.h"
#include "series/rhs.h"
#include "series/workspace.h"

TrendFilter hpfiltercore = nullptr;
TrendFilter prescottcore = nullptr;

int athp(float* x, CmdSource* src, char*& cursor, int which) {
    const char* name = which == 'p' ? "@prescott" : "@hpfilter";
    if (atopen(src, cursor) != 0) return aterror(name);
    int end = atarg(x, src, cursor, 0);
    if (end < 0) return aterror(name);
    // The default lambda follows the frequency of x as evaluated.
    int lambda = HP_DEFAULT_LAMBDA;
    const int freq = curfreq;
    if (end == RHS_COMMA) {
        char num[80];
        if (attoken(num, 78, src, cursor, TK_NUMBER) != TK_NUMBER) return aterror(name);
        lambda = texttoint(num);
        char close[80];
        if (attoken(close, 78, src, cursor, ')') != ')') return aterror(name);
    }
    const int first = fdfirst();
    int last = fdlast();
    if (last > nobs - 1) last = nobs - 1;
    if (first < 0 || last < first) return aterror(name);
    float* range = x + first;
    const int n = last - first + 1;
    const TrendFilter filter = which == 'p' ? prescottcore : hpfiltercore;
    if (!filter || filter(range, n, lambda, freq, range) != 0) return aterror(name);
    return 0;
}
