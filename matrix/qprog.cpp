// Linear and quadratic programming. Everything works on 1-based
// Vector<double>, Matrix<double> and Vector<int> objects with the tested
// element access; the problems are small (the regression with hard
// constraints), so clarity comes first here.
#include "matrix/qprog.h"

#include <cmath>

namespace {

// f(x) = c.x + 1/2 x.Q.x
double objective(Matrix<double>& Q, Vector<double>& c, Vector<double>& x, int n) {
    double cx = 0.0;
    for (int i = 1; i <= n; ++i) cx += c[i] * x[i];
    double xqx = 0.0;
    for (int i = 1; i <= n; ++i) {
        double qi = 0.0;
        for (int j = 1; j <= n; ++j) qi += Q[i][j] * x[j];
        xqx += x[i] * qi;
    }
    return cx + 0.5 * xqx;
}

// Drops the p-th active inequality constraint (counting the active ones in
// number order).
void dropactive(Vector<int>& flags, int ncons, int p) {
    // The order counted here is the order in which kktcg lays out the active rows, so p matches a
    // multiplier's position: flags 0, 1, 1 with p = 2 clears the third. A p below 1 or above the
    // active count changes nothing.
    int seen = 0;
    for (int k = 1; k <= ncons; ++k) {
        if (flags[k] == 1) {
            ++seen;
            if (seen == p) {
                flags[k] = 0;
                return;
            }
        }
    }
}

}  // namespace

// First phase of the revised simplex method: it drives artificial variables out of an identity
// basis to find a point that meets the constraints. Each pass factors B afresh, prices N's
// columns, picks the leaving row and swaps two columns. err is set only on failure (1 artificials
// left, 2 unbounded, 3 too many passes, 4 singular basis, -1 solver trouble), so the caller clears
// it first.
void simplex(Matrix<double>& A, Vector<double>& b, int n, int m, int neq, Vector<int>& basis, Matrix<double>& B,
             Vector<double>& x, int& err, int maxit, double tol) {
    // Variables are numbered in three runs, which later tests rely on: with n = 3, m = 4 and neq =
    // 1, e is 6, so 1 to 3 are real, 4 to 6 slack and 7 to 10 artificial.
    int e = n + m - neq;  // real and slack variables
    // The working matrix N: A's columns, then one slack column per inequality row.
    Matrix<double> N(m, e, 'n', 1, 1);
    N.fill(0.0);
    for (int i = 1; i <= m; ++i)
        for (int j = 1; j <= n; ++j) N[i][j] = A[i][j];
    for (int k = 1; k <= m - neq; ++k) N[neq + k][n + k] = 1.0;
    // The Part starts from xB = b and so assumes b >= 0 (other right sides are
    // left open): a row with a negative right side is negated here, its slack
    // included, so that the artificial start stays feasible.
    Vector<double> rhs(m, 1, 'n', 1, 1);
    for (int i = 1; i <= m; ++i) {
        rhs[i] = b[i];
        if (rhs[i] < 0.0) {
            rhs[i] = -rhs[i];
            for (int q = 1; q <= e; ++q) N[i][q] = -N[i][q];
        }
    }
    // nonbasic and cN run parallel to N's columns, basis and cB to B's. Costs are 0 for real and
    // slack variables and 1 for artificial ones, so the total cost is the amount by which the
    // constraints are still missed.
    Vector<int> nonbasic(e, 1, 'n', 1, 1);
    Vector<double> cN(e, 1, 'n', 1, 1);
    for (int j = 1; j <= e; ++j) {
        nonbasic[j] = j;
        cN[j] = 0.0;
    }
    // The artificial basis.
    B.freeh();
    B.resize(m, m, 1, 1);
    B.fill(0.0);
    Vector<double> cB(m, 1, 'n', 1, 1);
    for (int i = 1; i <= m; ++i) {
        B[i][i] = 1.0;
        basis[i] = e + i;
        cB[i] = 1.0;
    }
    Vector<int> perm(m, 1, 'n', 1, 1);
    Vector<double> xB(m, 1, 'n', 1, 1), y(m, 1, 'n', 1, 1), w(m, 1, 'n', 1, 1), rc(e, 1, 'n', 1, 1);
    for (int iter = 1;; ++iter) {
        {
            Matrix<double> Bc(B);
            double det = Bc.invert();
            if (std::fabs(det) < tol) {
                rprintf("Error: The determinant of B is equal to zero.\n");
                err = 4;
                okcancel("Error: The determinant of B is equal to zero.", "Error");
                return;
            }
        }
        Matrix<double> LU(B);
        int lerr = 0;
        ludecomp(LU, perm, lerr);
        if (lerr != 0) {
            err = -1;
            okcancel("Error: problem in L-U decomposition for QP problem.", "Error");
            return;
        }
        for (int i = 1; i <= m; ++i) xB[i] = rhs[i];
        lusolver(LU, xB, perm, lerr, 0);
        if (lerr != 0) {
            err = -1;
            return;
        }
        for (int i = 1; i <= m; ++i) y[i] = cB[i];
        lusolver(LU, y, perm, lerr, 1);
        if (lerr != 0) {
            err = -1;
            okcancel("Error: problem in L-U solver for QP problem.", "Error");
            return;
        }
        // Reduced costs and the entering position.
        int j = 0;
        double best = 0.0;
        for (int q = 1; q <= e; ++q) {
            double s = 0.0;
            for (int i = 1; i <= m; ++i) s += N[i][q] * y[i];
            rc[q] = cN[q] - s;
            if (rc[q] < best) {
                best = rc[q];
                j = q;
            }
        }
        if (j == 0) {
            // The first phase is optimal.
            x.fill(0.0);
            // Slack values are dropped and nonbasic variables stay at the zero just filled in. x
            // is set even when an artificial variable is left, so the caller must look at err.
            for (int i = 1; i <= m; ++i)
                if (basis[i] <= n) x[basis[i]] = xB[i];
            for (int i = 1; i <= m; ++i)
                if (basis[i] > e) err = 1;
            return;
        }
        // w tells how fast each basic variable falls as the entering one grows, so only positive
        // entries limit it. For xB = (4, 6) and w = (2, 1) the ratios are 2 and 6, and row 1
        // leaves.
        for (int i = 1; i <= m; ++i) w[i] = N[i][j];
        lusolver(LU, w, perm, lerr, 0);
        if (lerr != 0) {
            err = -1;
            return;
        }
        int r = 0;
        double ratio = 1.7e37;
        int firstpositive = 0;
        for (int i = 1; i <= m; ++i) {
            if (w[i] > 0.0) {
                if (firstpositive == 0) firstpositive = i;
                double q = xB[i] / w[i];
                if (q < ratio) {
                    ratio = q;
                    r = i;
                }
            }
        }
        if (firstpositive == 0) {
            err = 2;
            rprintf("## Warning: The problem is unbounded.\n");
            okcancel("Warning: The problem is unbounded.", "Warning");
            return;
        }
        if (r == 0) r = firstpositive;  // every ratio at or above the start value
        // Pivot: column r of B with column j of N.
        for (int i = 1; i <= m; ++i) std::swap(B[i][r], N[i][j]);
        // Costs and variable numbers move with their columns, or the next pass would price the
        // wrong variables.
        std::swap(cB[r], cN[j]);
        std::swap(basis[r], nonbasic[j]);
        // The limit is tested after the pivot, so the new basis is not examined on the last pass,
        // and x keeps what the caller put in it.
        if (iter >= maxit) {
            err = 3;
            rprintf("The phase I of simplex method does not converges after %d iterations.\n", iter);
            okcancel("Warning: Nonconvergence in QP problem.", "Warning");
            return;
        }
    }
}

// c gives only the number of variables; simplex looks for a feasible point, which is what QPROG
// needs as a start. x is resized here, and err is cleared because simplex does not reset it.
void LPROG(Vector<double>& x, Vector<double>& c, Matrix<double>& A, Vector<double>& b, int neq, int& err, int maxit,
           double tol) {
    int n = c.count;
    int m = A.rows;
    if (A.cols != n) {
        rprintf("Error: A should be %dx%d not %dx%d  in LPROG.\n", m, n, m, A.cols);
        err = -1;
        okcancel("Error in dimensions in QP problem", "Warning");
        return;
    }
    if (b.count != m) {
        rprintf("Error: b should be %dx1 not %dx1 in LPROG.\n", m, b.rows);
        err = -1;
        okcancel("Error in dimensions in QP problem.", "Warning");
        return;
    }
    x.freeh();
    x.resize(n, 1, 1, 1);
    x.fill(0.0);
    err = 0;
    Vector<int> basis(m, 1, 'n', 1, 1);
    Matrix<double> B;
    simplex(A, b, n, m, neq, basis, B, x, err, maxit, tol);
}

// Solves for the step and multipliers on the working set by conjugate gradients: Q l + W'v = -g
// and W l = 0, so the working constraints keep their present values along the step. t is both
// starting guess and result: places 1 to n the step, then neq equality multipliers, then the
// active ones in number order.
void kktcg(Matrix<double>& Q, Matrix<double>& M, Vector<int>& flags, Vector<double>& g, Vector<double>& t, int n,
           int neq, int ncons, int active, int size, int maxit, double eps) {
    // The working set: the equality rows, then the active inequality rows.
    int nw = neq + active;
    Matrix<double> W(nw > 0 ? nw : 1, n, 'n', 1, 1);
    W.fill(0.0);
    int row = 0;
    for (int i = 1; i <= neq; ++i) {
        ++row;
        for (int j = 1; j <= n; ++j) W[row][j] = M[i][j];
    }
    for (int k = 1; k <= ncons && row < nw; ++k) {
        if (flags[k] != 1) continue;
        ++row;
        for (int j = 1; j <= n; ++j) W[row][j] = M[neq + k][j];
    }
    int N = size;
    // Multiplies by the block matrix (Q, W'; W, 0) without building it. The conjugate gradient
    // steps count on it being symmetric, hence on a symmetric Q.
    auto applyJ = [&](Vector<double>& z, Vector<double>& out) {
        for (int i = 1; i <= n; ++i) {
            double s = 0.0;
            for (int j = 1; j <= n; ++j) s += Q[i][j] * z[j];
            for (int r = 1; r <= nw && n + r <= N; ++r) s += W[r][i] * z[n + r];
            out[i] = s;
        }
        for (int r = 1; r <= nw && n + r <= N; ++r) {
            double s = 0.0;
            for (int j = 1; j <= n; ++j) s += W[r][j] * z[j];
            out[n + r] = s;
        }
    };
    auto dot = [&](Vector<double>& u, Vector<double>& v) {
        double s = 0.0;
        for (int i = 1; i <= N; ++i) s += u[i] * v[i];
        return s;
    };
    Vector<double> z(N, 1, 'n', 1, 1), h(N, 1, 'n', 1, 1), p(N, 1, 'n', 1, 1), q(N, 1, 'n', 1, 1);
    for (int i = 1; i <= N; ++i) z[i] = t[i];
    applyJ(z, h);
    for (int i = 1; i <= n; ++i) h[i] += g[i];  // h = J z - r with r = (-g, 0)
    double hh = dot(h, h);
    if (std::sqrt(hh) <= eps) return;
    for (int i = 1; i <= N; ++i) p[i] = -h[i];
    for (int pass = 0; pass <= maxit; ++pass) {
        applyJ(p, q);
        double alpha = hh / dot(p, q);
        for (int i = 1; i <= N; ++i) {
            z[i] += alpha * p[i];
            h[i] += alpha * q[i];
        }
        double hn = dot(h, h);
        if (std::sqrt(hn) <= eps) {
            for (int i = 1; i <= N; ++i) t[i] = z[i];
            return;
        }
        double beta = hn / hh;
        hh = hn;
        for (int i = 1; i <= N; ++i) p[i] = beta * p[i] - h[i];
    }
    // t is written only on convergence, so here it keeps the values it came in with, and the
    // caller gets no code.
    rprintf("diter = %d   maxiter = %d.\n", 0, maxit);
}

// Active-set method for 1/2 x.Q.x + c.x with x >= 0, the first neq rows of A as equalities and the
// others as A x <= b. From LPROG's feasible start, each pass solves for a step with the active
// constraints held, shortens it where another constraint would be crossed, and may drop a
// constraint whose multiplier is negative.
void QPROG(Vector<double>& x, Matrix<double>& Q, Vector<double>& c, Matrix<double>& A, Vector<double>& b,
           Vector<double>& mult, int neq, int& err, char print, int maxit, double tol) {
    int n = Q.rows;
    int m = A.rows;
    int s = m + n;
    const bool on = print == 'y' || print == 'Y' || print == 1;  // the print switch
    if (A.cols != n || Q.cols != n || c.count != n || b.count != m) {
        rprintf("\nError: Dimensions in inputs wrong in QPROG");
        err = -1;
        okcancel("Error:  dimensions wrong for QP", "Warning");
        return;
    }
    x.freeh();
    x.resize(n, 1, 1, 1);
    x.fill(0.0);
    mult.freeh();
    mult.resize(m, 1, 1, 1);
    mult.fill(0.0);
    if (n < 2) {
        rprintf("\nError: No. of variables less that 2.\n");
        err = -2;
        okcancel("Error: No. of variables less that 2 in QP", "Warning");
        return;
    }
    if (neq < 0) {
        rprintf("\nError: No. of equality constarints lesss than zero.\n");
        err = -2;
        okcancel("Error: No. of equality constraints < 0 in QP", "Warning");
        return;
    }
    if (neq > s) {
        rprintf("\nError: No. of equality constraints is more than total No. of constraints.\n");
        err = -2;
        okcancel("Error:  (# = constraints) > (# <> constraints) in QP", "Warning");
        return;
    }
    if (neq > m) {
        // Equalities come from A's rows only: more of them than rows is refused.
        rprintf("\nError: No. of equality constraints is more than total No. of constraints.\n");
        err = -2;
        okcancel("Error:  (# = constraints) > (# <> constraints) in QP", "Warning");
        return;
    }
    int ncons = s - neq;  // inequality constraints: n bounds, then A's inequality rows
    Vector<int> flags(ncons, 1, 'n', 1, 1);
    Vector<double> mlist(ncons, 1, 'n', 1, 1);
    Vector<double> t(n + s, 1, 'n', 1, 1);
    Matrix<double> M(s, n, 'n', 1, 1);
    Vector<double> d(s, 1, 'n', 1, 1);
    flags.fill(0);
    mlist.fill(0.0);
    t.fill(0.0);
    M.fill(0.0);
    d.fill(0.0);
    for (int i = 1; i <= neq; ++i) {
        for (int j = 1; j <= n; ++j) M[i][j] = A[i][j];
        d[i] = b[i];
    }
    // The bounds x >= 0 are written as -x <= 0, to share the form M x <= d with A's inequality
    // rows. With m = 3, n = 2 and neq = 1, row 1 is the equality, rows 2 and 3 the bounds and rows
    // 4 and 5 A's rows 2 and 3.
    for (int k = 1; k <= n; ++k) M[neq + k][k] = -1.0;
    for (int i = neq + 1; i <= m; ++i) {
        for (int j = 1; j <= n; ++j) M[n + i][j] = A[i][j];
        d[n + i] = b[i];
    }
    if (on) {
        rprintf("nvar = %d   ncon = %d   neq = %d\n", n, s, neq);
        Q.print("Q", 10, 5);
        A.print("Ain", 10, 5);
        M.print("A", 10, 5);
        c.print("c", 10, 5);
        d.print("b", 10, 5);
    }
    // Its own limit and tolerance apply here, not maxit and tol. Whatever error code it returns
    // becomes -3.
    LPROG(x, c, A, b, neq, err, 100, 1e-8);
    if (err != 0) {
        rprintf("\nError : No feasible solution.\n");
        err = -3;
        okcancel("Warning: No feasible solution in QP", "Warning");
        return;
    }
    if (on) {
        rprintf("\nInitial feasible solution\n");
        x.print("x", 10, 5);
    }
    Vector<double> h(n, 1, 'n', 1, 1), g(n, 1, 'n', 1, 1), l(n, 1, 'n', 1, 1);
    for (int i = 1; i <= n; ++i) h[i] = x[i];
    int active = 0;
    for (int k = 1; k <= ncons; ++k) {
        double u = -d[neq + k];
        for (int j = 1; j <= n; ++j) u += M[neq + k][j] * h[j];
        flags[k] = std::fabs(u) <= tol ? 1 : 0;
        active += flags[k];
    }
    double fold = objective(Q, c, h, n);
    int stagnation = 0;
    for (int iter = 0; iter <= maxit; ++iter) {
        if (on) {
            rprintf("\nNumber of iterations = %d.\n", iter);
            rprintf("   Value of the objective function = %f\n", fold);
        }
        for (int i = 1; i <= n; ++i) {
            double s2 = c[i];
            for (int j = 1; j <= n; ++j) s2 += Q[i][j] * h[j];
            g[i] = s2;
        }
        // Only the first pass needs a made-up guess; later ones start from the step and
        // multipliers left in t.
        if (iter == 0)
            for (int i = 1; i <= n; ++i) t[i] = g[i];
        int size = neq + n + active;
        if (on) rprintf("\nneqn = %d.\n", size);
        if (active > ncons) {
            err = 5;
            rprintf("\nError: The number of active inequality constraints is greater");
            rprintf("       the total number of inequality constraints.\n");
            okcancel("Error: in QP", "Warning");
            return;
        }
        // Solved a thousand times tighter than tol, because the step's length is compared with tol
        // below.
        kktcg(Q, M, flags, g, t, n, neq, ncons, active, size, maxit, tol * 0.001);
        double norm = 0.0;
        for (int i = 1; i <= n; ++i) {
            l[i] = t[i];
            norm += l[i] * l[i];
        }
        norm = std::sqrt(norm);
        // The smallest multiplier of the active inequalities and its position.
        double mu = 0.0;
        int p = 0;
        // Multipliers of inequalities begin after n + neq. For 0.5, -2, -1 this gives mu = -2 and
        // p = 2; with nothing active mu stays 0, which counts as optimal.
        for (int q = 1; q <= active; ++q) {
            double v = t[n + neq + q];
            if (q == 1 || v < mu) {
                mu = v;
                if (mu < 0.0) p = q;
            }
        }
        // A step of almost nothing means h is the best point on the working set. It solves the
        // problem if no multiplier is negative; otherwise one constraint is released and the next
        // pass starts from the same h.
        if (norm / n <= tol) {
            if (mu >= 0.0) {
                for (int i = 1; i <= n; ++i) x[i] = h[i] < 1e-7 ? 0.0 : h[i];
                err = 0;
                if (on) {
                    rprintf("\nQPROG converges at %d iterations.\n", iter);
                    rprintf("      minimum = %f\n", objective(Q, c, x, n));
                    x.print("solution x = ", 15, 5);
                }
                return;
            }
            dropactive(flags, ncons, p);
            --active;
            continue;
        }
        // A full step is 1. Only constraints whose left side grows along l can block: for the
        // bound -x <= 0 with h = 2 and l = -4, ol is 4 and oh is -2, so the ratio is (0 + 2) / 4 =
        // 0.5 and the step ends at x = 0.
        double sigma = 1.0;
        int blocking = 0;
        for (int k = 1; k <= ncons; ++k) {
            double ol = 0.0, oh = 0.0;
            for (int j = 1; j <= n; ++j) {
                ol += M[neq + k][j] * l[j];
                oh += M[neq + k][j] * h[j];
            }
            if (ol > tol) {
                double ratio = std::min(1.0, (d[neq + k] - oh) / ol);
                if (ratio <= sigma) {
                    sigma = ratio;
                    blocking = k;
                }
            }
        }
        for (int i = 1; i <= n; ++i) h[i] = h[i] + sigma * l[i];
        double fnew = objective(Q, c, h, n);
        // A rise of tol or more is taken as the new reference; smaller ones leave fold alone and
        // are counted, and the fourth ends the run with err 0. The count is not reset by a later
        // fall.
        if (fnew > fold) {
            if (fnew - fold >= tol) {
                fold = fnew;
            } else if (++stagnation > 3) {
                for (int i = 1; i <= n; ++i) x[i] = h[i];
                if (on) x.print("\n\"Solution\" x = \n", 12, 5);
                err = 0;
                return;
            }
        } else {
            fold = fnew;
        }
        if (sigma < 1.0 && blocking != 0) {
            // A blocking constraint that is already active is not counted twice.
            if (flags[blocking] != 1) {
                flags[blocking] = 1;
                ++active;
            }
            // After a shortened step the multipliers do not belong to the point reached, so the
            // next pass solves again before dropping anything. After a full step they do, and the
            // most negative one is released at once below.
            continue;
        }
        if (mu < 0.0) {
            dropactive(flags, ncons, p);
            --active;
        }
    }
    // x still holds the start from LPROG, since h is copied to x only where err becomes 0.
    err = 3;
    rprintf("\nWarning: No convergence in QP\n");
}
