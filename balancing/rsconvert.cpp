// The conversions of one year of data between classifications: vectors
// aggregated, split or carried through an in-between classification, matrix
// rows and whole matrices aggregated, and detailed data scaled to aggregate
// controls. Sums, shares, factors and updated cells are each rounded to float
// as they are stored, so results do not depend on how the compiler keeps
// intermediates; the concordance is walked once per row or column, never per
// cell.
#include <cmath>
#include <cstdint>
#include <vector>

#include "balancing/pscale.h"
#include "balancing/resector.h"
#include "lang/output.h"
#include "matrix/pmatrix.h"

namespace {
// Magnitudes under this count as zero, both when a sum is about to become a divisor and when a
// single detailed cell is tested for scaling.
constexpr double RS_ZERO = 1e-7;

// b is a double so that a product of two floats can be passed in unrounded; such a product is
// exact in double, and the float rounding happens once, on the stored sum.
inline float addf(float a, double b) { return static_cast<float>(static_cast<double>(a) + b); }

// The shares of a split sector: split[t] over the float sum of the split
// values of its targets, or 0 when that sum is (nearly) zero. Targets that
// the split vector does not hold (t > nsplit) get no share and no part of
// the sum.
void shares(const std::vector<int>& targets, const Vector<float>& split, int nsplit, std::vector<float>& sh) {
    // The shares are zeroed before the sum is tested, so the early return below still hands back a
    // list as long as targets. With split values 1 and 3 for two targets, sum is 4 and the shares
    // are 0.25 and 0.75.
    sh.assign(targets.size(), 0.0f);
    float sum = 0.0f;
    for (int t : targets)
        if (t >= 1 && t <= nsplit) sum = addf(sum, split[t]);
    // Keeps the division below away from a near-zero sum, which can also arise when split values
    // of opposite sign cancel. The shares then stay 0, so the caller adds nothing for this source
    // sector.
    if (std::fabs(static_cast<double>(sum)) < RS_ZERO) return;
    for (size_t k = 0; k < targets.size(); ++k) {
        const int t = targets[k];
        if (t >= 1 && t <= nsplit)
            sh[k] = static_cast<float>(static_cast<double>(split[t]) / static_cast<double>(sum));
    }
}

// out[0..n) += in[0..n) * share, each cell rounded to float.
inline void addrow(float* out, const float* in, int n, float share) {
    // in and out point at the first column, counted from 0, unlike the sector numbers, which start
    // at 1. The product is formed in double and only the updated cell is rounded to float.
    const double s = share;
    for (int j = 0; j < n; ++j) out[j] = static_cast<float>(static_cast<double>(out[j]) + static_cast<double>(in[j]) * s);
}
// The form for a row that goes whole to one target: no share is involved.
inline void addrow(float* out, const float* in, int n) {
    for (int j = 0; j < n; ++j) out[j] = static_cast<float>(static_cast<double>(out[j]) + static_cast<double>(in[j]));
}

// The size checks of the conversions through an in-between classification;
// fn names the caller in the message. 0 when the sizes fit, else -1.
int crosssizes(const char* fn, int NFrom, int NTo, int NBetween, int inrows, int outrows, int splitrows) {
    if (inrows != NFrom) {
        rprintf("\nError:  In %s, in Vector has wrong number of elements.  (%d instead of %d)\n", fn, inrows, NFrom);
        return -1;
    }
    if (outrows != NTo) {
        rprintf("\nError:  In %s, out Vector has wrong number of elements.  (%d instead of %d)\n", fn, outrows, NTo);
        return -1;
    }
    if (splitrows != NBetween) {
        rprintf("\nError:  In %s, split Vector has wrong number of elements.  (%d instead of %d)\n", fn, splitrows,
                NBetween);
        return -1;
    }
    // splitrows equals NBetween by now, so this asks that the in-between classification have at
    // least as many sectors as either end. With 10 sectors going to 8 through 9, the test fails
    // because 9 is less than 10.
    if (splitrows < NTo || splitrows < NFrom) {
        rprintf("\nError:  In %s, SplitVector has too few elements.\n", fn);
        rprintf(" (It has %d, we are going from %d to %d.\n", splitrows, NFrom, NTo);
        return -1;
    }
    return 0;
}

// The float sum of the listed detailed sectors that are not (nearly) zero,
// which CtrlVec and RdCtrlVec scale to an aggregate; counted gets how many.
float detailsum(const Vector<float>& detailed, const std::vector<int>& list, int& counted) {
    // The count is kept apart from the sum because values can cancel: details 5 and -5 give
    // counted 2 and sum 0, and the callers test both before they divide.
    counted = 0;
    float sum = 0.0f;
    for (int d : list)
        if (std::fabs(static_cast<double>(detailed[d])) > RS_ZERO) {
            ++counted;
            sum = addf(sum, detailed[d]);
        }
    return sum;
}

// The walk of the aggregations that pass over a sector without targets:
// each of the NFrom sectors with a target in NTo goes whole to its one
// target (whole(s, t)), or, with several, in parts to its targets in NParts
// (parts(s, targets)), which the caller shares out. A sector whose targets
// in NParts are unknown gives nothing.
template <class Whole, class Parts>
void spread(const ReSector& rs, int NFrom, int NTo, int NParts, Whole whole, Parts parts) {
    std::vector<int> tg;
    for (int s = 1; s <= NFrom; ++s) {
        // The count comes from the NFrom to NTo map, but the list handed to parts comes from the
        // NFrom to NParts map. The two are the same map only when the caller passes NTo as NParts.
        const int n = rs.NumTargets(NFrom, NTo, s);
        // A negative count is passed over just like a zero one, whereas AggVector stops with -1 on
        // it.
        if (n <= 0) continue;
        if (n == 1) {
            whole(s, rs.FirstTarget(NFrom, NTo, s));
            continue;
        }
        if (rs.GetTargets(NFrom, NParts, s, tg) <= 0) continue;
        parts(s, tg);
    }
}

// 0 when the two matrices have as many columns, else the message and -1.
int colsdiffer(const char* fn, int incols, int outcols) {
    if (incols == outcols) return 0;
    rprintf("\nError:  In %s, number of columns of two matrices unequal: (%d in, %d out).\n", fn, incols, outcols);
    return -1;
}
}  // namespace

// Adds the sectors of in to out, whole or by the shares that split gives their targets. The three
// sizes must match the classifications; a mismatch returns -1 before out is touched.
int ReSector::AggVector(int NFrom, int NTo, Vector<float>& in, Vector<float>& out, Vector<float>& split) const {
    if (in.size() != NFrom) {
        rprintf("\nError:  In AggVector, in Vector has wrong number of elements.  (%d instead of %d)\n", in.size(), NFrom);
        return -1;
    }
    if (out.size() != NTo) {
        rprintf("\nError:  In AggVector, out Vector has wrong number of elements.  (%d instead of %d)\n", out.size(), NTo);
        return -1;
    }
    if (split.size() != NTo) {
        rprintf("\nError:  In AggVector, SplitVector has wrong number of elements.  (%d instead of %d)\n", split.size(),
                NTo);
        return -1;
    }
    for (int t = 1; t <= NTo; ++t) out[t] = 0.0f;
    std::vector<int> tg;
    std::vector<float> sh;
    for (int s = 1; s <= NFrom; ++s) {
        const int n = NumTargets(NFrom, NTo, s);
        // out has already been cleared and may hold the sums of earlier sectors when this returns,
        // so its contents are not a result after -1.
        if (n < 0) return -1;
        if (n == 0) continue;
        if (n == 1) {
            const int t = FirstTarget(NFrom, NTo, s);
            out[t] = addf(out[t], in[s]);
            continue;
        }
        // For example, in[s] = 100 with split values 1 and 3 for its two targets adds 25 to the
        // first and 75 to the second.
        GetTargets(NFrom, NTo, s, tg);
        shares(tg, split, NTo, sh);
        for (size_t k = 0; k < tg.size(); ++k)
            out[tg[k]] = addf(out[tg[k]], static_cast<double>(in[s]) * static_cast<double>(sh[k]));
    }
    return 0;
}

// Works in two steps: a sector with one final target is added straight to out, while one with
// several is first shared out over the in-between sectors in w, and w is then aggregated into out.
int ReSector::CrossAggVector(int NFrom, int NTo, int NBetween, Vector<float>& in, Vector<float>& out,
                             Vector<float>& split) const {
    if (crosssizes("CrossAggVector", NFrom, NTo, NBetween, in.rows, out.rows, split.rows) != 0) return -1;
    for (int t = 1; t <= NTo; ++t) out[t] = 0.0f;
    // Indexed by in-between sector number from 1; slot 0 is unused.
    std::vector<float> w(static_cast<size_t>(NBetween) + 1, 0.0f);
    std::vector<float> sh;
    spread(
        *this, NFrom, NTo, NBetween, [&](int s, int t) { out[t] = addf(out[t], in[s]); },
        [&](int s, const std::vector<int>& tg) {
            shares(tg, split, NBetween, sh);
            for (size_t k = 0; k < tg.size(); ++k) {
                float& cell = w[static_cast<size_t>(tg[k])];
                cell = addf(cell, static_cast<double>(in[s]) * static_cast<double>(sh[k]));
            }
        });
    // With equal sizes the in-between sectors are taken as the target sectors themselves, so w is
    // added to out number by number without another map lookup.
    if (NBetween == NTo) {
        for (int t = 1; t <= NTo; ++t) out[t] = addf(out[t], w[static_cast<size_t>(t)]);
        return 0;
    }
    for (int b = 1; b <= NBetween; ++b) {
        const int n = NumTargets(NBetween, NTo, b);
        // f is the first source sector that b maps back to. If f has a single final target, the
        // first step already sent it whole to out, so b is passed over.
        const int f = FirstTarget(NBetween, NFrom, b);
        // This must come before the test for several targets: an in-between sector with more than
        // one target is no error when its source went whole.
        if (f < 1 || NumTargets(NFrom, NTo, f) == 1) continue;
        if (n <= 0) continue;
        if (n == 1) {
            const int t = FirstTarget(NBetween, NTo, b);
            out[t] = addf(out[t], w[static_cast<size_t>(b)]);
            continue;
        }
        // Shares were used up in the first step, so nothing is left here to divide an in-between
        // sector among several targets. out already holds part of the sums when this returns.
        rprintf("\nError:  The InBetween Vector is not detailed enough!\n");
        rprintf("  You need to do splits.\n");
        return -1;
    }
    return 0;
}

// Here NTo is the aggregate classification and NFrom the detailed one, and the map is read from
// aggregate to detail. detailed is changed in place, so after -1 the groups handled earlier keep
// their new values.
int ReSector::CtrlVec(int NFrom, int NTo, Vector<float>& detailed, Vector<float>& aggregate) const {
    std::vector<int> list;
    for (int q = 1; q <= NTo; ++q) {
        const int n = NumTargets(NTo, NFrom, q);
        if (n < 0) {
            rprintf("\nError:  In rs, illegal vector aggregation map.\n");
            return -1;
        }
        // A lone detailed sector simply takes the control, even when the control is zero or the
        // old detail was zero, since no factor is needed.
        if (n == 1) {
            detailed[FirstTarget(NTo, NFrom, q)] = aggregate[q];
            continue;
        }
        const float c = aggregate[q];
        // With several details, or none, a near-zero control leaves the details as they are. This
        // also means that an aggregate sector without details is an error only when its control is
        // not near zero.
        if (std::fabs(static_cast<double>(c)) < RS_ZERO) continue;
        if (GetTargets(NTo, NFrom, q, list) <= 0) {
            rprintf("Error:  in rs ctrlvec, no detailed match was found for aggregate sector %d.\n", q);
            return -1;
        }
        int counted = 0;
        const float sum = detailsum(detailed, list, counted);
        if (counted > 0 && std::fabs(static_cast<double>(sum)) >= RS_ZERO) {
            // Details 2, 3 and 5 under a control of 20 sum to 10, so the factor is 2 and they
            // become 4, 6 and 10.
            const float factor = static_cast<float>(static_cast<double>(c) / static_cast<double>(sum));
            // The test repeats the one in detailsum, so just the values that entered the sum are
            // scaled; near-zero ones stay unchanged.
            for (int d : list)
                if (std::fabs(static_cast<double>(detailed[d])) > RS_ZERO)
                    detailed[d] = static_cast<float>(static_cast<double>(detailed[d]) * static_cast<double>(factor));
        } else {
            // This case is only reported: the group keeps its values, the loop goes on to the next
            // aggregate sector, and the return value does not show it.
            rprintf("\nError:  Problem in CtrlVec: No detail to scale to total.\n");
            rprintf("Aggregate: %d.  1st det.: %d.  ctrl = %10.1f\n", q, list.front(), static_cast<double>(c));
        }
    }
    return 0;
}

// Has the same task as CtrlVec but leaves the scaling to rdscale and collects the results in a
// copy. detailed is written only after the last aggregate sector, so a return of -1 leaves it
// unchanged.
int ReSector::RdCtrlVec(int NFrom, int NTo, Vector<float>& detailed, Vector<float>& aggregate) const {
    // rdscale counts elements in 16 bits.
    if (detailed.size() > INT16_MAX) {
        rprintf("\nError:  In RdCtrlVec, the detailed vector has more than %d elements.\n", INT16_MAX);
        return -1;
    }
    const int nd = detailed.size();
    // The copy keeps the numbering from 1, with slot 0 unused, so the sector numbers in list16
    // index it directly.
    std::vector<float> w(static_cast<size_t>(nd) + 1, 0.0f);
    for (int i = 1; i <= nd; ++i) w[static_cast<size_t>(i)] = detailed[i];
    std::vector<int> list;
    std::vector<int16_t> list16;
    for (int q = 1; q <= NTo; ++q) {
        const int n = NumTargets(NTo, NFrom, q);
        if (n < 0) return -1;
        if (n == 1) {
            const int d = FirstTarget(NTo, NFrom, q);
            (void)detailed[d];  // a sector beyond the vector raises its index error
            w[static_cast<size_t>(d)] = aggregate[q];
            continue;
        }
        const float c = aggregate[q];
        if (GetTargets(NTo, NFrom, q, list) <= 0) return -1;
        // rdscale takes its list as 16-bit numbers, so the sector numbers are narrowed here, while
        // detailsum goes on using the int list.
        list16.assign(list.begin(), list.end());
        int counted = 0;
        // The sum is taken from detailed, which still holds the original values, and not from w,
        // which holds the results of earlier groups.
        const float sum = detailsum(detailed, list, counted);
        // A near-zero control goes to rdscale even when there is no detail to scale, so the
        // message below is kept for a real control that has nothing to act on. CtrlVec skips such
        // controls instead.
        if ((counted > 0 && std::fabs(static_cast<double>(sum)) >= RS_ZERO) || std::fabs(static_cast<double>(c)) <= RS_ZERO) {
            float factor = 0.0f;
            rdscale(w.data(), static_cast<int16_t>(nd), list16.data(), static_cast<int16_t>(list16.size()), c, factor);
        } else {
            rprintf("\nError:  Problem in RdCtrlVec: No detail to scale to total.\n");
            rprintf("Aggregate: %d.  1st det.: %d.  ctrl = %10.1f\n", q, list.front(), static_cast<double>(c));
        }
    }
    for (int i = 1; i <= nd; ++i) detailed[i] = w[static_cast<size_t>(i)];
    return 0;
}

// Only the column counts must agree. out may have fewer rows than NTo and split fewer elements:
// targets beyond either are dropped, which is why the row numbers are tested below.
int ReSector::AggMatRows(int NFrom, int NTo, Matrix<float>& in, Matrix<float>& out, Vector<float>& split) const {
    if (colsdiffer("AggMatRows", in.cols, out.cols) != 0) return -1;
    out.fill(0.0f);
    const int ncol = out.cols;
    const int nsplit = split.size();
    std::vector<float> sh;
    // NTo is passed as NParts too, so the rows are shared among the final targets directly, with
    // no in-between step.
    spread(
        *this, NFrom, NTo, NTo,
        [&](int s, int t) {
            const float* row = in[s].data();  // a row beyond in raises the index error
            if (t <= out.rows) addrow(out[t].data(), row, ncol);
        },
        [&](int s, const std::vector<int>& tg) {
            const float* row = in[s].data();
            shares(tg, split, nsplit, sh);
            for (size_t k = 0; k < tg.size(); ++k) {
                const int t = tg[k];
                // A target beyond split has share 0 anyway, so skipping it loses nothing. A target
                // beyond out loses its part, because shares still counted its split value in the
                // sum.
                if (t <= out.rows && t <= nsplit) addrow(out[t].data(), row, ncol, sh[k]);
            }
        });
    return 0;
}

// Stricter than the form for a full matrix: the row counts of in and out and the length of split
// must match the classifications, so the additions below need no row tests.
int ReSector::AggMatRows(int NFrom, int NTo, Pmatrix& in, Matrix<float>& out, Vector<float>& split) const {
    if (in.rows != NFrom) {
        rprintf("\nError:  In AggMatRows, in Packed Matrix has wrong number of elements.  (%d instead of %d)\n",
                in.rows, NFrom);
        return -1;
    }
    if (out.rows != NTo) {
        rprintf("\nError:  In AggMatRows, out Matrix has wrong number of elements.  (%d instead of %d)\n", out.rows,
                NTo);
        return -1;
    }
    if (split.rows != NTo) {
        rprintf("\nError:  In AggMatRows, SplitVector has wrong number of elements.  (%d instead of %d)\n",
                split.rows, NTo);
        return -1;
    }
    if (colsdiffer("AggMatRows", in.cols, out.cols) != 0) return -1;
    out.fill(0.0f);
    const int ncol = out.cols;
    std::vector<float> row(static_cast<size_t>(ncol) + 1, 0.0f);
    std::vector<float> sh;
    // Unpacks row s into one buffer and returns a pointer to its first column, as addrow expects.
    // The next call overwrites the buffer, so a row must be used up before another is fetched.
    auto rowOf = [&](int s) {
        for (int j = 1; j <= ncol; ++j) row[static_cast<size_t>(j)] = in(s, j);
        return row.data() + 1;
    };
    spread(
        *this, NFrom, NTo, NTo, [&](int s, int t) { addrow(out[t].data(), rowOf(s), ncol); },
        [&](int s, const std::vector<int>& tg) {
            const float* r = rowOf(s);
            shares(tg, split, NTo, sh);
            for (size_t k = 0; k < tg.size(); ++k) addrow(out[tg[k]].data(), r, ncol, sh[k]);
        });
    return 0;
}

// Reuses AggMatRows for both directions: it aggregates the rows, transposes, aggregates the former
// columns as rows, and transposes back. The shapes go from in to R by K, K by R, S by R and
// finally R by S.
int ReSector::AggMatrix(int NRowFrom, int NRowTo, int NColFrom, int NColTo, Matrix<float>& in,
                        Matrix<float>& out) const {
    // out takes the aggregated matrix whole: cells of a larger one outside it
    // would be zeroed, sectors beyond a smaller one dropped.
    if (out.rows != NRowTo) {
        rprintf("\nError:  In AggMatrix, out Matrix has wrong number of rows.  (%d instead of %d)\n", out.rows, NRowTo);
        return -1;
    }
    if (out.cols != NColTo) {
        rprintf("\nError:  In AggMatrix, out Matrix has wrong number of columns.  (%d instead of %d)\n", out.cols,
                NColTo);
        return -1;
    }
    // Exceptions raised inside, such as an index error from a sector beyond the rows of in or m2,
    // become a return of -1. out is assigned only in the last step, so an earlier failure leaves
    // it as it was.
    try {
        const int R = out.rows, S = out.cols, K = in.cols;
        Matrix<float> m1(R, K, 'n', 1, 1);
        Matrix<float> m2(K, R, 'n', 1, 1);
        Matrix<float> m3(S, R, 'n', 1, 1);
        Vector<float> s1(NRowTo, 1, 'n', 1, 1);
        Vector<float> s2(NColTo, 1, 'n', 1, 1);
        // Split values of 1 give equal shares: a sector with two targets puts 0.5 of its row in
        // each, and one with four puts 0.25.
        s1.fill(1.0f);
        s2.fill(1.0f);
        if (int r = AggMatRows(NRowFrom, NRowTo, in, m1, s1); r != 0) return r;
        m2 = m1.transpose();
        if (int r = AggMatRows(NColFrom, NColTo, m2, m3, s2); r != 0) return r;
        out = m3.transpose();
    } catch (...) {
        return -1;
    }
    return 0;
}

// Unlike CrossAggVector, this sends the source rows through the in-between matrix w even when they
// have a single final target; the rows of w are then added to out.
int ReSector::CrossAggMatRows(int NFrom, int NTo, int NBetween, Matrix<float>& in, Matrix<float>& out,
                              Vector<float>& split) const {
    if (crosssizes("CrossAggMatRows", NFrom, NTo, NBetween, in.rows, out.rows, split.rows) != 0) return -1;
    if (colsdiffer("CrossAggMatRows", in.cols, out.cols) != 0) return -1;
    out.fill(0.0f);
    const int ncol = in.cols;
    Matrix<float> w(NBetween, ncol, 'n', 1, 1);
    w.fill(0.0f);
    std::vector<float> sh;
    // Both target classifications are NBetween, so a row goes whole when it has one in-between
    // target, however many final targets it has.
    spread(
        *this, NFrom, NBetween, NBetween,
        [&](int s, int t) {
            const float* row = in[s].data();
            addrow(w[t].data(), row, ncol);
        },
        [&](int s, const std::vector<int>& tg) {
            const float* row = in[s].data();
            shares(tg, split, NBetween, sh);
            for (size_t k = 0; k < tg.size(); ++k) addrow(w[tg[k]].data(), row, ncol, sh[k]);
        });
    for (int b = 1; b <= NBetween; ++b) {
        const int n = NumTargets(NBetween, NTo, b);
        if (n <= 0) continue;
        // An in-between row can only be added whole to one target. out has been cleared and may
        // hold earlier rows when this returns -1.
        if (n > 1) {
            rprintf("\nError:  The InBetween Vector is not detailed enough!\n");
            rprintf("  You need to do splits.  Sorry, not ready for ya.\n");
            return -1;
        }
        addrow(out[FirstTarget(NBetween, NTo, b)].data(), w[b].data(), out.cols);
    }
    return 0;
}

namespace {
// Cell access shared by the full and packed scaling operations.
struct FullCells {
    Matrix<float>& m;
    float get(int i, int j) const { return m(i, j); }
    void put(int i, int j, float v) const { m(i, j) = v; }
    int cols() const { return m.cols; }
};
// Offers the same three operations as FullCells, so the templates below serve either kind of
// matrix; stores go through set.
struct PackedCells {
    Pmatrix& m;
    float get(int i, int j) const { return m(i, j); }
    void put(int i, int j, float v) const { m.set(i, j, v); }
    int cols() const { return m.cols; }
};

// Scales the listed cells of a block to c: the cells whose magnitude
// exceeds the tolerance, by one float factor c / sum. false when there is
// nothing to scale (no such cell, or a zero sum).
template <class Cells>
bool scaleblock(const Cells& det, const std::vector<int>& rows, const std::vector<int>& cols, float c) {
    // A first pass sums and a second scales, so a false return leaves the block untouched. Cells
    // 1, 3, 0 and 4 with c = 4 sum to 8, the factor is 0.5, and they become 0.5, 1.5, 0 and 2.
    int counted = 0;
    float sum = 0.0f;
    for (int r : rows)
        for (int j : cols) {
            const float v = det.get(r, j);
            if (std::fabs(static_cast<double>(v)) > RS_ZERO) {
                ++counted;
                sum = addf(sum, v);
            }
        }
    if (counted == 0 || std::fabs(static_cast<double>(sum)) < RS_ZERO) return false;
    // The quotient is rounded to float first and only then held as a double for the products,
    // which matches the float factor of CtrlVec.
    const double factor = static_cast<float>(static_cast<double>(c) / static_cast<double>(sum));
    for (int r : rows)
        for (int j : cols) {
            const float v = det.get(r, j);
            if (std::fabs(static_cast<double>(v)) > RS_ZERO) det.put(r, j, static_cast<float>(static_cast<double>(v) * factor));
        }
    return true;
}

// Scales the detailed rows of an aggregate row column by column, each column with its own factor.
// packed selects more than the message text: it also decides whether an aggregate row without
// details is reported or passed over. Only differing column counts return -1.
template <class Cells>
int ctrlmatrows(const ReSector& rs, int NFrom, int NTo, const Cells& det, const Cells& agg, bool packed, float date) {
    if (det.cols() != agg.cols()) {
        rprintf("\nError:  In CtrlMatRows, both matrices do not have the same number of columns. (%d and %d\n",
                det.cols(), agg.cols());
        return -1;
    }
    const int ncol = agg.cols();
    std::vector<int> list;
    std::vector<int> col(1);
    for (int q = 1; q <= NTo; ++q) {
        const int n = rs.NumTargets(NTo, NFrom, q);
        if (n < 0 && !packed) continue;
        if (n == 1) {
            // A single detailed row becomes a copy of the aggregate row, zeros included, whatever
            // it held before.
            const int d = rs.FirstTarget(NTo, NFrom, q);
            for (int j = 1; j <= ncol; ++j) det.put(d, j, agg.get(q, j));
            continue;
        }
        // Full matrices pass over an aggregate row without details in silence. Packed ones go on
        // with an empty list, for which scaleblock returns false, so each column with a control
        // that is not near zero is reported.
        if (rs.GetTargets(NTo, NFrom, q, list) <= 0) {
            list.clear();
            if (!packed) continue;
        }
        for (int j = 1; j <= ncol; ++j) {
            const float c = agg.get(q, j);
            if (std::fabs(static_cast<double>(c)) < RS_ZERO) continue;
            // The block given to scaleblock is one column wide; the same one-element list is
            // reused for each column.
            col[0] = j;
            if (scaleblock(det, list, col, c)) continue;
            const int first = list.empty() ? 0 : list.front();
            rprintf("\nError:  Problem in CtrlMatRows: No detail to scale to total.\n");
            if (packed)
                rprintf("Column %d, aggregate row %d.  1st det. row %d. ctrl = %10.1f\n", j, q, first,
                        static_cast<double>(c));
            else
                rprintf("Column %d, aggregate row %d.  1st det. row %d. ctrl = %10.1f, period=%8.3f\n", j, q, first,
                        static_cast<double>(c), static_cast<double>(date));
        }
    }
    return 0;
}

// Applies one classification to rows and columns alike: the control in cell (q, p) governs the
// block formed by the detailed rows of q and the detailed columns of p.
template <class Cells>
int ctrlmat(const ReSector& rs, int NFrom, int NTo, const Cells& det, const Cells& agg) {
    // The detailed sectors of every aggregate sector, found once.
    std::vector<std::vector<int>> lists(static_cast<size_t>(NTo) + 1);
    for (int q = 1; q <= NTo; ++q) {
        const int n = rs.NumTargets(NTo, NFrom, q);
        // Sectors without details keep an empty list, so their blocks have no cells, and a control
        // that is not near zero ends in the message below.
        if (n >= 1) rs.GetTargets(NTo, NFrom, q, lists[static_cast<size_t>(q)]);
    }
    for (int q = 1; q <= NTo; ++q) {
        const std::vector<int>& rows = lists[static_cast<size_t>(q)];
        for (int p = 1; p <= NTo; ++p) {
            const std::vector<int>& cols = lists[static_cast<size_t>(p)];
            // A block of one cell takes the control directly, even a zero one. If either side has
            // several sectors, the block is scaled instead, and a near-zero control leaves it
            // unchanged.
            if (rows.size() == 1 && cols.size() == 1) {
                det.put(rows[0], cols[0], agg.get(q, p));
                continue;
            }
            const float c = agg.get(q, p);
            if (std::fabs(static_cast<double>(c)) < RS_ZERO) continue;
            if (scaleblock(det, rows, cols, c)) continue;
            // The block keeps its values and the walk continues; the return value stays 0.
            rprintf("\nError:  Problem in CtrlMat: No detail to scale to total.\n");
            rprintf("Aggregate row %d.  Aggregate column %d  1st det. row %d. 1st det col %d  ctrl = %10.1f\n", q, p,
                    rows.empty() ? 0 : rows.front(), cols.empty() ? 0 : cols.front(), static_cast<double>(c));
        }
    }
    return 0;
}
}  // namespace

// date serves only the message about a control without detail, where it is printed as the period.
int ReSector::CtrlMatRows(int NFrom, int NTo, Matrix<float>& detailed, Matrix<float>& aggregate, float date) const {
    return ctrlmatrows(*this, NFrom, NTo, FullCells{detailed}, FullCells{aggregate}, false, date);
}

// The packed message has no period, so the 0.0f passed as date is not used.
int ReSector::CtrlMatRows(int NFrom, int NTo, Pmatrix& detailed, Pmatrix& aggregate) const {
    return ctrlmatrows(*this, NFrom, NTo, PackedCells{detailed}, PackedCells{aggregate}, true, 0.0f);
}

int ReSector::CtrlMat(int NFrom, int NTo, Matrix<float>& detailed, Matrix<float>& aggregate) const {
    return ctrlmat(*this, NFrom, NTo, FullCells{detailed}, FullCells{aggregate});
}

int ReSector::CtrlMat(int NFrom, int NTo, Pmatrix& detailed, Pmatrix& aggregate) const {
    return ctrlmat(*this, NFrom, NTo, PackedCells{detailed}, PackedCells{aggregate});
}
