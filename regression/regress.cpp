// The r command and the front of the engine: reading the equation into data
// rows, the moment matrix of the fit period and the sweep that inverts it.
#include "regression/regress.h"

#include <algorithm>
#include <cfloat>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "regression/constraints.h"
#include "regression/regkernels.h"
#include "regression/reglimits.h"
#include "series/missing.h"
#include "series/rhs.h"
#include "lang/savefiles.h"
#include "series/workspace.h"

float regsee = 0.0f;
float regrho = 0.0f;
char predictflag = 'y';
int maxlagvar = 0;
char hlmode = 'n';
float hlrho = 0.0f;

namespace {
// The equation line is copied to the save files only while it is being read.
struct CopyLine2Reset {
    ~CopyLine2Reset() { copyline2 = 'n'; }
};

// Four rows by NV vectors of cells, each in a register of its own, summed
// over the tn observations of a chunk (rows of ws values from d).
template <typename V, int NV>
inline __attribute__((always_inline)) void accumulateblock(double* acc, size_t w, const double* d, size_t ws, int tn,
                                                           int k0, int c0) {
    constexpr int L = static_cast<int>(sizeof(V) / sizeof(double));
    double* p = acc + static_cast<size_t>(k0) * w + static_cast<size_t>(c0);
    V a[4][NV];
#pragma GCC unroll 4
    for (int r = 0; r < 4; ++r)
#pragma GCC unroll 3
        for (int j = 0; j < NV; ++j) KUVO_LOADV(a[r][j], p + static_cast<size_t>(r) * w + static_cast<size_t>(j * L));
    for (int tt = 0; tt < tn; ++tt) {
        const double* row = d + static_cast<size_t>(tt) * ws;
        V v[NV];
#pragma GCC unroll 3
        for (int j = 0; j < NV; ++j) KUVO_LOADV(v[j], row + c0 + j * L);
#pragma GCC unroll 4
        for (int r = 0; r < 4; ++r) {
            const double s = row[k0 + r];
#pragma GCC unroll 3
            for (int j = 0; j < NV; ++j) a[r][j] += v[j] * s;
        }
    }
#pragma GCC unroll 4
    for (int r = 0; r < 4; ++r)
#pragma GCC unroll 3
        for (int j = 0; j < NV; ++j) KUVO_STOREV(p + static_cast<size_t>(r) * w + static_cast<size_t>(j * L), a[r][j]);
}

// Adds the outer products of the observations (deviations from the means when
// centred, raw values otherwise) to the upper triangle of rows and columns
// 0..n. Each cell is summed in a register over a chunk of observations, one
// observation after another, so the sums are those of one observation at a
// time; the observations' values are laid out row by row, a chunk at a time,
// so they stay in the first-level cache. V is a vector of doubles: its lanes
// take the cells' sums side by side. A group of four rows takes the vectors of
// columns from the one that holds its first diagonal cell, up to three
// vectors to a block: the cells left of the diagonal that this adds equal
// their mirror images, and the cells of the padding rows and columns hold
// zeros; only the upper triangle is copied back.
template <typename V>
inline __attribute__((always_inline)) void accumulatebody(const std::vector<const float*>& x, const double* means,
                                                          int n, int T, Moments& m, bool centred) {
    constexpr int R = 4;
    constexpr int L = static_cast<int>(sizeof(V) / sizeof(double));
    constexpr int TC = 64;  // observations to a chunk
    const int cols = n + 1;
    const int S = (cols + L - 1) / L * L;
    const size_t w = static_cast<size_t>(S);
    const size_t ws = w + R;  // a row of values: the columns, and the rows a short group reads past n
    std::vector<double> acc(static_cast<size_t>(cols + R) * w, 0.0), d(TC * ws, 0.0);
    for (int k = 0; k <= n; ++k)
        for (int l = k; l <= n; ++l) acc[static_cast<size_t>(k) * w + static_cast<size_t>(l)] = m[k][l];
    for (int t0 = 0; t0 < T; t0 += TC) {
        const int tn = std::min(TC, T - t0);
        // Read along each series, written across the rows of the chunk.
        for (int k = 0; k <= n; ++k) {
            const float* xk = x[k] + t0;
            double* dk = d.data() + k;
            if (centred && k == 1) {
                for (int tt = 0; tt < tn; ++tt) dk[static_cast<size_t>(tt) * ws] = 0.0;
            } else if (centred) {
                const double mk = means[k];
                for (int tt = 0; tt < tn; ++tt) dk[static_cast<size_t>(tt) * ws] = xk[tt] - mk;
            } else {
                for (int tt = 0; tt < tn; ++tt) dk[static_cast<size_t>(tt) * ws] = xk[tt];
            }
        }
        for (int k0 = 0; k0 < cols; k0 += R)
            for (int c0 = k0 / L * L; c0 < S;) {
                const int nv = std::min(3, (S - c0) / L);
                if (nv == 3)
                    accumulateblock<V, 3>(acc.data(), w, d.data(), ws, tn, k0, c0);
                else if (nv == 2)
                    accumulateblock<V, 2>(acc.data(), w, d.data(), ws, tn, k0, c0);
                else
                    accumulateblock<V, 1>(acc.data(), w, d.data(), ws, tn, k0, c0);
                c0 += nv * L;
            }
    }
    // The constant's row is not summed when centred: it keeps what it held.
    for (int k = 0; k <= n; ++k) {
        if (centred && k == 1) continue;
        for (int l = k; l <= n; ++l) m[k][l] = acc[static_cast<size_t>(k) * w + static_cast<size_t>(l)];
    }
}

void accumulatebase(const std::vector<const float*>& x, const double* means, int n, int T, Moments& m, bool centred) {
    accumulatebody<Vec2>(x, means, n, T, m, centred);
}
#if defined(__x86_64__) || defined(__i386__)
#define KUVO_HAVE_WIDE 1
__attribute__((target("avx2"))) void accumulatewide(const std::vector<const float*>& x, const double* means, int n,
                                                    int T, Moments& m, bool centred) {
    accumulatebody<Vec4>(x, means, n, T, m, centred);
}
__attribute__((target(KUVO_TARGET_512))) void accumulate512(const std::vector<const float*>& x, const double* means,
                                                            int n, int T, Moments& m, bool centred) {
    accumulatebody<Vec8>(x, means, n, T, m, centred);
}
#endif

// One step of the sweep on pivot row i (pivot p): row i divided by p, every
// other row less its multiple of row i.
inline __attribute__((always_inline)) void sweepbody(Moments& m, int i, int n, double p) {
    double* ri = m[i];
    ri[i] = 1.0;
    for (int c = 0; c <= n; ++c) ri[c] /= p;
    for (int j = 0; j <= n; ++j) {
        if (j == i) continue;
        double* rj = m[j];
        const double v = rj[i];
        if (v == 0.0) continue;
        rj[i] = 0.0;
        for (int c = 0; c <= n; ++c) rj[c] -= v * ri[c];
    }
}
void sweepbase(Moments& m, int i, int n, double p) { sweepbody(m, i, n, p); }
#ifdef KUVO_HAVE_WIDE
__attribute__((target("avx2"))) void sweepwide(Moments& m, int i, int n, double p) { sweepbody(m, i, n, p); }
#endif
void sweeprow(Moments& m, int i, int n, double p) {
#ifdef KUVO_HAVE_WIDE
    // Rows this short gain nothing from the longer vectors of AVX-512.
    if (reglevel() >= 1) return sweepwide(m, i, n, p);
#endif
    sweepbase(m, i, n, p);
}

void accumulate(const std::vector<const float*>& x, const double* means, int n, int T, Moments& m, bool centred) {
#ifdef KUVO_HAVE_WIDE
    switch (reglevel()) {
    case 2: return accumulate512(x, means, n, T, m, centred);
    case 1: return accumulatewide(x, means, n, T, m, centred);
    default: break;
    }
#endif
    accumulatebase(x, means, n, T, m, centred);
}

// The means of rows 0..n over the T observations, four rows side by side:
// each row's sum still adds its values in the order of the observations, so
// the means are those of one row after another. True when every value is
// present and finite (and so is every sum). Otherwise the exception flags are
// put back as they were, and the caller sums the rows one after another to
// report the first one that fails exactly as before.
// True when one of the T values is missing, an infinity or a NaN; written
// without branches, so that it takes several values to an instruction.
bool anybad(const float* v, int T) {
    int bad = 0;
    for (int t = 0; t < T; ++t) {
        uint32_t bits;
        std::memcpy(&bits, &v[t], sizeof bits);
        const double d = v[t];
        // ismissing(v[t]), both comparisons made
        bad |= static_cast<int>((bits & 0x7F800000u) == 0x7F800000u) |
               (static_cast<int>(d >= -1.1e-6) & static_cast<int>(d <= -9e-7));
    }
    return bad != 0;
}

bool fitmeans(const float* const* x, int n, int T, double* means) {
    std::fexcept_t flags;
    std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
    bool ok = true;
    int k = 0;
    for (; k + 4 <= n + 1; k += 4) {
        const float *x0 = x[k], *x1 = x[k + 1], *x2 = x[k + 2], *x3 = x[k + 3];
        if (anybad(x0, T) || anybad(x1, T) || anybad(x2, T) || anybad(x3, T)) {
            ok = false;
            break;
        }
        double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
        for (int t = 0; t < T; ++t) {
            s0 += x0[t];
            s1 += x1[t];
            s2 += x2[t];
            s3 += x3[t];
        }
        means[k] = s0 / T;
        means[k + 1] = s1 / T;
        means[k + 2] = s2 / T;
        means[k + 3] = s3 / T;
    }
    for (; ok && k <= n; ++k) {
        const float* xk = x[k];
        double s = 0;
        for (int t = 0; t < T; ++t) {
            const float v = xk[t];
            if (!std::isfinite(v) || ismissing(v)) {
                ok = false;
                break;
            }
            s += v;
        }
        means[k] = s / T;
    }
    for (int j = 0; ok && j <= n; ++j) ok = std::isfinite(means[j]);
    if (!ok) std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
    return ok;
}

// The frequency of the regression limits, as obsno reads the first of them;
// with a date to fill, also the date of observation `at` counted in that
// frequency. obsno and dateno work in curfreq, which is left as it was.
int limitsfrequency(int at = 0, double* date = nullptr) {
    const int keep = curfreq;
    obsno(rdates[0]);
    const int f = curfreq;
    if (date) *date = dateno(at);
    curfreq = keep;
    return f;
}

int xpxmoments(const std::vector<const float*>& x, Moments& m, std::vector<double>& means, int n, int intercept,
               int T, std::vector<float>& sigma);
}  // namespace

CmdStatus rcmd(CmdSource* src, const CmdEntry&) {
    // The data rows and the prediction buffers cover the range: it must lie
    // inside the workspace and run forward.
    RegRange range;
    if (!regrange("r", range)) return CMD_ERR;
    const int first = range.first, middle = range.middle, last = range.last;
    const int nfit = middle - first + 1;
    const int nall = last - first + 1;

    CopyLine2Reset copyreset;
    if (annsaveflag == 'y') {
        echoline(0, 'a', '%');
        copyline2 = 'y';
    }

    DataRows data;
    NameTable names;
    int n = 0, intercept = 0;
    // The constraints given before this command are used once: from here on
    // they are cleared however the command ends.
    ConsClearer consumed;
    fpecheck("before xmatrix", -1);
    std::vector<int> freqs;
    int status = xmatrix(data, src, names, n, intercept, first, last, nall, &freqs);
    copyline2 = 'n';
    if (status != 0) return status;
    // The limits are observation indexes counted in their own frequency: annual
    // limits on quarterly series would pick quarters 0, 1, 2 ... as if they were
    // years and fit the wrong observations without a word.
    const int limfreq = limitsfrequency();
    for (size_t k = 0; k < freqs.size() && k < names.size(); ++k) {
        if (freqs[k] > 0 && freqs[k] != limfreq) {
            rprintf("\nError:  in r command, limits do not match frequency of series %s.\n", names[k].c_str());
            return CMD_ERR;
        }
    }

    std::vector<float> sigma;
    std::vector<double> means, pssr(static_cast<size_t>(n) + 1, 0.0);
    Moments m;
    fpecheck("before xpx", -1);
    const RowOrigin origin{names, freqs, first};
    if (xpx(data, m, means, n, intercept, nfit, sigma, &origin) == -1) return CMD_ERR;
    fpecheck("after xpx", -1);
    float* residrow = data[static_cast<size_t>(n) + 1].data();
    if (qpcons.count != 0)
        return qpreg(data, m, means, n, names, nfit, nall, intercept, sigma, residrow, 1, pssr, 0);
    if (softcons.count != 0) addsoftcons(nfit, n, m, intercept);
    status = xpxinv(data, m, means, n, names, nfit, nall, intercept, sigma, residrow, 1, pssr);
    return status;
}

void place(float* row, const float* series, int first, int last) {
    for (int i = first; i <= last; ++i) {
        float v = series[i];
        double a = std::fabs(static_cast<double>(v));
        // Infinities, NaNs and magnitudes below the smallest normal float enter as 0.
        if (!(a <= FLT_MAX) || a < FLT_MIN) v = 0.0f;
        row[i - first] = v;
    }
}

int xmatrix(DataRows& data, CmdSource* src, NameTable& names, int& n, int& intercept, int first, int last,
            int nall, std::vector<int>* freqs) {
    std::vector<float> work(WORKLEN);
    std::vector<char> text(LINEBUF_SIZE + 16);
    const size_t rowlen = static_cast<size_t>(nall) + 1;
    data.clear();
    names.clear();
    if (freqs) freqs->clear();
    auto evaluate = [&](std::string& name) {
        char* cur = text.data();
        text[0] = 0;
        // Only the values up to the last observation are read from work.
        int r = rhs(work.data(), src, cur, text.data() + text.size(), last + 1);
        name = text.data();
        if (freqs) freqs->push_back(curfreq);
        return r;
    };
    auto addrow = [&]() {
        data.emplace_back(rowlen, 0.0f);
        place(data.back().data(), work.data(), first, last);
    };

    names.emplace_back();
    int r = evaluate(names[0]);
    if (r == CMD_ERR || r == CMD_ESC) return r;
    if (r != RHS_EQUALS && r != RHS_EOL) {
        rprintf("An = sign is expected in an r command.\n");
        return CMD_ERR;
    }
    // With no text before the '=' (or none at all) there is nothing to
    // explain: an all-zero dependent would be fitted as if it were data.
    if (names[0].empty()) {
        rprintf("A dependent variable is expected in an r command.\n");
        return CMD_ERR;
    }
    fpecheck("before place.", -1);
    addrow();
    fpecheck("after place.", -1);
    if (r == RHS_EOL) {
        intercept = -1;
        n = 0;
        data.emplace_back(rowlen, 0.0f);  // the residual row
        if (freqs) freqs->push_back(0);
        return 0;
    }

    intercept = 1;
    char tok[80];
    FILE* fp = fpof(src);
    int kind = gettoken(tok, fp, 0, 78);
    if (kind == '!') {
        intercept = 0;
    } else {
        ungettoken();
        data.emplace_back(rowlen, 1.0f);
        names.emplace_back("intercept");
        if (freqs) freqs->push_back(0);
    }
    int k = intercept + 1;
    do {
        names.emplace_back();
        r = evaluate(names.back());
        if (r == CMD_ERR || r == CMD_ESC) return r;
        if (names.back().compare(0, 2, "a.") == 0) names.back().erase(0, 2);
        fpecheckat("before place, k = %d.", k);
        addrow();
        fpecheckat("after place, k = %d.", k);
        ++k;
    } while (r == RHS_COMMA);
    // The reader stopped on an error it has reported (a %-item that could not
    // be expanded): the list is cut short there, and no regression is run on
    // what was read of it.
    if (inputfailed) {
        rprintf("\nError:  the variables of the regression could not be read to the end of the line.\n");
        return CMD_ERR;
    }
    if (r == 0) warnunused(src);
    n = k - 1;
    data.emplace_back(rowlen, 0.0f);  // the residual row
    if (freqs) freqs->push_back(0);
    return 0;
}

void reportmissing(const RowOrigin& origin, int k, const float* row, int from, int to, int end) {
    int t0 = from;
    while (t0 < to && !ismissing(row[t0])) ++t0;
    if (t0 >= to || k < 0 || k >= static_cast<int>(origin.names.size())) return;
    bool tail = true;
    for (int t = t0 + 1; t < end && tail; ++t) tail = ismissing(row[t]);
    // The dates are those of the regression limits, counted in their frequency.
    double at = 0;
    const int limfreq = limitsfrequency(origin.first + t0, &at);
    const float date = static_cast<float>(at);
    const std::string when = KDate(date).text('4');
    const char* name = origin.names[static_cast<size_t>(k)].c_str();
    const int freq = k < static_cast<int>(origin.freqs.size()) ? origin.freqs[static_cast<size_t>(k)] : 0;
    if (freq > 0 && freq != limfreq)
        rprintf("The variable %s is missing at %s: it has frequency %d, the regression limits frequency %d.\n", name,
                when.c_str(), freq, limfreq);
    else if (tail)
        rprintf("The variable %s is missing from %s on: the regression limits run beyond its data.\n", name,
                when.c_str());
    else
        rprintf("The variable %s is missing at %s.\n", name, when.c_str());
}

int xpx(const DataRows& data, Moments& m, std::vector<double>& means, int n, int intercept, int nfit,
        std::vector<float>& sigma, const RowOrigin* origin) {
    const int T = nfit;
    means.assign(static_cast<size_t>(n) + 1, 0.0);
    sigma.assign(static_cast<size_t>(n) + 1, 0.0f);
    std::vector<const float*> x(static_cast<size_t>(n) + 1);
    for (int k = 0; k <= n; ++k) x[k] = data[k].data();
    if (fitmeans(x.data(), n, T, means.data())) {
        m.resize(n + 2);
        return xpxmoments(x, m, means, n, intercept, T, sigma);
    }
    for (int k = 0; k <= n; ++k) {
        double s = 0;
        for (int t = 0; t < T; ++t) {
            float v = x[k][t];
            if (ismissing(v) || !std::isfinite(v)) {
                rprintf("Missing value in variable %d.", k);
                rprintf(" Type a key to continue\n");
                if (origin) reportmissing(*origin, k, x[k], t, T, static_cast<int>(data[k].size()) - 1);
                getkey();
                return -1;
            }
            s += v;
        }
        if (!std::isfinite(s)) {
            rprintf("Missing value in variable %d.", k);
            rprintf(" Type a key to continue\n");
            getkey();
            return -1;
        }
        means[k] = s / T;
    }

    m.resize(n + 2);
    return xpxmoments(x, m, means, n, intercept, T, sigma);
}

namespace {
int xpxmoments(const std::vector<const float*>& x, Moments& m, std::vector<double>& means, int n, int intercept,
               int T, std::vector<float>& sigma) {
    if (intercept == 1) {
        // Deviations from the means: one pass over the observations, each
        // adding its outer product to the upper triangle. The constant's row
        // is left out here and bordered in below.
        accumulate(x, means.data(), n, T, m, true);
        for (int k = 0; k <= n; ++k)
            for (int l = k + 1; l <= n; ++l) m[l][k] = m[k][l];
        for (int k = 0; k <= n; ++k) sigma[k] = static_cast<float>(std::sqrt(std::max(0.0, m[k][k] / T)));
        if (cmtype == 1) {
            rprintf("StdDev and Cross Correlation Matrix\n");
            for (int j = 0; j <= n; ++j) {
                if (j == 1) continue;
                rprintf("%2d %8.2f :", j, static_cast<double>(sigma[j]));
                for (int k = 0; k <= n; ++k) {
                    if (k == 1) continue;
                    rprintf(" %6.3f", m[j][k] / (sigma[k] * (T * static_cast<double>(sigma[j]))));
                }
                rprintf("\n");
            }
        }
        // The border of the constant: the raw moment matrix already swept on
        // the constant's row.
        for (int j = 0; j <= n; ++j) {
            m[1][j] = means[j];
            m[j][1] = -means[j];
        }
        m[1][1] = 1.0 / T;
    } else {
        accumulate(x, means.data(), n, T, m, false);
        for (int k = 0; k <= n; ++k)
            for (int l = k + 1; l <= n; ++l) m[l][k] = m[k][l];
        for (int j = 0; j <= n; ++j) {
            double v = (m[j][j] - means[j] * (T * means[j])) / T;
            sigma[j] = static_cast<float>(std::sqrt(std::max(0.0, v)));
        }
    }
    return 0;
}
}  // namespace

int xpxinv(DataRows& data, Moments& m, std::vector<double>& means, int n, NameTable& names, int nfit, int nall,
           int intercept, std::vector<float>& sigma, float* residrow, int d, std::vector<double>& pssr) {
    fpecheck("before inversion", -1);
    if (static_cast<int>(pssr.size()) < n + 1) pssr.resize(static_cast<size_t>(n) + 1, 0.0);
    if (intercept >= 0) pssr[intercept] = m[0][0];
    // Row 0 belongs to the dependent variable and is never a pivot.
    for (int i = std::max(intercept + 1, 1); i <= n; ++i) {
        const double p = m[i][i];
        if (!(p > 0.0)) {
            rprintf("Error: Variable %d is a combination of preceeding variables\r\n", i);
            return -1;
        }
        sweeprow(m, i, n, p);
        pssr[i] = m[0][0];
    }
    fpecheck("after inversion.", -1);
    fpecheck("before predictreg", -1);
    if (predictflag == 'y')
        return predictreg(data, m, means, n, names, n, nfit, nall, sigma, residrow, 0, 1, d, n, 0, pssr, intercept);
    return 0;
}
