// The system, moving-average, autocorrelation and share estimators checked
// against computations made here by other means: the Zellner estimator from
// its normal equations (Kronecker weights written out), the conditional sum of
// squares of the MA(1) regression evaluated directly, the autocorrelations by
// their definition with the partial ones from the Durbin-Levinson recursion,
// and the share equations by least squares on the configuration's own columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "command/tests/testkit.h"
#include "regression/autocorr.h"
#include "regression/constraints.h"
#include "regression/share.h"
#include "regression/sur.h"
#include "regression/tests/regkit.h"
#include "series/missing.h"

namespace {

using regref::Mat;
using regref::Vec;
using regref::inverse;
using regref::solve;

// Least squares of y on the columns X over all their observations.
Vec ols(const std::vector<Vec>& X, const Vec& y) {
    // X holds columns, one vector for each variable, with a column of ones where an intercept is
    // wanted. The length of y sets the sample, so each column needs at least as many entries.
    const size_t k = X.size();
    Mat A(k, Vec(k, 0.0));
    Vec c(k, 0.0);
    for (size_t t = 0; t < y.size(); ++t)
        for (size_t i = 0; i < k; ++i) {
            for (size_t j = 0; j < k; ++j) A[i][j] += X[i][t] * X[j][t];
            c[i] += X[i][t] * y[t];
        }
    return solve(A, c);
}

// A file that cannot be opened gives an empty string. Tests that expect no output file rely on
// this.
std::string readtext(const std::string& name) {
    std::ifstream f(name);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one character after each hit, so overlapping occurrences are counted too.
    for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
}

// ---------------------------------------------------------------- sur, stack

const Vec SX1 = {3, 7, 4, 9, 5, 8, 2, 6, 10, 1, 7, 5};
const Vec SX2 = {5, 2, 6, 3, 8, 1, 7, 4, 2, 9, 3, 6};
const Vec SX3 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const Vec SY1 = {11.5, 17, 12, 23.25, 14, 19.75, 8.25, 16.5, 24, 6.75, 18, 13.5};
const Vec SY2 = {8.25, 5.5, 10, 7.75, 13.5, 6, 12.75, 9.75, 8.5, 16.25, 10, 13};
// The intercept column for the reference computations. The commands add their own intercept.
const Vec ONES(12, 1.0);

struct SurWorkspace : RegWorkspace {
    SurWorkspace() {
        put("x1", SX1);
        put("x2", SX2);
        put("x3", SX3);
        put("y1", SY1);
        put("y2", SY2);
        limits(2000, 2011, 2011);
        // Constraints live in global state, so they are cleared on entry and again in the
        // destructor. A test that fails halfway then leaves none to the next.
        clearcons(0);
    }
    ~SurWorkspace() {
        clearcons(0);
        showtflag = 0;
    }
    std::string block(const std::string& text, CmdStatus* st) {
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the add command opens it.
        std::ofstream("block.add") << text;
        std::string out = run("add block.add", st);
        // The texts end their lines with CR LF, which the pane keeps.
        out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
        return out;
    }
    // Skips slot 0, which holds the count, and returns the n coefficients of the numbered
    // equation. If the series was not stored it returns NAN values, so a comparison fails instead
    // of reading past the end.
    Vec coefs(int eq, int n) {
        const auto r = get("rcoef" + std::to_string(eq));
        Vec b;
        for (int i = 1; i <= n; ++i) b.push_back(r.empty() ? NAN : r[static_cast<size_t>(i)]);
        return b;
    }
};

// Zellner's estimator of y1 and y2 on their columns: Sigma from the
// least-squares residuals over T (diagonal for stack), then the normal
// equations with the blocks W_ij X_i'X_j and the right side sum_j W_ij X_i'y_j;
// equalities b_p = b_q by the Lagrange system.
struct SystemRef {
    // Coefficients and standard errors are stacked, those of the first equation followed by those
    // of the second.
    Vec b, se;
    Mat sigma, winv;
};
SystemRef systemref(bool stack, const std::vector<std::vector<Vec>>& X = {{ONES, SX1, SX2}, {ONES, SX2, SX3}},
                    const std::vector<std::pair<int, int>>& equal = {}) {
    const std::vector<Vec> Y = {SY1, SY2};
    const size_t T = 12;
    std::vector<Vec> e(2);
    // Where each equation's coefficients begin in the stacked vector. With three columns in the
    // first equation the second starts at 3.
    std::vector<size_t> at = {0, X[0].size()};
    for (size_t i = 0; i < 2; ++i) {
        const Vec b = ols(X[i], Y[i]);
        for (size_t t = 0; t < T; ++t) {
            double f = 0;
            for (size_t k = 0; k < X[i].size(); ++k) f += b[k] * X[i][k][t];
            // The sign of the residuals does not matter here, because they enter Sigma just as
            // products of pairs.
            e[i].push_back(f - Y[i][t]);
        }
    }
    SystemRef r;
    r.sigma.assign(2, Vec(2, 0.0));
    for (size_t i = 0; i < 2; ++i)
        for (size_t j = 0; j < 2; ++j) {
            // For stack the covariances between equations stay zero, so the inverse is diagonal
            // and the equations do not influence each other.
            if (stack && i != j) continue;
            // Divided by the number of observations, without a correction for the coefficients
            // estimated.
            for (size_t t = 0; t < T; ++t) r.sigma[i][j] += e[i][t] * e[j][t] / T;
        }
    r.winv = inverse(r.sigma);
    const size_t K = X[0].size() + X[1].size();
    Mat A(K, Vec(K, 0.0));
    Vec c(K, 0.0);
    for (size_t i = 0; i < 2; ++i)
        for (size_t j = 0; j < 2; ++j)
            for (size_t k = 0; k < X[i].size(); ++k) {
                // Block (i, j) of the normal matrix is X_i'X_j times the weight for that pair. The
                // cross blocks vanish when the weights are diagonal.
                for (size_t l = 0; l < X[j].size(); ++l)
                    for (size_t t = 0; t < T; ++t) A[at[i] + k][at[j] + l] += r.winv[i][j] * X[i][k][t] * X[j][l][t];
                // The right side of equation i also takes in the other dependent variable, through
                // the off-diagonal weight.
                for (size_t t = 0; t < T; ++t) c[at[i] + k] += r.winv[i][j] * X[i][k][t] * Y[j][t];
            }
    const Mat inv = inverse(A);
    // The residual variance is already in the weights, so the inverse needs no further scale.
    // These errors belong to the unconstrained system even when equalities are given.
    for (size_t k = 0; k < K; ++k) r.se.push_back(std::sqrt(inv[k][k]));
    if (equal.empty()) {
        r.b = solve(A, c);
        return r;
    }
    const size_t m = equal.size();
    // The normal matrix is bordered by one row and column for each equality, whose unknowns are
    // the Lagrange multipliers.
    Mat L(K + m, Vec(K + m, 0.0));
    Vec d(K + m, 0.0);
    for (size_t i = 0; i < K; ++i) {
        for (size_t j = 0; j < K; ++j) L[i][j] = A[i][j];
        d[i] = c[i];
    }
    for (size_t k = 0; k < m; ++k) {
        // The added row reads b_p - b_q = 0, its right side having been left at zero. The matching
        // column brings the multiplier into the equations of the two coefficients.
        L[K + k][static_cast<size_t>(equal[k].first)] = L[static_cast<size_t>(equal[k].first)][K + k] = 1;
        L[K + k][static_cast<size_t>(equal[k].second)] = L[static_cast<size_t>(equal[k].second)][K + k] = -1;
    }
    const Vec x = solve(L, d);
    // The multipliers at the end of the solution are dropped, and the stacked coefficients remain.
    r.b.assign(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(K));
    return r;
}

// The body of a block. The test puts the word sur or stack before it, so both estimators see the
// same two equations.
const char* twoequations = "r y1 = x1, x2\nr y2 = x2, x3\ndo\n";

}  // namespace

TEST(Sur, SystemEstimateIsZellnersGeneralisedLeastSquares) {
    SurWorkspace w;
    showtflag = 1;
    CmdStatus st;
    const std::string out = w.block(std::string("sur\n") + twoequations, &st);
    ASSERT_EQ(st, CMD_OK) << out;
    const SystemRef ref = systemref(false);
    // The reference is itself pinned to known figures first, so that a slip in systemref cannot
    // pass for agreement with the command.
    EXPECT_NEAR(ref.sigma[0][0], 0.42613, 5e-6);
    EXPECT_NEAR(ref.winv[1][1], 15.3280, 5e-5);
    EXPECT_NE(out.find("The Sigma Matrix\n 0    0.42613    0.05551\n 1    0.05551    0.07247\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("The Sigma Inverse Matrix\n 0  2.6068 -1.9967\n 1 -1.9967 15.3280\n"), std::string::npos) << out;
    const Vec b1 = w.coefs(1, 3), b2 = w.coefs(2, 3);
    // Equation 1 fills positions 0 to 2 and equation 2 positions 3 to 5, in the order intercept,
    // first and second regressor.
    const double given[6] = {5.10767, 1.87737, -0.04599, 2.73001, 1.06869, 0.36722};
    const double givense[6] = {1.32127, 0.12753, 0.13983, 0.20531, 0.03190, 0.02167};
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(b1[static_cast<size_t>(k)], ref.b[static_cast<size_t>(k)], 2e-5) << k;
        EXPECT_NEAR(b2[static_cast<size_t>(k)], ref.b[static_cast<size_t>(k) + 3], 2e-5) << k;
        EXPECT_NEAR(b1[static_cast<size_t>(k)], given[k], 1e-5);
        EXPECT_NEAR(b2[static_cast<size_t>(k)], given[k + 3], 1e-5);
    }
    // The t statistics are b / SE with the GLS standard errors (s^2 = 1).
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(ref.se[static_cast<size_t>(k)], givense[k], 1e-5) << k;
        char want[32];
        // Formatted just as the table prints it. The first is 5.10767 / 1.32127, shown as 3.866.
        std::snprintf(want, sizeof want, " %7.3f", ref.b[static_cast<size_t>(k)] / ref.se[static_cast<size_t>(k)]);
        EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
    }
    EXPECT_NE(out.find("Regression number 1, y1"), std::string::npos);
    EXPECT_NE(out.find("Regression number 2, y2"), std::string::npos);
    EXPECT_NE(out.find("Calculating ..."), std::string::npos);
    // The least-squares fits come first under the plain names, then the system's numbered series.
    EXPECT_FALSE(w.get("resid").empty());
    EXPECT_FALSE(w.get("predic2").empty());
    EXPECT_NEAR(regresults["beta3"], given[5], 1e-5);  // the last equation printed
    // The block leaves the global prediction switch on after estimating.
    EXPECT_EQ(predictflag, 'y');
}

TEST(Sur, StackWeightsEachEquationByItsOwnVarianceOnly) {
    SurWorkspace w;
    showtflag = 1;
    CmdStatus st;
    const std::string out = w.block(std::string("stack\n") + twoequations, &st);
    ASSERT_EQ(st, CMD_OK) << out;
    EXPECT_NE(out.find(" 0    0.42613    0.00000\n 1    0.00000    0.07247\n"), std::string::npos) << out;
    // The inverse holds the reciprocals of the diagonal.
    char inv[64];
    const SystemRef ref = systemref(true);
    std::snprintf(inv, sizeof inv, " 0 %7.4f  0.0000\n 1  0.0000 %7.4f\n", 1 / ref.sigma[0][0], 1 / ref.sigma[1][1]);
    EXPECT_NE(out.find(inv), std::string::npos) << inv << "\n" << out;
    // With diagonal weights each weight cancels from its own equation's normal equations, so these
    // are the separate least-squares coefficients. The weights still set the standard errors.
    const double ls[6] = {4.32321, 1.95689, 0.02696, 2.75643, 1.06968, 0.36245};
    const double se[6] = {1.38162, 0.13394, 0.14479, 0.20890, 0.03193, 0.02276};
    const Vec b1 = w.coefs(1, 3), b2 = w.coefs(2, 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(b1[static_cast<size_t>(k)], ls[k], 1e-5);
        EXPECT_NEAR(b2[static_cast<size_t>(k)], ls[k + 3], 1e-5);
    }
    for (int k = 0; k < 6; ++k) {
        EXPECT_NEAR(ref.b[static_cast<size_t>(k)], ls[k], 1e-5);
        EXPECT_NEAR(ref.se[static_cast<size_t>(k)], se[k], 1e-5);
        char want[32];
        std::snprintf(want, sizeof want, " %7.3f", ref.b[static_cast<size_t>(k)] / ref.se[static_cast<size_t>(k)]);
        EXPECT_NE(out.find(want), std::string::npos) << want;
    }
}

TEST(Sur, OneEquationGivesTheLeastSquaresEstimate) {
    SurWorkspace w;
    CmdStatus st;
    const std::string out = w.block("sur\nr y1 = x1, x2\ndo\n", &st);
    ASSERT_EQ(st, CMD_OK) << out;
    const Vec b = ols({ONES, SX1, SX2}, SY1);
    const Vec got = w.coefs(1, 3);
    // A single equation has a single weight, which cancels from both sides, so the system estimate
    // falls back to ordinary least squares.
    for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(got[k], b[k], 2e-5);
    EXPECT_NE(out.find("The Sigma Matrix\n 0    0.42613\n"), std::string::npos) << out;
}

TEST(Sur, ConstraintsAddressEquationsByLetterAndAreConsumed) {
    // y1 on (1, x1) and y2 on (1, x2, x3); qpcon ties the slope of x1 in the
    // first equation (a2) to that of x2 in the second (b2, position
    // eqstart[1] + 2 - 1 = 4). The solution keeps every coefficient positive,
    // so the programme's bounds at 0 do not bind.
    const std::vector<std::vector<Vec>> X = {{ONES, SX1}, {ONES, SX2, SX3}};
    for (bool stack : {false, true}) {
        SurWorkspace w;
        CmdStatus st;
        // The constraint stands before the second equation has been entered, yet it names b2. The
        // letter must therefore not be tied to an equation until the block is complete.
        const std::string out = w.block(
            std::string(stack ? "stack\n" : "sur\n") + "r y1 = x1\nqpcon 0 = a2 - b2\nr y2 = x2, x3\ndo\n", &st);
        ASSERT_EQ(st, CMD_OK) << out;
        // The pair counts stacked positions from 0: intercept and x1 take 0 and 1, the second
        // intercept 2, x2 3 and x3 4. Positions 2 and 4 in the count from 1 are thus 1 and 3 here.
        const SystemRef ref = systemref(stack, X, {{1, 3}});
        // Makes sure that the bounds at zero do not bind for the chosen data. Otherwise the
        // Lagrange solution would not be the right yardstick.
        for (double v : ref.b) ASSERT_GT(v, 0.0);
        const Vec b1 = w.coefs(1, 2), b2 = w.coefs(2, 3);
        EXPECT_NEAR(b1[1], b2[1], 1e-5);
        for (size_t k = 0; k < 2; ++k) EXPECT_NEAR(b1[k], ref.b[k], 2e-4) << stack << " " << k;
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(b2[k], ref.b[k + 2], 2e-4) << stack << " " << k;
        // The constraint was used up by the estimate and must not carry over to another command.
        EXPECT_EQ(qpcons.count, 0);
    }
    // A heavy soft constraint comes close to the same.
    SurWorkspace w;
    CmdStatus st;
    // The weight only pulls the two slopes together, so the result is compared with the exact
    // equality at 1e-3, looser than the 2e-4 used for qpcon.
    w.block("sur\nr y1 = x1\nr y2 = x2, x3\ncon 100000 0 = a2 - b2\ndo\n", &st);
    ASSERT_EQ(st, CMD_OK);
    const SystemRef ref = systemref(false, X, {{1, 3}});
    const Vec b1 = w.coefs(1, 2), b2 = w.coefs(2, 3);
    EXPECT_NEAR(b1[1], ref.b[1], 1e-3);
    EXPECT_NEAR(b2[2], ref.b[4], 1e-3);
    EXPECT_EQ(softcons.count, 0);
}

TEST(Sur, SaveFileGetsTheSystemEquationsOnly) {
    SurWorkspace w;
    CmdStatus st;
    w.block(std::string("sur\nsave sys.sav\n") + twoequations, &st);
    ASSERT_EQ(st, CMD_OK);
    // The save file is opened by a command inside the block, and the switch it set survives the
    // end of the estimation.
    EXPECT_EQ(saveflag, 'y');  // as the block's save command left it
    w.run("save off");
    const std::string text = readtext("sys.sav");
    EXPECT_EQ(count(text, "r y1 = "), 1u) << text;
    EXPECT_EQ(count(text, "r y2 = "), 1u) << text;
    // These are the leading digits of the two system intercepts, 5.10767 and 2.73001. The
    // least-squares intercept of the first equation, 4.32321, must not appear, since the starting
    // fits are not saved.
    EXPECT_NE(text.find("5.107"), std::string::npos) << text;
    EXPECT_NE(text.find("2.730"), std::string::npos) << text;
    EXPECT_EQ(text.find("4.323"), std::string::npos) << text;  // the least-squares start
}

TEST(Sur, BlockWordsAndRefusals) {
    struct Case {
        const char* block;
        CmdStatus status;
        const char* message;  // in the output, or null
        bool estimated;       // rcoef1 stored
    };
    std::string eleven = "sur\n";
    // One equation more than the ten that the block accepts.
    for (int k = 0; k < 11; ++k) eleven += "r y1 = x1\n";
    eleven += "do\n";
    // Each equation's texts take 3 + 10 + 60 + 6 characters with their ends:
    // the ninth passes 700.
    std::string longnames = "sur\n";
    // At 79 characters an equation, eight take 632 and nine 711. The text limit is passed at the
    // ninth, and ten equations are still within the limit on their number.
    for (int k = 0; k < 10; ++k) {
        longnames += "r y1 = x1";
        for (int j = 1; j < 20; ++j) longnames += j % 2 ? " + x2" : " + x3";
        longnames += ", x3 + x3\n";
    }
    longnames += "do\n";
    // The last two rows point into eleven and longnames, so both strings must outlive the table
    // and stay unchanged once it is built.
    const Case cases[] = {
        {"sur\nr y1 = x1\nquit\nr y2 = x2\ndo\n", CMD_ERR, nullptr, false},
        {"sur\nr y1 = x1\nqp\ndo\n", CMD_ERR, nullptr, false},  // "qp" is quit
        {"sur\nr y1 = x1\n", CMD_ERR, "ended before \"do\"", false},
        {"sur\ndo\n", CMD_ERR, "no equation", false},
        {"sur\nr y1 = x1\nwhat is this\ndo\n", CMD_OK, "\n bad code ", true},
        {"sur\n\"a remark\"\nrho y1 = x1\npause\ndo\n", CMD_OK, nullptr, true},  // "rho" is regress
        {"sur\nr y1 = nothere\ndo\n", CMD_ERR, "nothere", false},
        {"sur\nr y1 = x1\ncon 1 0 = c2\ndo\n", CMD_ERR, "names an equation that is not being estimated", false},
        {"sur\nr y1 = x1\ntitle The system\ndo\n", CMD_OK, "The system", true},  // the block's own title
        {eleven.c_str(), CMD_ERR, "sur takes at most 10 equations", false},
        {longnames.c_str(), CMD_ERR, "take at most 700 characters", false},
    };
    for (const Case& c : cases) {
        SurWorkspace w;
        CmdStatus st;
        const std::string out = w.block(c.block, &st);
        EXPECT_EQ(st, c.status) << c.block << "\n" << out;
        if (c.message) {
            EXPECT_NE(out.find(c.message), std::string::npos) << c.block << "\n" << out;
        }
        // rcoef1 exists just when the system was estimated, which tells a block that ended early
        // from one that merely printed a complaint and went on.
        EXPECT_EQ(!w.get("rcoef1").empty(), c.estimated) << c.block;
        // Success and refusal must leave the same global state behind: no pending constraints,
        // prediction on and saving off.
        EXPECT_EQ(softcons.count, 0);
        EXPECT_EQ(qpcons.count, 0);
        EXPECT_EQ(predictflag, 'y');
        EXPECT_EQ(saveflag, 'n');
    }
}

TEST(Sur, CollinearEquationEndsTheCommand) {
    SurWorkspace w;
    w.run("f twice = 2 * x1");
    CmdStatus st;
    const std::string out = w.block("sur\nr y1 = x1, twice\nr y2 = x2\ndo\n", &st);
    EXPECT_EQ(st, CMD_ERR);
    EXPECT_NE(out.find("Error: Variable 3 is a combination of preceeding variables"), std::string::npos) << out;
    // The fault is found in the least-squares stage, before any covariance between the equations
    // is computed.
    EXPECT_EQ(out.find("Sigma"), std::string::npos);
}

TEST(Sur, SigmaMomentsPlaceEachBlockAtItsCoefficients) {
    // Two equations of one and two right-hand rows: positions 1 | 2, 3.
    SurSystem s;
    s.neq = 2;
    // Equation 0 owns data rows 0 and 1, and equation 1 rows 2 to 4. The first row of each is its
    // dependent variable, which nx does not count.
    s.eqstart = {0, 2, 5};
    s.nx = {1, 2};
    s.kind = {0, 0};
    const float rows[5][3] = {{1, 2, 3}, {1, 0, 1}, {2, 1, 0}, {0, 1, 1}, {1, 1, 2}};
    for (const auto& r : rows) s.data.emplace_back(r, r + 3);
    const std::vector<std::vector<double>> W = {{2, 0.5}, {0.5, 3}};
    auto dot = [&](int a, int b) {
        double v = 0;
        for (int t = 0; t < 3; ++t) v += static_cast<double>(rows[a][t]) * rows[b][t];
        return v;
    };
    for (char mode : {'u', 't'}) {
        Moments Q;
        sigmamoments(s, 3, Q, 3, W, mode);
        // Mode u uses the full weight matrix. Mode t drops the terms between equations, so the
        // factor cross switches them off in the expected values.
        const double cross = mode == 'u' ? 1.0 : 0.0;
        // Entry 0 gathers the dependent variables of both equations. The covariance term counts
        // twice, as W[0][1] and W[1][0]: 2 * 14 + 3 * 5 + 4 = 47 in mode u, and 43 without it.
        EXPECT_DOUBLE_EQ(Q[0][0], 2 * dot(0, 0) + 3 * dot(2, 2) + cross * 2 * 0.5 * dot(0, 2));
        // Row 1 is the regressor of equation 0. It meets its own dependent variable with weight 2
        // and the other one with weight 0.5: 2 * 4 + 0.5 * 2 = 9 in mode u.
        EXPECT_DOUBLE_EQ(Q[1][0], 2 * dot(1, 0) + cross * 0.5 * dot(1, 2));
        EXPECT_DOUBLE_EQ(Q[3][0], 3 * dot(4, 2) + cross * 0.5 * dot(4, 0));
        EXPECT_DOUBLE_EQ(Q[1][1], 2 * dot(1, 1));
        EXPECT_DOUBLE_EQ(Q[2][3], 3 * dot(3, 4));
        EXPECT_DOUBLE_EQ(Q[3][1], cross * 0.5 * dot(4, 1));
        // The matrix must be filled on both sides of the diagonal, not as one triangle.
        EXPECT_DOUBLE_EQ(Q[1][3], Q[3][1]);
        EXPECT_DOUBLE_EQ(Q[0][2], Q[2][0]);
    }
}

// ------------------------------------------------------------------------ bj

namespace {
const Vec BX = {0.75, 2.25, 8,    5.75, 1,   4.25, 4.75, 1.5,  7.25, 1.25, 4,    5.25, 4.25, 5.75,
                7.5,  9.5,  2.75, 6.5,  7,   3,    0,    9.75, 3,    3.25, 9,    5.75, 4.75, 7.75,
                0.25, 7,    3.75, 1,    6.5, 9.25, 2,    6.25, 3,    7.5,  7.25, 2.25};
const Vec BY = {1.65, 3.99, 5.98, 3.53, 1.88, 4.09, 5.75, 4.34, 6.27, 3.85, 4.46, 3.58, 4.15, 5.81,
                5.88, 5.84, 3.13, 2.89, 4.69, 4.41, 0.66, 5.95, 2.57, 3.8,  4.92, 2.74, 4.54, 7.46,
                0.66, 3.71, 3.9,  2.09, 6.48, 6.39, 2.64, 4.29, 4.28, 6.57, 5.24, 1.18};

struct BjWorkspace : RegWorkspace {
    BjWorkspace() : RegWorkspace(50) {
        put("x", BX);
        put("y", BY);
        // All forty observations are fitted, with no test period. A test that needs one sets its
        // own limits afterwards.
        limits(2000, 2039, 2039);
    }
};

// The conditional sum of squares of y = a + b x + u + mu u(-1), u before the
// first observation 0, computed here in double from the data as given.
double css(double a, double b, double mu, Vec* u = nullptr) {
    double s = 0, prev = 0;
    // The vector is emptied first, so one that is passed in again does not keep the innovations of
    // an earlier call.
    if (u) u->clear();
    for (size_t t = 0; t < BY.size(); ++t) {
        // The workspace stores floats, so the data are rounded to float here as well. The
        // arithmetic itself stays in double.
        const double v = static_cast<double>(static_cast<float>(BY[t])) - a - b * static_cast<float>(BX[t]) - mu * prev;
        s += v * v;
        prev = v;
        if (u) u->push_back(v);
    }
    return s;
}
}  // namespace

TEST(BoxJenkins, MovingAverageOneReachesTheConditionalLeastSquaresMinimum) {
    BjWorkspace w;
    CmdStatus st;
    const std::string out = w.run("bj 1 y = x", &st);
    ASSERT_EQ(st, CMD_OK) << out;
    // The least-squares start, then the iterations and the final table.
    const size_t ls = out.find("1.89017"), conv = out.find("Converged.");
    ASSERT_NE(ls, std::string::npos) << out;
    EXPECT_NE(out.find("0.47328"), std::string::npos);
    ASSERT_NE(conv, std::string::npos) << out;
    // The least-squares intercept must be printed before the convergence message, as the starting
    // point of the iterations and not as their result.
    EXPECT_LT(ls, conv);
    EXPECT_EQ(out.find("Cornered"), std::string::npos);
    EXPECT_NE(out.find(" 3 y_mu[1]  "), std::string::npos) << out;
    const auto rcoef = w.get("rcoef");
    ASSERT_EQ(rcoef[0], 3.0f);
    const double a = rcoef[1], b = rcoef[2], mu = rcoef[3];
    EXPECT_NEAR(a, 1.79728, 0.002);
    EXPECT_NEAR(b, 0.48631, 0.002);
    EXPECT_NEAR(mu, 0.40621, 0.002);
    // Checks the helper at the known minimum before it is used to judge the command's own
    // estimate.
    EXPECT_NEAR(css(1.79728, 0.48631, 0.40621), 40.0959, 1e-3);
    // At the minimum: no small move of one coefficient lowers the sum by more
    // than the tolerance of the convergence test allows.
    const double S = css(a, b, mu);
    EXPECT_NEAR(S, 40.0959, 2e-3);
    // Each coefficient is moved by 0.01 in both directions with the others held. The allowance of
    // 1e-3 covers an iteration that stops slightly short of the exact minimum.
    for (double h : {-0.01, 0.01}) {
        EXPECT_GT(css(a + h, b, mu), S - 1e-3);
        EXPECT_GT(css(a, b + h, mu), S - 1e-3);
        EXPECT_GT(css(a, b, mu + h), S - 1e-3);
    }
    // The innovations are stored as y_mu and resid (actual minus predicted),
    // and the MAPE is the mean of |u / y|.
    Vec u;
    // A second pass at the estimated coefficients, this time to collect the innovations.
    css(a, b, mu, &u);
    const auto ymu = w.get("y_mu"), resid = w.get("resid"), predic = w.get("predic");
    double mape = 0;
    for (size_t t = 0; t < u.size(); ++t) {
        EXPECT_NEAR(ymu[t], u[t], 2e-4) << t;
        // resid here is actual minus predicted, the opposite of the sign that the r command uses.
        EXPECT_FLOAT_EQ(resid[t], ymu[t]);
        EXPECT_NEAR(predic[t], BY[t] - u[t], 2e-4) << t;
        mape += std::fabs(u[t] / BY[t]);
    }
    // The mean absolute percentage error is kept as a fraction, not multiplied by 100.
    EXPECT_NEAR(regresults["mape"], mape / 40, 1e-5);
    // The standard error divides by the forty observations, without taking off the three
    // coefficients.
    EXPECT_NEAR(regresults["see"], std::sqrt(S / 40), 1e-4);
    EXPECT_EQ(predictflag, 'y');
}

TEST(BoxJenkins, OrderZeroConvergesAtOnceToLeastSquares) {
    BjWorkspace w;
    CmdStatus st;
    const std::string out = w.run("bj 0 y = x", &st);
    ASSERT_EQ(st, CMD_OK) << out;
    EXPECT_NE(out.find("Iterations = 1. Converged."), std::string::npos) << out;
    // With no moving-average term the model is linear, so the least-squares start is already the
    // answer and one iteration settles it.
    const Vec b = ols({Vec(40, 1.0), BX}, BY);
    const auto rcoef = w.get("rcoef");
    EXPECT_EQ(rcoef[0], 2.0f);
    EXPECT_NEAR(rcoef[1], b[0], 1e-4);
    EXPECT_NEAR(rcoef[2], b[1], 1e-4);
}

TEST(BoxJenkins, TestPeriodPredictsWithTheLastInnovations) {
    BjWorkspace w;
    // The fit ends in 2035, index 35, and the four years after it form the test period.
    RegWorkspace::limits(2000, 2035, 2039);
    CmdStatus st;
    const std::string out = w.run("bj 1 y = x", &st);
    ASSERT_EQ(st, CMD_OK) << out;
    const auto rcoef = w.get("rcoef"), predic = w.get("predic"), resid = w.get("resid");
    const double a = rcoef[1], b = rcoef[2], mu = rcoef[3];
    // The innovation of the last fit year carries one year into the test period.
    const double ulast = resid[35];
    EXPECT_NEAR(predic[36], a + b * BX[36] + mu * ulast, 1e-4);
    // Two years after the fit a first-order moving average has nothing left to carry, so the
    // prediction is the regression part alone. The error of 2036 is not fed back, although the
    // actual value is known.
    EXPECT_NEAR(predic[37], a + b * BX[37], 1e-4);
    EXPECT_NEAR(resid[37], BY[37] - predic[37], 1e-4);
    EXPECT_NE(out.find("Test period:"), std::string::npos);
}

TEST(BoxJenkins, MalformedCommandsAreRefused) {
    struct Case {
        const char* cmd;
        const char* message;
    };
    const Case cases[] = {
        {"bj y = x", "where q is the order of the moving average error term."},
        {"bj 1.5 y = x", "must be a whole number"},
        {"bj 40 y = x", "must be a whole number below 40"},
        {"bj 1 y = nothere", "nothere"},
        {"bj 1 y x", "An = sign is expected"},
    };
    // An order of 40 is refused because the fit has just forty observations, and an order must be
    // a whole number below that.
    for (const Case& c : cases) {
        BjWorkspace w;
        CmdStatus st;
        const std::string out = w.run(c.cmd, &st);
        EXPECT_EQ(st, CMD_ERR) << c.cmd;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.cmd << "\n" << out;
    }
}

// ------------------------------------------------------------------------ ac

TEST(Autocorrelation, FunctionsMatchTheirDefinitions) {
    BjWorkspace w;
    CmdStatus st;
    const std::string out = w.run("ac y 4", &st);
    ASSERT_EQ(st, CMD_OK) << out;
    // Order 4 prints the four values for lags 0 to 3, while the stored series also holds lag 4,
    // checked further down.
    EXPECT_NE(out.find("Autocorrelation function\n  1.0000 -0.1650 -0.2739  0.1601\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Partial Autocorrelation\n -0.165\n -0.216 -0.310\n -0.199 -0.297  0.057\n"
                       " -0.184 -0.374  0.006 -0.257\n"),
              std::string::npos)
        << out;
    // r_k by the definition; the partial ones by Durbin-Levinson.
    const int n = 40;
    double mean = 0;
    for (double v : BY) mean += static_cast<float>(v);
    mean /= n;
    Vec r;
    for (int k = 0; k <= 4; ++k) {
        double c = 0, c0 = 0;
        for (int t = k; t < n; ++t)
            c += (static_cast<float>(BY[static_cast<size_t>(t)]) - mean) *
                 (static_cast<float>(BY[static_cast<size_t>(t - k)]) - mean);
        for (int t = 0; t < n; ++t)
            c0 += (static_cast<float>(BY[static_cast<size_t>(t)]) - mean) *
                  (static_cast<float>(BY[static_cast<size_t>(t)]) - mean);
        // Each covariance is divided by its own number of products, n - k, and not by n. At lag 4
        // the divisor is 36, which makes a visible difference in a sample of forty.
        r.push_back((c / (n - k)) / (c0 / n));
    }
    const auto ac = w.get("y_ac");
    for (int k = 0; k <= 4; ++k) EXPECT_NEAR(ac[static_cast<size_t>(k)], r[static_cast<size_t>(k)], 1e-6) << k;
    // The slot after the highest lag asked for holds 0.
    EXPECT_EQ(ac[5], 0.0f);
    EXPECT_NEAR(ac[4], -0.1852, 5e-5);
    Vec phi;
    std::vector<double> last;
    for (int k = 1; k <= 4; ++k) {
        // For order 2, num = -0.2739 - 0.165 * 0.165 = -0.3011 and den = 1 - 0.0272 = 0.9728. The
        // ratio, -0.310, ends the second partial line.
        double num = r[static_cast<size_t>(k)], den = 1;
        for (int j = 1; j < k; ++j) {
            num -= last[static_cast<size_t>(j - 1)] * r[static_cast<size_t>(k - j)];
            den -= last[static_cast<size_t>(j - 1)] * r[static_cast<size_t>(j)];
        }
        const double pk = num / den;
        // The lower coefficients are revised from the previous order's, which must therefore stay
        // intact until the new set is complete. For order 2 the first becomes -0.165 - 0.310 *
        // 0.165 = -0.216.
        std::vector<double> next(static_cast<size_t>(k));
        for (int j = 1; j < k; ++j)
            next[static_cast<size_t>(j - 1)] =
                last[static_cast<size_t>(j - 1)] - pk * last[static_cast<size_t>(k - j - 1)];
        next[static_cast<size_t>(k - 1)] = pk;
        last = next;
        char want[16];
        // The line end in the pattern ties the value to the last place of a line, where the
        // partial autocorrelation of that order stands.
        std::snprintf(want, sizeof want, " %6.3f\n", pk);
        EXPECT_NE(out.find(want), std::string::npos) << want;
    }
}

TEST(Autocorrelation, OrdersAndRefusals) {
    BjWorkspace w;
    CmdStatus st;
    std::string out = w.run("ac y 1", &st);
    ASSERT_EQ(st, CMD_OK);
    EXPECT_NE(out.find("Autocorrelation function\n  1.0000\nPartial Autocorrelation\n -0.165\n"), std::string::npos)
        << out;
    EXPECT_EQ(w.get("y_ac")[2], 0.0f);
    out = w.run("ac x", &st);
    ASSERT_EQ(st, CMD_OK);
    // Two headings, one line of autocorrelations and one partial line for each order.
    EXPECT_EQ(count(out, "\n"), 2u + 1u + 11u);  // eleven partial lines by default
    EXPECT_NE(w.get("x_ac")[11], 0.0f);
    // A constant series has zero variance, so its autocorrelations would be 0 / 0. It serves the
    // last of the refusals below.
    w.run("f flat = 3");
    struct Case {
        const char* cmd;
        const char* message;
    };
    const Case cases[] = {
        {"ac", "The format is\n ac <series name> order\n"},
        {"ac 4", "The format is"},
        {"ac nothere 3", "nothere"},
        {"ac y 0", "the order must lie between 1 and 39"},
        {"ac y 40", "the order must lie between 1 and 39"},
        {"ac flat 2", "flat is constant"},
    };
    for (const Case& c : cases) {
        out = w.run(c.cmd, &st);
        EXPECT_EQ(st, CMD_ERR) << c.cmd;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.cmd << "\n" << out;
    }
}

TEST(Autocorrelation, ZeroPivotStopsAfterTheLinesSoFar) {
    std::vector<std::vector<double>> a = {{1, 1, 0.5}, {1, 1, 0.25}};
    CaptureHost h;
    EXPECT_EQ(acpartial(a, 2), -1);
    ASSERT_EQ(h.lines().size(), 1u);
    EXPECT_EQ(h.lines()[0], "  0.500");
}

// ------------------------------------------------------------------ wregress

namespace {
// Log P, log Q and Z chosen nearly uncorrelated, and a fixed noise.
const Vec LP = {0.1, 0.5, 0.2, 0.7, 0.3, 0.9, 0.4, 0.6, 0.8, 0.0};
const Vec LQ = {0.9, 0.0, 0.4, 0.1, 0.6, 0.8, 0.5, 0.2, 0.7, 0.3};
const Vec Z = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const Vec NOISE = {0.03, -0.02, 0.01, -0.04, 0.02, 0.00, -0.01, 0.03, -0.02, 0.02};

struct ShareData {
    // Prices, quantities and shares are kept as levels, since wregress takes their logarithms
    // itself. z enters the equation as it stands.
    Vec p, q, z, s;
};
// log s = a + bp log P + bq log Q + bz Z + noise.
ShareData sharedata(double a, double bp, double bq, double bz, const Vec& z = Z) {
    ShareData d;
    for (size_t t = 0; t < 10; ++t) {
        d.p.push_back(std::exp(LP[t]));
        d.q.push_back(std::exp(LQ[t]));
        d.z.push_back(z[t]);
        // For the coefficients -2, -1, 1 and 0.02 the first share is exp(-2 - 0.1 + 0.9 + 0.02 +
        // 0.03) = exp(-1.15), about 0.317.
        d.s.push_back(std::exp(a + bp * LP[t] + bq * LQ[t] + bz * z[t] + NOISE[t]));
    }
    return d;
}

struct ShareWorkspace : RegWorkspace {
    ShareWorkspace() {
        limits(2000, 2009, 2009);
        // The zip bit is global and passes from one wregress to the next by design, so it is
        // cleared here and again in the destructor.
        wregzip = 0;
    }
    ~ShareWorkspace() { wregzip = 0; }
    void load(const ShareData& d) {
        put("p", d.p);
        put("q", d.q);
        put("z", d.z);
        put("s", d.s);
    }
    std::string lastline() {
        const std::string text = readtext("rcoef.dat");
        // The search starts before the final newline, which would otherwise be the one found. The
        // line is returned with its newline, and an empty file gives an empty string.
        const size_t end = text.rfind('\n', text.size() - 2);
        return end == std::string::npos ? text : text.substr(end + 1);
    }
};

// The numbers of a result line after its 62 title columns.
Vec numbers(const std::string& line) {
    Vec v;
    // The line must have at least 62 characters, or substr throws. Reading stops at the first text
    // that is not a number.
    std::istringstream in(line.substr(62));
    double x;
    while (in >> x) v.push_back(x);
    return v;
}
}  // namespace

TEST(Share, ExampleLineAndItsRefit) {
    ShareWorkspace w;
    w.put("p", {1, 1.25, 1.5, 1.25, 2, 1.75, 2.5, 2.25, 3, 2.75});
    w.put("q", {2, 1.5, 2.5, 3, 2.25, 3.5, 2.75, 4, 3.25, 4.5});
    w.put("z", Z);
    w.put("s", {.2, .15, .18, .22, .13, .19, .11, .16, .1, .14});
    CmdStatus st;
    const std::string out = w.run("wregress s = p, q, z", &st);
    ASSERT_EQ(st, CMD_OK);
    EXPECT_EQ(out, "Calculating ...\n");
    // No title is set, so its 62 columns are blank. After them come the intercept, the three
    // coefficients and three further figures.
    EXPECT_EQ(readtext("rcoef.dat"), std::string(62, ' ') + "-2.006 -0.723  0.727 -0.033 0.04 -0.16 1.00\n");
    // wregress writes its results to the file and leaves the table that the r command fills empty.
    EXPECT_TRUE(regresults.empty());
    // Appended, never rewritten.
    w.run("wregress s = p, q, z", &st);
    EXPECT_EQ(count(readtext("rcoef.dat"), "-2.006 -0.723"), 2u);
}

TEST(Share, ConfigurationTable) {
    // Each case: the data, the fits it takes, the coefficients bP, bQ, bZ of
    // the line (E estimated, else the value fixed), and the final run's first
    // year when the range is trimmed; or the text of a share not estimated.
    constexpr double E = NAN;
    struct Case {
        const char* name;
        ShareData data;
        int fits;
        // The default marks a coefficient as estimated. A number instead is the value at which the
        // configuration holds it fixed.
        double bp = E, bq = E, bz = E;
        int firstyear = 2000;
        const char* skip = nullptr;
        // The end of the fit period. One case moves it to 2007, so that the nonzero shares of 2008
        // and 2009 fall outside the fit.
        float middle = 2009;
    };
    auto shares = [](const Vec& s) {
        // Usable prices, quantities and z go with the given shares, so the shares alone decide
        // whether the equation is estimated.
        ShareData d = sharedata(-2, -1, 1, 0.02);
        d.s = s;
        return d;
    };
    // Z nearly twice log Q: with Z in the equation Q's own coefficient turns negative.
    const Vec zq = {1.43, 0.35, 1.06, -0.04, 1.2, 1.55, 1.15, 0.69, 0.99, 0.13};
    ShareData noq8 = sharedata(-2, -6, 0, 0.02), noq13 = sharedata(-2, -1, 0, 0.02), late = sharedata(-2, -1, 0, 0.02);
    // Neither 0 nor -1 has a logarithm, so Q is unusable in both data sets. What separates them is
    // the price coefficient: -6 passes the limit of -4, while -1 does not.
    noq8.q.assign(10, 0.0);
    noq13.q.assign(10, -1.0);
    for (size_t t = 0; t < 5; ++t) late.s[t] = 0;
    const Case cases[] = {
        {"C0", sharedata(-2, -1, 1, 0.02), 1, E, E, E},
        {"C2", sharedata(-1, -6, 2, 0.02), 2, -4, E, E},   // C0: P < -4 (-4)
        {"C7", sharedata(-2, -1, -1, 0.02), 3, E, 0, E},   // C0, C4: Q < 0 (-2)
        {"C8", noq8, 2, -4, 0, E},                         // no usable Q: C7, P < -4 (-4)
        {"C9", sharedata(-3, 1, 2, 0.02), 4, 0, E, E},     // C0, C4, C7: P > 0 (-2)
        {"C10", sharedata(-5, 1, 6, 0.02), 5, 0, 4, E},    // ... C9: Q > 4 (-3)
        {"C11", late, 1, E, 0, 0, 2005},                   // five final years
        {"C12", sharedata(-3, 1, -1, 1, zq), 6, 0, E, 0},  // ... C9: Q < 0, C11: P > 0
        {"C13", noq13, 7, 0, 0, E},                        // C7 until the eighth attempt
        {"zero", shares(Vec(10, 0.0)), 0, E, E, E, 2000, "Zero shares.\n"},
        {"zero in the fit", shares({0, 0, 0, 0, 0, 0, 0, 0, .5, .5}), 0, E, E, E, 2000, "Zero shares.\n", 2007},
        {"monopoly", shares({1, 1, 0, 1, 0, 0, 1, 1, 1, 1}), 0, E, E, E, 2000, "Monopoly.\n"},
        {"three final years", shares({0, 0, 0, 0, 0, 0, 0, .2, .3, .2}), 0, E, E, E, 2000,
         "Not enough significant shares.\n"},
        {"a gap", shares({.2, .2, .2, .2, .2, .2, .2, 0, .2, .2}), 0, E, E, E, 2000,
         "Not enough significant shares.\n"},
    };
    for (const Case& c : cases) {
        ShareWorkspace w;
        w.load(c.data);
        RegWorkspace::limits(2000, c.middle, 2009);
        // The command appends to this file, so a line left by the previous case would otherwise be
        // read as part of this one.
        std::remove("rcoef.dat");
        CmdStatus st;
        const std::string out = w.run("wregress s = p, q, z", &st);
        ASSERT_EQ(st, CMD_OK) << c.name << "\n" << out;
        // The message is printed once for each fit, which makes the count a record of how many
        // configurations were tried.
        EXPECT_EQ(count(out, "Calculating ..."), static_cast<size_t>(c.fits)) << c.name;
        if (c.skip) {
            // For a skipped share the reason must be the whole output and also the whole file line
            // after the blank title.
            EXPECT_EQ(out, c.skip) << c.name;
            EXPECT_EQ(readtext("rcoef.dat"), std::string(62, ' ') + c.skip) << c.name;
            continue;
        }
        const Vec got = numbers(w.lastline());
        ASSERT_EQ(got.size(), 7u) << c.name << " " << w.lastline();
        // The command moves the first regression date itself when leading years without shares are
        // cut off.
        EXPECT_EQ(rdates[0], static_cast<float>(c.firstyear)) << c.name;

        // The reference: least squares of log s minus the fixed terms on the
        // constant and the estimated variables, over the fitted years.
        const int from = c.firstyear - 2000, T = 10 - from;
        // The series are read back from the workspace, so the reference starts from the same float
        // values as the command.
        const auto s = w.get("s"), p = w.get("p"), q = w.get("q"), z = w.get("z");
        const double want[3] = {c.bp, c.bq, c.bz};
        Vec y;
        std::vector<Vec> X = {Vec(static_cast<size_t>(T), 1.0)};
        std::vector<int> which;
        for (int t = from; t < 10; ++t) {
            double v = std::log(static_cast<double>(s[static_cast<size_t>(t)]));
            const double x[3] = {
                std::log(static_cast<double>(p[static_cast<size_t>(t)])),
                q[static_cast<size_t>(t)] > 0 ? std::log(static_cast<double>(q[static_cast<size_t>(t)])) : 0.0,
                z[static_cast<size_t>(t)]};
            // The fixed terms are moved to the left side. With the price coefficient held at -4,
            // for example, 4 log P is added to log s and the rest is estimated.
            for (int k = 0; k < 3; ++k)
                if (!std::isnan(want[k])) v -= want[k] * x[k];
            y.push_back(v);
        }
        for (int k = 0; k < 3; ++k) {
            // Estimated variables alone become columns, and which remembers their places so that
            // each solution can be matched to its position in the printed line.
            if (!std::isnan(want[k])) continue;
            which.push_back(k);
            Vec col;
            for (int t = from; t < 10; ++t)
                col.push_back(k == 0   ? std::log(static_cast<double>(p[static_cast<size_t>(t)]))
                              : k == 1 ? std::log(static_cast<double>(q[static_cast<size_t>(t)]))
                                       : static_cast<double>(z[static_cast<size_t>(t)]));
            X.push_back(col);
        }
        const Vec b = ols(X, y);
        // The file carries three decimals, so rounding alone can account for a difference of
        // 0.0005.
        EXPECT_NEAR(got[0], b[0], 6e-4) << c.name;
        for (int k = 0; k < 3; ++k)
            if (!std::isnan(want[k])) {
                EXPECT_NEAR(got[static_cast<size_t>(k) + 1], want[k], 1e-9) << c.name << " " << k;
            }
        for (size_t i = 0; i < which.size(); ++i)
            EXPECT_NEAR(got[static_cast<size_t>(which[i]) + 1], b[i + 1], 6e-4) << c.name << " " << which[i];
    }
}

TEST(Share, SkippedShareCarriesTheZipBitToTheNext) {
    ShareWorkspace w;
    w.load(sharedata(-2, -1, 1, 0.02));
    w.put("s", Vec(10, 0.0));
    zipflag = 'n';
    // nothere would be refused in a normal run. That the command succeeds shows that the share is
    // judged before the rest of the line is looked up.
    CmdStatus st;
    // The rest of the line is passed over, unread.
    EXPECT_EQ(w.run("wregress s = p, q, nothere", &st), "Zero shares.\n");
    EXPECT_EQ(st, CMD_OK);
    EXPECT_EQ(zipflag, 'y');
    // The bit records that the skip, and not the user, turned zip on. The next wregress can then
    // turn it off again.
    EXPECT_EQ(wregzip, 1);
    // A second skip: off at its start, on again at its end.
    w.run("wregress s = p, q, z", &st);
    EXPECT_EQ(zipflag, 'y');
    EXPECT_EQ(wregzip, 1);
    // An estimate: off at the start, and it stays off.
    w.put("s", sharedata(-2, -1, 1, 0.02).s);
    w.run("wregress s = p, q, z", &st);
    EXPECT_EQ(st, CMD_OK);
    EXPECT_EQ(zipflag, 'n');
    EXPECT_EQ(wregzip, 0);
    // With zip on a skip leaves the bit clear.
    w.put("s", Vec(10, 0.0));
    zipflag = 'y';
    w.run("wregress s = p, q, z");
    EXPECT_EQ(wregzip, 0);
    EXPECT_EQ(zipflag, 'y');
    // zipflag is global, so it is put back off for the tests that follow.
    zipflag = 'n';
}

TEST(Share, TitleBaseShareAndCatchFile) {
    ShareWorkspace w;
    w.load(sharedata(-2, -1, 1, 0.02));
    titlebuf = "Share of imports";
    // The catch file is opened and switched on by hand here, in place of a command.
    catchfp = std::fopen("catch.txt", "w");
    catchflag = 'y';
    CmdStatus st;
    w.run("wregress s = p, q, z", &st);
    catchflag = 'n';
    // Closing writes out what is still buffered, so this must come before the file is read below.
    std::fclose(catchfp);
    catchfp = nullptr;
    titlebuf.clear();
    ASSERT_EQ(st, CMD_OK);
    // The title is set flush right in 60 columns and followed by two blanks: 44 + 16 + 2 = 62.
    EXPECT_EQ(w.lastline().substr(0, 62), std::string(44, ' ') + "Share of imports  ");
    char base[40];
    // The base share is the one at index 8, the year 2008: exp(-1.94), printed as 0.1437.
    std::snprintf(base, sizeof base, "Base Share: %9.4f\n",
                  static_cast<double>(static_cast<float>(sharedata(-2, -1, 1, 0.02).s[8])));
    EXPECT_NE(readtext("catch.txt").find(base), std::string::npos) << readtext("catch.txt");
}

TEST(Share, QuarterlyTrimMovesTheFirstLimitToTheFirstQuarterFitted) {
    ShareWorkspace w;
    ShareData d = sharedata(-2, -1, 0, 0.02);
    for (size_t t = 0; t < 5; ++t) d.s[t] = 0;
    auto putq = [](const char* name, const Vec& v) {
        // The buffer spans the full workspace length and is missing beyond the data. The frequency
        // is set to quarterly before each series is added.
        std::vector<float> s(WORKLEN, MISSING);
        for (size_t i = 0; i < v.size(); ++i) s[i] = static_cast<float>(v[i]);
        wssetfreq(4);
        wsaddser(name, s.data());
    };
    putq("p", d.p);
    putq("q", d.q);
    putq("z", d.z);
    putq("s", d.s);
    // 2000.1 .. 2002.2: ten quarters, the last five of them fitted.
    RegWorkspace::limits(2000.1f, 2002.2f, 2002.2f);
    CmdStatus st;
    w.run("wregress s = p, q, z", &st);
    ASSERT_EQ(st, CMD_OK);
    // The five empty quarters are 2000.1 to 2000.4 and 2001.1, so the fit begins in 2001.2. The
    // step must carry over the year after the fourth quarter.
    EXPECT_FLOAT_EQ(rdates[0], 2001.2f);
    EXPECT_FLOAT_EQ(rdates[1], 2002.2f);
}

TEST(Share, RefusalsAndFailures) {
    struct Case {
        const char* cmd;
        // Faults in the command line return CMD_ERR and write nothing to the file. A collinear
        // equation returns CMD_OK and leaves its error text in place of the coefficients.
        CmdStatus status;
        const char* message;
        const char* line;  // the rcoef.dat line after the title, or null for none
    };
    const Case cases[] = {
        {"wregress s p, q, z", CMD_ERR, "An = sign is expected in an r command.", nullptr},
        {"wregress nothere = p, q, z", CMD_ERR, "nothere", nullptr},
        {"wregress s = p, nothere, z", CMD_ERR, "nothere", nullptr},
        {"wregress s = p, q", CMD_ERR, "wregress needs three right-hand variables", nullptr},
        {"wregress s = p", CMD_ERR, "wregress needs three right-hand variables", nullptr},
        {"wregress s = ! p, q, z", CMD_OK, "Error: Variable 1 is a combination of preceeding variables",
         "Error: Variable 1 is a combination of preceeding variables\r\n"},
        {"wregress s = p, p, z", CMD_OK, "Error: Variable 3 is a combination of preceeding variables",
         "Error: Variable 3 is a combination of preceeding variables\r\n"},
    };
    for (const Case& c : cases) {
        ShareWorkspace w;
        w.load(sharedata(-2, -1, 1, 0.02));
        // Removed for each case, so that an empty read means that this command wrote nothing.
        std::remove("rcoef.dat");
        CmdStatus st;
        const std::string out = w.run(c.cmd, &st);
        EXPECT_EQ(st, c.status) << c.cmd;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.cmd << "\n" << out;
        const std::string file = readtext("rcoef.dat");
        if (c.line)
            EXPECT_EQ(file, std::string(62, ' ') + c.line) << c.cmd;
        else
            EXPECT_EQ(file, "") << c.cmd;
        // The global file pointer must be null again after failures as well as successes, so no
        // handle stays open between commands.
        EXPECT_EQ(rcoeffp, nullptr);
    }
}

TEST(Share, NextConfigurationRows) {
    // A few rows of the transition table read directly, the switches being
    // those of the configuration that failed.
    EXPECT_EQ(nextshareconfig(1, -5, C0, true), C1);
    EXPECT_EQ(nextshareconfig(2, -2, C2, true), C4);   // with ZLAST
    EXPECT_EQ(nextshareconfig(2, -2, C4, true), C7);   // without
    EXPECT_EQ(nextshareconfig(4, -2, C9, true), C11);  // QSECOND
    // Apart from the configuration that failed, the arguments are those of the line above: after
    // C7 the next is C9, after C9 it is C11.
    EXPECT_EQ(nextshareconfig(4, -2, C7, true), C9);
    // The last argument alone differs from the line above, and C9 is passed over for C11.
    EXPECT_EQ(nextshareconfig(4, -2, C7, false), C11);
    EXPECT_EQ(nextshareconfig(5, -2, C11, true), C12);
    EXPECT_EQ(nextshareconfig(6, -2, C11, false), C13);
    EXPECT_EQ(nextshareconfig(7, -2, C11, true), C12);
    EXPECT_EQ(nextshareconfig(7, -2, C12, true), C13);
    // A result of -1 names no new configuration. The same failure leads to C13 when the first
    // argument reaches 8.
    EXPECT_EQ(nextshareconfig(3, -10, C7, false), -1);  // fitted again
    EXPECT_EQ(nextshareconfig(8, -10, C7, false), C13);
    EXPECT_EQ(nextshareconfig(9, -10, C7, false), C13);
    EXPECT_EQ(nextshareconfig(9, -2, C7, true), -1);
}
