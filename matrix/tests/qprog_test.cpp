// Linear and quadratic programming.
#include <gtest/gtest.h>

#include <cmath>

#include "matrix/qprog.h"
#include "matrix/tests/testhost.h"

namespace {

// Solves small linear and quadratic programs with QPROG and LPROG and checks the answers against
// hand-worked points or against the constraints. Problem holds one two-variable quadratic program:
// the constructor fills the inputs, solve passes them to QPROG, and the tests then read x, mult
// and err. Variables are nonnegative without a row saying so, and the first neq rows are
// equalities while the rest are upper limits. A negative err marks refused or infeasible input,
// and 3 marks an iteration limit with a usable point left in x.
struct Problem {
    Matrix<double> Q{2, 2, 'n', 1, 1};
    Vector<double> c{2, 1, 'n', 1, 1};
    Matrix<double> A;
    Vector<double> b;
    Vector<double> x, mult;
    int err = 0;

    // min x1^2 + x2^2 + c1 x1 + c2 x2 under the given rows of A.x (<=|=) b.
    Problem(double c1, double c2, std::initializer_list<std::initializer_list<double>> rows,
            std::initializer_list<double> rhs) {
        Q.fill(0);
        // QPROG counts the quadratic term by half, so a 2 on the diagonal stands for x1^2. With c
        // = (-2, -2) the slope 2x - 2 vanishes at (1, 1).
        Q[1][1] = 2;
        Q[2][2] = 2;
        c[1] = c1;
        c[2] = c2;
        int m = static_cast<int>(rows.size());
        A.resize(m, 2, 1, 1);
        b.resize(m, 1, 1, 1);
        int i = 1;
        for (auto& r : rows) {
            // Columns count from 1 and j is not checked against the width of A, so each row list
            // must hold exactly two values.
            int j = 1;
            for (double v : r) A[i][j++] = v;
            ++i;
        }
        // The row loop leaves i at m + 1, so it must go back to 1 before b is filled. The
        // right-hand side needs one value per row.
        i = 1;
        for (double v : rhs) b[i++] = v;
    }
    void solve(int neq, int maxit = 200) { QPROG(x, Q, c, A, b, mult, neq, err, 'n', maxit, 1e-6); }
};

}  // namespace

// The free minimum (1, 1) breaks x1 + x2 <= 1, so the row binds and symmetry gives (0.5, 0.5). The
// multiplier vector has one element for the one row, none for the sign bounds.
TEST(QPROG, InequalityDropsBound) {
    HostScope hs;
    Problem p(-2, -2, {{1, 1}}, {1});
    p.solve(0);
    EXPECT_EQ(p.err, 0);
    EXPECT_NEAR(p.x[1], 0.5, 1e-6);
    EXPECT_NEAR(p.x[2], 0.5, 1e-6);
    EXPECT_EQ(p.mult.count, 1);
}

TEST(QPROG, Equality) {
    HostScope hs;
    Problem p(-2, -2, {{1, 1}}, {1});
    p.solve(1);
    EXPECT_EQ(p.err, 0);
    EXPECT_NEAR(p.x[1], 0.5, 1e-6);
    EXPECT_NEAR(p.x[2], 0.5, 1e-6);
}

TEST(QPROG, LooseInequalityReachesFreeMinimum) {
    HostScope hs;
    Problem p(-2, -2, {{1, 1}}, {10});
    p.solve(0);
    EXPECT_EQ(p.err, 0);
    EXPECT_NEAR(p.x[1], 1.0, 1e-6);
    EXPECT_NEAR(p.x[2], 1.0, 1e-6);
}

// The free minimum is (-1, -1), so only the implied x >= 0 can hold the answer at the origin; the
// row with limit 10 is slack there.
TEST(QPROG, BoundsHold) {
    HostScope hs;
    Problem p(2, 2, {{1, 1}}, {10});
    p.solve(0);
    EXPECT_EQ(p.err, 0);
    EXPECT_NEAR(p.x[1], 0.0, 1e-9);
    EXPECT_NEAR(p.x[2], 0.0, 1e-9);
}

// With neq = 1 the first row demands x1 + x2 = 1 while the second allows at most 0.5. Passing 0
// would make both rows upper limits, and the problem would be feasible.
TEST(QPROG, ContradictoryConstraints) {
    HostScope hs;
    Problem p(-2, -2, {{1, 1}, {1, 1}}, {1, 0.5});
    p.solve(1);
    EXPECT_EQ(p.err, -3);
    EXPECT_TRUE(hs.printed("\nError : No feasible solution.\n"));
    EXPECT_TRUE(hs.asked("Warning: No feasible solution in QP"));
}

TEST(QPROG, OneVariable) {
    HostScope hs;
    Matrix<double> Q(1, 1, 'n', 1, 1), A(1, 1, 'n', 1, 1);
    Vector<double> c(1, 1, 'n', 1, 1), b(1, 1, 'n', 1, 1), x, mult;
    Q.fill(2);
    A.fill(1);
    c.fill(-2);
    b.fill(1);
    int err = 0;
    QPROG(x, Q, c, A, b, mult, 0, err, 'n', 200, 1e-6);
    EXPECT_EQ(err, -2);
    EXPECT_TRUE(hs.printed("\nError: No. of variables less that 2.\n"));
}

TEST(QPROG, WrongShape) {
    HostScope hs;
    Problem p(-2, -2, {{1, 1}}, {1});
    // Only the column count is wrong: A gets three columns against two variables, while its single
    // row still matches b.
    p.A.freeh();
    p.A.resize(1, 3, 1, 1);
    p.A.fill(1);
    p.solve(0);
    EXPECT_EQ(p.err, -1);
    EXPECT_TRUE(hs.printed("\nError: Dimensions in inputs wrong in QPROG"));
    EXPECT_TRUE(hs.asked("Error:  dimensions wrong for QP"));
}

TEST(QPROG, NegativeEqualities) {
    HostScope hs;
    Problem p(-2, -2, {{1, 1}}, {1});
    // This shares err -2 with the one-variable case, so the printed message is what tells the two
    // apart.
    p.solve(-1);
    EXPECT_EQ(p.err, -2);
    EXPECT_TRUE(hs.printed("\nError: No. of equality constarints lesss than zero.\n"));
}

TEST(QPROG, IterationLimitKeepsFeasiblePoint) {
    HostScope hs;
    Problem p(-2, -2, {{1, 1}}, {10});
    p.solve(0, 0);  // one iteration allowed: the first-phase point (10, 0) stays
    EXPECT_EQ(p.err, 3);
    EXPECT_TRUE(hs.printed("\nWarning: No convergence in QP\n"));
    EXPECT_NEAR(p.x[1], 10.0, 1e-9);
    EXPECT_NEAR(p.x[2], 0.0, 1e-9);
}

TEST(QPROG, PrintsWhenAsked) {
    HostScope hs;
    Problem p(-2, -2, {{1, 1}}, {1});
    QPROG(p.x, p.Q, p.c, p.A, p.b, p.mult, 0, p.err, 'y', 200, 1e-6);
    EXPECT_EQ(p.err, 0);
    // The 3 constraints fit one row of A plus a sign bound for each of the two variables.
    EXPECT_TRUE(hs.printed("nvar = 2   ncon = 3   neq = 0\n"));
    EXPECT_TRUE(hs.printed("\nInitial feasible solution\n"));
    EXPECT_TRUE(hs.printed("\nQPROG converges at"));
}

TEST(QPROG, LargerProblemSatisfiesConstraints) {
    HostScope hs;
    // min sum (x_i - t_i)^2 with sum x = 3 and x_1 + x_2 <= 0.5, x >= 0.
    int n = 6;
    Matrix<double> Q(n, n, 'n', 1, 1), A(2, n, 'n', 1, 1);
    Vector<double> c(n, 1, 'n', 1, 1), b(2, 1, 'n', 1, 1), x, mult;
    Q.fill(0);
    A.fill(0);
    double target[] = {1, 1, -1, 2, 0.5, 0.25};
    for (int i = 1; i <= n; ++i) {
        Q[i][i] = 2;
        // Expanding (x_i - t_i)^2 gives the linear part -2 t_i; the constant t_i^2 is dropped
        // because it does not move the minimum.
        c[i] = -2 * target[i - 1];
        A[1][i] = 1;
    }
    A[2][1] = A[2][2] = 1;
    b[1] = 3;
    b[2] = 0.5;
    int err = 0;
    QPROG(x, Q, c, A, b, mult, 1, err, 'n', 200, 1e-6);
    EXPECT_EQ(err, 0);
    double sum = 0;
    for (int i = 1; i <= n; ++i) {
        EXPECT_GE(x[i], 0.0);
        sum += x[i];
    }
    EXPECT_NEAR(sum, 3.0, 1e-5);
    EXPECT_LE(x[1] + x[2], 0.5 + 1e-5);
    // Worked by hand, the minimum is about (0.25, 0.25, 0, 1.917, 0.417, 0.167): the second row
    // binds, and x4 to x6 share the remaining 2.5, each 0.083 below its target. The target of x3
    // is -1, so its bound holds it at zero.
    EXPECT_NEAR(x[3], 0.0, 1e-6);
}

TEST(LPROG, FeasiblePoint) {
    HostScope hs;
    Matrix<double> A(2, 2, 'n', 1, 1);
    Vector<double> c(2, 1, 'n', 1, 1), b(2, 1, 'n', 1, 1), x;
    A[1][1] = 1, A[1][2] = 1, A[2][1] = 1, A[2][2] = -1;
    b[1] = 4, b[2] = 1;
    // With zero costs every feasible point is optimal, for example (0, 4) or (2.5, 1.5), so the
    // checks test the constraints and not one particular point.
    c.fill(0);
    int err = 0;
    LPROG(x, c, A, b, 1, err);
    EXPECT_EQ(err, 0);
    EXPECT_NEAR(x[1] + x[2], 4.0, 1e-12);
    EXPECT_LE(x[1] - x[2], 1.0 + 1e-12);
    EXPECT_GE(x[1], 0.0);
    EXPECT_GE(x[2], 0.0);
}

TEST(LPROG, Shapes) {
    HostScope hs;
    Matrix<double> A(2, 3, 'n', 1, 1);
    Vector<double> c(2, 1, 'n', 1, 1), b(2, 1, 'n', 1, 1), x;
    int err = 0;
    LPROG(x, c, A, b, 0, err);
    EXPECT_EQ(err, -1);
    EXPECT_TRUE(hs.printed("Error: A should be 2x2 not 2x3  in LPROG.\n"));
    Matrix<double> A2(2, 2, 'n', 1, 1);
    A2.fill(1);
    Vector<double> b3(3, 1, 'n', 1, 1);
    // Clearing err keeps the -1 of the first call from satisfying the second check.
    err = 0;
    LPROG(x, c, A2, b3, 0, err);
    EXPECT_EQ(err, -1);
    EXPECT_TRUE(hs.printed("Error: b should be 2x1 not 3x1 in LPROG.\n"));
}

TEST(LPROG, NegativeRightSideIsNormalised) {
    HostScope hs;
    // -x1 - x2 <= -2 (x1 + x2 >= 2) and x1 <= 5.
    Matrix<double> A(2, 2, 'n', 1, 1);
    Vector<double> c(2, 1, 'n', 1, 1), b(2, 1, 'n', 1, 1), x;
    A[1][1] = -1, A[1][2] = -1, A[2][1] = 1, A[2][2] = 0;
    // A negative limit makes the origin infeasible, since 0 <= -2 fails, so LPROG cannot simply
    // start from x = 0.
    b[1] = -2, b[2] = 5;
    c.fill(0);
    int err = 0;
    LPROG(x, c, A, b, 0, err);
    EXPECT_EQ(err, 0);
    EXPECT_GE(x[1] + x[2], 2.0 - 1e-12);
    EXPECT_LE(x[1], 5.0 + 1e-12);
}
