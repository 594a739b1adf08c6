// The least-squares engine checked against closed forms computed here by other
// formulas: simple regression by Sxy/Sxx, two regressors by Cramer's rule, the
// hat values of a straight line, the Chow statistics from separately fitted
// lines, and hand-worked Jarque-Bera values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "command/tests/testkit.h"
#include "regression/tests/regkit.h"
#include "series/missing.h"

namespace {

// Simple least squares y = a + b x by the textbook formulas.
struct Line {
    // The sums are accumulated with += in the constructor, so they must start at zero. ssr is the
    // sum of squared residuals, tss the sum of squares of y about its mean, and dw the
    // Durbin-Watson ratio.
    double a = 0, b = 0, ssr = 0, tss = 0, dw = 0;
    // Residuals in sample order: e[0] belongs to observation from, not to observation 0. The two
    // agree in the fits whose residuals are read, since those start at 0.
    std::vector<double> e;
    // Both ends are inclusive, so 0 and 9 give ten observations. x must vary over the range, or
    // Sxx is zero and the slope is undefined.
    Line(const std::vector<double>& x, const std::vector<double>& y, int from, int to) {
        const int n = to - from + 1;
        double mx = 0, my = 0;
        for (int i = from; i <= to; ++i) mx += x[i], my += y[i];
        mx /= n;
        my /= n;
        double sxy = 0, sxx = 0;
        for (int i = from; i <= to; ++i) {
            sxy += (x[i] - mx) * (y[i] - my);
            sxx += (x[i] - mx) * (x[i] - mx);
            tss += (y[i] - my) * (y[i] - my);
        }
        b = sxy / sxx;
        // The fitted line passes through the point of means, which gives the intercept once the
        // slope is known.
        a = my - b * mx;
        double sdd = 0;
        for (int i = from; i <= to; ++i) {
            // Fitted minus actual, the sign in which the r command stores resid. Turning it round
            // would leave ssr and dw unchanged but break the comparisons that read e directly.
            e.push_back(a + b * x[i] - y[i]);
            ssr += e.back() * e.back();
            // The differences begin at the second observation, because the first has no
            // predecessor in the sample.
            if (i > from) sdd += (e[e.size() - 1] - e[e.size() - 2]) * (e[e.size() - 1] - e[e.size() - 2]);
        }
        // The Durbin-Watson statistic. The tests turn it into the autocorrelation of the residuals
        // by rho = 1 - dw / 2, so dw = 2 means rho = 0.
        dw = sdd / ssr;
    }
};

// Expansion along the first row. It serves as the determinant for Cramer's rule, so the expected
// coefficients come from no elimination routine.
double det3(double a[3][3]) {
    return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) - a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
           a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
}

}  // namespace

TEST(Regression, SimpleLineMatchesTheClosedForm) {
    RegWorkspace w;
    const auto x = exx(), y = exy();
    w.put("x", x);
    w.put("y", y);
    CmdStatus st;
    w.run("r y = x", &st);
    ASSERT_EQ(st, CMD_OK);
    // Observations 0 to 9 are the fit period. The series hold at least twelve values, and the last
    // two checked serve for prediction.
    Line ref(x, y, 0, 9);
    const auto rcoef = w.get("rcoef");
    ASSERT_FALSE(rcoef.empty());
    // Slot 0 of rcoef holds the number of coefficients, here the intercept and the slope. The
    // coefficients follow from slot 1, intercept first.
    EXPECT_EQ(rcoef[0], 2.0f);
    EXPECT_NEAR(rcoef[1], ref.a, 1e-5);
    EXPECT_NEAR(rcoef[2], ref.b, 1e-5);
    // The literal values stand beside the closed form so that an error common to the engine and
    // the helper would still show.
    EXPECT_NEAR(rcoef[1], 1.15, 1e-5);
    EXPECT_NEAR(rcoef[2], 1.977273, 1e-5);
    // The standard error divides by the number of observations, not by the degrees of freedom: the
    // root of ssr / 10, not of ssr / 8.
    EXPECT_NEAR(rcoef[5], std::sqrt(ref.ssr / 10), 1e-5);
    EXPECT_NEAR(rcoef[5], 0.252712, 1e-5);
    EXPECT_NEAR(rcoef[6], 1 - ref.ssr / ref.tss, 1e-6);
    // Slot 7 holds rho, the first-order autocorrelation of the residuals, derived here from the
    // Durbin-Watson ratio.
    EXPECT_NEAR(rcoef[7], 1 - ref.dw / 2, 1e-5);
    // The adjusted R-square divides each sum by its degrees of freedom: 10 - 2 = 8 for the
    // residuals and 10 - 1 = 9 for the total.
    EXPECT_NEAR(rcoef[8], 1 - (ref.ssr / 8) / (ref.tss / 9), 1e-6);
    EXPECT_EQ(rcoef[10], 10.0f);

    // Residuals are fitted minus actual; hat values of a line are 1/T + (x - mean)^2 / Sxx.
    const auto resid = w.get("resid"), lever = w.get("lever"), predic = w.get("predic");
    const auto depvar = w.get("depvar");
    for (int t = 0; t < 10; ++t) {
        EXPECT_NEAR(resid[t], ref.e[t], 1e-5) << t;
        // The first ten x have mean 5.5 and Sxx 82.5. At the first observation this gives 0.1 +
        // 20.25 / 82.5 = 0.345455, the literal checked below.
        EXPECT_NEAR(lever[t], 0.1 + (x[t] - 5.5) * (x[t] - 5.5) / 82.5, 1e-5) << t;
    }
    // The line gives 1.15 + 1.977273 = 3.127273 for the first year. The negative residual means
    // that the actual value lies above the line.
    EXPECT_NEAR(resid[0], -0.122727, 1e-6);
    EXPECT_NEAR(resid[9], 0.172727, 1e-6);
    EXPECT_NEAR(lever[0], 0.345455, 1e-6);
    // Just after the fit period resid and lever hold 0, not the missing code, although predictions
    // go on there.
    EXPECT_EQ(resid[10], 0.0f);
    EXPECT_EQ(lever[10], 0.0f);
    // Predictions cover the fit period and the two test years. The observation after those is
    // marked missing.
    for (int t = 0; t < 12; ++t) EXPECT_NEAR(predic[t], ref.a + ref.b * x[t], 1e-5) << t;
    EXPECT_TRUE(ismissing(predic[12]));
    // Test mode: depvar is the actual series over the whole range.
    for (int t = 0; t < 12; ++t) EXPECT_FLOAT_EQ(depvar[t], static_cast<float>(y[t]));

    EXPECT_EQ(regresulttext("ncoef"), "2");
    EXPECT_EQ(regresulttext("obs_in_regress"), "10");
    // The result is handed out as text, so it is parsed before it is compared. beta2 is the slope,
    // since the numbering starts at 1 with the intercept.
    EXPECT_NEAR(std::stod(regresulttext("beta2")), ref.b, 1e-5);
    // An r command supplies no log likelihood, and the lookup answers NA for it instead of a
    // number.
    EXPECT_EQ(regresulttext("logl"), "NA");
    EXPECT_NEAR(regsee, 0.252712, 1e-6);
}

TEST(Regression, ResultsBeforeAnyRegression) {
    RegWorkspace w;
    // With nothing estimated the count reads as a plain 0, while figures that need an estimate
    // read as NA.
    EXPECT_EQ(regresulttext("ncoef"), "0");
    EXPECT_EQ(regresulttext("see"), "NA");
    EXPECT_EQ(regresulttext("beta1"), "NA");
}

TEST(Regression, TwoRegressorsSolveTheNormalEquations) {
    RegWorkspace w;
    std::vector<double> x1, x2, y;
    for (int t = 0; t < 12; ++t) {
        x1.push_back(t + 1);
        // The sine and the cycle of three keep x2 from being a linear function of x1, so the
        // moment matrix can be inverted.
        x2.push_back(std::sin(t * 1.3) * 4 + (t % 3));
        // The last term is a repeatable disturbance. For t = 0 to 4 it runs -0.6, 0, 0.6, -0.3,
        // 0.3 and then repeats, so the fit is not exact and no random source is needed.
        y.push_back(2 + 3 * x1.back() - 0.5 * x2.back() + ((t * 7) % 5 - 2) * 0.3);
    }
    w.put("x1", x1);
    w.put("x2", x2);
    w.put("y", y);
    CmdStatus st;
    w.run("r y = x1, x2", &st);
    ASSERT_EQ(st, CMD_OK);
    // X'X b = X'y over the ten fit observations, solved by Cramer's rule.
    double A[3][3] = {}, c[3] = {};
    // The series have twelve observations, but the last two lie after the fit period and must stay
    // out of the moments.
    for (int t = 0; t < 10; ++t) {
        const double r[3] = {1, x1[t], x2[t]};
        for (int i = 0; i < 3; ++i) {
            c[i] += r[i] * y[t];
            for (int j = 0; j < 3; ++j) A[i][j] += r[i] * r[j];
        }
    }
    const double D = det3(A);
    const auto rcoef = w.get("rcoef");
    for (int k = 0; k < 3; ++k) {
        // A fresh copy for each k: Cramer's rule replaces column k of the original matrix by the
        // right side, and a column left over from the previous k would spoil the determinant.
        double B[3][3];
        std::memcpy(B, A, sizeof B);
        for (int i = 0; i < 3; ++i) B[i][k] = c[i];
        EXPECT_NEAR(rcoef[1 + k], det3(B) / D, 1e-4) << k;
    }
}

TEST(Regression, WithoutConstantUsesRawMoments) {
    RegWorkspace w;
    const auto x = exx(), y = exy();
    w.put("x", x);
    w.put("y", y);
    CmdStatus st;
    // The exclamation mark after the equals sign drops the constant term, so rcoef counts one
    // coefficient and the slope moves to slot 1.
    std::string out = w.run("r y = ! x", &st);
    ASSERT_EQ(st, CMD_OK);
    double sxy = 0, sxx = 0;
    // Without an intercept the slope is the ratio of sums of raw products, not of deviations from
    // the means.
    for (int t = 0; t < 10; ++t) sxy += x[t] * y[t], sxx += x[t] * x[t];
    const auto rcoef = w.get("rcoef");
    EXPECT_EQ(rcoef[0], 1.0f);
    EXPECT_NEAR(rcoef[1], sxy / sxx, 1e-5);
    // The printed table must not carry an intercept row either.
    EXPECT_EQ(out.find("intercept"), std::string::npos);
}

TEST(Regression, RefusalsKeepThePreviousResults) {
    struct Case {
        const char* line;
        const char* message;
        // The status is listed by case because a constant dependent variable prints its message
        // and still returns CMD_OK, while the other refusals return CMD_ERR.
        CmdStatus status;
    } cases[] = {
        {"r y = x, x2", "Error: Variable 3 is a combination of preceeding variables", CMD_ERR},
        {"r y = x, x3", "Error: Variable 3 is a combination of preceeding variables", CMD_ERR},
        {"r c = x", "Dependent variable is constant.", CMD_OK},
        {"r y x", "An = sign is expected in an r command.", CMD_ERR},
        {"r y = gap", "Missing value in variable 2. Type a key to continue\nThe variable gap is missing at 2004.\n",
         CMD_ERR},
    };
    for (const auto& c : cases) {
        // Each case gets its own workspace and a good regression first, so there is something that
        // the refused command could overwrite.
        RegWorkspace w;
        const auto x = exx();
        std::vector<double> x2, x3, cst(12, 4.0), gap = x;
        // x2 is a multiple of x. x3 is x plus 1, which is collinear just through the intercept. In
        // both cases the third variable is named, the intercept being the first and x the second.
        for (double v : x) x2.push_back(2 * v), x3.push_back(v + 1);
        // Index 4 is 2004, the date the message must give, because observation 0 is 2000.
        gap[4] = MISSING;
        w.put("x", x);
        w.put("y", exy());
        w.put("x2", x2);
        w.put("x3", x3);
        w.put("c", cst);
        w.put("gap", gap);
        w.run("r y = x");
        const auto before = w.get("rcoef");
        CmdStatus st;
        std::string out = w.run(c.line, &st);
        EXPECT_EQ(st, c.status) << c.line;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.line << "\n" << out;
        // The stored series and the result lookup are checked separately. Both must still describe
        // the regression run before the refusal.
        EXPECT_EQ(w.get("rcoef"), before) << c.line;
        EXPECT_EQ(regresulttext("ncoef"), "2") << c.line;
    }
}

// The fit-period means take four variables side by side; the variable named
// for a missing value is still the first that holds one, wherever it stands
// (a group of four or the rows after the last group), and values just outside
// the missing band, or missing values after the fit period, are data.
TEST(Regression, TheFirstVariableWithAMissingValueIsNamed) {
    struct Case {
        std::vector<std::pair<int, int>> gaps;  // (series 0 = y, 1..7 = z1..z7; observation)
        float value;
        // The number in the message is 0 for y and j + 1 for zj, since the intercept is variable
        // 1. A gap in z3 is thus reported as variable 4.
        const char* message;  // nullptr: the regression runs
        const char* where;    // the line after it: the series as written and its first missing date
    } cases[] = {
        {{{0, 0}}, MISSING, "Missing value in variable 0. Type a key to continue", "The variable y is missing at 2000.\n"},
        {{{3, 9}, {6, 0}}, MISSING, "Missing value in variable 4. Type a key to continue",
         "The variable z3 is missing at 2009.\n"},
        {{{6, 3}, {3, 10}}, MISSING, "Missing value in variable 7. Type a key to continue",
         "The variable z6 is missing at 2003.\n"},
        {{{7, 9}}, MISSING, "Missing value in variable 8. Type a key to continue", "The variable z7 is missing at 2009.\n"},
        {{{7, 5}, {2, 5}}, MISSING, "Missing value in variable 3. Type a key to continue",
         "The variable z2 is missing at 2005.\n"},
        // Missing up to the last observation read: the limits outrun the series.
        {{{5, 8}, {5, 9}, {5, 10}, {5, 11}}, MISSING, "Missing value in variable 6. Type a key to continue",
         "The variable z5 is missing from 2008 on: the regression limits run beyond its data.\n"},
        {{{7, 10}, {1, 11}}, MISSING, nullptr, nullptr},
        {{{2, 4}, {7, 9}}, -1.2e-6f, nullptr, nullptr},
        {{{0, 1}, {5, 2}}, -8e-7f, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        RegWorkspace w;
        std::vector<std::vector<double>> v(8);
        for (int t = 0; t < 12; ++t) {
            // Both formulas are plain integer cycles, so the data are the same on each run. For t
            // = 0 and j = 1 the regressor is 3 * 37 % 101 / 10 = 1.0.
            v[0].push_back(1.0 + 0.5 * t + ((t * 7) % 5) * 0.25);
            for (int j = 1; j <= 7; ++j) v[j].push_back(((t + 1) * (j + 2) * 37 % 101) / 10.0);
        }
        // The gaps are written over complete data, so a case differs from a usable equation just
        // at the observations it lists. Index 9 is the last year of the fit and index 10 the first
        // year after it.
        for (const auto& g : c.gaps) v[g.first][g.second] = c.value;
        w.put("y", v[0]);
        for (int j = 1; j <= 7; ++j) w.put("z" + std::to_string(j), v[j]);
        CmdStatus st;
        const std::string out = w.run("r y = z1, z2, z3, z4, z5, z6, z7", &st);
        if (c.message) {
            EXPECT_EQ(st, CMD_ERR);
            EXPECT_NE(out.find(c.message), std::string::npos) << c.message << "\n" << out;
            // The second search starts one character after the first hit, so it fails if another
            // variable is reported as well. Several cases have two gapped series, and one message
            // is expected.
            EXPECT_EQ(out.find("Missing value", out.find("Missing value") + 1), std::string::npos) << out;
            // The line that names the series and date must follow the message directly, with
            // nothing printed between them.
            EXPECT_NE(out.find(std::string(c.message) + "\n" + c.where), std::string::npos) << c.where << "\n" << out;
        } else {
            EXPECT_EQ(st, CMD_OK) << out;
            EXPECT_EQ(out.find("Missing value"), std::string::npos) << out;
            // The row of the last regressor shows that the regression ran through to its table:
            // seven series and the intercept make z7 the eighth coefficient.
            EXPECT_NE(out.find("  8 z7 "), std::string::npos) << out;
        }
        EXPECT_EQ(out.find("arithmetic exception"), std::string::npos) << out;
    }
}

TEST(Regression, DatesOutsideTheWorkspaceAreRefused) {
    struct Case {
        // The first date, the end of the fit and the end of the test period. The second row breaks
        // two rules, 1995 being also before 2000, and the workspace limit is the one reported.
        float a, b, c;
        const char* message;
    } cases[] = {
        {1990, 2009, 2011, "first date is before workspace begins"},
        {2000, 1995, 2011, "middle date is before workspace begins"},
        {2000, 2009, 2030, "last date is beyond the end of the workspace"},
        {2005, 2003, 2011, "middle date is before first date"},
        {2000, 2009, 2005, "last date is before middle date"},
    };
    for (const auto& c : cases) {
        RegWorkspace w;
        w.put("x", exx());
        w.put("y", exy());
        RegWorkspace::limits(c.a, c.b, c.c);
        CmdStatus st;
        std::string out = w.run("r y = x", &st);
        EXPECT_EQ(st, CMD_ERR);
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        // The dates are refused before any result series is stored.
        EXPECT_TRUE(w.get("resid").empty());
    }
}

TEST(Regression, NoDegreesOfFreedomLeavesThoseFiguresOut) {
    RegWorkspace w;
    w.put("x", exx());
    w.put("y", exy());
    // The t-values and the covariance table are requested on purpose. Without these switches their
    // absence from the output below would prove nothing.
    showtflag = 1;
    cmtype = 1;
    // Two observations for two coefficients: the line passes through both points and 2 - 2 = 0
    // degrees of freedom remain.
    RegWorkspace::limits(2000, 2001, 2001);
    CmdStatus st;
    std::string out = w.run("r y = x", &st);
    EXPECT_EQ(st, CMD_OK);
    EXPECT_NE(out.find("No degrees of freedom"), std::string::npos) << out;
    // Figures that would divide by zero must be left out, not printed as the text of a non-number.
    EXPECT_EQ(out.find("nan"), std::string::npos) << out;
    EXPECT_EQ(out.find("inf"), std::string::npos) << out;
    EXPECT_EQ(out.find("Variance-Covariance"), std::string::npos) << out;
    EXPECT_EQ(out.find("t-value  F-Stat"), std::string::npos) << out;
    EXPECT_EQ(regresulttext("rbarsq"), "NA");
    const auto rcoef = w.get("rcoef");
    EXPECT_NEAR(rcoef[2], 1.5, 1e-5);  // the line through the two points
    // The adjusted R-square would divide by the zero degrees of freedom, so its slot holds the
    // missing code, while the coefficients are still stored.
    EXPECT_TRUE(ismissing(rcoef[8]));
}

TEST(Regression, EquationsBeyondFiveHundredTermsAndSevenHundredCharacters) {
    RegWorkspace w(1999);
    // 520 regressors with pseudo-random values and y an exact combination of them.
    const int k = 520, T = 700;
    unsigned s = 12345;
    auto rnd = [&] {
        // Unsigned arithmetic wraps on overflow by definition, so the fixed start value yields the
        // same sequence on any platform with 32-bit unsigned integers.
        s = s * 1103515245u + 12345u;
        // Sixteen bits taken from the middle of the state are scaled to the range from -0.5 up to,
        // but not including, 0.5.
        return ((s >> 8) & 0xffff) / 65536.0 - 0.5;
    };
    std::vector<double> y(T, 1.0);
    std::string line = "y =";
    for (int j = 1; j <= k; ++j) {
        std::vector<double> v(T);
        for (auto& e : v) e = rnd();
        // The true coefficients repeat with period seven: 0.1 for v1, 0.6 for v6, 0 for v7, 0.1
        // again for v8. The intercept is the 1.0 that y starts with.
        for (int t = 0; t < T; ++t) y[t] += (j % 7) * 0.1 * v[t];
        w.put("v" + std::to_string(j), v);
        line += (j == 1 ? " v" : ",v") + std::to_string(j);
    }
    w.put("y", y);
    line += "\n";
    // Guards the purpose of the test: if the names were shortened, the command might no longer
    // pass 700 characters.
    ASSERT_GT(line.size(), 700u);
    RegWorkspace::limits(2000, 2000 + T - 1, 2000 + T - 1);
    w.cap.clear();
    ScriptText script(line);
    // The command function is called directly on a script stream, without w.run, so the capture is
    // cleared by hand just before.
    CmdSource src{script.fp};
    const CmdEntry* e = findcommand("r");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(rcmd(&src, *e), CMD_OK);
    // Detaches src from the stream that belongs to script before either object goes out of scope.
    src.fp = nullptr;
    const auto rcoef = w.get("rcoef");
    // 520 regressors and the intercept.
    EXPECT_EQ(rcoef[0], 521.0f);
    EXPECT_NEAR(rcoef[1], 1.0, 1e-3);
    for (int j = 1; j <= k; ++j) EXPECT_NEAR(rcoef[1 + j], (j % 7) * 0.1, 1e-3) << j;
    EXPECT_NE(w.cap.text().find("521 v520"), std::string::npos) << w.cap.text().substr(w.cap.text().size() > 3000 ? w.cap.text().size() - 3000 : 0);
}

TEST(Regression, LaggedDependentPredictions) {
    RegWorkspace w;
    std::vector<double> y = exy();
    w.put("y", y);
    // The fit starts in 2001 because the first observation, 2000, has no lagged value in the
    // workspace.
    RegWorkspace::limits(2001, 2009, 2011);
    CmdStatus st;
    std::string out = w.run("r y = y[1]", &st);
    ASSERT_EQ(st, CMD_OK);
    EXPECT_EQ(maxlagvar, 2);
    // With a lagged dependent variable the Durbin-Watson ratio is biased towards 2, so the display
    // gives Durbin's h in its place.
    EXPECT_NE(out.find("DurH"), std::string::npos) << out;
    EXPECT_EQ(out.find(" DW "), std::string::npos) << out;
    // Dropping the last value of one copy and the first of the other pairs y[i] with y[i + 1].
    // Positions 0 to 8 then stand for the fit years 2001 to 2009.
    std::vector<double> lagged(y.begin(), y.end() - 1), cur(y.begin() + 1, y.end());
    Line ref(lagged, cur, 0, 8);
    const auto predic = w.get("predic"), bpred = w.get("bpred");
    // 2010 uses the actual 2009, 2011 the predicted 2010.
    EXPECT_NEAR(predic[10], ref.a + ref.b * y[9], 1e-4);
    EXPECT_NEAR(predic[11], ref.a + ref.b * predic[10], 1e-4);
    // The base prediction starts from the actual first lag and then feeds itself.
    EXPECT_NEAR(bpred[1], ref.a + ref.b * y[0], 1e-4);
    EXPECT_NEAR(bpred[2], ref.a + ref.b * bpred[1], 1e-4);
    EXPECT_NEAR(bpred[11], ref.a + ref.b * bpred[10], 1e-4);
}

TEST(Regression, ForecastModeDepvarDecaysTheLastResidual) {
    RegWorkspace w;
    const auto x = exx(), y = exy();
    w.put("x", x);
    w.put("y", y);
    // Must be set before the regression runs, since it changes what that run stores in depvar
    // after the fit period.
    forecastmode = 1;
    CmdStatus st;
    std::string out = w.run("r y = x", &st);
    ASSERT_EQ(st, CMD_OK);
    EXPECT_EQ(out.find("Test period"), std::string::npos);
    Line ref(x, y, 0, 9);
    const double rho = 1 - ref.dw / 2;
    const auto depvar = w.get("depvar");
    // The decay starts from the residual of the last fit year, 2009.
    double e = ref.e[9];
    for (int t = 10; t < 12; ++t) {
        // Multiplied before use, so 2010 carries rho times the last residual and 2011 rho squared
        // times it.
        e *= rho;
        // The residual is subtracted because it is fitted minus actual: fitted minus residual
        // gives back a value on the scale of the actual series.
        EXPECT_NEAR(depvar[t], ref.a + ref.b * x[t] - e, 1e-5) << t;
    }
    EXPECT_FLOAT_EQ(depvar[9], static_cast<float>(y[9]));
}

TEST(Regression, ChowStatisticsFromSeparateFits) {
    const auto x = exx(), y = exy();
    {
        RegWorkspace w;
        w.put("x", x);
        w.put("y", y);
        // Announces three regressions to be compared. The next two r commands supply the parts and
        // the third the pooled fit, so the order of the runs matters.
        w.run("chow 3");
        RegWorkspace::limits(2000, 2004, 2004);
        w.run("r y = x");
        RegWorkspace::limits(2005, 2009, 2009);
        w.run("r y = x");
        RegWorkspace::limits(2000, 2009, 2009);
        std::string out = w.run("r y = x");
        Line a(x, y, 0, 4), b(x, y, 5, 9), p(x, y, 0, 9);
        // Two coefficients are restricted, which gives 2 in the numerator. The two parts use four
        // coefficients on ten observations, which leaves 10 - 4 = 6 in the denominator.
        const double f = ((p.ssr - a.ssr - b.ssr) / 2) / ((a.ssr + b.ssr) / 6);
        char want[64];
        std::snprintf(want, sizeof want, "The F statistic is %.4f", f);
        EXPECT_NE(out.find(want), std::string::npos) << out;
        EXPECT_NE(out.find("The F statistic is 0.2268"), std::string::npos) << out;
        EXPECT_NE(out.find("with 2 degrees of freedom in the numerator and 6 in the denominator."),
                  std::string::npos);
        // Printing the test empties the table, so a later regression is not drawn into this
        // comparison.
        EXPECT_EQ(chowtable.size, 0);
    }
    {
        // The predictive form: the first fit's own error variance in the denominator.
        RegWorkspace w;
        w.put("x", x);
        w.put("y", y);
        w.run("chow 2");
        RegWorkspace::limits(2000, 2007, 2007);
        w.run("r y = x");
        RegWorkspace::limits(2000, 2009, 2009);
        std::string out = w.run("r y = x");
        Line a(x, y, 0, 7), p(x, y, 0, 9);
        // The pooled fit adds two observations to the first, hence 2 in the numerator. The first
        // fit has eight observations and two coefficients, hence 8 - 2 = 6 in the denominator.
        const double f = ((p.ssr - a.ssr) / 2) / (a.ssr / 6);
        char want[64];
        std::snprintf(want, sizeof want, "The F statistic is %.4f", f);
        EXPECT_NE(out.find(want), std::string::npos) << out;
        EXPECT_NE(out.find("The F statistic is 0.2349"), std::string::npos) << out;
        EXPECT_NE(out.find("with 2 degrees of freedom in the numerator and 6 in the denominator."),
                  std::string::npos);
    }
    {
        // Two observations for two coefficients leave no error variance.
        RegWorkspace w;
        w.put("x", x);
        w.put("y", y);
        w.run("chow 2");
        RegWorkspace::limits(2000, 2001, 2001);
        w.run("r y = x");
        RegWorkspace::limits(2000, 2009, 2009);
        std::string out = w.run("r y = x");
        // The first fit is exact, so the predictive form has no variance to divide by. A message
        // replaces the statistic, and the table is still cleared.
        EXPECT_NE(out.find("Chow test period longer than number of parameters."), std::string::npos) << out;
        EXPECT_EQ(out.find("F statistic"), std::string::npos);
        EXPECT_EQ(chowtable.size, 0);
    }
}

TEST(Regression, ChowAndNormalityUsage) {
    RegWorkspace w;
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"chow", "Usage: chow <number>"},
        {"chow x", "Usage: chow <number>"},
        {"normality", "Usage is\n  normality  <yes | no | full>"},
        {"normality 3", "Usage is\n  normality  <yes | no | full>"},
    };
    for (const auto& c : cases) {
        CmdStatus st;
        std::string out = w.run(c.line, &st);
        EXPECT_EQ(st, CMD_ERR) << c.line;
        EXPECT_NE(out.find(c.message), std::string::npos) << c.line << out;
    }
    w.run("normality full");
    // The flag keeps the first letter of the chosen word.
    EXPECT_EQ(normalityflag, 'f');
    w.run("normality no");
    EXPECT_EQ(normalityflag, 'n');
    w.run("chow 4");
    EXPECT_EQ(chowtable.size, 4);
    // One regression has nothing to be compared with, so a count of 1 switches off the table of
    // four set up just before.
    w.run("chow 1");
    EXPECT_EQ(chowtable.size, 0);
}

TEST(Regression, JarqueBeraOfHandWorkedSamples) {
    RegWorkspace w;
    // +-1 alternating: no skew, kurtosis 1, so JB = n (1 - 3)^2 / 24 = n / 6.
    std::vector<float> two(12);
    for (int i = 0; i < 12; ++i) two[i] = i % 2 ? 1.0f : -1.0f;
    EXPECT_NEAR(jarquebera(12, two.data()), 2.0, 1e-6);
    // -1, 0, 1 four times each: mu2 = mu4 = 2/3, beta2 = 1.5, JB = 12 * 2.25 / 24.
    std::vector<float> three(12);
    for (int i = 0; i < 12; ++i) three[i] = static_cast<float>(i % 3 - 1);
    EXPECT_NEAR(jarquebera(12, three.data()), 1.125, 1e-6);
    // Residuals that do not vary give 0, not a division by zero.
    std::vector<float> flat(5, 0.5f);
    EXPECT_EQ(jarquebera(5, flat.data()), 0.0f);
    // The full setting makes jarquebera print its result as well as return it. The limits in the
    // expected line are those of chi-square with two degrees of freedom.
    normalityflag = 'f';
    w.cap.clear();
    jarquebera(12, two.data());
    EXPECT_NE(w.cap.text().find("Jarque-Bera test  = 2.000;  5% = 5.99  1% = 9.21"), std::string::npos)
        << w.cap.text();
}

TEST(Regression, PlaceZeroesWhatAFloatCannotCarry) {
    // 1e-39 is below the smallest normal float, about 1.18e-38, and 3.4e38 is just below the
    // largest. The first is to become 0 and the second to pass unchanged, as is the missing code.
    const float in[] = {1.5f, INFINITY, -INFINITY, NAN, 1e-39f, -1e-39f, 0.0f, MISSING, -2.5f, 3.4e38f};
    const float want[] = {1.5f, 0, 0, 0, 0, 0, 0, MISSING, -2.5f, 3.4e38f};
    float out[10];
    place(out, in, 0, 9);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], want[i]) << i;
    // The range is inclusive and counts in the source, while the target is filled from its start:
    // in[8] lands in out[0], replacing the 1.5 of the first call.
    place(out, in, 8, 9);
    EXPECT_EQ(out[0], -2.5f);
}
