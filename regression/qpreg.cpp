// The regression under hard constraints: the least-squares problem as the
// quadratic programme min 1/2 b'Qb + c'b with Q = X'X/T and c = -X'y/T, with
// the qpcon rows as its equalities and inequalities (and b >= 0, which the
// solver always imposes), solved by QPROG.
#include <cmath>

#include "lang/output.h"
#include "matrix/qprog.h"
#include "matrix/vorm.h"
#include "regression/constraints.h"
#include "series/missing.h"

namespace {
// The constraint matrix and its right side over coefficients 1..n: the
// equalities first, then every inequality turned into row . b <= right side.
int buildconstraints(int n, Matrix<double>& A, Vector<double>& b) {
    const int nc = qpcons.count;
    A.resize(nc, n, 1, 1);
    b.resize(nc, 1, 1, 1);
    A.fill(0.0);
    b.fill(0.0);
    int r = 0;
    int neq = 0;
    // Two passes over the same rows put the equalities (relation 0) in front without sorting. The
    // returned count neq is then all the solver needs to tell the leading equality rows from the
    // inequalities after them.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < nc; ++i) {
            const float rel = qpcons.relation[static_cast<size_t>(i)];
            if ((pass == 0) != (rel == 0.0f)) continue;
            ++r;
            if (pass == 0) ++neq;
            // Multiplying by minus the relation turns both directions into <=. A row b1 with
            // relation 1 and scalar 3 becomes -b1 <= -3, while relation -1 gives s = 1 and leaves
            // the row as it is. Equalities keep their sign.
            const double s = pass == 0 ? 1.0 : -static_cast<double>(rel);
            double* ar = A.rowptr(r);
            // Column 0 of a qpcon row is not read: coefficient j sits in column j there but at
            // offset j - 1 here. Coefficients from MAXCONCOLS up keep the zero from the fill, so
            // no constraint touches them.
            for (int j = 1; j <= n && j < MAXCONCOLS; ++j) ar[j - 1] = s * qpcons.row[static_cast<size_t>(i)][static_cast<size_t>(j)];
            b[r] = s * qpcons.scalar[static_cast<size_t>(i)];
        }
    }
    return neq;
}

// Runs the programme and reports a failure; 0 when x holds the solution.
int solve(Vector<double>& x, Matrix<double>& Q, Vector<double>& c, Matrix<double>& A, Vector<double>& b, int neq) {
    Vector<double> mult;
    int err = 0;
    try {
        QPROG(x, Q, c, A, b, mult, neq, err, 'n', 200, 1e-6);
    } catch (const Errors&) {
        // The index error is cleared on each failing exit, so that a later check of this global
        // flag does not see a failure already reported by the return value.
        indexerr = 0;
        return -1;
    }
    if (fpecheck("after QP", -1) != 0) return -1;
    if (indexerr) {
        indexerr = 0;
        return -1;
    }
    // The solver's own code is looked at last, after the exception, floating-point and index
    // checks. Any nonzero code, negative or positive, ends in -1, and the callers then leave m
    // unchanged.
    if (err == 0) return 0;
    rprintf("\n\"error\" = %d after qprog.\n", err);
    switch (err) {
        case -3: rprintf("Error: no feasible solution in QP.\n"); break;
        case -2: rprintf("Error: trivial or wrongly formulated program in QP.\n"); break;
        case -1: rprintf("Error: dimension errors in inputs in QP.\n"); break;
        case 1: rprintf("Error: contradictory constraints in QP.\n"); break;
        case 2: rprintf("Error: unbounded problem in QP.\n"); break;
        case 3: rprintf("Error: divergence in QP.\n"); break;
        case 4: rprintf("Error: determinant of the basis matrix is equal to zero in QP.\n"); break;
        case 5:
            rprintf("Error: nact > nineq, error in adding and dropping scheme in QP due to small tolerance..\n");
            break;
        default: rprintf("\nError:  Unknown error in QP.\n"); break;
    }
    return -1;
}
}  // namespace

// Works in two ways. With system 1 the programme is built from the moments already in m, and
// eqstart, nx and d locate the d equations in data. Otherwise it is built from data, with y in row
// 0 and the regressors in rows 1..n, and m is only written. Both ways leave the coefficients in
// row and column 0 of m and the SSR in m[0][0].
int qpreg(DataRows& data, Moments& m, std::vector<double>& means, int n, NameTable& names, int nfit, int nall,
          int intercept, std::vector<float>& sigma, float* residrow, int d, std::vector<double>& pssr, int system,
          const int* nx, const int* eqstart) {
    const int T = nfit;
    // T divides every moment below and n sizes the matrices, so neither may be zero.
    if (n < 1 || T < 1) {
        rprintf("Error: trivial or wrongly formulated program in QP.\n");
        return -1;
    }
    Matrix<double> Q(n, n, 'n', 1, 1);
    Vector<double> c(n, 1, 'n', 1, 1);
    Matrix<double> A;
    Vector<double> b;
    Vector<double> x;

    if (system == 1) {
        for (int l = 1; l <= n; ++l) {
            for (int k = 1; k <= n; ++k) Q[l][k] = m[l][k] / T;
            c[l] = -m[l][0] / T;
        }
        const int neq = buildconstraints(n, A, b);
        if (solve(x, Q, c, A, b, neq) != 0) return -1;
        for (int k = 1; k <= n; ++k) m[0][k] = m[k][0] = x[k];
        double ssr = 0;
        for (int e = 0; e < d; ++e) {
            const float* y = data[static_cast<size_t>(eqstart[e])].data();
            // Each equation has its own y row ahead of its regressors in data, but coefficients
            // are numbered without gaps, hence the - e. With nx = {2, 3} and eqstart = {0, 3}, the
            // second equation's coefficients start at 3 - 1 + 1 = 3 and its regressors at data row
            // 4.
            const int pos = eqstart[e] - e + 1;
            for (int t = 0; t < T; ++t) {
                double yh = 0;
                for (int j = 0; j < nx[e]; ++j) yh += x[pos + j] * data[static_cast<size_t>(eqstart[e] + 1 + j)][static_cast<size_t>(t)];
                const double err = y[t] - yh;
                ssr += err * err;
            }
        }
        m[0][0] = ssr;
        if (static_cast<int>(pssr.size()) < n + d) pssr.resize(static_cast<size_t>(n + d), 0.0);
        for (int i = 0; i < n + d; ++i) pssr[static_cast<size_t>(i)] = ssr;
        // Only a result of 27 is passed on, as CMD_ESC; by now m and pssr are complete.
        return fpecheck("in qp (SUR) before returning.", -1) == 27 ? CMD_ESC : 0;
    }

    if (fpecheck("before xpx", -1) != 0) return -1;
    // Raw cross products of the right-hand variables and with y, observation by
    // observation along the contiguous rows of the upper triangle.
    std::vector<double> xx(static_cast<size_t>(n) * static_cast<size_t>(n), 0.0), xy(static_cast<size_t>(n), 0.0);
    std::vector<double> obs(static_cast<size_t>(n));
    const float* y = data[0].data();
    for (int t = 0; t < T; ++t) {
        // The observation is copied once into adjacent doubles, so the products below are formed
        // in double precision and the inner loop does not jump between the rows of data.
        for (int l = 0; l < n; ++l) obs[static_cast<size_t>(l)] = data[static_cast<size_t>(l + 1)][static_cast<size_t>(t)];
        for (int l = 0; l < n; ++l) {
            const double v = obs[static_cast<size_t>(l)];
            double* row = xx.data() + static_cast<size_t>(l) * static_cast<size_t>(n);
            for (int k = l; k < n; ++k) row[k] += v * obs[static_cast<size_t>(k)];
            xy[static_cast<size_t>(l)] += v * y[t];
        }
    }
    for (int l = 0; l < n; ++l)
        for (int k = l + 1; k < n; ++k)
            xx[static_cast<size_t>(k) * static_cast<size_t>(n) + static_cast<size_t>(l)] =
                xx[static_cast<size_t>(l) * static_cast<size_t>(n) + static_cast<size_t>(k)];
    for (int l = 1; l <= n; ++l) {
        // Only Q and c are scaled by T. The array xx stays undivided because the inverse taken
        // from it further down must be that of X'X.
        for (int k = 1; k <= n; ++k) Q[l][k] = xx[static_cast<size_t>(l - 1) * static_cast<size_t>(n) + static_cast<size_t>(k - 1)] / T;
        c[l] = -xy[static_cast<size_t>(l - 1)] / T;
    }
    if (fpecheck("after xpx", -1) != 0) return -1;

    const int neq = buildconstraints(n, A, b);
    // Soft constraints join the objective as the same pseudo-observations that
    // an unconstrained regression adds to its moments.
    for (int i = 0; i < softcons.count; ++i) {
        const auto& r = softcons.row[static_cast<size_t>(i)];
        // T cancels against the division below, so a constraint adds tradeoff times r r' to Q
        // whatever the sample size. With T = 50, tradeoff 2, r = (1, -1) and value 0.5, w is 100,
        // Q[1][1] gains 2, Q[1][2] loses 2 and c[1] drops by 1.
        const double w = T * static_cast<double>(softcons.tradeoff[static_cast<size_t>(i)]);
        const double v = softcons.value[static_cast<size_t>(i)];
        for (int l = 1; l <= n && l < MAXCONCOLS; ++l) {
            const double rl = r[static_cast<size_t>(l)];
            if (rl == 0.0) continue;
            for (int k = 1; k <= n && k < MAXCONCOLS; ++k) Q[l][k] += w * rl * r[static_cast<size_t>(k)] / T;
            c[l] -= w * rl * v / T;
        }
    }
    if (indexerr) {
        indexerr = 0;
        return -1;
    }
    if (fpecheck("after b", -1) != 0) return -1;
    if (solve(x, Q, c, A, b, neq) != 0) return -1;

    // Both halves are written to keep m symmetric; predictreg takes its coefficients from column
    // 0.
    for (int k = 1; k <= n; ++k) m[0][k] = m[k][0] = x[k];
    // The t statistics read the inverse of X'X from the coefficient block, as
    // after the unconstrained sweep.
    {
        // The inversion runs on a copy, so a failure leaves the coefficient block of m as it was,
        // though row and column 0 already hold the new solution.
        Matrix<double> inv(n, n, 'n', 1, 1);
        for (int l = 1; l <= n; ++l)
            for (int k = 1; k <= n; ++k)
                inv[l][k] = xx[static_cast<size_t>(l - 1) * static_cast<size_t>(n) + static_cast<size_t>(k - 1)];
        Vector<double> pivots(n, 1, 'n', 1, 1);
        try {
            inv.partinv(1, n, pivots);
        } catch (const Errors&) {
            indexerr = 0;
            return -1;
        }
        for (int l = 1; l <= n; ++l)
            for (int k = 1; k <= n; ++k) m[l][k] = inv[l][k];
    }
    // Summed from the residuals themselves, so the SSR measures the fit alone and leaves out the
    // soft-constraint terms that were added to the objective.
    double ssr = 0;
    for (int t = 0; t < T; ++t) {
        double yh = 0;
        for (int k = 1; k <= n; ++k) yh += x[k] * data[static_cast<size_t>(k)][static_cast<size_t>(t)];
        const double err = y[t] - yh;
        ssr += err * err;
    }
    m[0][0] = ssr;
    if (static_cast<int>(pssr.size()) < n + 1) pssr.resize(static_cast<size_t>(n) + 1, 0.0);
    // Every entry from the intercept position to n gets the same SSR, since the programme is
    // solved in one go and yields no SSR per added variable. Entries below intercept are left
    // alone.
    for (int i = std::max(intercept, 0); i <= n; ++i) pssr[static_cast<size_t>(i)] = ssr;

    fpecheck("before predictreg", -1);
    int status = 0;
    // Row 0 and index 1 tell predictreg that y is data row 0 and that the coefficients start at
    // row 1 of m. It needs the inverse, SSR and pssr stored above, so it has to come last.
    if (predictflag == 'y')
        status = predictreg(data, m, means, n, names, n, nfit, nall, sigma, residrow, 0, 1, d, n, 0, pssr, intercept);
    if (indexerr) {
        indexerr = 0;
        return -1;
    }
    return status;
}
