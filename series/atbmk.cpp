// @bmk(bench, mover[, d|g]): a series that meets the benchmark values and
// follows the mover between them, built stretch by stretch.
#include <cmath>

#include "lang/output.h"
#include "lang/tokens.h"
#include "series/atfuncs.h"
#include "series/atsums.h"
#include "series/missing.h"
#include "series/rhs.h"
#include "series/workspace.h"

namespace {
// A missing mover stays missing whatever the ratio, even a ratio of 0.
float scaled(float m, double ratio) { return ismissing(m) ? MISSING : static_cast<float>(m * ratio); }

// The ratio that links the mover to a benchmark: 0 where the mover cannot carry it.
double linkratio(float bench, float mover) {
    if (ismissing(mover) || std::fabs(mover) < 1e-7) return 0.0;
    return static_cast<double>(bench) / mover;
}

// Returns n when no benchmark is left, so the result must be tested before it indexes B.
int nextbench(const float* b, int from, int n) {
    while (from < n && ismissing(b[from])) ++from;
    return from;
}
}  // namespace

// Fills one stretch of R and returns the index to pass as the next s. Zero means the head of the
// series; a later s is an observation already filled. Stretches must run in order, because the
// growth formulas start from R[s].
int benchsub(float* R, const float* B, const float* M, int s, int n, char method) {
    fpecheck("in benchsub top", -1);
    int b = nextbench(B, s == 0 ? 0 : s + 1, n);

    if (s > 0 && b == n) {
        // After the last benchmark the mover carries the series on.
        if (ismissing(B[s])) return n;
        if (method == 'g' && std::fabs(M[s]) > 1e-7) {
            for (int k = s + 1; k < n; ++k) {
                // Growth chains on the previous result: 200 with the mover going from 50 to 55
                // gives 220. One missing value therefore makes the rest missing.
                if (ismissing(M[k]) || ismissing(R[k - 1]) || std::fabs(M[k - 1]) <= 1e-7)
                    R[k] = MISSING;
                else
                    R[k] = static_cast<float>(R[k - 1] * (1.0 + (double(M[k]) - M[k - 1]) / M[k - 1]));
            }
        } else {
            const double r = linkratio(B[s], M[s]);
            for (int k = s + 1; k < n; ++k) R[k] = scaled(M[k], r);
        }
        fpecheck("in benchsub extrapolation", -1);
        return n;
    }

    if (s == 0) {
        const double r = b < n ? linkratio(B[b], M[b]) : 0.0;
        // A benchmark at 0 still supplies the ratio, but the stretch then runs up to the second
        // benchmark, so that s can advance.
        if (b == 0) b = nextbench(B, 1, n);
        for (int k = 0; k < b; ++k) R[k] = scaled(M[k], r);
        // The whole series is already scaled; n - 1 leads the next call to the missing B[s] above,
        // which ends the work.
        if (b == n) return n - 1;
        int last = b;
        // Adjacent benchmarks are copied in one go: with 3, 4 and 5 set, the next stretch starts
        // at 5.
        for (int k = b; k < n && !ismissing(B[k]); ++k) {
            R[k] = B[k];
            last = k;
        }
        fpecheck("in benchsub first stretch", -1);
        return last;
    }

    const double span = b - s;
    if (method == 'g' && !ismissing(B[s]) && !ismissing(B[b])) {
        // The extra growth per period: benchmarks 100 and 121 two periods apart over a flat mover
        // give 1.1 - 1 = 0.1, hence 110, then 121. It stays 0 where a ratio is not positive, since
        // pow has no real fractional root there.
        double a = 0.0;
        const double bs = B[s], ms = M[s], bb = B[b], mb = M[b];
        if (std::fabs(bs) >= 1e-7 && std::fabs(ms) >= 1e-7 && std::fabs(bb) >= 1e-7 && std::fabs(mb) >= 1e-7 &&
            bb / bs >= 1e-7 && mb / ms >= 1e-7)
            a = std::pow(bb / bs, 1.0 / span) - std::pow(mb / ms, 1.0 / span);
        if (std::fabs(ms) > 1e-7) {
            for (int k = s + 1; k <= b; ++k) {
                const double prev = R[k - 1];
                if (std::fabs(M[k - 1]) > 1e-7)
                    R[k] = static_cast<float>(prev * (1.0 + (double(M[k]) - M[k - 1]) / M[k - 1] + a));
                else
                    R[k] = static_cast<float>(prev * (1.0 + a));
            }
            fpecheck("in benchsub loop 4", -1);
            return b;
        }
    }
    const double r = linkratio(B[s], M[s]);
    for (int k = s + 1; k <= b; ++k) R[k] = scaled(M[k], r);
    // The gap left at b is spread linearly: benchmarks 100 and 130 with mover 50, 55, 60 scale to
    // 110 and 120, and the gap of 10 adds 5, then 10.
    const double d = static_cast<double>(B[b]) - R[b];
    for (int k = s + 1; k <= b; ++k) R[k] = static_cast<float>(R[k] + d * (k - s) / span);
    fpecheck("in benchsub bottom", -1);
    return b;
}

int atbmk(float* result, CmdSource* src, char*& cursor, int) {
    static float B[WORKLEN], M[WORKLEN];
    auto fail = []() {
        rprintf("syntax error in @bmk(bench,mover)\r\n");
        return -1;
    };
    // The static arrays would otherwise keep values from the previous call.
    for (int i = 0; i < MAXOBS; ++i) B[i] = M[i] = 0.0f;
    if (atopen(src, cursor) != 0) return fail();
    if (atarg(B, src, cursor, RHS_COMMA) != RHS_COMMA) return fail();
    const int r = atarg(M, src, cursor, 0);
    if (r < 0) return fail();
    const int freq = curfreq;
    char method = 'd';
    if (r == RHS_COMMA) {
        char word[80], close[80];
        if (attoken(word, 78, src, cursor, TK_WORD) != TK_WORD) return fail();
        // Only the first letter counts, so any word starting with g selects growth.
        if (word[0] != 'd' && word[0] != 'g') return fail();
        method = word[0];
        if (attoken(close, 78, src, cursor, ')') != ')') return fail();
    }
    const int n = nobs;
    int s = 0;
    while (s < n) {
        const int next = benchsub(result, B, M, s, n, method);
        // Every stretch moves on; a workspace of one observation ends here.
        if (next <= s) break;
        s = next;
    }
    curfreq = freq;
    return 0;
}
