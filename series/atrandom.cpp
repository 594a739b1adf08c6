// The random @-functions draw from the program's one generator, so that the
// seed command repeats them; @zero and @miss swap zeros and missing values.
#include "series/atrandom.h"

#include <cmath>

#include "series/atfuncs.h"
#include "series/missing.h"
#include "series/random.h"
#include "series/rhs.h"
#include "series/workspace.h"

int atrand(float* x, CmdSource* src, char*& cursor, int arg) {
    const bool normal = arg == 'n';
    const char* fn = normal ? "@normal" : "@rand";
    char close[80];
    if (atopen(src, cursor) != 0 || attoken(close, 78, src, cursor, ')') != ')') return aterror(fn);
    for (int i = 0; i < nobs; ++i) x[i] = static_cast<float>(normal ? normrand() : urand());
    // No frequency: a random series combines with series of any frequency.
    curfreq = 0;
    return 0;
}

int atzero(float* x, CmdSource* src, char*& cursor, int arg) {
    const bool zero = arg == 'z';
    if (atopen(src, cursor) != 0 || atarg(x, src, cursor, RHS_RPAREN) != RHS_RPAREN)
        return aterror(zero ? "@zero" : "@miss");
    for (int i = 0; i < nobs; ++i) {
        if (zero) {
            if (ismissing(x[i])) x[i] = 0.0f;
        } else if (std::fabs(x[i]) < 0.0000001f) {
            // Strictly below the tolerance: a value typed as 0.0000001 stays.
            x[i] = MISSING;
        }
    }
    return 0;
}
