// Blocked dense kernels for the matrix algebra (see lukernels.h).
#include "matrix/lukernels.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace lk {
namespace {

using std::size_t;

// Register tiles of the product kernel: MR rows by NR = 2 vectors of C.
// With the baseline x86-64 instruction set (two doubles a register, 16
// registers) the 6 x 4 tile keeps 12 accumulators, two B values and one A
// value in registers; where the processor has AVX2 (checked at run time, the
// build stays portable) the same kernel runs on four doubles a register with
// a 6 x 8 tile. Both do the same rounded operations in the same order, so
// their results are identical.
template <int W>
struct Arch;
template <>
struct Arch<2> {
    typedef double V __attribute__((vector_size(16)));
    static constexpr int MR = 6;
    static constexpr int NR = 4;
};
template <>
struct Arch<4> {
    typedef double V __attribute__((vector_size(32)));
    static constexpr int MR = 6;
    static constexpr int NR = 8;
};
constexpr int MRMAX = 6;
constexpr int NRMAX = 8;
// Cache blocks: a KC x NR sliver of B stays in L1, an MC x KC block of A in
// L2, a KC x NC block of B in the last-level cache.
constexpr int KC = 256;
constexpr int MC = 96;
constexpr int NC = 2048;

#define KUVO_INLINE inline __attribute__((always_inline))

// Scratch buffers reused between calls (64-byte aligned).
struct Buffer {
    double* p = nullptr;
    size_t n = 0;
    ~Buffer() { release(); }
    void release() {
        if (p) ::operator delete(p, std::align_val_t(64));
        p = nullptr;
        n = 0;
    }
    double* get(size_t want) {
        if (want > n) {
            release();
            p = static_cast<double*>(::operator new(want * sizeof(double), std::align_val_t(64)));
            n = want;
        }
        return p;
    }
};

thread_local Buffer apack;
thread_local Buffer bpack;

// Packs B (kc x nc) into slivers of NR columns: sliver s holds, for each k,
// the NR values B[k][s*NR .. s*NR+NR-1], zero beyond nc.
template <int NR>
KUVO_INLINE void packb(int kc, int nc, const double* b, long ldb, double* out) {
    for (int js = 0; js < nc; js += NR) {
        int w = std::min(NR, nc - js);
        const double* src = b + js;
        if (w == NR) {
            for (int k = 0; k < kc; ++k) {
                const double* s = src + static_cast<size_t>(k) * static_cast<size_t>(ldb);
                for (int c = 0; c < NR; ++c) out[c] = s[c];
                out += NR;
            }
        } else {
            for (int k = 0; k < kc; ++k) {
                const double* s = src + static_cast<size_t>(k) * static_cast<size_t>(ldb);
                for (int c = 0; c < NR; ++c) out[c] = c < w ? s[c] : 0.0;
                out += NR;
            }
        }
    }
}

// Packs A (mc x kc) into slivers of MR rows: sliver s holds, for each k, the
// MR values A[s*MR .. s*MR+MR-1][k], zero beyond mc; negated when neg.
template <int MR>
KUVO_INLINE void packa(int mc, int kc, const double* a, long lda, double* out, bool neg) {
    for (int is = 0; is < mc; is += MR) {
        int h = std::min(MR, mc - is);
        const double* rowp[MR];
        for (int r = 0; r < MR; ++r)
            rowp[r] = a + static_cast<size_t>(is + std::min(r, h - 1)) * static_cast<size_t>(lda);
        for (int k = 0; k < kc; ++k) {
            for (int r = 0; r < MR; ++r) {
                double v = r < h ? rowp[r][k] : 0.0;
                out[r] = neg ? -v : v;
            }
            out += MR;
        }
    }
}

// The register kernel: C tile (MR x NR, stride ldc) -= sum over k of the
// packed A sliver times the packed B sliver, one product at a time.
template <class A>
KUVO_INLINE void kernel(int kc, const double* __restrict ap, const double* __restrict bp, double* c, long ldc) {
    typedef typename A::V V;
    constexpr int MR = A::MR;
    constexpr int W = A::NR / 2;
    V c0[MR], c1[MR];
#pragma GCC unroll 8
    for (int r = 0; r < MR; ++r) {
        __builtin_memcpy(&c0[r], c + r * ldc, sizeof(V));
        __builtin_memcpy(&c1[r], c + r * ldc + W, sizeof(V));
    }
    for (int k = 0; k < kc; ++k) {
        V b0, b1;
        __builtin_memcpy(&b0, bp, sizeof(V));
        __builtin_memcpy(&b1, bp + W, sizeof(V));
#pragma GCC unroll 8
        for (int r = 0; r < MR; ++r) {
            double av = ap[r];  // broadcast by the vector extension
            c0[r] -= av * b0;
            c1[r] -= av * b1;
        }
        ap += MR;
        bp += A::NR;
    }
#pragma GCC unroll 8
    for (int r = 0; r < MR; ++r) {
        __builtin_memcpy(c + r * ldc, &c0[r], sizeof(V));
        __builtin_memcpy(c + r * ldc + W, &c1[r], sizeof(V));
    }
}

// Edge tile of h rows and w columns: through a local tile.
template <class A>
KUVO_INLINE void kerneledge(int kc, const double* ap, const double* bp, double* c, long ldc, int h, int w) {
    constexpr int MR = A::MR, NR = A::NR;
    double t[MRMAX * NRMAX];
    for (int r = 0; r < MR; ++r)
        for (int q = 0; q < NR; ++q)
            t[r * NR + q] = (r < h && q < w) ? c[static_cast<size_t>(r) * static_cast<size_t>(ldc) + q] : 0.0;
    kernel<A>(kc, ap, bp, t, NR);
    for (int r = 0; r < h; ++r)
        for (int q = 0; q < w; ++q) c[static_cast<size_t>(r) * static_cast<size_t>(ldc) + q] = t[r * NR + q];
}

// Small products: row by row, each element updated in increasing k.
void gemmsmall(int m, int n, int k, const double* a, long lda, const double* b, long ldb, double* c, long ldc,
               bool neg) {
    for (int i = 0; i < m; ++i) {
        double* __restrict ci = c + static_cast<size_t>(i) * static_cast<size_t>(ldc);
        const double* ai = a + static_cast<size_t>(i) * static_cast<size_t>(lda);
        for (int p = 0; p < k; ++p) {
            double av = neg ? -ai[p] : ai[p];
            const double* __restrict bpv = b + static_cast<size_t>(p) * static_cast<size_t>(ldb);
            for (int j = 0; j < n; ++j) ci[j] -= av * bpv[j];
        }
    }
}

template <class A>
KUVO_INLINE void gemmblocked(int m, int n, int k, const double* a, long lda, const double* b, long ldb, double* c,
                             long ldc, bool neg) {
    constexpr int MR = A::MR, NR = A::NR;
    int nc0 = std::min(n, NC), kc0 = std::min(k, KC), mc0 = std::min(m, MC);
    double* bp = bpack.get(static_cast<size_t>(kc0) * static_cast<size_t>((nc0 + NR - 1) / NR * NR));
    double* ap = apack.get(static_cast<size_t>(kc0) * static_cast<size_t>((mc0 + MR - 1) / MR * MR));
    for (int jc = 0; jc < n; jc += NC) {
        int nc = std::min(NC, n - jc);
        for (int pc = 0; pc < k; pc += KC) {
            int kc = std::min(KC, k - pc);
            packb<NR>(kc, nc, b + static_cast<size_t>(pc) * static_cast<size_t>(ldb) + jc, ldb, bp);
            for (int ic = 0; ic < m; ic += MC) {
                int mc = std::min(MC, m - ic);
                packa<MR>(mc, kc, a + static_cast<size_t>(ic) * static_cast<size_t>(lda) + pc, lda, ap, neg);
                for (int jr = 0; jr < nc; jr += NR) {
                    int w = std::min(NR, nc - jr);
                    const double* bs = bp + static_cast<size_t>(jr) * static_cast<size_t>(kc);
                    for (int ir = 0; ir < mc; ir += MR) {
                        int h = std::min(MR, mc - ir);
                        const double* as = ap + static_cast<size_t>(ir) * static_cast<size_t>(kc);
                        double* cc = c + static_cast<size_t>(ic + ir) * static_cast<size_t>(ldc) + (jc + jr);
                        if (h == MR && w == NR)
                            kernel<A>(kc, as, bs, cc, ldc);
                        else
                            kerneledge<A>(kc, as, bs, cc, ldc, h, w);
                    }
                }
            }
        }
    }
}

void gemmbaseline(int m, int n, int k, const double* a, long lda, const double* b, long ldb, double* c, long ldc,
                  bool neg) {
    gemmblocked<Arch<2>>(m, n, k, a, lda, b, ldb, c, ldc, neg);
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__((target("avx2"))) void gemmavx2(int m, int n, int k, const double* a, long lda, const double* b,
                                              long ldb, double* c, long ldc, bool neg) {
    gemmblocked<Arch<4>>(m, n, k, a, lda, b, ldb, c, ldc, neg);
}
bool cpuavx2() {
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return yes;
}
#endif
bool baselineonly = false;
bool haveavx2() {
#if defined(__x86_64__) || defined(__i386__)
    return !baselineonly && cpuavx2();
#else
    return false;
#endif
}

void gemmcore(int m, int n, int k, const double* a, long lda, const double* b, long ldb, double* c, long ldc,
              bool neg) {
    if (m <= 0 || n <= 0 || k <= 0) return;
    if (static_cast<long>(m) * n * k < 4096L || m < MRMAX || n < 4) {
        gemmsmall(m, n, k, a, lda, b, ldb, c, ldc, neg);
        return;
    }
#if defined(__x86_64__) || defined(__i386__)
    if (haveavx2()) {
        gemmavx2(m, n, k, a, lda, b, ldb, c, ldc, neg);
        return;
    }
#endif
    gemmbaseline(m, n, k, a, lda, b, ldb, c, ldc, neg);
}

inline double* rowat(double* a, long lda, int i) { return a + static_cast<size_t>(i) * static_cast<size_t>(lda); }
inline const double* rowat(const double* a, long lda, int i) {
    return a + static_cast<size_t>(i) * static_cast<size_t>(lda);
}

// B (m x n) = L^-1 B for the unit lower triangle of L (m x m), each element of
// B updated in increasing k.
void trsmlower(int m, int n, const double* l, long ldl, double* b, long ldb) {
    if (m <= 1 || n <= 0) return;
    if (m <= 32) {
        for (int r = 1; r < m; ++r) {
            double* __restrict br = rowat(b, ldb, r);
            const double* lr = rowat(l, ldl, r);
            for (int k = 0; k < r; ++k) {
                double lv = lr[k];
                const double* __restrict bk = rowat(b, ldb, k);
                for (int j = 0; j < n; ++j) br[j] -= lv * bk[j];
            }
        }
        return;
    }
    int h = m / 2;
    trsmlower(h, n, l, ldl, b, ldb);
    gemmsub(m - h, n, h, rowat(l, ldl, h), ldl, b, ldb, rowat(b, ldb, h), ldb);
    trsmlower(m - h, n, rowat(l, ldl, h) + h, ldl, rowat(b, ldb, h), ldb);
}

// Row interchanges of pivots k0 .. k1-1 applied to columns [c0, c1).
void swaprows(double* a, long lda, int c0, int c1, int k0, int k1, const int* piv) {
    if (c1 <= c0) return;
    for (int j = k0; j < k1; ++j) {
        int p = piv[j];
        if (p == j) continue;
        double* x = rowat(a, lda, j);
        double* y = rowat(a, lda, p);
        for (int c = c0; c < c1; ++c) std::swap(x[c], y[c]);
    }
}

struct LuState {
    double* a;
    long lda;
    int n;
    double* vv;
    int* piv;
    PivotFloor floor;
    int swaps;
};

// Unblocked right-looking elimination of columns [c0, c1) (rows c0 .. n-1);
// interchanges are applied to these columns only.
void lubase(LuState& s, int c0, int c1) {
    double* a = s.a;
    long lda = s.lda;
    int n = s.n;
    for (int j = c0; j < c1; ++j) {
        double big = 0.0;
        int imax = j;
        for (int i = j; i < n; ++i) {
            double t = s.vv[i] * std::fabs(rowat(a, lda, i)[j]);
            if (t >= big) {
                big = t;
                imax = i;
            }
        }
        if (imax != j) {
            double* x = rowat(a, lda, j);
            double* y = rowat(a, lda, imax);
            for (int c = c0; c < c1; ++c) std::swap(x[c], y[c]);
            ++s.swaps;
            std::swap(s.vv[imax], s.vv[j]);
        }
        s.piv[j] = imax;
        double* aj = rowat(a, lda, j);
        if (s.floor == PivotFloor::Small) {
            if (std::fabs(aj[j]) < 1e-20) aj[j] = 1e-20;
        } else {
            if (aj[j] == 0.0) aj[j] = 1e-20;
        }
        if (j != n - 1) {
            double dum = 1.0 / aj[j];
            for (int i = j + 1; i < n; ++i) rowat(a, lda, i)[j] *= dum;
        }
        if (j + 1 < c1) {
            for (int i = j + 1; i < n; ++i) {
                double* __restrict ai = rowat(a, lda, i);
                const double* __restrict ajr = aj;
                double l = ai[j];
                for (int c = j + 1; c < c1; ++c) ai[c] -= l * ajr[c];
            }
        }
    }
}

// Recursive factorisation of columns [c0, c1) (rows c0 .. n-1) whose columns
// hold every update from the columns before c0.
void lurec(LuState& s, int c0, int c1) {
    int w = c1 - c0;
    if (w <= 16) {
        lubase(s, c0, c1);
        return;
    }
    int h = w / 2;
    if (h > 16) h = (h + 7) / 8 * 8;
    int cm = c0 + h;
    lurec(s, c0, cm);
    swaprows(s.a, s.lda, cm, c1, c0, cm, s.piv);
    // U12 = L11^-1 A12
    trsmlower(h, c1 - cm, rowat(s.a, s.lda, c0) + c0, s.lda, rowat(s.a, s.lda, c0) + cm, s.lda);
    // A22 -= L21 U12
    gemmsub(s.n - cm, c1 - cm, h, rowat(s.a, s.lda, cm) + c0, s.lda, rowat(s.a, s.lda, c0) + cm, s.lda,
            rowat(s.a, s.lda, cm) + cm, s.lda);
    lurec(s, cm, c1);
    swaprows(s.a, s.lda, c0, cm, cm, c1, s.piv);
}

}  // namespace

bool usebaseline(bool on) {
    baselineonly = on;
    return haveavx2();
}

void gemmsub(int m, int n, int k, const double* a, long lda, const double* b, long ldb, double* c, long ldc) {
    gemmcore(m, n, k, a, lda, b, ldb, c, ldc, false);
}

void gemmset(int m, int n, int k, const double* a, long lda, const double* b, long ldb, double* c, long ldc) {
    for (int i = 0; i < m; ++i) {
        double* ci = rowat(c, ldc, i);
        for (int j = 0; j < n; ++j) ci[j] = 0.0;
    }
    // 0 - (-a0*b0) - (-a1*b1) ... equals 0 + a0*b0 + a1*b1 ... exactly.
    gemmcore(m, n, k, a, lda, b, ldb, c, ldc, true);
}

int lufactor(double* a, long lda, int n, double* vv, int* piv, PivotFloor floor) {
    LuState s{a, lda, n, vv, piv, floor, 0};
    if (n > 0) lurec(s, 0, n);
    return s.swaps;
}

void luinverse(const double* lu, long lda, int n, const int* piv, double* out, long ldo) {
    if (n <= 0) return;
    constexpr int NB = 64;
    for (int i = 0; i < n; ++i) {
        double* o = rowat(out, ldo, i);
        for (int j = 0; j < n; ++j) o[j] = 0.0;
        o[i] = 1.0;
    }
    // Y = L^-1 (unit lower triangular), row block by row block.
    for (int i0 = 0; i0 < n; i0 += NB) {
        int i1 = std::min(n, i0 + NB);
        for (int j0 = 0; j0 < i0; j0 += NB) {
            int j1 = std::min(i0, j0 + NB);
            gemmsub(i1 - i0, j1 - j0, i0 - j0, rowat(lu, lda, i0) + j0, lda, rowat(out, ldo, j0) + j0, ldo,
                    rowat(out, ldo, i0) + j0, ldo);
        }
        for (int r = i0 + 1; r < i1; ++r) {
            double* __restrict yr = rowat(out, ldo, r);
            const double* lr = rowat(lu, lda, r);
            for (int k = i0; k < r; ++k) {
                double lv = lr[k];
                const double* __restrict yk = rowat(out, ldo, k);
                for (int j = 0; j <= k; ++j) yr[j] -= lv * yk[j];
            }
        }
    }
    // X = U^-1 Y in place, row block by row block from the bottom.
    int nblocks = (n + NB - 1) / NB;
    for (int bi = nblocks - 1; bi >= 0; --bi) {
        int i0 = bi * NB;
        int i1 = std::min(n, i0 + NB);
        if (i1 < n)
            gemmsub(i1 - i0, n, n - i1, rowat(lu, lda, i0) + i1, lda, rowat(out, ldo, i1), ldo, rowat(out, ldo, i0),
                    ldo);
        for (int r = i1 - 1; r >= i0; --r) {
            double* __restrict xr = rowat(out, ldo, r);
            const double* ur = rowat(lu, lda, r);
            for (int k = r + 1; k < i1; ++k) {
                double uv = ur[k];
                const double* __restrict xk = rowat(out, ldo, k);
                for (int j = 0; j < n; ++j) xr[j] -= uv * xk[j];
            }
            double dv = ur[r];
            for (int j = 0; j < n; ++j) xr[j] /= dv;
        }
    }
    // A^-1 = X P: the column interchanges in reverse order.
    for (int i = 0; i < n; ++i) {
        double* o = rowat(out, ldo, i);
        for (int j = n - 1; j >= 0; --j)
            if (piv[j] != j) std::swap(o[j], o[piv[j]]);
    }
}

int gjpivot(double* a, long lda, int rows, int cols, int r0, int c0, int np, double floor, double* pivots,
            double& product) {
    constexpr int NB = 32;
    std::vector<double> saved;
    int done = 0;
    for (int t0 = 0; t0 < np; t0 += NB) {
        int tb = std::min(NB, np - t0);
        int rk0 = r0 + t0, ck0 = c0 + t0;
        // The pivot columns of every row before this block.
        saved.resize(static_cast<size_t>(rows) * static_cast<size_t>(tb));
        for (int i = 0; i < rows; ++i) std::memcpy(&saved[static_cast<size_t>(i) * tb], rowat(a, lda, i) + ck0, sizeof(double) * tb);
        int q = 0;
        bool stop = false;
        for (int t = 0; t < tb; ++t) {
            int ra = rk0 + t, ca = ck0 + t;
            double* ar = rowat(a, lda, ra);
            double p = ar[ca];
            if (!(std::fabs(p) >= floor)) {
                stop = true;
                break;
            }
            product = product * p;
            pivots[t0 + t] = p;
            ar[ca] = 1.0;
            for (int j = 0; j < cols; ++j) ar[j] /= p;
            for (int i = 0; i < rows; ++i) {
                if (i == ra) continue;
                double* __restrict ai = rowat(a, lda, i);
                const double* __restrict arr = ar;
                double u = ai[ca];
                ai[ca] = 0.0;
                if (i >= rk0 && i < rk0 + tb) {
                    for (int j = 0; j < cols; ++j) ai[j] -= u * arr[j];
                } else {
                    for (int j = ck0; j < ck0 + tb; ++j) ai[j] -= u * arr[j];
                }
            }
            ++q;
        }
        done += q;
        if (q > 0) {
            // Rows and columns outside the block: A_IJ -= A_IK(before) * A_KJ(now).
            const double* s = saved.data();
            int rowsets[2][2] = {{0, rk0}, {rk0 + tb, rows}};
            int colsets[2][2] = {{0, ck0}, {ck0 + tb, cols}};
            for (auto& rs : rowsets) {
                if (rs[1] <= rs[0]) continue;
                for (auto& cs : colsets) {
                    if (cs[1] <= cs[0]) continue;
                    gemmsub(rs[1] - rs[0], cs[1] - cs[0], q, s + static_cast<size_t>(rs[0]) * tb, tb,
                            rowat(a, lda, rk0) + cs[0], lda, rowat(a, lda, rs[0]) + cs[0], lda);
                }
            }
        }
        if (stop) break;
    }
    return done;
}

}  // namespace lk
