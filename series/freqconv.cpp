// The down-conversion engine convdown, the up-conversion engine convup with
// its segment routine, and the indicator form inint.
#include "series/freqconv.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <vector>

#include "lang/options.h"
#include "lang/output.h"
#include "series/atfuncs.h"
#include "series/missing.h"
#include "series/rhs.h"
#include "series/workspace.h"

namespace {
// Within the down-conversions a value counts as missing over a wider band than
// ismissing's: -0.000011 (not -0.0000011) to -0.0000009, both ends open.
bool downmissing(float v) {
    const double d = v;
    return d > -0.000011 && d < -0.0000009;
}

// Up-conversions never write at or past this buffer position.
constexpr int BUFEND = MAXOBS;

// Weights of the cubic through the nodes 0, 1, 2, 3 at x = 0, h, 2h, ... up to
// 3, with x accumulated in floats as the table always was (for thirds the last
// row stands at 2.9999998): 3F+1 rows.
struct WeightTable {
    float w[13][4] = {};
    int rows = 0;
};

WeightTable weighttable(int F) {
    static const double nodes[4] = {0, 1, 2, 3};
    const float h = F == 4 ? 0.25f : F == 2 ? 0.5f : 1.0f / 3.0f;
    WeightTable t;
    for (float x = 0.0f; x <= 3.0f && t.rows < 13; x += h) {
        double w[4];
        lagweights(x, nodes, w);
        for (int k = 0; k < 4; ++k) t.w[t.rows][k] = static_cast<float>(w[k]);
        ++t.rows;
    }
    return t;
}

// One window of F result values at buffer position p from the source values
// starting at i, through the table rows row0 to row0+F. All in floats.
void convseg(const float* s, const WeightTable& t, float* buf, int F, int i, int p, int row0, char form) {
    // A gap in the source leaves the periods whose window reaches it missing:
    // the missing code taken as a value would make up numbers around the gap.
    for (int k = 0; k < (form == 'y' ? 4 : 3); ++k) {
        if (ismissing(s[i + k])) {
            for (int r = 0; r < F; ++r) buf[p + r] = MISSING;
            return;
        }
    }
    float U[4];
    if (form == 'y') {
        for (int k = 0; k < 4; ++k) U[k] = s[i + k];
    } else {
        // Cumulated: node k is the end of source period i+k-1.
        U[0] = 0.0f;
        U[1] = s[i];
        U[2] = U[1] + s[i + 1];
        U[3] = U[2] + s[i + 2];
    }
    float V[5];
    for (int r = 0; r <= F; ++r) {
        float v = 0.0f;
        for (int k = 0; k < 4; ++k) v += t.w[row0 + r][k] * U[k];
        V[r] = v;
    }
    for (int r = 0; r < F; ++r) buf[p + r] = form == 'y' ? V[r] : (V[r + 1] - V[r]) * static_cast<float>(F);
}

// First and last present index of x within nobs; f == nobs when none.
int presentspan(const float* x, int& f, int& l) {
    f = 0;
    while (f < nobs && ismissing(x[f])) ++f;
    l = nobs - 1;
    while (l >= 0 && ismissing(x[l])) --l;
    int count = 0;
    for (int i = f; i <= l; ++i)
        if (!ismissing(x[i])) ++count;
    return count;
}
}  // namespace

int lagweights(double x, const double t[4], double w[4]) {
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (std::fabs(t[i] - t[j]) < 0.0000001) return -1;
    for (int i = 0; i < 4; ++i) {
        double p = 1.0;
        for (int j = 0; j < 4; ++j)
            if (j != i) p *= (x - t[j]) / (t[i] - t[j]);
        w[i] = p;
    }
    return 0;
}

int convdown(float* x, CmdSource* src, char*& cursor, int n, char mode, const char* extreme) {
    const float fill = missmode == 'y' ? MISSING : 0.0f;
    const bool max = extreme && std::strcmp(extreme, "max") == 0;
    const bool min = extreme && std::strcmp(extreme, "min") == 0;
    if (atopen(src, cursor) != 0 || atarg(x, src, cursor, RHS_RPAREN) != RHS_RPAREN) {
        rprintf("syntax error in conversion function");
        return -1;
    }
    if (nobs <= 0 || n <= 0) return 0;
    // The used length: trailing exact zeros are no data (missing codes are).
    int L = nobs;
    while (L > 0 && x[L - 1] == 0.0f) --L;
    if (L == 0) L = 1;
    const int B = L / n;
    for (int j = 0; j < B; ++j) {
        const float* block = x + static_cast<ptrdiff_t>(j) * n;
        if (mode == 'y') {
            // The last value of the block as it is, a missing code included.
            x[j] = block[n - 1];
            continue;
        }
        int c = n;
        double sum = 0, lo = FLT_MAX, hi = -static_cast<double>(FLT_MAX);
        for (int k = 0; k < n; ++k) {
            const float v = block[k];
            if (downmissing(v)) {
                --c;
                continue;
            }
            sum += v;
            if (v < lo) lo = v;
            if (v > hi) hi = v;
        }
        // Block j is read whole before index j (never past it) is written.
        if (c == 0)
            x[j] = fill;
        else if (max)
            x[j] = static_cast<float>(hi);
        else if (min)
            x[j] = static_cast<float>(lo);
        else if (mode == 's')
            x[j] = static_cast<float>(sum);
        else
            x[j] = static_cast<float>(sum / c);
    }
    for (int i = B; i < L; ++i) x[i] = fill;
    return 0;
}

int atconvdown(float* x, CmdSource* src, char*& cursor, int arg) {
    const int n = arg >> 16;
    const int freq = (arg >> 8) & 0xFF;
    const char red = static_cast<char>(arg & 0xFF);
    const char* extreme = red == 'x' ? "max" : red == 'i' ? "min" : nullptr;
    const char mode = (red == 's' || red == 'y') ? red : 'n';
    if (convdown(x, src, cursor, n, mode, extreme) != 0) return -1;
    curfreq = freq;
    return 0;
}

int convup(float* x, CmdSource* src, char*& cursor, char target, char form) {
    std::vector<float> buf(WORKLEN, MISSING);
    if (atopen(src, cursor) != 0 || atarg(x, src, cursor, RHS_RPAREN) != RHS_RPAREN) {
        rprintf("syntax error in interpolation function");
        return -1;
    }
    const int F = target == 'q' ? 4 : target == 's' ? 2 : 3;
    const bool levels = form == 'y';
    const WeightTable t = weighttable(F);
    int f = 0, l = 0;
    // A window takes three source values (four for levels) from the first
    // present one on. With fewer there is no window, and every value of the
    // result is the missing code, whatever the missing mode.
    if (presentspan(x, f, l) >= (levels ? 4 : 3)) {
        int p = levels ? f * F + F - 1 : f * F;
        // A window is formed only where all its positions lie inside the buffer.
        if (p + F <= BUFEND) convseg(x, t, buf.data(), F, f, p, 0, form);
        const int w = levels ? l - 3 : l - 2;
        for (int i = f; i <= w; ++i) {
            p += F;
            if (p + F > BUFEND) break;
            convseg(x, t, buf.data(), F, i, p, F, form);
        }
        p += F;
        if (p + F < BUFEND) {
            convseg(x, t, buf.data(), F, w, p, 2 * F, form);
            if (levels) buf[static_cast<size_t>(p + F)] = x[l];
        }
    }
    for (int i = 0; i < nobs; ++i) x[i] = buf[static_cast<size_t>(i)];
    return 0;
}

int atconvup(float* x, CmdSource* src, char*& cursor, int arg) {
    const char target = static_cast<char>(arg >> 8);
    if (convup(x, src, cursor, target, static_cast<char>(arg & 0xFF)) != 0) return -1;
    curfreq = target == 'm' ? 12 : 4;
    return 0;
}

int inint(float* x, CmdSource* src, char*& cursor, int F) {
    auto fail = []() {
        rprintf("\r\nError in inint.\r\n");
        return -1;
    };
    std::vector<float> buf(WORKLEN, 0.0f), ind(WORKLEN, 0.0f);
    if (atopen(src, cursor) != 0 || atarg(x, src, cursor, RHS_COMMA) != RHS_COMMA ||
        atarg(ind.data(), src, cursor, RHS_RPAREN) != RHS_RPAREN)
        return fail();
    int f = 0, l = 0;
    presentspan(x, f, l);
    std::vector<double> I(static_cast<size_t>(3 * F + 1)), V(static_cast<size_t>(3 * F + 1));
    for (int i = f; i < l - 1; ++i) {
        const int lo = i == f ? 0 : F;
        const int hi = i == l - 2 ? 3 * F : 2 * F;
        // The window's indicator values lie in their buffer and its result
        // positions before BUFEND.
        if (i * F + 3 * F > WORKLEN || i * F + hi > BUFEND) break;
        I[0] = 0.0;
        for (int k = 1; k <= 3 * F; ++k) {
            const float v = ind[static_cast<size_t>(i * F + k - 1)];
            // An indicator that stops before the source (or has a gap) holds the
            // missing code there, which would enter the sums as a value.
            if (ismissing(v)) {
                rprintf("Indicator shorter than source.\n");
                return fail();
            }
            I[static_cast<size_t>(k)] = I[static_cast<size_t>(k - 1)] + v;
        }
        const double U[4] = {0.0, x[i], static_cast<double>(x[i]) + x[i + 1],
                             static_cast<double>(x[i]) + x[i + 1] + x[i + 2]};
        const double nodes[4] = {0.0, I[static_cast<size_t>(F)], I[static_cast<size_t>(2 * F)],
                                 I[static_cast<size_t>(3 * F)]};
        for (int k = lo; k <= hi; ++k) {
            double w[4];
            if (lagweights(I[static_cast<size_t>(k)], nodes, w) != 0) {
                rprintf("Indicator shorter than source.\n");
                return fail();
            }
            V[static_cast<size_t>(k)] = w[0] * U[0] + w[1] * U[1] + w[2] * U[2] + w[3] * U[3];
        }
        for (int k = lo; k < hi; ++k)
            buf[static_cast<size_t>(i * F + k)] =
                static_cast<float>((V[static_cast<size_t>(k + 1)] - V[static_cast<size_t>(k)]) * F);
    }
    for (int i = 0; i < nobs; ++i) x[i] = buf[static_cast<size_t>(i)];
    return 0;
}

int atatoqi(float* x, CmdSource* src, char*& cursor, int) {
    if (inint(x, src, cursor, 4) != 0) return -1;
    curfreq = 4;
    return 0;
}
