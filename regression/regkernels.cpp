// Observation loops of the least-squares engine, L observations to a block.
// A short last block repeats its last observation in the lanes it does not
// fill, so that those lanes compute nothing a real observation does not (no
// extra floating-point flag), and their results are dropped.
#include "regression/regkernels.h"

#include <algorithm>
#include <vector>

namespace {
constexpr int L = 8;  // observations to a block
constexpr int J = 4;  // hat values: the v_j formed together

// The block of observations t0..t0+L-1 of row r as doubles.
inline void gather(const float* r, int t0, int cnt, double* out) {
    for (int l = 0; l < L; ++l) out[l] = static_cast<double>(r[t0 + std::min(l, cnt - 1)]);
}

#define KUVO_ALWAYS_INLINE inline __attribute__((always_inline))

KUVO_ALWAYS_INLINE void fittedbody(const double* b, const float* const* x, int n, int count, double* yh) {
    for (int t0 = 0; t0 < count; t0 += L) {
        const int cnt = std::min(L, count - t0);
        double acc[L] = {};
        double xb[L];
        for (int k = 1; k <= n; ++k) {
            gather(x[k], t0, cnt, xb);
            const double bk = b[k];
            for (int l = 0; l < L; ++l) acc[l] += bk * xb[l];
        }
        for (int l = 0; l < cnt; ++l) yh[t0 + l] = acc[l];
    }
}

// v_j for J columns at a time, each added into h as soon as it is complete:
// h takes the v_j x_j in the order of j, as one observation at a time would.
template <int JB>
KUVO_ALWAYS_INLINE void hatcolumns(const double* c, size_t ld, const double* xb, int n, int j0, double* h) {
    double v[JB][L] = {};
    for (int k = 0; k < n; ++k) {
        const double* ck = c + static_cast<size_t>(k) * ld + static_cast<size_t>(j0);
        const double* xk = xb + static_cast<size_t>(k) * L;
        for (int jj = 0; jj < JB; ++jj) {
            const double cj = ck[jj];
            for (int l = 0; l < L; ++l) v[jj][l] += xk[l] * cj;
        }
    }
    for (int jj = 0; jj < JB; ++jj) {
        const double* xj = xb + static_cast<size_t>(j0 + jj) * L;
        for (int l = 0; l < L; ++l) h[l] += v[jj][l] * xj[l];
    }
}

KUVO_ALWAYS_INLINE void hatbody(const double* c, size_t ld, const float* const* x, int n, int count, float* out,
                                double* xb) {
    for (int t0 = 0; t0 < count; t0 += L) {
        const int cnt = std::min(L, count - t0);
        for (int k = 0; k < n; ++k) gather(x[k], t0, cnt, xb + static_cast<size_t>(k) * L);
        double h[L] = {};
        int j0 = 0;
        for (; j0 + J <= n; j0 += J) hatcolumns<J>(c, ld, xb, n, j0, h);
        for (; j0 < n; ++j0) hatcolumns<1>(c, ld, xb, n, j0, h);
        for (int l = 0; l < cnt; ++l) out[t0 + l] = static_cast<float>(h[l]);
    }
}

void fittedbase(const double* b, const float* const* x, int n, int count, double* yh) {
    fittedbody(b, x, n, count, yh);
}
void hatbase(const double* c, size_t ld, const float* const* x, int n, int count, float* out, double* xb) {
    hatbody(c, ld, x, n, count, out, xb);
}

#if defined(__x86_64__) || defined(__i386__)
#define KUVO_HAVE_WIDE 1
__attribute__((target("avx2"))) void fittedwide(const double* b, const float* const* x, int n, int count,
                                                double* yh) {
    fittedbody(b, x, n, count, yh);
}
__attribute__((target("avx2"))) void hatwide(const double* c, size_t ld, const float* const* x, int n, int count,
                                             float* out, double* xb) {
    hatbody(c, ld, x, n, count, out, xb);
}
// A block of eight observations fills one 512-bit register.
__attribute__((target(KUVO_TARGET_512))) void fitted512(const double* b, const float* const* x, int n, int count,
                                                        double* yh) {
    fittedbody(b, x, n, count, yh);
}
// The hat values with a block's eight observations in one register: v_j for
// eight columns (then four, then one) at a time, each in a register of its
// own, so that enough independent sums are under way to keep the adders busy.
template <int JB>
KUVO_ALWAYS_INLINE void hatgroup512(const double* c, size_t ld, const double* xb, int n, int j0, Vec8& h) {
    static_assert(L == 8, "one register holds a block");
    Vec8 v[JB];
    for (int jj = 0; jj < JB; ++jj) v[jj] = Vec8{};
    for (int k = 0; k < n; ++k) {
        Vec8 xk;
        KUVO_LOADV(xk, xb + static_cast<size_t>(k) * L);
        const double* ck = c + static_cast<size_t>(k) * ld + static_cast<size_t>(j0);
#pragma GCC unroll 8
        for (int jj = 0; jj < JB; ++jj) v[jj] += xk * ck[jj];
    }
#pragma GCC unroll 8
    for (int jj = 0; jj < JB; ++jj) {
        Vec8 xj;
        KUVO_LOADV(xj, xb + static_cast<size_t>(j0 + jj) * L);
        h += v[jj] * xj;
    }
}
__attribute__((target(KUVO_TARGET_512))) void hat512(const double* c, size_t ld, const float* const* x, int n,
                                                     int count, float* out, double* xb) {
    for (int t0 = 0; t0 < count; t0 += L) {
        const int cnt = std::min(L, count - t0);
        for (int k = 0; k < n; ++k) gather(x[k], t0, cnt, xb + static_cast<size_t>(k) * L);
        Vec8 h = Vec8{};
        int j0 = 0;
        for (; j0 + 8 <= n; j0 += 8) hatgroup512<8>(c, ld, xb, n, j0, h);
        for (; j0 + 4 <= n; j0 += 4) hatgroup512<4>(c, ld, xb, n, j0, h);
        for (; j0 < n; ++j0) hatgroup512<1>(c, ld, xb, n, j0, h);
        double hh[L];
        KUVO_STOREV(hh, h);
        for (int l = 0; l < cnt; ++l) out[t0 + l] = static_cast<float>(hh[l]);
    }
}
#endif
}  // namespace

namespace {
int levelcap = 2;
}

int reglimit(int most) {
    const int was = levelcap;
    levelcap = most;
    return was;
}

int reglevel() {
#ifdef KUVO_HAVE_WIDE
    static const int have = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") ? 2 : __builtin_cpu_supports("avx2") ? 1 : 0;
    }();
    return std::min(have, levelcap);
#else
    return 0;
#endif
}

void regfitted(const double* b, const float* const* x, int n, int count, double* yh) {
    if (count <= 0) return;
#ifdef KUVO_HAVE_WIDE
    switch (reglevel()) {
    case 2: return fitted512(b, x, n, count, yh);
    case 1: return fittedwide(b, x, n, count, yh);
    default: break;
    }
#endif
    fittedbase(b, x, n, count, yh);
}

void reghat(const double* c, size_t ld, const float* const* x, int n, int count, float* h) {
    if (count <= 0) return;
    std::vector<double> xb(static_cast<size_t>(std::max(n, 1)) * L);
#ifdef KUVO_HAVE_WIDE
    switch (reglevel()) {
    case 2: return hat512(c, ld, x, n, count, h, xb.data());
    case 1: return hatwide(c, ld, x, n, count, h, xb.data());
    default: break;
    }
#endif
    hatbase(c, ld, x, n, count, h, xb.data());
}
