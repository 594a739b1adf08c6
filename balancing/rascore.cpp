// The column and row passes of RAS balancing and its discrepancy test. A line
// whose scaling is one factor (the absolute-value method of pscale, or the
// right-direction factor) is scaled here with the scaler's own arithmetic;
// any other line is handed to pscale or rdscaledouble, so every line ends as
// the scaling routine would leave it.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "balancing/pscale.h"
#include "balancing/ras.h"
#include "lang/output.h"

namespace {
// Cells, controls and differences smaller than this count as zero in the tests below. The tests
// mix strict and non-strict comparisons, so a value of exactly 1e-7 is treated differently from
// place to place, and changing one operator can change which method a line gets.
constexpr double RAS_ZERO = 1e-7;

// What the scaler would do with a line, known from its sums alone.
enum Kind : unsigned char { NONE, LINEAR, FALLBACK };

// Two independent groups share this struct: decidepscale reads sum, abssum, haspos and hasneg,
// while deciderd reads P, N and nonzero. Only the group for the mode in use has to be filled.
struct Sums {
    double sum = 0, abssum = 0, P = 0, N = 0;
    bool haspos = false, hasneg = false, nonzero = false;
};

// The sums take every cell, however small, but the sign flags ignore cells within RAS_ZERO of
// zero. A line of tiny cells can therefore have a sum and still count as all zero.
inline void addpscale(Sums& s, double x) {
    s.sum += x;
    s.abssum += std::fabs(x);
    if (x > RAS_ZERO) s.haspos = true;
    if (x < -RAS_ZERO) s.hasneg = true;
}

// N collects the negative cells with their sign, so it is zero or below, and P + N is the plain
// sum of the line.
inline void addrd(Sums& s, double x) {
    if (x > 0)
        s.P += x;
    else
        s.N += x;
    if (std::fabs(x) >= RAS_ZERO) s.nonzero = true;
}

// pscale's choice between its two methods and its result codes, from the
// line's sums (the absolute-value method needs nothing else).
Kind decidepscale(const Sums& s, double control, double& factor, int& code) {
    factor = 0;
    code = PSCALE_OK;
    const bool allzero = !s.haspos && !s.hasneg;
    // The absolute-value method turns x into x + |x|f, so a negative cell changes sign once f
    // passes 1 and a positive one once f falls below -1. Those limits are control = sum + abssum
    // and control = sum - abssum. For cells 3 and -1 (sum 2, abssum 4) a control of 8 gives f =
    // 1.5 and would turn -1 into 0.5, so the line is left to pscale. So are an all-zero line with
    // a nonzero control and a nonzero line with a zero control.
    const bool keep = (control - (s.sum + s.abssum) >= RAS_ZERO && s.hasneg) ||
                      (control - (s.sum - s.abssum) <= -RAS_ZERO && s.haspos) || (allzero && std::fabs(control) > RAS_ZERO) ||
                      (!allzero && std::fabs(control) < RAS_ZERO);
    if (keep) return FALLBACK;
    // A line already at its control is left alone with factor 0. The test is relative for a
    // nonzero control and absolute for a zero one, which cannot be divided by.
    if ((std::fabs(control) < RAS_ZERO && std::fabs(control - s.sum) < RAS_ZERO) ||
        (std::fabs(control) > RAS_ZERO && std::fabs((control - s.sum) / control) < RAS_ZERO))
        return NONE;
    // Solves sum + f * abssum = control. Cells 3 and -1 with control 4 give f = (4 - 2) / 4 = 0.5,
    // and the cells become 4.5 and -0.5, which add to 4. A line with next to no absolute sum gets
    // 0 in place of a division by almost nothing.
    factor = s.abssum > RAS_ZERO ? (control - s.sum) / s.abssum : 0.0;
    if (s.haspos && s.hasneg) {
        // At this limit f is 1 and the negative cells shrink to about zero: 3 and -1 with control
        // 6 become 6 and 0. The next test is the mirror case, f = -1, where the positive cells
        // vanish. Only the result code differs; the cells are still moved by the one factor.
        if (std::fabs(control - (s.sum + s.abssum)) <= RAS_ZERO)
            code = PSCALE_NEGZERO;
        else if (std::fabs(control - (s.sum - s.abssum)) <= RAS_ZERO)
            code = PSCALE_POSZERO;
        else
            code = PSCALE_ABS;
    } else if (!s.hasneg && s.haspos && control < -RAS_ZERO) {
        code = PSCALE_POSNEG;
    } else if (!s.haspos && s.hasneg && control > RAS_ZERO) {
        code = PSCALE_NEGPOS;
    } else if (std::fabs(control) < RAS_ZERO) {
        // Reached when no cell exceeds RAS_ZERO but the cells still add up to something. Three
        // cells of 1e-7 with control 0 have sum 3e-7, which is too far off to count as done, and
        // get factor -1.
        code = PSCALE_CANCEL;
    } else {
        code = PSCALE_ABS;
    }
    return LINEAR;
}

// rdscaledouble's factor from the line's sums.
Kind deciderd(const Sums& s, double control, double& factor, int& code) {
    factor = 0;
    code = PSCALE_OK;
    const double T = control;
    // Unlike decidepscale, this test is absolute for every size of control.
    if (std::fabs(T - s.P - s.N) < RAS_ZERO) return NONE;
    if (!s.nonzero && std::fabs(T) > RAS_ZERO) return FALLBACK;  // its -1, through the routine
    double f;
    if (s.P > RAS_ZERO) {
        // Positive cells are multiplied by f and negative ones divided by it, so P * f + N / f =
        // T, or P * f * f - T * f + N = 0. This takes the larger root. With P = 6, N = -2, T = 1
        // the discriminant is 49 and f = 8 / 12 = 2/3: the positives become 4, the negatives -3,
        // and the line adds to 1. Since N is never above zero, the discriminant cannot be
        // negative.
        const double disc = T * T - 4 * s.P * s.N;
        const double q = disc > 1e-10 ? std::sqrt(disc) : 0.0;
        f = (q + T) / (2 * s.P);
    } else if (std::fabs(T) >= RAS_ZERO) {
        // With no positive part only N / f = T remains. N = -4 and T = -2 give f = 2, which halves
        // the cells; a positive T gives a negative f, which makes the negative cells positive.
        f = s.N / T;
    } else {
        // A factor of 0 makes moverd set the negative cells to zero, which is how a line without
        // positive cells meets a zero control.
        f = 0;
    }
    factor = f;
    code = RDSCALE_DONE;
    return LINEAR;
}

// One element moved as the absolute-value method moves it: an exact zero
// still moves a little, in the direction of the change.
inline double movepscale(double x, double f) {
    double d = std::fabs(x) * f;
    // A zero cell would otherwise stay zero under any factor. On cells of ordinary size a step
    // this small is lost in rounding.
    if (std::fabs(d) <= 1e-100) d = d >= 0 ? 1e-100 : -1e-100;
    return x + d;
}

// Factor 2 turns 3 into 6 and -4 into -2, so both signs move the same way. A zero cell stays zero,
// and a factor below 1e-6 in size clears negative cells, which avoids a division by almost
// nothing.
inline double moverd(double x, double s) {
    if (x > 0) return x * s;
    return std::fabs(s) >= 1e-6 ? x / s : 0.0;
}

// Rows and columns are numbered from 1. Selections and fixed cells may hold numbers outside the
// table, and the passes skip those entries.
bool inrange(int v, int hi) { return v >= 1 && v <= hi; }

// Leaves P, N and nonzero at their defaults, so the result suits decidepscale but not deciderd.
Sums pscalesums(double sum, double abssum, bool haspos, bool hasneg) {
    Sums s;
    s.sum = sum;
    s.abssum = abssum;
    s.haspos = haspos;
    s.hasneg = hasneg;
    return s;
}

// The ras.log line of one scaling: every line in iteration 1 (an empty line
// after every fifth), later only the large scale values.
void logscale(FILE* log, bool col, int t, int q, double factor) {
    if (!log) return;
    // The threshold looks at the size of the factor, so a strong negative one such as -1.2 is
    // logged as well.
    if (t == 1 || std::fabs(factor) > 1.005)
        std::fprintf(log, col ? "iter[%d], col[%d], cscale = %12.7f\n" : "iter[%d], row[%d], rscale = %12.7f\n", t, q,
                     factor);
    if (t == 1 && q % 5 == 0) std::fputs("\n", log);
}

// ---- the loops of the whole-table passes, over one row of n cells. Each
// cell goes through the same operations as in movepscale and the sums above;
// only the loops are laid out so that the compiler can run them several cells
// to an instruction (and, where the processor has AVX2, four).

#define KUVO_INLINE inline __attribute__((always_inline))

// movepscale's step, written as selections so that it runs on several cells
// at once: the same operations on every cell, the tiny step chosen as there.
KUVO_INLINE double stepof(double x, double f) {
    // This must stay in step with movepscale, including the d >= 0 test, which counts a negative
    // zero as positive. Otherwise the swept and the line-by-line passes would leave different
    // cells.
    double d = std::fabs(x) * f;
    const double tiny = d >= 0 ? 1e-100 : -1e-100;
    d = std::fabs(d) <= 1e-100 ? tiny : d;
    return d;
}

// The pending column factors on one row (a column whose mask is 0 keeps its
// cell: the moved value is formed and the cell's own bits taken), and
// whether a cell of the result lies above RAS_ZERO or below -RAS_ZERO.
KUVO_INLINE void colapplybody(double* r, const double* f, const uint64_t* mask, int n, uint64_t& pos, uint64_t& neg) {
    uint64_t p = 0, q = 0;
    for (int j = 0; j < n; ++j) {
        const double v = r[j];
        const double m = v + stepof(v, f[j]);
        uint64_t vb, mb;
        std::memcpy(&vb, &v, sizeof vb);
        std::memcpy(&mb, &m, sizeof mb);
        // A factor of 0 could not stand in for the mask, because the tiny step would still turn a
        // zero cell into 1e-100. Choosing between the two bit patterns leaves an unscaled column
        // exactly as it was.
        const uint64_t xb = (mb & mask[j]) | (vb & ~mask[j]);
        double x;
        std::memcpy(&x, &xb, sizeof x);
        r[j] = x;
        p |= static_cast<uint64_t>(x > RAS_ZERO);
        q |= static_cast<uint64_t>(x < -RAS_ZERO);
    }
    pos = p;
    neg = q;
}

// The row's factor f on every cell (when move), each result added into the
// column sums of the next pass.
template <bool move>
KUVO_INLINE void rowapplybody(double* r, double f, int n, double* sum, double* abssum, uint64_t* pos, uint64_t* neg) {
    for (int j = 0; j < n; ++j) {
        double x = r[j];
        // move is a template argument, so the test is settled at compile time and each variant
        // gets a loop without a branch. The sums take the cell after its move, ready for the next
        // column pass.
        if (move) {
            x = x + stepof(x, f);
            r[j] = x;
        }
        sum[j] += x;
        abssum[j] += std::fabs(x);
        pos[j] |= static_cast<uint64_t>(x > RAS_ZERO);
        neg[j] |= static_cast<uint64_t>(x < -RAS_ZERO);
    }
}

// The sums of RG rows, each added in column order as pscale adds them; the
// chains of the rows run side by side.
constexpr int RG = 8;
// Floating-point addition depends on order, so one row's sum cannot be split over several lanes
// without changing its last bits. Eight rows at once give eight separate chains, each still in
// column order. The caller must supply exactly RG rows.
KUVO_INLINE void rowsumsbody(const double* const* r, int n, double* sum, double* abssum) {
    double s[RG] = {}, a[RG] = {};
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < RG; ++k) {
            const double x = r[k][j];
            s[k] += x;
            a[k] += std::fabs(x);
        }
    for (int k = 0; k < RG; ++k) {
        sum[k] = s[k];
        abssum[k] = a[k];
    }
}

void colapplybase(double* r, const double* f, const uint64_t* mask, int n, uint64_t& pos, uint64_t& neg) {
    colapplybody(r, f, mask, n, pos, neg);
}
void rowmovebase(double* r, double f, int n, double* s, double* a, uint64_t* p, uint64_t* q) {
    rowapplybody<true>(r, f, n, s, a, p, q);
}
void rowkeepbase(double* r, int n, double* s, double* a, uint64_t* p, uint64_t* q) {
    rowapplybody<false>(r, 0.0, n, s, a, p, q);
}
void rowsumsbase(const double* const* r, int n, double* s, double* a) { rowsumsbody(r, n, s, a); }

#if defined(__x86_64__) || defined(__i386__)
#define KUVO_HAVE_WIDE 1
// Each wide function has the same body as its base twin. Forced inlining matters here, since it
// compiles that body under this function's AVX2 target.
__attribute__((target("avx2"))) void colapplywide(double* r, const double* f, const uint64_t* mask, int n, uint64_t& pos,
                                                  uint64_t& neg) {
    colapplybody(r, f, mask, n, pos, neg);
}
__attribute__((target("avx2"))) void rowmovewide(double* r, double f, int n, double* s, double* a, uint64_t* p,
                                                 uint64_t* q) {
    rowapplybody<true>(r, f, n, s, a, p, q);
}
__attribute__((target("avx2"))) void rowkeepwide(double* r, int n, double* s, double* a, uint64_t* p, uint64_t* q) {
    rowapplybody<false>(r, 0.0, n, s, a, p, q);
}
__attribute__((target("avx2"))) void rowsumswide(const double* const* r, int n, double* s, double* a) {
    rowsumsbody(r, n, s, a);
}
bool wide() {
    // The processor is asked once, at the first call, and the answer is kept for every later one.
    static const bool yes = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return yes;
}
#else
bool wide() { return false; }
#endif

void colapply(double* r, const double* f, const uint64_t* mask, int n, uint64_t& pos, uint64_t& neg) {
#ifdef KUVO_HAVE_WIDE
    if (wide()) return colapplywide(r, f, mask, n, pos, neg);
#endif
    colapplybase(r, f, mask, n, pos, neg);
}
void rowmove(double* r, double f, int n, double* s, double* a, uint64_t* p, uint64_t* q) {
#ifdef KUVO_HAVE_WIDE
    if (wide()) return rowmovewide(r, f, n, s, a, p, q);
#endif
    rowmovebase(r, f, n, s, a, p, q);
}
void rowkeep(double* r, int n, double* s, double* a, uint64_t* p, uint64_t* q) {
#ifdef KUVO_HAVE_WIDE
    if (wide()) return rowkeepwide(r, n, s, a, p, q);
#endif
    rowkeepbase(r, n, s, a, p, q);
}
void rowsums(const double* const* r, int n, double* s, double* a) {
#ifdef KUVO_HAVE_WIDE
    if (wide()) return rowsumswide(r, n, s, a);
#endif
    rowsumsbase(r, n, s, a);
}
}  // namespace

// The target needs room for as many floats as M.a has cells. No cell is stored as zero: an exact
// zero or a step of 1e-100 becomes 1e-37, and a tiny negative cell becomes -1e-37. Sizes beyond
// the float range, infinities included, are cut to FLT_MAX with their sign kept.
void storefloats(const RasTable& M, float* a) {
    for (size_t k = 0; k < M.a.size(); ++k) {
        const double d = M.a[k];
        const double m = std::fabs(d);
        if (m > FLT_MAX)
            a[k] = d < 0 ? -FLT_MAX : FLT_MAX;
        else if (m < 1e-37)
            a[k] = std::signbit(d) && d != 0 ? -1e-37f : 1e-37f;
        else
            a[k] = static_cast<float>(d);
    }
}

RasPasses::RasPasses(RasTable& m, const double* rcv, const double* ccv, const std::vector<int16_t>& rowsel,
                     const std::vector<int16_t>& colsel, bool rdmode, FILE* logfile)
    : M(m), rc(rcv), cc(ccv), rsel(rowsel), csel(colsel), rd(rdmode), log(logfile) {
    // A repeated column is scaled twice in a row, which a single sweep of
    // factors cannot do: such selections take the line-by-line pass.
    std::vector<unsigned char> seen(static_cast<size_t>(M.ncol) + 1, 0);
    plain = true;
    for (int16_t j : csel) {
        if (!inrange(j, M.ncol)) continue;
        if (seen[static_cast<size_t>(j)]++) plain = false;
    }
    const size_t nc = csel.size();
    csum.assign(nc, 0);
    cabs.assign(nc, 0);
    cP.assign(nc, 0);
    cN.assign(nc, 0);
    cf.assign(nc, 0);
    ctl.assign(nc, 0);
    cflag.assign(nc, 0);
    cfixed.assign(nc, 0);
    // Holds one column's cells while scaleline works on them. Indexes run from 1, hence the extra
    // element.
    work.assign(static_cast<size_t>(std::max(M.nrow, M.ncol)) + 1, 0.0);

    // whole allows the swept passes, which run over complete rows without range checks. It needs
    // the absolute-value mode and every column selected once in table order. The rows may be a
    // subset in any order, but each must be valid and appear once, since a repeated row would
    // receive the pending column factors twice.
    whole = plain && !rd && !rsel.empty() && static_cast<int>(csel.size()) == M.ncol;
    for (size_t q = 0; whole && q < csel.size(); ++q)
        if (csel[q] != static_cast<int>(q) + 1) whole = false;
    std::vector<unsigned char> rowseen(static_cast<size_t>(M.nrow) + 1, 0);
    for (int16_t i : rsel) {
        if (!whole) break;
        if (!inrange(i, M.nrow) || rowseen[static_cast<size_t>(i)]++) whole = false;
    }
    // These arrays stay empty unless whole is set, so only code reached under whole may use them.
    if (whole) {
        cfac.assign(nc, 0);
        cmask.assign(nc, 0);
        nsum.assign(nc, 0);
        nabs.assign(nc, 0);
        cpos.assign(nc, 0);
        cneg.assign(nc, 0);
        npos.assign(nc, 0);
        nneg.assign(nc, 0);
    }
}

void RasPasses::colsums() {
    const int n = M.ncol;
    std::fill(csum.begin(), csum.end(), 0.0);
    std::fill(cabs.begin(), cabs.end(), 0.0);
    std::fill(cpos.begin(), cpos.end(), 0);
    std::fill(cneg.begin(), cneg.end(), 0);
    // Adds the rows in selection order, the order fusedrowpass also uses, so the sums come out the
    // same whichever of the two builds them.
    for (int i : rsel) rowkeep(M.row(i), n, csum.data(), cabs.data(), cpos.data(), cneg.data());
    sumsready = true;
}

// The pending column factors on the rows from position `from` of the row
// selection on, as the column pass would have left them.
void RasPasses::settle(size_t from) {
    // pending is cleared before the sweep, so a second call does nothing and no row gets the
    // factors twice. The stored sums are dropped because the cells under them change.
    if (!pending) return;
    pending = false;
    sumsready = false;
    uint64_t p, q;
    for (size_t k = from; k < rsel.size(); ++k) colapply(M.row(rsel[k]), cfac.data(), cmask.data(), M.ncol, p, q);
}

int RasPasses::sweptcolpass(int t) {
    // The sums are usually left over from fusedrowpass, which saves a sweep over the table. They
    // are marked used at once, since the factors found below make them out of date.
    if (!sumsready) colsums();
    sumsready = false;
    const int nc = M.ncol;
    for (int q = 1; q <= nc; ++q) {
        const size_t p = static_cast<size_t>(q - 1);
        const int j = q;
        const Sums s = pscalesums(csum[p], cabs[p], cpos[p] != 0, cneg[p] != 0);
        double factor = 0;
        int code = PSCALE_OK;
        const Kind k = decidepscale(s, cc[j], factor, code);
        cfac[p] = 0;
        cmask[p] = 0;
        // Such a column is gathered, scaled and written back straight away. Its mask stays 0, so
        // the later sweep does not move it again.
        if (k == FALLBACK) {
            for (int i : rsel) work[static_cast<size_t>(i)] = M.at(i, j);
            code = scaleline(work.data(), M.nrow, rsel.data(), static_cast<int>(rsel.size()), cc[j], factor);
            for (int i : rsel) M.at(i, j) = work[static_cast<size_t>(i)];
        } else if (k == LINEAR) {
            cfac[p] = factor;
            cmask[p] = ~uint64_t{0};
        }
        lastscale = factor;
        if (failed(code, true, t, q) != 0) return -1;
        logscale(log, true, t, q, factor);
        if (std::fabs(factor) > std::fabs(colmax)) {
            colmax = factor;
            colmaxat = j;
        }
    }
    if (log) std::fputs("\n", log);
    // From here until fusedrowpass or settle runs, the table still holds the old cells of the
    // columns with a factor. Code that reads cells in between must call settle first. An early
    // return above leaves pending unset.
    pending = true;
    return 0;
}

// One trip over the rows does three jobs: it applies the pending column factors, scales each row,
// and gathers the column sums for the next column pass. Going by groups of RG keeps the rows at
// hand between these steps.
int RasPasses::fusedrowpass(int t) {
    constexpr size_t R = RG;
    const int n = M.ncol;
    std::fill(nsum.begin(), nsum.end(), 0.0);
    std::fill(nabs.begin(), nabs.end(), 0.0);
    std::fill(npos.begin(), npos.end(), 0);
    std::fill(nneg.begin(), nneg.end(), 0);
    const size_t nr = rsel.size();
    for (size_t g = 0; g < nr; g += R) {
        const size_t cnt = std::min(R, nr - g);
        double* rows[R];
        uint64_t pos[R], neg[R];
        double sum[R], abssum[R];
        for (size_t r = 0; r < cnt; ++r) {
            rows[r] = M.row(rsel[g + r]);
            colapply(rows[r], cfac.data(), cmask.data(), n, pos[r], neg[r]);
        }
        // rowsums works on full groups only. The last, shorter group is summed row by row, in the
        // same column order.
        if (cnt == R) {
            rowsums(rows, n, sum, abssum);
        } else {
            for (size_t r = 0; r < cnt; ++r) {
                double s = 0, a = 0;
                for (int j = 0; j < n; ++j) {
                    s += rows[r][j];
                    a += std::fabs(rows[r][j]);
                }
                sum[r] = s;
                abssum[r] = a;
            }
        }
        for (size_t r = 0; r < cnt; ++r) {
            const int q = static_cast<int>(g + r) + 1;
            const int i = rsel[g + r];
            const Sums s = pscalesums(sum[r], abssum[r], pos[r] != 0, neg[r] != 0);
            double factor = 0;
            int code = PSCALE_OK;
            const Kind k = decidepscale(s, rc[i], factor, code);
            // The same test as in failed, made here without printing, so that rowpassfrom meets
            // the case again and reports it once.
            const bool reported = code == PSCALE_ERROR || (code >= PSCALE_NEGFLIP && code != RDSCALE_DONE);
            if (k == FALLBACK || reported) {
                // A line that pscale must scale itself, or one whose case is
                // reported: the column pass is finished on the rows not yet
                // reached, and from this row on the pass goes line by line.
                settle(g + cnt);
                // With 20 rows and trouble at row position 11, positions 9 to 16 already carry the
                // column factors, so settle(16) covers positions 17 to 20 and the line pass
                // resumes at 11. Positions 1 to 10 are finished, and their rowmax and lastscale
                // carry on. The partly built next sums are not used.
                return rowpassfrom(t, FixedCells(), q);
            }
            if (k == LINEAR)
                rowmove(rows[r], factor, n, nsum.data(), nabs.data(), npos.data(), nneg.data());
            else
                rowkeep(rows[r], n, nsum.data(), nabs.data(), npos.data(), nneg.data());
            lastscale = factor;
            logscale(log, false, t, q, factor);
            if (std::fabs(factor) > std::fabs(rowmax)) {
                rowmax = factor;
                rowmaxat = i;
            }
        }
    }
    // Every row has had its factors, so nothing is pending, and the new sums describe the table as
    // it now stands. They hold only as long as no cell is changed before the next column pass.
    pending = false;
    csum.swap(nsum);
    cabs.swap(nabs);
    cpos.swap(npos);
    cneg.swap(nneg);
    sumsready = true;
    return 0;
}

// x is indexed by the numbers in list, from 1, so callers pass either work or a row pointer moved
// back by one. The length and count are narrowed to 16 bits and must fit.
int RasPasses::scaleline(double* x, int n, const int16_t* list, int count, double control, double& factor) const {
    return rd ? rdscaledouble(x, static_cast<int16_t>(n), list, static_cast<int16_t>(count), control, factor)
              : pscale(x, static_cast<int16_t>(n), list, static_cast<int16_t>(count), control, factor);
}

// Ordinary result codes pass silently. For the others the line is printed and scalemsg decides:
// nonzero stops the pass with -1, zero lets it go on.
int RasPasses::failed(int code, bool col, int t, int number) {
    if (code != PSCALE_ERROR && (code < PSCALE_NEGFLIP || code == RDSCALE_DONE)) return 0;
    rprintf(col ? "\niter[%d], col[%d]\n" : "\niter[%d], row[%d]\n", t, number);
    return scalemsg(code) != 0 ? -1 : 0;
}

int RasPasses::colpass(int t, const FixedCells& fixed) {
    colmax = 0;
    colmaxat = 1;
    // Factors still pending from an earlier column pass must reach the cells before new ones are
    // worked out. When nothing is pending, this keeps any sums that are ready.
    settle(0);
    if (whole && fixed.empty()) return sweptcolpass(t);
    sumsready = false;
    const int nr = static_cast<int>(rsel.size());
    const int nc = static_cast<int>(csel.size());
    int nrvalid = 0;
    std::vector<unsigned char> rowon(static_cast<size_t>(M.nrow) + 1, 0);
    for (int16_t i : rsel)
        if (inrange(i, M.nrow)) {
            ++nrvalid;
            rowon[static_cast<size_t>(i)] = 1;
        }

    auto logline = [&](int q, double factor) { logscale(log, true, t, q, factor); };
    auto record = [&](int j, double factor) {
        if (std::fabs(factor) > std::fabs(colmax)) {
            colmax = factor;
            colmaxat = j;
        }
    };

    // Each occurrence of a repeated column has to see the cells left by the one before it, so
    // every column is read, scaled and written back in turn.
    if (!plain) {
        for (int q = 1; q <= nc; ++q) {
            const int j = csel[static_cast<size_t>(q - 1)];
            if (!inrange(j, M.ncol)) continue;
            double control = cc[j];
            int nfixed = 0;
            for (int i : rsel)
                if (inrange(i, M.nrow)) work[static_cast<size_t>(i)] = M.at(i, j);
            for (const FixedCell& f : fixed)
                if (f.col == j && inrange(f.row, M.nrow) && rowon[static_cast<size_t>(f.row)]) {
                    work[static_cast<size_t>(f.row)] = 0;
                    // The value comes from the table, not from work, where the cell is already
                    // zero. With control 10 and a held cell of 4, the free cells are scaled to 6,
                    // and the held cell is put back afterwards.
                    control -= M.at(f.row, j);
                    ++nfixed;
                }
            // A column whose cells are all held is not scaled. The factor of the previous line is
            // then logged and recorded for it.
            double factor = lastscale;
            if (nfixed < nrvalid) {
                const int code = scaleline(work.data(), M.nrow, rsel.data(), nr, control, factor);
                lastscale = factor;
                if (failed(code, true, t, q) != 0) return -1;
            }
            logline(q, factor);
            for (int i : rsel)
                if (inrange(i, M.nrow)) M.at(i, j) = work[static_cast<size_t>(i)];
            for (const FixedCell& f : fixed)
                if (f.col == j && inrange(f.row, M.nrow)) M.at(f.row, j) = f.value;
            record(j, factor);
        }
        if (log) std::fputs("\n", log);
        return 0;
    }

    // Controls less the fixed cells of selected rows, which scale as zeros.
    std::vector<int> colpos(static_cast<size_t>(M.ncol) + 1, -1);
    for (int q = 0; q < nc; ++q) {
        const int j = csel[static_cast<size_t>(q)];
        cfixed[static_cast<size_t>(q)] = 0;
        if (!inrange(j, M.ncol)) continue;
        colpos[static_cast<size_t>(j)] = q;
        ctl[static_cast<size_t>(q)] = cc[j];
    }
    std::vector<size_t> zeroed;
    for (const FixedCell& f : fixed) {
        if (!inrange(f.col, M.ncol) || !inrange(f.row, M.nrow) || !rowon[static_cast<size_t>(f.row)]) continue;
        const int q = colpos[static_cast<size_t>(f.col)];
        if (q < 0) continue;
        ctl[static_cast<size_t>(q)] -= M.at(f.row, f.col);
        ++cfixed[static_cast<size_t>(q)];
        // The cell's index in the row-by-row storage: with 5 columns, row 3 and column 2 give 2 *
        // 5 + 1 = 11.
        zeroed.push_back(static_cast<size_t>(f.row - 1) * static_cast<size_t>(M.ncol) + static_cast<size_t>(f.col - 1));
    }
    // Zeroing waits until every control has been lowered, since a cell listed twice must still
    // show its value the second time.
    for (size_t z : zeroed) M.a[z] = 0;

    // Every column's sums in one sweep down the rows.
    std::fill(csum.begin(), csum.end(), 0.0);
    std::fill(cabs.begin(), cabs.end(), 0.0);
    std::fill(cP.begin(), cP.end(), 0.0);
    std::fill(cN.begin(), cN.end(), 0.0);
    std::fill(cflag.begin(), cflag.end(), 0);
    for (int i : rsel) {
        if (!inrange(i, M.nrow)) continue;
        // Moved back by one so that column numbers starting at 1 index the row directly.
        const double* row = M.row(i) - 1;
        if (rd) {
            for (int q = 0; q < nc; ++q) {
                const int j = csel[static_cast<size_t>(q)];
                if (!inrange(j, M.ncol)) continue;
                const double x = row[j];
                if (x > 0)
                    cP[static_cast<size_t>(q)] += x;
                else
                    cN[static_cast<size_t>(q)] += x;
                if (std::fabs(x) >= RAS_ZERO) cflag[static_cast<size_t>(q)] |= 4;
            }
        } else {
            for (int q = 0; q < nc; ++q) {
                const int j = csel[static_cast<size_t>(q)];
                if (!inrange(j, M.ncol)) continue;
                const double x = row[j];
                csum[static_cast<size_t>(q)] += x;
                cabs[static_cast<size_t>(q)] += std::fabs(x);
                // Bit 1 marks a positive cell and bit 2 a negative one; bit 4, set in the other
                // mode, marks any nonzero cell. They become haspos, hasneg and nonzero below.
                cflag[static_cast<size_t>(q)] |= static_cast<unsigned char>((x > RAS_ZERO ? 1 : 0) | (x < -RAS_ZERO ? 2 : 0));
            }
        }
    }

    // The columns in order: their factors, and the others scaled on their own.
    linear.clear();
    // Deciding in selection order keeps the log, lastscale and the first-found maximum as they
    // would be if each column were scaled in turn. The sums stay valid throughout, because scaling
    // one column does not touch another.
    for (int q = 1; q <= nc; ++q) {
        const size_t p = static_cast<size_t>(q - 1);
        const int j = csel[p];
        if (!inrange(j, M.ncol)) continue;
        double factor = lastscale;
        if (cfixed[p] < nrvalid) {
            Sums s;
            s.sum = csum[p];
            s.abssum = cabs[p];
            s.P = cP[p];
            s.N = cN[p];
            s.haspos = cflag[p] & 1;
            s.hasneg = cflag[p] & 2;
            s.nonzero = cflag[p] & 4;
            int code = PSCALE_OK;
            const Kind k = rd ? deciderd(s, ctl[p], factor, code) : decidepscale(s, ctl[p], factor, code);
            if (k == FALLBACK) {
                for (int i : rsel)
                    if (inrange(i, M.nrow)) work[static_cast<size_t>(i)] = M.at(i, j);
                code = scaleline(work.data(), M.nrow, rsel.data(), nr, ctl[p], factor);
                for (int i : rsel)
                    if (inrange(i, M.nrow)) M.at(i, j) = work[static_cast<size_t>(i)];
            } else if (k == LINEAR) {
                cf[p] = factor;
                linear.push_back(q - 1);
            }
            lastscale = factor;
            if (failed(code, true, t, q) != 0) {
                // The held cells were zeroed in the table itself, so they must be put back before
                // giving up.
                for (const FixedCell& f : fixed)
                    if (inrange(f.col, M.ncol) && inrange(f.row, M.nrow)) M.at(f.row, f.col) = f.value;
                return -1;
            }
        }
        logline(q, factor);
        record(j, factor);
    }

    // The factors applied in a second sweep down the rows.
    if (!linear.empty()) {
        std::vector<int> lj(linear.size());
        std::vector<double> lf(linear.size());
        for (size_t k = 0; k < linear.size(); ++k) {
            lj[k] = csel[static_cast<size_t>(linear[k])];
            lf[k] = cf[static_cast<size_t>(linear[k])];
        }
        const size_t nl = lj.size();
        for (int i : rsel) {
            if (!inrange(i, M.nrow)) continue;
            double* row = M.row(i) - 1;
            if (rd) {
                for (size_t k = 0; k < nl; ++k) row[lj[k]] = moverd(row[lj[k]], lf[k]);
            } else {
                for (size_t k = 0; k < nl; ++k) row[lj[k]] = movepscale(row[lj[k]], lf[k]);
            }
        }
    }
    for (const FixedCell& f : fixed)
        if (inrange(f.col, M.ncol) && inrange(f.row, M.nrow) && colpos[static_cast<size_t>(f.col)] >= 0)
            M.at(f.row, f.col) = f.value;
    if (log) std::fputs("\n", log);
    return 0;
}

int RasPasses::rowpass(int t, const FixedCells& fixed) {
    rowmax = 0;
    rowmaxat = 1;
    // pending is set only by the swept column pass, so whole is known to hold here. With fixed
    // cells the column factors are applied first, because the line pass reads finished cells.
    if (pending && fixed.empty()) return fusedrowpass(t);
    settle(0);
    sumsready = false;
    return rowpassfrom(t, fixed, 1);
}

// Starts at position qfirst and does not reset rowmax or rowmaxat, so that fusedrowpass can hand
// over midway. Rows before qfirst must be finished, and no column factor may be pending.
int RasPasses::rowpassfrom(int t, const FixedCells& fixed, int qfirst) {
    const int nc = static_cast<int>(csel.size());
    int ncvalid = 0;
    std::vector<unsigned char> colon(static_cast<size_t>(M.ncol) + 1, 0);
    for (int16_t j : csel)
        if (inrange(j, M.ncol)) {
            ++ncvalid;
            colon[static_cast<size_t>(j)] = 1;
        }
    // Marks the rows that have held cells, so the list of fixed cells is searched only for those.
    std::vector<unsigned char> rowfixed(static_cast<size_t>(M.nrow) + 1, 0);
    for (const FixedCell& f : fixed)
        if (inrange(f.row, M.nrow)) rowfixed[static_cast<size_t>(f.row)] = 1;

    const int nr = static_cast<int>(rsel.size());
    for (int q = qfirst; q <= nr; ++q) {
        const int i = rsel[static_cast<size_t>(q - 1)];
        if (!inrange(i, M.nrow)) continue;
        // A row lies in one piece in the table, so it is scaled in place, without the copy through
        // work that a column needs.
        double* x = M.row(i) - 1;
        double control = rc[i];
        int nfixed = 0;
        if (rowfixed[static_cast<size_t>(i)]) {
            // Take the held cells out first, then zero them: a cell listed
            // twice lowers the control twice, by its value each time.
            for (const FixedCell& f : fixed)
                if (f.row == i && inrange(f.col, M.ncol) && colon[static_cast<size_t>(f.col)]) {
                    control -= x[f.col];
                    ++nfixed;
                }
            for (const FixedCell& f : fixed)
                if (f.row == i && inrange(f.col, M.ncol) && colon[static_cast<size_t>(f.col)]) x[f.col] = 0;
        }
        double factor = lastscale;
        // At least one cell must be free to move; a fully held row keeps its values and reports
        // the previous factor.
        if (nfixed < ncvalid) {
            Sums s;
            for (int j : csel) {
                if (!inrange(j, M.ncol)) continue;
                if (rd)
                    addrd(s, x[j]);
                else
                    addpscale(s, x[j]);
            }
            int code = PSCALE_OK;
            const Kind k = rd ? deciderd(s, control, factor, code) : decidepscale(s, control, factor, code);
            if (k == FALLBACK) {
                code = scaleline(x, M.ncol, csel.data(), nc, control, factor);
            } else if (k == LINEAR) {
                if (rd) {
                    for (int j : csel)
                        if (inrange(j, M.ncol)) x[j] = moverd(x[j], factor);
                } else {
                    for (int j : csel)
                        if (inrange(j, M.ncol)) x[j] = movepscale(x[j], factor);
                }
            }
            lastscale = factor;
            if (failed(code, false, t, i) != 0) {
                for (const FixedCell& f : fixed)
                    if (f.row == i && inrange(f.col, M.ncol)) x[f.col] = f.value;
                return -1;
            }
        }
        if (rowfixed[static_cast<size_t>(i)])
            for (const FixedCell& f : fixed)
                if (f.row == i && inrange(f.col, M.ncol)) x[f.col] = f.value;
        logscale(log, false, t, q, factor);
        // The comparison is by size but the signed factor is kept, and on a tie the earlier row
        // stays.
        if (std::fabs(factor) > std::fabs(rowmax)) {
            rowmax = factor;
            rowmaxat = i;
        }
    }
    return 0;
}

// Finds the selected column furthest from its control. discat stays -1 when no column differs at
// all.
void RasPasses::discrepancy() {
    disc = 0;
    discat = -1;
    disccontrol = 0;
    discsum = 0;
    const int nc = static_cast<int>(csel.size());
    // Right after a swept column pass the table lags behind its factors, so they are applied
    // before anything is summed.
    settle(0);
    // Sums left by fusedrowpass are used as they are. This method changes no cell after settle, so
    // they remain ready for the next column pass.
    if (whole && !sumsready) colsums();
    if (!whole) {
        std::fill(csum.begin(), csum.end(), 0.0);
        for (int i : rsel) {
            if (!inrange(i, M.nrow)) continue;
            const double* row = M.row(i) - 1;
            for (int q = 0; q < nc; ++q) {
                const int j = csel[static_cast<size_t>(q)];
                if (inrange(j, M.ncol)) csum[static_cast<size_t>(q)] += row[j];
            }
        }
    }
    for (int q = 0; q < nc; ++q) {
        const int j = csel[static_cast<size_t>(q)];
        if (!inrange(j, M.ncol)) continue;
        const double s = csum[static_cast<size_t>(q)];
        const double rel = std::fabs(s) > RAS_ZERO ? std::fabs(cc[j] / s - 1) : 0.0;
        const double ab = std::fabs(std::fabs(cc[j]) - std::fabs(s));
        // Taking the smaller measure keeps large columns from being judged by absolute error and
        // small ones by relative error. Control 100.5 against sum 100 counts as 0.005, not 0.5;
        // control 0.002 against 0.001 counts as 0.001, not 1.
        const double d = std::fmin(rel, ab);
        if (d > disc) {
            disc = d;
            discat = j;
            disccontrol = cc[j];
            discsum = s;
        }
    }
}
