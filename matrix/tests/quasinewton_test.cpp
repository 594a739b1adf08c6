// The quasi-Newton minimiser, the Broyden solver and their QR helpers, checked
// against closed-form minima and roots and against products rebuilt here.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "matrix/quasinewton.h"
#include "matrix/tests/testhost.h"

namespace {

// Checks the minimiser dfpmin, the equation solver broydn and the QR helpers on problems with
// known answers. Block is the context handed through to the user functions: dfpmin passes it to a
// value and a gradient function, while broydn's functions write their residuals through fvec. The
// tests never set fvec themselves; broydn points it at a vector for the run and has cleared it by
// the time it returns or throws. The calls counter lets a test see how many evaluations a run
// took. Vectors and matrices count from 1.
struct Block {
    Vector<double>* fvec = nullptr;
    void (*vecfunc)(Vector<double>&, Block&) = nullptr;
    int calls = 0;
};

double rosen(Vector<double>& x, Block& b) {
    ++b.calls;
    return 100.0 * std::pow(x[2] - x[1] * x[1], 2) + std::pow(1.0 - x[1], 2);
}
// Must stay the exact derivative of rosen. At the start (-1.2, 1) the term x2 - x1^2 is -0.44,
// which gives g = (-215.6, -88).
void rosengrad(Vector<double>& x, Vector<double>& g, Block&) {
    g[1] = -400.0 * x[1] * (x[2] - x[1] * x[1]) - 2.0 * (1.0 - x[1]);
    g[2] = 200.0 * (x[2] - x[1] * x[1]);
}

// A separable quadratic with its minimum at (3, -2, 0.5) and the value 7 there.
double bowl(Vector<double>& x, Block&) {
    return 7.0 + 2.0 * std::pow(x[1] - 3.0, 2) + 0.5 * std::pow(x[2] + 2.0, 2) + 10.0 * std::pow(x[3] - 0.5, 2);
}
// Each component is the derivative of one term of bowl, so at the origin g = (-12, 2, -10).
// Changing a weight in bowl means changing it here too.
void bowlgrad(Vector<double>& x, Vector<double>& g, Block&) {
    g[1] = 4.0 * (x[1] - 3.0);
    g[2] = 1.0 * (x[2] + 2.0);
    g[3] = 20.0 * (x[3] - 0.5);
}

// The roots are (r, r) and (-r, -r) with r the square root of 2, so the starting point decides
// which one a solver reaches.
void circleline(Vector<double>& x, Block& b) {
    ++b.calls;
    (*b.fvec)[1] = x[1] * x[1] + x[2] * x[2] - 4.0;
    (*b.fvec)[2] = x[1] - x[2];
}
// Both rows of the Jacobian are (1, 1) at every x, and the two equations contradict each other, so
// there is neither a root nor a usable Newton step.
void parallel(Vector<double>& x, Block& b) {
    ++b.calls;
    (*b.fvec)[1] = x[1] + x[2] - 2.0;
    (*b.fvec)[2] = x[1] + x[2] - 3.0;
}
// Three equations with the root (1, 2, 3).
void cubicsys(Vector<double>& x, Block& b) {
    ++b.calls;
    (*b.fvec)[1] = x[1] * x[2] - 2.0;
    (*b.fvec)[2] = x[2] * x[3] - 6.0;
    (*b.fvec)[3] = x[1] + x[2] * x[2] + x[3] * x[3] * x[3] - 32.0;
}

Vector<double> vec(std::initializer_list<double> v) {
    Vector<double> r(static_cast<int>(v.size()), 1);
    int i = 1;
    for (double x : v) r[i++] = x;
    return r;
}

TEST(Dfpmin, RosenbrockReachesOneOneWithRestarts) {
    HostScope host;
    FpScope fp;
    Block b;
    // x is both start and result, so each further attempt goes on from the point the last one
    // reached.
    Vector<double> x = vec({-1.2, 1.0});
    int iter = 0, status = -1;
    double fret = 0;
    // A roundoff stop near the minimum is allowed; the caller restarts from there.
    for (int attempt = 0; attempt < 10 && status != 0; ++attempt)
        status = dfpmin(x, 1e-12, &iter, &fret, &rosen, &rosengrad, b);
    EXPECT_NEAR(x[1], 1.0, 1e-5);
    EXPECT_NEAR(x[2], 1.0, 1e-5);
    EXPECT_LT(fret, 1e-9);
    EXPECT_GT(iter, 5);
}

TEST(Dfpmin, QuadraticMinimumAndIterationLines) {
    HostScope host;
    FpScope fp;
    Block b;
    Vector<double> x = vec({0.0, 0.0, 0.0});
    int iter = 0;
    double fret = 0;
    // Starting at -1 makes the loop run at least once. A restart exactly at the minimum returns -1
    // again, so the attempts are capped and the test judges x and fret instead of status.
    int status = -1;
    for (int attempt = 0; attempt < 10 && status != 0; ++attempt)
        status = dfpmin(x, 1e-10, &iter, &fret, &bowl, &bowlgrad, b);
    EXPECT_NEAR(x[1], 3.0, 1e-6);
    EXPECT_NEAR(x[2], -2.0, 1e-6);
    EXPECT_NEAR(x[3], 0.5, 1e-6);
    EXPECT_NEAR(fret, 7.0, 1e-10);
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test; the step size and later iterations are left open.
    const std::string out = host.text();
    // The first line: the start value 7 + 2*9 + 0.5*4 + 10*0.25 = 29.5.
    EXPECT_EQ(out.rfind("Iteration 1, LL 29.500000   d(x) ", 0), 0u) << out;
}

TEST(Dfpmin, StartAtMinimumStillSearchesOnceAndReportsRoundoff) {
    HostScope host;
    FpScope fp;
    Block b;
    Vector<double> x = vec({3.0, -2.0, 0.5});
    int iter = 0;
    double fret = -1;
    // The gradient is zero: the search direction is no descent direction.
    EXPECT_EQ(dfpmin(x, 1e-10, &iter, &fret, &bowl, &bowlgrad, b), -1);
    EXPECT_EQ(iter, 1);
    EXPECT_EQ(host.text(), "Iteration 1, LL 7.000000Roundoff problem in lnsrch.");
    EXPECT_EQ(x[1], 3.0);
}

TEST(Broydn, CircleAndLineGiveRootTwo) {
    HostScope host;
    FpScope fp;
    Block b;
    b.vecfunc = &circleline;
    Vector<double> x = vec({1.0, 0.5});
    // A start value of -1 means that a 0 afterwards must have been written by broydn.
    int check = -1;
    EXPECT_EQ(broydn(x, &check, &circleline, b), 0);
    EXPECT_EQ(check, 0);
    EXPECT_NEAR(x[1], std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(x[2], std::sqrt(2.0), 1e-4);
    EXPECT_EQ(b.fvec, nullptr);
}

TEST(Broydn, ThreeEquations) {
    HostScope host;
    FpScope fp;
    Block b;
    b.vecfunc = &cubicsys;
    Vector<double> x = vec({1.2, 1.8, 2.8});
    int check = -1;
    EXPECT_EQ(broydn(x, &check, &cubicsys, b), 0);
    EXPECT_EQ(check, 0);
    EXPECT_NEAR(x[1], 1.0, 1e-4);
    EXPECT_NEAR(x[2], 2.0, 1e-4);
    EXPECT_NEAR(x[3], 3.0, 1e-4);
}

TEST(Broydn, RootAtStartNeedsNoJacobian) {
    HostScope host;
    FpScope fp;
    Block b;
    b.vecfunc = &circleline;
    const double r = std::sqrt(2.0);
    Vector<double> x = vec({r, r});
    int check = -1;
    EXPECT_EQ(broydn(x, &check, &circleline, b), 0);
    EXPECT_EQ(check, 0);
    // One evaluation is enough to accept the start, although rounding can leave a residual near
    // 1e-15 instead of zero. A Jacobian by differences would add calls, and any step would break
    // the exact comparison of x[1].
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(x[1], r);
}

TEST(Broydn, SingularJacobianThrowsAndClearsSlot) {
    HostScope host;
    FpScope fp;
    // The starts differ in their residuals, (-0.5, -1.5), (-2, -3) and (0, -1), so the error must
    // come up even where one equation already holds.
    for (auto start : {std::pair{1.0, 0.5}, std::pair{0.0, 0.0}, std::pair{1.0, 1.0}}) {
        Block b;
        b.vecfunc = &parallel;
        Vector<double> x = vec({start.first, start.second});
        int check = -1;
        // Stays empty if nothing is thrown, and the search for the message then fails the test.
        std::string text;
        try {
            broydn(x, &check, &parallel, b);
        } catch (const Errors& e) {
            text = e.text();
        }
        EXPECT_NE(text.find("singular Jacobian in broydn"), std::string::npos)
            << start.first << " " << start.second << " " << text;
        EXPECT_EQ(b.fvec, nullptr);
    }
}

TEST(QrHelpers, DecomposeSolveAndUpdate) {
    HostScope host;
    FpScope fp;
    const double A[3][3] = {{4, 1, 2}, {1, 5, 3}, {2, -1, 6}};
    Matrix<double> r(3, 3), qt(3, 3);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) r[i][j] = A[i - 1][j - 1];
    Vector<double> c(3, 1), d(3, 1);
    int sing = -1;
    qrdecomp(r, c, d, &sing);
    EXPECT_EQ(sing, 0);
    // Q' from the Householder vectors, as the solver builds it.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) qt[i][j] = i == j;
    // Each pass applies one reflection, I - u u'/c[k], where u is column k of r from the diagonal
    // down. The sum s must be finished before the column of qt changes. A zero c[k], as a zero
    // column gives, would divide by zero.
    for (int k = 1; k < 3; ++k)
        for (int j = 1; j <= 3; ++j) {
            double s = 0;
            for (int i = k; i <= 3; ++i) s += r[i][k] * qt[i][j];
            s /= c[k];
            for (int i = k; i <= 3; ++i) qt[i][j] -= s * r[i][k];
        }
    // The reflection vectors occupy the diagonal and lower triangle of r, so they may be
    // overwritten only after Q' is built. The true diagonal of R comes from d.
    for (int i = 1; i <= 3; ++i) {
        r[i][i] = d[i];
        for (int j = 1; j < i; ++j) r[i][j] = 0;
    }
    // A x = b with x = (1, -1, 2): b = (7, 2, 15); solve R x = Q' b.
    const double bb[3] = {7, 2, 15};
    Vector<double> x(3, 1);
    for (int i = 1; i <= 3; ++i) {
        double s = 0;
        for (int j = 1; j <= 3; ++j) s += qt[i][j] * bb[j - 1];
        x[i] = s;
    }
    // x goes in holding Q'b and comes out holding the solution.
    rbacksub(r, d, x);
    EXPECT_NEAR(x[1], 1.0, 1e-6);
    EXPECT_NEAR(x[2], -1.0, 1e-6);
    EXPECT_NEAR(x[3], 2.0, 1e-6);

    // After the update Q'R equals A + (Q_old u) v' where u is given in Q' space.
    double qold[3][3];
    // qrupdate changes qt in place, so the old Q, the transpose of qt, has to be copied first.
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) qold[i - 1][j - 1] = qt[j][i];
    Vector<double> u = vec({0.5, -1.0, 2.0}), v = vec({1.0, 0.25, -0.5});
    double want[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double qu = 0;
            for (int k = 0; k < 3; ++k) qu += qold[i][k] * u[k + 1];
            want[i][j] = A[i][j] + qu * v[j + 1];
        }
    qrupdate(r, qt, u, v);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) {
            double got = 0;
            // Q is the transpose of qt, hence the index order qt[k][i] in the product Q R.
            for (int k = 1; k <= 3; ++k) got += qt[k][i] * r[k][j];
            EXPECT_NEAR(got, want[i - 1][j - 1], 1e-5) << i << "," << j;
            // The product alone would also match with an R that is not triangular, so the lower
            // part is checked separately.
            if (j < i) {
                EXPECT_NEAR(r[i][j], 0.0, 1e-5);
            }
        }
}

// Only the first column is zero, so the flag must survive the handling of the sound second column.
TEST(QrHelpers, ZeroColumnIsSingular) {
    HostScope host;
    Matrix<double> a(2, 2);
    a[1][1] = 0;
    a[2][1] = 0;
    a[1][2] = 1;
    a[2][2] = 2;
    Vector<double> c(2, 1), d(2, 1);
    int sing = 0;
    qrdecomp(a, c, d, &sing);
    EXPECT_EQ(sing, 1);
    EXPECT_EQ(c[1], 0.0);
    EXPECT_EQ(d[1], 0.0);
}

TEST(QrHelpers, SmaxComparesInFloat) {
    // Values that differ only beyond float precision compare as equal, and the
    // result is the float-rounded value.
    EXPECT_EQ(quasinewton::smax(1.0 + 1e-12, 1.0), 1.0);
    // The float nearest 0.1 is about 0.1000000015, so comparing with the double 0.1 would fail.
    EXPECT_EQ(quasinewton::smax(0.1, 0.05), static_cast<double>(0.1f));
}

}  // namespace
