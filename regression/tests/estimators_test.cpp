// The estimators around the least-squares engine, each checked against a
// separate computation here: normal equations solved by Gaussian elimination
// (with constraint rows appended as weighted observations, or bordered into a
// Lagrange system for equalities), sub-sample regressions for the recursive
// paths, quasi-differenced regressions for the Hildreth-Lu grid and the stacked
// regression for the common coefficients.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "command/tests/testkit.h"
#include "regression/constraints.h"
#include "regression/tests/regkit.h"
#include "series/missing.h"

namespace {

using regref::Mat;
using regref::Vec;
using regref::inverse;
using regref::solve;

// Least squares of y on the columns X (observations from..to), with extra
// pseudo-observations (row r, value v, weight w) appended.
struct Pseudo {
    Vec r;
    double v, w;
};
// ssr and dw come from the data residuals alone, without the pseudo-observations. se stays empty
// when pseudo-observations are given or no degrees of freedom are left, so only plain fits may
// read it.
struct Fit {
    Vec b, se;
    double ssr = 0, dw = 0;
};
// Builds the normal equations X'X b = X'y over from..to, both ends included, adds the
// pseudo-observations to both sides and solves once. The residuals are then taken in a second pass
// over the data.
Fit leastsquares(const std::vector<const Vec*>& X, const Vec& y, int from, int to, const std::vector<Pseudo>& extra = {}) {
    const size_t k = X.size();
    Mat A(k, Vec(k, 0.0));
    Vec c(k, 0.0);
    for (int t = from; t <= to; ++t)
        for (size_t i = 0; i < k; ++i) {
            for (size_t j = 0; j < k; ++j) A[i][j] += (*X[i])[t] * (*X[j])[t];
            c[i] += (*X[i])[t] * y[t];
        }
    for (const Pseudo& p : extra)
        for (size_t i = 0; i < k; ++i) {
            // The weight enters once, not squared, so a pseudo-observation acts like a data row
            // scaled by the square root of w.
            for (size_t j = 0; j < k; ++j) A[i][j] += p.w * p.r[i] * p.r[j];
            c[i] += p.w * p.r[i] * p.v;
        }
    Fit f;
    f.b = solve(A, c);
    double sdd = 0, prev = 0;
    for (int t = from; t <= to; ++t) {
        // The residual is fitted minus actual. The sign does not matter here, because ssr and dw
        // use only squares.
        double e = -y[t];
        for (size_t i = 0; i < k; ++i) e += f.b[i] * (*X[i])[t];
        f.ssr += e * e;
        // The first observation has no predecessor, so the Durbin-Watson numerator has one term
        // fewer than ssr.
        if (t > from) sdd += (e - prev) * (e - prev);
        prev = e;
    }
    f.dw = sdd / f.ssr;
    const int T = to - from + 1;
    // The usual formula s^2 = SSR / (T - k) times the diagonal of the inverse holds only for plain
    // least squares. Five observations and three columns, the smallest recursive sample below,
    // leave 2 degrees of freedom.
    if (extra.empty() && T > static_cast<int>(k)) {
        Mat inv = inverse(A);
        for (size_t i = 0; i < k; ++i) f.se.push_back(std::sqrt(f.ssr / (T - static_cast<int>(k)) * inv[i][i]));
    }
    return f;
}

// X2 is X1 with each neighbouring pair swapped, so x1 - x2 runs -1, 1, -1, 1 and sums to zero, and
// both means are 5.5. The results worked by hand below rest on this.
const Vec X1 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const Vec X2 = {2, 1, 4, 3, 6, 5, 8, 7, 10, 9};
const Vec Y = {4.25, 4.75, 8.5, 8.25, 12.5, 12, 16.25, 16, 20.5, 19.75};
const Vec ONE(10, 1.0);

// A workspace with the three series over 2000..2009, observation 0 being 2000. The constraint
// tables are global, so they are emptied on the way in and on the way out, and no test inherits
// constraints from another.
struct ConWorkspace : RegWorkspace {
    ConWorkspace() {
        put("x1", X1);
        put("x2", X2);
        put("y", Y);
        limits(2000, 2009, 2009);
        clearcons(0);
    }
    ~ConWorkspace() { clearcons(0); }
    // The coefficients start at element 1 of rcoef. Element 0 holds something else: the comcoef
    // test finds the number of coefficients there.
    Vec coefs(int n) {
        const auto r = get("rcoef");
        Vec b;
        for (int i = 1; i <= n; ++i) b.push_back(r[static_cast<size_t>(i)]);
        return b;
    }
    void writeadd(const std::string& name, const std::string& text) {
        std::ofstream f(name);
        f << text;
    }
};

void expectcoefs(const Vec& got, const Vec& want, double tol, const std::string& what) {
    // A failed ASSERT leaves only this helper, not the calling test, but it keeps the loop from
    // indexing past a short result.
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " coefficient " << i + 1;
}

}  // namespace

// Runs each constraint command followed by a regression, and compares the coefficients with least
// squares in which the same constraint is an extra weighted row.
TEST(Constraints, SoftConstraintsEqualWeightedPseudoObservations) {
    // Each case: the commands, and the pseudo-observations (row over the
    // constant, x1, x2; value; trade-off) they stand for. The weight is T x trade-off.
    struct Case {
        const char* cmds;
        std::vector<Pseudo> rows;
    };
    const std::vector<Case> cases = {
        {"con 1000 0 = a2 - a3", {{{0, 1, -1}, 0, 1000}}},
        // Naming the constant: its constraint belongs in the raw moments.
        {"con 100 1 = a1", {{{1, 0, 0}, 1, 100}}},
        {"con 2 -3 = 2 a1 + a3", {{{2, 0, 1}, -3, 2}}},
        // Order 0 over a2..a3 with the tail tied: a2 - a3 and a3 softly 0.
        {"sma 5 a2 a3 0", {{{0, 1, -1}, 0, 5}, {{0, 0, 1}, 0, 5}}},
        // A free end leaves only the difference.
        {"sma 5 a2 a3 0 free", {{{0, 1, -1}, 0, 5}}},
        {"con 3 1 = a1 - a2; ", {{{1, -1, 0}, 1, 3}}},
    };
    for (const Case& c : cases) {
        ConWorkspace w;
        CmdStatus st;
        w.run(c.cmds, &st);
        ASSERT_EQ(st, CMD_OK) << c.cmds;
        w.run("r y = x1, x2", &st);
        ASSERT_EQ(st, CMD_OK) << c.cmds;
        std::vector<Pseudo> extra = c.rows;
        // The table lists bare trade-offs, and the fit has T = 10 observations, so a trade-off of
        // 1000 becomes a weight of 10000.
        for (Pseudo& p : extra) p.w *= 10;
        const Fit ref = leastsquares({&ONE, &X1, &X2}, Y, 0, 9, extra);
        expectcoefs(w.coefs(3), ref.b, 2e-5, c.cmds);
        // Consumed: the next regression is ordinary least squares again.
        w.run("r y = x1, x2", &st);
        expectcoefs(w.coefs(3), {1.55, 0.85, 1.10}, 1e-5, std::string("after ") + c.cmds);
    }
    ConWorkspace w;
    w.run("con 1000 0 = a2 - a3");
    w.run("r y = x1, x2");
    // Unconstrained, a2 - a3 is -0.25. The data hold this difference with a weight of 2.5 against
    // the constraint's 10000, so it shrinks to -0.25 x 2.5 / 10002.5 = -0.000062, while the sum
    // stays at 1.95.
    expectcoefs(w.coefs(3), {1.55, 0.974969, 0.975031}, 2e-6, "pulled together");
    const Fit ref = leastsquares({&ONE, &X1, &X2}, Y, 0, 9, {{{0, 1, -1}, 0, 10000}});
    // Element 7 of rcoef follows three coefficients and three Mexvals. The divisor is the 10
    // observations, not the 7 degrees of freedom.
    EXPECT_NEAR(w.get("rcoef")[7], std::sqrt(ref.ssr / 10), 1e-6);  // SEE of the data alone
}

// Checks qpcon against a bordered linear system for an equality, then for a constant held at zero,
// then for a binding inequality. Each regression uses up its constraints, so every step states its
// own.
TEST(Constraints, HardConstraintsSolveTheConstrainedLeastSquares) {
    ConWorkspace w;
    CmdStatus st;
    // qpcon 2 = a2 + a3 by the Lagrange system [X'X a; a' 0] [b; l] = [X'y; 2].
    Mat A(4, Vec(4, 0.0));
    Vec c(4, 0.0);
    const std::vector<const Vec*> X = {&ONE, &X1, &X2};
    for (int t = 0; t < 10; ++t)
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) A[i][j] += (*X[i])[t] * (*X[j])[t];
            c[i] += (*X[i])[t] * Y[t];
        }
    // The fourth row and column carry the constraint 0 a1 + 1 a2 + 1 a3 = 2, and their corner
    // stays zero. The fourth unknown is the multiplier, which is not compared.
    A[1][3] = A[2][3] = A[3][1] = A[3][2] = 1;
    c[3] = 2;
    const Vec kkt = solve(A, c);
    w.run("qpcon 2 = a2 + a3", &st);
    ASSERT_EQ(st, CMD_OK);
    const std::string out = w.run("r y = x1, x2", &st);
    ASSERT_EQ(st, CMD_OK);
    expectcoefs(w.coefs(3), {kkt[0], kkt[1], kkt[2]}, 2e-5, "equality");
    // The free slopes 0.85 and 1.10 sum to 1.95. Raising each by 0.025 meets the 2 and keeps their
    // difference, and the constant follows from the means: 12.275 - 2 x 5.5 = 1.275.
    expectcoefs(w.coefs(3), {1.275, 0.875, 1.125}, 2e-5, "equality by hand");
    const auto rcoef = w.get("rcoef");
    for (int i = 4; i <= 6; ++i) EXPECT_EQ(rcoef[static_cast<size_t>(i)], 0.0f) << "Mexval " << i - 3;
    EXPECT_NE(out.find("1.27500     0.0"), std::string::npos) << out;

    // y - 5: least squares with the equality alone wants a negative constant;
    // every coefficient stays at 0 or above, so the constant is 0 and a2 follows
    // from the equality by a regression through the origin on x1 - x2.
    Vec y2(10), d(10);
    for (int t = 0; t < 10; ++t) y2[t] = Y[t] - 5;
    // The copy keeps the constraint's right-hand side, 2, in the last element; only the three data
    // moments are computed again.
    Vec c2 = c;
    for (int i = 0; i < 3; ++i) {
        c2[i] = 0;
        for (int t = 0; t < 10; ++t) c2[i] += (*X[i])[t] * y2[t];
    }
    // Lowering y by 5 moves only the constant, from 1.275 to -3.725. This confirms that the
    // equality alone would break the lower bound of zero.
    EXPECT_NEAR(solve(A, c2)[0], -3.725, 1e-9);
    double sxy = 0, sxx = 0;
    for (int t = 0; t < 10; ++t) {
        const double dx = X1[t] - X2[t];
        // Putting a3 = 2 - a2 into y2 = a2 x1 + a3 x2 gives y2 - 2 x2 = a2 (x1 - x2), a regression
        // with one unknown. The sums are 8.75 and 10, hence 0.875.
        sxy += dx * (y2[t] - 2 * X2[t]);
        sxx += dx * dx;
    }
    const double b2 = sxy / sxx;
    w.put("y2", y2);
    w.run("qpcon 2 = a2 + a3");
    w.run("r y2 = x1, x2", &st);
    ASSERT_EQ(st, CMD_OK);
    expectcoefs(w.coefs(3), {0.0, b2, 2 - b2}, 2e-5, "non-negative constant");
    expectcoefs(w.coefs(3), {0.0, 0.875, 1.125}, 2e-5, "non-negative constant by hand");

    // An inequality that binds: 1.2 < a3 reads as a3 >= 1.2.
    w.run("qpcon 1.2 < a3");
    w.run("r y = x1, x2", &st);
    ASSERT_EQ(st, CMD_OK);
    // The free estimate of a3 is 1.10, below the bound, so the constrained one comes to rest on
    // 1.2.
    EXPECT_NEAR(w.coefs(3)[2], 1.2, 2e-5);
    // Consumed: unconstrained again.
    w.run("r y = x1, x2");
    expectcoefs(w.coefs(3), {1.55, 0.85, 1.10}, 1e-5, "after qpcon");
}

// With the stochastic switch on, a regression under qpcon must still write a line holding only d
// to the save file, and no vc_matrix.
TEST(Constraints, HardConstrainedSaveFileStaysDeterministic) {
    ConWorkspace w;
    stochastic = 'y';
    w.run("save q.sav");
    w.run("qpcon 2 = a2 + a3");
    w.run("r y = x1, x2");
    // Saving is turned off before the file is opened for reading, and the global stochastic switch
    // is set back before the checks.
    w.run("save off");
    stochastic = 'n';
    std::ifstream f("q.sav");
    std::stringstream s;
    s << f.rdbuf();
    EXPECT_NE(s.str().find("\nd\n"), std::string::npos) << s.str();
    EXPECT_EQ(s.str().find("vc_matrix"), std::string::npos) << s.str();
}

// Each bad command must give its message and CMD_ERR and add nothing to either constraint table.
// The accepted edge cases follow.
TEST(Constraints, MalformedCommandsAreRefusedAndLeaveTheTables) {
    struct Case {
        const char* cmd;
        const char* message;
        CmdStatus status;
    };
    // With a tied tail, sma makes as many rows as it has parameters, less the order: a1..a499 at
    // order 0 gives 499 and a1..a60 at order 1 gives 59, both over the limit of 50.
    const Case cases[] = {
        {"con x", "Need positive number for trade-off parameter.\n", CMD_ERR},
        {"con 10 = a2", "Number is needed for constraint.\n", CMD_ERR},
        {"con 10 0 a2", "Syntax requires = sign.\n", CMD_ERR},
        {"con 10 0 = a2 + zz", "Bad format in con command.\n", CMD_ERR},
        {"con 10 0 = a2 + 3", "Bad format in con command.\n", CMD_ERR},
        {"con 10 0 = a500", "Parameter a500 is given.\n", CMD_ERR},
        {"con 10 0 = b2", "names an equation that is not being estimated", CMD_ERR},
        {"sma 10 x a3 1", "Need an 'a' for a_first. \n", CMD_ERR},
        {"sma 10 a1 a3", "Need order of polynomial.)\n", CMD_ERR},
        {"sma 10 a1 a500 1", "Parameter a500 is given.\n", CMD_ERR},
        {"sma 10 a1 a499 0", "  499 is too many constraints.\n", CMD_ERR},
        {"sma 10 a1 a60 1", "   59 is too many constraints.\n", CMD_ERR},
        {"qpcon x", "\nError:  need scalar on LHS of qpcons command.\nHave \"x\"\n", CMD_ERR},
        {"qpcon 1 a2", "need scalar, then <, =, or >", CMD_ERR},
        {"qpcon 1 = a500", "Parameter a500 is given.\n", CMD_ERR},
        {"qpcon 1 = a2 + y", "Bad format in qpcon command.\n", CMD_ERR},
    };
    for (const Case& c : cases) {
        // A new workspace for each case starts both tables empty, so the zero counts below speak
        // for this command alone.
        ConWorkspace w;
        CmdStatus st;
        const std::string out = w.run(c.cmd, &st);
        EXPECT_EQ(st, c.status) << c.cmd;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.cmd << "\n" << out;
        EXPECT_EQ(softcons.count, 0) << c.cmd;
        EXPECT_EQ(qpcons.count, 0) << c.cmd;
    }
    // The edges that are accepted: the last column, a tied tail reaching one
    // past it, a constraint with no parameters, and exactly fifty rows.
    ConWorkspace w;
    CmdStatus st;
    for (const char* ok : {"qpcon 1 = a499", "qpcon 0 =", "con 1 0 = a499", "sma 1 a498 a499 0"}) {
        w.run(ok, &st);
        EXPECT_EQ(st, CMD_OK) << ok;
    }
    EXPECT_EQ(qpcons.count, 2);
    // One row comes from con and two from sma: the difference a498 - a499, and a499 tied to zero.
    EXPECT_EQ(softcons.count, 3);
    clearcons(0);
    w.run("sma 1 a1 a50 0", &st);
    EXPECT_EQ(st, CMD_OK);
    EXPECT_EQ(softcons.count, 50);
    // The table already holds fifty rows, so even a single further one is refused.
    w.run("con 1 0 = a1", &st);
    EXPECT_EQ(st, CMD_ERR);
}

// signedbinom(n, j) is the binomial coefficient with the sign of (-1)^j, the weights of an n-th
// difference, and 0 when j exceeds n. For example, C(6, 3) = 20 and j = 3 is odd, which gives -20.
TEST(Constraints, SignedBinomials) {
    const int row3[] = {1, -3, 3, -1};
    for (int j = 0; j <= 3; ++j) EXPECT_EQ(signedbinom(3, j), row3[j]);
    EXPECT_EQ(signedbinom(6, 3), -20);
    EXPECT_EQ(signedbinom(4, 5), 0);
}

// Compares each point of the stored paths b1..b3 and s1..s3 with a separate regression that starts
// in that point's year and ends in 2009.
TEST(Recursive, PathsHoldTheSubSampleRegressions) {
    ConWorkspace w;
    // For recursive, the second limit is the last starting year, not the end of the fit. The
    // samples therefore run from 2000..2009 with 10 observations down to 2005..2009 with 5.
    RegWorkspace::limits(2000, 2005, 2009);
    CmdStatus st;
    w.run("recursive y = x1, x2", &st);
    ASSERT_EQ(st, CMD_OK);
    std::vector<std::vector<float>> b, s;
    for (int i = 1; i <= 3; ++i) {
        b.push_back(w.get("b" + std::to_string(i)));
        s.push_back(w.get("s" + std::to_string(i)));
        // A series that was never stored comes back empty, so this check must come before the
        // indexing below.
        ASSERT_FALSE(b.back().empty() || s.back().empty());
    }
    for (int start = 0; start <= 5; ++start) {
        const Fit ref = leastsquares({&ONE, &X1, &X2}, Y, start, 9);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(b[i][start], ref.b[i], 2e-5) << "b" << i + 1 << " from " << 2000 + start;
            EXPECT_NEAR(s[i][start], ref.se[i], 2e-5) << "s" << i + 1 << " from " << 2000 + start;
        }
    }
    // Three coefficients, then their three standard errors, for the shortest and the longest
    // sample.
    const double at2005[] = {1.345833, 0.745833, 1.229167, 0.469338, 0.101379, 0.083333};
    const double at2000[] = {1.55, 0.85, 1.10, 0.175319, 0.081422, 0.081422};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(b[i][5], at2005[i], 1e-5);
        EXPECT_NEAR(s[i][5], at2005[3 + i], 1e-5);
        EXPECT_NEAR(b[i][0], at2000[i], 1e-5);
        EXPECT_NEAR(s[i][0], at2000[3 + i], 1e-5);
        // No regression starts after 2005, which is index 5, so the paths hold missing values from
        // index 6 on.
        for (int t = 6; t < 20; ++t) {
            EXPECT_TRUE(ismissing(b[i][t])) << t;
            EXPECT_TRUE(ismissing(s[i][t])) << t;
        }
    }
    // The limits are restored.
    EXPECT_EQ(rdates[0], 2000.0f);
    EXPECT_EQ(rdates[1], 2005.0f);
    EXPECT_EQ(rdates[2], 2009.0f);
}

TEST(Recursive, MissingValueEnteringInALaterStepIsRefused) {
    ConWorkspace w;
    std::vector<float> s(WORKLEN, MISSING);
    for (int t = 0; t < 10; ++t) s[static_cast<size_t>(t)] = static_cast<float>(Y[t]);
    // The first sample is 2005..2009 and each later one starts a year earlier, so the gap at 2002
    // is met only after the steps for 2005, 2004 and 2003 have succeeded.
    s[2] = MISSING;
    wssetfreq(1);
    wsaddser("ym", s.data());
    RegWorkspace::limits(2000, 2005, 2009);
    CmdStatus st;
    const std::string out = w.run("recursive ym = x1, x2", &st);
    EXPECT_EQ(st, CMD_ERR);
    EXPECT_NE(out.find("Missing value in variable 0."), std::string::npos) << out;
    // The step that meets it names the series and the date it enters at.
    EXPECT_NE(out.find("Missing value in variable 0. Type a key to continue\nThe variable ym is missing at 2002.\n"),
              std::string::npos)
        << out;
    // The steps that succeeded leave no partial path behind, and the limits are put back after a
    // failure as well.
    EXPECT_TRUE(w.get("b1").empty());
    EXPECT_EQ(rdates[0], 2000.0f);
}

TEST(Recursive, SoftConstraintsHoldInEveryStepAndAreConsumed) {
    ConWorkspace w;
    RegWorkspace::limits(2000, 2005, 2009);
    w.run("con 1000 0 = a2 - a3");
    CmdStatus st;
    w.run("recursive y = x1, x2", &st);
    ASSERT_EQ(st, CMD_OK);
    // The weight is fixed by the first sample (5 observations) in every step.
    const auto b2 = w.get("b2");
    for (int start = 0; start <= 5; ++start) {
        // 1000 x 5 = 5000 for every start, even for 2000, where the sample has 10 observations.
        const Fit ref = leastsquares({&ONE, &X1, &X2}, Y, start, 9, {{{0, 1, -1}, 0, 5000}});
        EXPECT_NEAR(b2[start], ref.b[1], 2e-5) << start;
    }
    EXPECT_EQ(softcons.count, 0);
}

namespace {
// The quasi-differenced regression of one rho over 2001..2009.
struct HlRef {
    Fit fit;
    double see, rhoest;
};
// Regresses y(t) - rho y(t-1) on a constant and the regressors differenced the same way; ten years
// give nine pairs. The constant's column stays at 1, so its coefficient is the level constant
// times 1 - rho.
HlRef hlref(double rho) {
    Vec y(9), a(9), b(9), one(9, 1.0);
    for (int t = 0; t < 9; ++t) {
        y[t] = Y[t + 1] - rho * Y[t];
        a[t] = X1[t + 1] - rho * X1[t];
        b[t] = X2[t + 1] - rho * X2[t];
    }
    HlRef r;
    r.fit = leastsquares({&one, &a, &b}, y, 0, 8);
    r.see = std::sqrt(r.fit.ssr / 9);
    // The usual approximation DW = 2 (1 - rho), solved for the autocorrelation left in the
    // residuals.
    r.rhoest = 1 - r.fit.dw / 2;
    return r;
}
}  // namespace

// Reads the printed grid back and compares it row by row with the reference regressions, then
// checks the two series left by the last rho. The limits start at 2001 because 2000 is needed as
// the lag.
TEST(HildrethLu, GridTableMatchesQuasiDifferencedRegressions) {
    ConWorkspace w;
    RegWorkspace::limits(2001, 2009, 2009);
    CmdStatus st;
    const std::string out = w.run("hl 0 0.9 0.1 y = x1, x2", &st);
    ASSERT_EQ(st, CMD_OK);
    const size_t head = out.find("RHO-HL    SEE 1 AHEAD  RHO-EST  SEE LONG-RUN");
    ASSERT_NE(head, std::string::npos) << out;
    std::istringstream rows(out.substr(head));
    std::string line;
    std::getline(rows, line);
    int count = 0;
    double rho = 0, see = 0, rhoest = 0, longsee = 0;
    while (std::getline(rows, line)) {
        // Lines without four numbers are not table rows. longsee is the fourth number, so it
        // changes only on a full match and after the loop still belongs to the last row, rho =
        // 0.9.
        if (std::sscanf(line.c_str(), "%lf %lf %lf %lf", &rho, &see, &rhoest, &longsee) != 4) continue;
        const HlRef ref = hlref(0.1 * count);
        EXPECT_NEAR(rho, 0.1 * count, 1e-6);
        EXPECT_NEAR(see, ref.see, 2e-6) << line;
        EXPECT_NEAR(rhoest, ref.rhoest, 2e-6) << line;
        ++count;
    }
    EXPECT_EQ(count, 10);
    // The fixed figures below test the reference function itself, so an error shared by it and the
    // command would still show.
    const HlRef r0 = hlref(0), r5 = hlref(0.5), r9 = hlref(0.9);
    EXPECT_NEAR(r0.see, 0.1653, 5e-5);
    EXPECT_NEAR(r0.rhoest, 0.0023, 5e-5);
    EXPECT_NEAR(r5.see, 0.2472, 5e-5);
    EXPECT_NEAR(r5.rhoest, -0.1403, 5e-5);
    EXPECT_NEAR(r9.see, 0.3217, 5e-5);
    EXPECT_NEAR(r9.rhoest, -0.1741, 5e-5);

    // The series of the last rho: the long run in levels with the constant
    // a / (1 - rho), and one step ahead from last period's actual value.
    const auto hllong = w.get("hllong"), hlshort = w.get("hlshort");
    const Vec& b = r9.fit.b;
    EXPECT_TRUE(ismissing(hllong[0]));
    EXPECT_TRUE(ismissing(hlshort[0]));
    double sum = 0;
    for (int t = 1; t < 10; ++t) {
        // In the long run y(t) equals y(t-1), so the constant is divided by 1 - 0.9, ten times the
        // fitted one, and no actual value of y enters.
        const double lr = b[0] / (1 - 0.9) + b[1] * X1[t] + b[2] * X2[t];
        const double sa = 0.9 * Y[t - 1] + b[0] + b[1] * (X1[t] - 0.9 * X1[t - 1]) + b[2] * (X2[t] - 0.9 * X2[t - 1]);
        EXPECT_NEAR(hllong[t], lr, 2e-4) << t;
        EXPECT_NEAR(hlshort[t], sa, 2e-4) << t;
        sum += (lr - Y[t]) * (lr - Y[t]);
    }
    EXPECT_NEAR(longsee, std::sqrt(sum / 9), 1e-4);
    EXPECT_EQ(hlmode, 'n');
}

// The saved equation must be usable in levels, so its constant is the fitted one divided by 1 -
// rho. At rho = 0.5 that doubles it.
TEST(HildrethLu, SaveFileConstantIsInLevels) {
    ConWorkspace w;
    RegWorkspace::limits(2001, 2009, 2009);
    w.run("save h.sav");
    CmdStatus st;
    // Equal lower and upper limits make a grid of one point.
    w.run("hl 0.5 0.5 0.1 y = x1, x2", &st);
    // Saving ends before the status is asserted, so a failed hl cannot leave the save file open
    // for later tests.
    w.run("save off");
    ASSERT_EQ(st, CMD_OK);
    std::ifstream f("h.sav");
    std::string first;
    std::getline(f, first);
    double a = 0;
    ASSERT_EQ(std::sscanf(first.c_str(), "r y = %lf*intercept", &a), 1) << first;
    EXPECT_NEAR(a, hlref(0.5).fit.b[0] / 0.5, 1e-5);
}

// Each failure must return CMD_ERR with its message and leave hlmode at 'n', so that later
// regressions are not treated as part of a grid search.
TEST(HildrethLu, FailuresStopTheScript) {
    struct Case {
        float first;
        const char* cmd;
        const char* message;
    };
    // The 180 repeats alone add 540 characters, which passes the limit of 512. The string must
    // outlive the table, which keeps only a pointer to its text.
    std::string longcmd = "hl 0 0.5 0.1 y = x1, x2 + 0*(x1";
    for (int i = 0; i < 180; ++i) longcmd += "+x1";
    longcmd += ")";
    const Case cases[] = {
        {2000, "hl 0 0.5 0.1 y = x1, x2", "one period after the workspace begins"},
        {2001, "hl 0 0.5 0.1 y = x1, nothere", "nothere"},
        {2001, "hl 0 0.5 0.1 y = x1, gap", "Missing value in variable 3."},
        {2001, "hl 0 0.5 y = x1, x2", "Need searching step size.\n"},
        {2001, "hl 0 y = x1, x2", "Need the upper limit of range of rho to be searched.\n"},
        {2001, longcmd.c_str(), "at most 512 characters"},
    };
    for (const Case& c : cases) {
        ConWorkspace w;
        Vec gap = X2;
        // The gap falls in 2003, inside the fit period. The message counts the dependent variable
        // as 0, the constant as 1 and x1 as 2, so gap is variable 3.
        gap[3] = MISSING;
        w.put("gap", gap);
        RegWorkspace::limits(c.first, 2009, 2009);
        CmdStatus st;
        const std::string out = w.run(c.cmd, &st);
        EXPECT_EQ(st, CMD_ERR) << c.cmd;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.cmd << "\n" << out;
        EXPECT_EQ(hlmode, 'n');
    }
}

namespace {
// One common coefficient, the constant, out of three in all; the slopes of x1 and x2 take the
// other two. The limits line inside the block shortens the sample of the second equation only.
const char* comcoefblock =
    "comcoef 1 3\n"
    "r y = x1\n"
    "f z = x2 * 3 + 1\n"
    "limits 2000 2007 2007\n"
    "r z2 = x2\n"
    "do\n";
}

TEST(Comcoef, PooledEstimateIsTheStackedRegressionAndRepeats) {
    ConWorkspace w;
    // z2 is z with noise; the second equation runs over 2000..2007.
    Vec z2(10);
    const double noise[] = {0.5, -0.25, 0.75, -1, 0.25, 0.5, -0.5, 0.125, 0, 0};
    for (int t = 0; t < 10; ++t) z2[t] = 3 * X2[t] + 1 + noise[t];
    w.put("z2", z2);
    // The block leaves the limits at 2000..2007, so they are reset before the repeat; otherwise
    // its first equation would lose two years and the tables would differ.
    w.writeadd("cc.add", std::string(comcoefblock) + "limits 2000 2009 2009\n" + comcoefblock);
    CmdStatus st;
    const std::string out = w.run("add cc.add", &st);
    ASSERT_EQ(st, CMD_OK) << out;

    // The stacked data: y over 10 years on (1, x1, 0), z2 over 8 on (1, 0, x2).
    Vec Ys, c1, c2, c3;
    for (int t = 0; t < 10; ++t) Ys.push_back(Y[t]), c1.push_back(1), c2.push_back(X1[t]), c3.push_back(0);
    for (int t = 0; t < 8; ++t) Ys.push_back(z2[t]), c1.push_back(1), c2.push_back(0), c3.push_back(X2[t]);
    const Fit ref = leastsquares({&c1, &c2, &c3}, Ys, 0, 17);
    const auto rcoef = w.get("rcoef");
    EXPECT_EQ(rcoef[0], 3.0f);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(rcoef[static_cast<size_t>(i + 1)], ref.b[i], 2e-4) << i;

    // Both runs print the same table, with all 18 observations.
    const std::string title = "Common Coefficient Regression";
    const size_t a = out.find(title), b = out.find(title, a + 1);
    ASSERT_NE(b, std::string::npos) << out;
    // The table ends with the row of coefficient 3. The + 1 steps over the newline that begins the
    // match, so the search finds the one that closes the row.
    const size_t end = out.find('\n', out.find("\n 3 ", a) + 1);
    ASSERT_NE(end, std::string::npos);
    const std::string t1 = out.substr(a, end - a), t2 = out.substr(b, t1.size());
    EXPECT_EQ(t1, t2);
    EXPECT_NE(t1.find("Total Number of Observations =   18"), std::string::npos) << t1;
    // t = b / sqrt(s^2 c_ii) with s^2 = SSR / (18 - 3).
    const Mat inv = inverse([&] {
        Mat A(3, Vec(3, 0.0));
        const std::vector<const Vec*> X = {&c1, &c2, &c3};
        for (int t = 0; t < 18; ++t)
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) A[i][j] += (*X[i])[t] * (*X[j])[t];
        return A;
    }());
    char want[64];
    // Formats the t statistic and the standard error of the third coefficient with the column
    // widths of the table, since the comparison is by text.
    std::snprintf(want, sizeof want, "%7.2f %12.5f", ref.b[2] / std::sqrt(ref.ssr / 15 * inv[2][2]),
                  std::sqrt(ref.ssr / 15 * inv[2][2]));
    EXPECT_NE(t1.find(want), std::string::npos) << want << "\n" << t1;
}

// An add file holds the bad block and then a line that creates the series after. Whether that
// series exists shows if the script went on.
TEST(Comcoef, FailuresStopTheScript) {
    struct Case {
        const char* block;
        const char* message;
        bool stops;  // false: the line after the block is read by the block itself
    };
    const Case cases[] = {
        {"comcoef 1\n", "Format is comcoef <m> <n>", true},
        {"comcoef 1 2\nr y = x1\nr y = x2\ndo\n", "beyond the 2 given", true},
        {"comcoef 0 2\nr y = x1, x2, x1, x2, x1, x2\ndo\n", "beyond the 2 given", true},
        {"comcoef 1 3\nr y = x1\nr y = nothere\ndo\n", "nothere", true},
        {"comcoef 1 3\nr y = x1\n", "ended before \"do\"", false},
        {"comcoef 1 2\nr y = averyveryverylongname\ndo\n", "more than 24 characters", true},
    };
    for (const Case& c : cases) {
        ConWorkspace w;
        // The long name belongs to a real series, so the command fails on its length and not
        // because the series is unknown.
        w.put("averyveryverylongname", X1);
        w.writeadd("bad.add", std::string(c.block) + "f after = 1\n");
        CmdStatus st;
        const std::string out = w.run("add bad.add", &st);
        EXPECT_EQ(st, CMD_ERR) << c.block;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.block << "\n" << out;
        if (c.stops) {
            EXPECT_TRUE(w.get("after").empty()) << c.block;
        }
    }
}

TEST(Constraints, SystemFormSolvesTheStackedEquationsUnderTheirConstraints) {
    // Two equations, y on (1, x1) and y on (1, x2), with the slopes tied by
    // a2 = a4: the stacked regression of y on (1, 0, x1) and (0, 1, x2).
    ConWorkspace w;
    CmdStatus st;
    // The constraint is entered as a command but used by the direct call of qpreg below, through
    // the global table. In the numbering across equations, a4 is the slope of the second one.
    w.run("qpcon 0 = a2 - a4", &st);
    ASSERT_EQ(st, CMD_OK);
    const int T = 10;
    // Rows 0..2 hold the first equation as y, constant and x1, rows 3..5 the second with x2, and
    // row 6 receives residuals.
    DataRows data(7, std::vector<float>(T + 1, 0.0f));
    for (int t = 0; t < T; ++t) {
        data[0][t] = data[3][t] = static_cast<float>(Y[t]);
        data[1][t] = data[4][t] = 1.0f;
        data[2][t] = static_cast<float>(X1[t]);
        data[5][t] = static_cast<float>(X2[t]);
    }
    const int nx[2] = {2, 2}, eqstart[2] = {0, 3};
    Moments m;
    m.resize(6);
    // Block-diagonal raw moments, each block with its own dependent variable.
    for (int e = 0; e < 2; ++e)
        for (int t = 0; t < T; ++t)
            for (int i = 0; i < 2; ++i) {
                const double xi = data[static_cast<size_t>(eqstart[e] + 1 + i)][static_cast<size_t>(t)];
                // Coefficients 1 and 2 belong to the first equation, 3 and 4 to the second. Only
                // column 0 gets the products with y; row 0 is not filled, yet the sum of squares
                // is expected in m[0][0] afterwards.
                m[1 + 2 * e + i][0] += xi * Y[t];
                for (int j = 0; j < 2; ++j)
                    m[1 + 2 * e + i][1 + 2 * e + j] += xi * data[static_cast<size_t>(eqstart[e] + 1 + j)][static_cast<size_t>(t)];
            }
    std::vector<double> means(5, 0.0), pssr;
    std::vector<float> sigma(5, 0.0f);
    NameTable names(7);
    ASSERT_EQ(qpreg(data, m, means, 4, names, T, T, 0, sigma, data[6].data(), 2, pssr, 1, nx, eqstart), 0);

    Vec ys, c1, c2, c3;
    // The tied slope becomes one column, with x1 in the first ten rows and x2 in the last ten,
    // while each equation keeps its own constant.
    for (int t = 0; t < T; ++t) ys.push_back(Y[t]), c1.push_back(1), c2.push_back(0), c3.push_back(X1[t]);
    for (int t = 0; t < T; ++t) ys.push_back(Y[t]), c1.push_back(0), c2.push_back(1), c3.push_back(X2[t]);
    const Fit ref = leastsquares({&c1, &c2, &c3}, ys, 0, 2 * T - 1);
    EXPECT_NEAR(m[1][0], ref.b[0], 1e-5);
    // Both slopes, m[2][0] and m[4][0], must equal the single pooled slope ref.b[2].
    EXPECT_NEAR(m[2][0], ref.b[2], 1e-5);
    EXPECT_NEAR(m[3][0], ref.b[1], 1e-5);
    EXPECT_NEAR(m[4][0], ref.b[2], 1e-5);
    EXPECT_NEAR(m[0][0], ref.ssr, 1e-4);
    // pssr was passed in empty, so its size is checked before element 5, one past the four
    // coefficients, is read as the total sum of squares.
    ASSERT_GE(pssr.size(), 6u);
    EXPECT_NEAR(pssr[5], ref.ssr, 1e-4);
}
