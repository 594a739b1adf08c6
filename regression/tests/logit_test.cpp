// logit checked against a Newton iteration on the multinomial logit
// likelihood written here (weighted by the non-missing shares or choice
// counts of each observation), with the covariance from its Hessian, the
// delta-method covariance of the marginal effects by numerical derivatives,
// the calibrated constants in closed form, and the forecast built from them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "lang/options.h"
#include "regression/logit.h"
#include "regression/tests/regkit.h"
#include "series/missing.h"

namespace {

using Vec = std::vector<double>;

const Vec ks1 = {.318, .300, .257, .249, .209, .191, .173, .139, .135, .109, .108, .081};
const Vec ks2 = {.447, .429, .459, .417, .442, .425, .406, .424, .382, .387, .342, .355};
const Vec ks3 = {.235, .271, .284, .334, .349, .384, .421, .437, .483, .504, .550, .564};

// Three alternatives, the first normalized, the others each with a constant
// and x: coefficients (a0, a1) of alternative 2 and (a2, a3) of alternative 3.
struct Reference {
    double b[4] = {0, 0, 0, 0};
    double ll = 0;
    double V[4][4] = {};
};

double f32(double v) { return static_cast<float>(v); }

void shares(const double* b, double x, double P[3]) {
    const double v[3] = {0, b[0] + b[1] * x, b[2] + b[3] * x};
    const double M = std::max({0.0, v[1], v[2]});
    double s = 0;
    for (int m = 0; m < 3; ++m) s += (P[m] = std::exp(v[m] - M));
    for (int m = 0; m < 3; ++m) P[m] /= s;
}

void solve4(double A[4][4], double r[4]) {
    double a[4][5];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) a[i][j] = A[i][j];
        a[i][4] = r[i];
    }
    for (int c = 0; c < 4; ++c) {
        int p = c;
        for (int i = c + 1; i < 4; ++i)
            if (std::fabs(a[i][c]) > std::fabs(a[p][c])) p = i;
        for (int j = 0; j < 5; ++j) std::swap(a[c][j], a[p][j]);
        for (int i = 0; i < 4; ++i) {
            if (i == c) continue;
            const double f = a[i][c] / a[c][c];
            for (int j = c; j < 5; ++j) a[i][j] -= f * a[c][j];
        }
    }
    for (int i = 0; i < 4; ++i) r[i] = a[i][4] / a[i][i];
}

// Newton's method on sum_t sum_m y_tm log P_tm over the given observations;
// a NaN share is left out of its observation.
Reference newton(const Vec& x, const std::vector<Vec>& y) {
    Reference r;
    const size_t T = x.size();
    for (int it = 0; it < 100; ++it) {
        double g[4] = {}, H[4][4] = {};
        for (size_t t = 0; t < T; ++t) {
            const double xt = f32(x[t]);
            double P[3];
            shares(r.b, xt, P);
            double S = 0;
            for (int m = 0; m < 3; ++m)
                if (!std::isnan(y[m][t])) S += f32(y[m][t]);
            const double z[2] = {1.0, xt};
            for (int h = 1; h < 3; ++h) {
                const double yh = std::isnan(y[h][t]) ? 0.0 : f32(y[h][t]);
                for (int a = 0; a < 2; ++a) g[2 * (h - 1) + a] += (yh - P[h] * S) * z[a];
                for (int l = 1; l < 3; ++l)
                    for (int a = 0; a < 2; ++a)
                        for (int c = 0; c < 2; ++c)
                            H[2 * (h - 1) + a][2 * (l - 1) + c] += S * P[h] * ((h == l) - P[l]) * z[a] * z[c];
            }
        }
        if (it == 99) {
            // The inverse of the information matrix at the optimum.
            for (int j = 0; j < 4; ++j) {
                double e[4] = {0, 0, 0, 0};
                e[j] = 1;
                double A[4][4];
                for (int p = 0; p < 4; ++p)
                    for (int q = 0; q < 4; ++q) A[p][q] = H[p][q];
                solve4(A, e);
                for (int i = 0; i < 4; ++i) r.V[i][j] = e[i];
            }
            break;
        }
        solve4(H, g);
        for (int k = 0; k < 4; ++k) r.b[k] += g[k];
    }
    r.ll = 0;
    for (size_t t = 0; t < T; ++t) {
        double P[3];
        shares(r.b, f32(x[t]), P);
        for (int m = 0; m < 3; ++m)
            if (!std::isnan(y[m][t])) r.ll += f32(y[m][t]) * std::log(P[m]);
    }
    return r;
}

Vec xs() {
    Vec v;
    for (int i = 1; i <= 12; ++i) v.push_back(i);
    return v;
}

struct LogitFixture : ::testing::Test {
    RegWorkspace w;
    void SetUp() override {
        rhoadjflag = 1;
        forecastmode = 0;
        cmtype = 0;
        RegWorkspace::put("x", xs());
        RegWorkspace::put("s1", ks1);
        RegWorkspace::put("s2", ks2);
        RegWorkspace::put("s3", ks3);
        RegWorkspace::limits(2000, 2011, 2011);
    }
    void TearDown() override {
        rhoadjflag = 1;
        forecastmode = 0;
        cmtype = 0;
    }
    std::string script(const std::string& body, CmdStatus* status = nullptr) {
        std::ofstream("fit.add") << body;
        return w.run("add fit.add", status);
    }
    // The numbers after the name on coefficient line k of the report.
    static Vec coefline(const std::string& out, int k, const char* name) {
        const std::string key = "a" + std::to_string(k) + " " + name;
        const size_t at = out.find(key);
        Vec v;
        if (at == std::string::npos) return v;
        std::istringstream in(out.substr(at + key.size(), out.find('\n', at) - at - key.size()));
        double d;
        while (in >> d) v.push_back(d);
        return v;
    }
};

const char* kblock = "logit\nr s1\nr s2 = x\nr s3 = x\ndo\n";

TEST_F(LogitFixture, EstimateIsTheMaximumLikelihoodOfTheShares) {
    const Reference ref = newton(xs(), {ks1, ks2, ks3});
    // The maximum found here agrees with the published one.
    EXPECT_NEAR(-ref.ll, 12.199532, 1e-6);
    const double published[4] = {0.2132890, 0.0984968, -0.4981933, 0.1997370};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(ref.b[k], published[k], 1e-6);

    CmdStatus st;
    const std::string out = script(kblock, &st);
    ASSERT_EQ(st, CMD_OK) << out;
    EXPECT_NE(out.find("Multinomial Logit Model.\n"), std::string::npos);
    EXPECT_NE(out.find("Log-likelihood: = 12.199532\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Degrees of Freedom:  32\n"), std::string::npos);
    EXPECT_NE(out.find("Dependent Variable: s2\na0 intercept"), std::string::npos);
    EXPECT_NE(out.find("Dependent Variable: s3\na2 intercept"), std::string::npos);
    const char* names[4] = {"intercept", "x", "intercept", "x"};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const Vec v = coefline(out, k, names[k]);
        ASSERT_GE(v.size(), 3u) << out;
        EXPECT_NEAR(v[0], ref.b[k], 1e-5);
        // The coefficient's own standard deviation and t-statistic.
        const double sd = std::sqrt(ref.V[k][k]);
        EXPECT_NEAR(v[1], sd, 1e-5 * sd);
        EXPECT_NEAR(v[2], ref.b[k] / sd, 1e-5);
        EXPECT_NEAR(regresults["beta" + std::to_string(k + 1)], ref.b[k], 1e-5);
    }
    const double sdpub[4] = {1.56720, 0.24513, 1.69851, 0.25151};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(coefline(out, k, names[k])[1], sdpub[k], 1e-5);
    EXPECT_EQ(regresults["ncoef"], 4.0f);
    EXPECT_NEAR(regresults["logl"], 12.199532, 1e-5);

    // Stored series: the predicted shares add up to 1 every year, the
    // residuals are fitted minus actual, depvar is the actual share and the
    // dynamic prediction is missing without a lagged share.
    std::vector<std::vector<float>> pred, dep, res, bp;
    for (int m = 1; m <= 3; ++m) {
        pred.push_back(RegWorkspace::get("predic" + std::to_string(m)));
        dep.push_back(RegWorkspace::get("depvar" + std::to_string(m)));
        res.push_back(RegWorkspace::get("resid" + std::to_string(m)));
        bp.push_back(RegWorkspace::get("bpred" + std::to_string(m)));
        ASSERT_FALSE(pred.back().empty());
        ASSERT_FALSE(dep.back().empty());
        ASSERT_FALSE(res.back().empty());
        ASSERT_FALSE(bp.back().empty());
    }
    const std::vector<Vec> s = {ks1, ks2, ks3};
    for (int t = 0; t < 12; ++t) {
        double P[3];
        shares(ref.b, t + 1, P);
        EXPECT_NEAR(pred[0][t] + pred[1][t] + pred[2][t], 1.0, 1e-6);
        for (int m = 0; m < 3; ++m) {
            EXPECT_NEAR(pred[m][t], P[m], 2e-6);
            EXPECT_EQ(dep[m][t], static_cast<float>(s[m][t]));
            EXPECT_NEAR(res[m][t], pred[m][t] - static_cast<float>(s[m][t]), 1e-6);
            EXPECT_TRUE(ismissing(bp[m][t]));
        }
    }
    // The block is cleared after the command.
    EXPECT_EQ(logitdata.X, nullptr);
    EXPECT_EQ(logitdata.b, nullptr);
    EXPECT_EQ(logitdata.fvec, nullptr);
}

// The calibrated constants solve P = Y at every fit period: in closed form
// c_m = log(y_m / y_1) - b'x_m. Their rho is the least-squares slope of each
// constant on its previous value.
double closedrho(const Reference& ref, int alt) {
    Vec c;
    const std::vector<Vec> s = {ks1, ks2, ks3};
    for (int t = 0; t < 12; ++t) {
        const double u = ref.b[2 * (alt - 2)] + ref.b[2 * (alt - 2) + 1] * (t + 1);
        c.push_back(std::log(f32(s[alt - 1][t]) / f32(s[0][t])) - u);
    }
    double sx = 0, sy = 0, sxy = 0, sxx = 0;
    const double n = 11;
    for (int t = 1; t < 12; ++t) {
        sx += c[t - 1];
        sy += c[t];
        sxy += c[t - 1] * c[t];
        sxx += c[t - 1] * c[t - 1];
    }
    return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

TEST_F(LogitFixture, CalibrationRhoAndTheSwitch) {
    const Reference ref = newton(xs(), {ks1, ks2, ks3});
    const std::string out = script(kblock);
    const Vec a0 = coefline(out, 0, "intercept"), a2 = coefline(out, 2, "intercept");
    ASSERT_EQ(a0.size(), 5u) << out;
    ASSERT_EQ(a2.size(), 5u) << out;
    EXPECT_EQ(a0[3], 0.0);
    EXPECT_NEAR(a0[4], closedrho(ref, 2), 0.01);
    EXPECT_NEAR(a2[4], closedrho(ref, 3), 0.01);
    EXPECT_NEAR(a0[4], -0.8616, 0.01);
    EXPECT_NEAR(a2[4], -0.8526, 0.01);

    std::string bad = w.run("logit rhoadj off");
    EXPECT_EQ(rhoadjflag, 0);
    const std::string off = script(kblock);
    EXPECT_EQ(coefline(off, 0, "intercept")[4], 0.0);
    EXPECT_EQ(coefline(off, 2, "intercept")[4], 0.0);
    w.run("logit rhoadj \"yes\"");
    EXPECT_EQ(rhoadjflag, 1);
    CmdStatus st;
    bad = w.run("logit rhoadj 5", &st);
    EXPECT_EQ(st, CMD_ERR);
    EXPECT_NE(bad.find("Error:  in \"logit rhoadj\" command, the next word must be [yes | no].\n"), std::string::npos);
    EXPECT_EQ(rhoadjflag, 1);
}

TEST_F(LogitFixture, TheNormalizedEquationMayComeAnywhere) {
    const Reference ref = newton(xs(), {ks1, ks2, ks3});
    for (const char* block : {"logit\nr s2 = x\nr s1\nr s3 = x\ndo\n", "logit\nr s2 = x\nr s3 = x\nr s1\ndo\n"}) {
        SCOPED_TRACE(block);
        CmdStatus st;
        const std::string out = script(block, &st);
        ASSERT_EQ(st, CMD_OK) << out;
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(regresults["beta" + std::to_string(k + 1)], ref.b[k], 1e-5);
        EXPECT_NE(out.find("Dependent Variable: s2\na0 intercept"), std::string::npos);
        const std::vector<float> p1 = RegWorkspace::get("predic1");
        double P[3];
        shares(ref.b, 1, P);
        EXPECT_NEAR(p1[0], P[0], 2e-6);  // alternative 1 is the normalized one
    }
}

// Shares with a missing value and choice counts: the estimate must be the
// maximum of the likelihood that the command states, which a gradient of
// (P - y) x does not reach unless each observation's terms sum to 1.
TEST_F(LogitFixture, MissingSharesAndChoiceCountsReachTheMaximum) {
    struct Case {
        const char* name;
        std::vector<Vec> y;
    };
    const double nan = std::nan("");
    std::vector<Vec> missing = {ks1, ks2, ks3};
    missing[1][3] = nan;
    missing[2][7] = nan;
    std::vector<Vec> counts = {ks1, ks2, ks3};
    const double n[12] = {40, 55, 61, 38, 70, 52, 45, 66, 58, 49, 63, 41};
    for (auto& s : counts)
        for (int t = 0; t < 12; ++t) s[t] = std::round(s[t] * n[t]);
    for (const Case& c : {Case{"missing", missing}, Case{"counts", counts}}) {
        SCOPED_TRACE(c.name);
        const Reference ref = newton(xs(), c.y);
        for (int m = 0; m < 3; ++m) {
            Vec v = c.y[m];
            for (double& e : v)
                if (std::isnan(e)) e = MISSING;
            RegWorkspace::put("s" + std::to_string(m + 1), v);
        }
        CmdStatus st;
        const std::string out = script(std::string("logit rhoadj no\n") + kblock, &st);
        ASSERT_EQ(st, CMD_OK) << out;
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(regresults["beta" + std::to_string(k + 1)], ref.b[k], 2e-5) << k;
        EXPECT_NEAR(regresults["logl"], -ref.ll, 1e-4 * std::fabs(ref.ll));
        const char* names[4] = {"intercept", "x", "intercept", "x"};
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(coefline(out, k, names[k])[1], std::sqrt(ref.V[k][k]), 1e-4 * std::sqrt(ref.V[k][k]));
    }
}

// The likelihood and its gradient at utilities next to the missing value:
// a term worth about 1 must count as about 1.
TEST(LogitLikelihood, UtilitiesNearTheMissingValueAndTheGradient) {
    EXPECT_EQ(safeexpd(-1e-6), -1e-6);
    EXPECT_NEAR(logitexp(-1e-6), 1.0 - 1e-6, 1e-12);
    EXPECT_GT(logitexp(1000), 1e307);
    EXPECT_GT(logitexp(-1000), 0.0);
    EXPECT_EQ(safelogd(0.0), -1e-6);

    // Two observations, two alternatives, one coefficient on a constant.
    Matrix<double> X(2, 1), Y(2, 2), H;
    Vector<int> eqstart(2, 1);
    eqstart[1] = 1;
    eqstart[2] = 1;
    X[1][1] = 1;
    X[2][1] = 1;
    const double y[2][2] = {{0.4, 0.6}, {3.0, static_cast<double>(MISSING)}};
    for (int t = 0; t < 2; ++t)
        for (int m = 0; m < 2; ++m) Y[t + 1][m + 1] = y[t][m];
    LogitData d;
    d.T = 2;
    d.X = &X;
    d.Y = &Y;
    d.H = &H;
    d.eqstart = &eqstart;
    Vector<double> b(1, 1), g(1, 1);
    for (double bv : {-1e-6, -0.9e-6, 0.7, -2.0}) {
        SCOPED_TRACE(bv);
        b[1] = bv;
        const double lse = std::log(1.0 + std::exp(bv));
        const double ll = 0.4 * (0 - lse) + 0.6 * (bv - lse) + 3.0 * (0 - lse);
        EXPECT_NEAR(logitll(b, d), -ll, 1e-12);
        // Against a central difference of the likelihood itself.
        logitgrad(b, g, d);
        const double h = 1e-5;
        b[1] = bv + h;
        const double up = logitll(b, d);
        b[1] = bv - h;
        const double dn = logitll(b, d);
        EXPECT_NEAR(g[1], (up - dn) / (2 * h), 1e-7);
    }
}

// With cmtype 1 the covariance of each share's marginal effects is the delta
// method's G V G', G the Jacobian of the effects by the coefficients.
TEST_F(LogitFixture, MarginalEffectCovariances) {
    const Reference ref = newton(xs(), {ks1, ks2, ks3});
    cmtype = 1;
    CmdStatus st;
    const std::string out = script(kblock, &st);
    ASSERT_EQ(st, CMD_OK) << out;
    const double xbar = 6.5;
    const int owner[4] = {2, 2, 3, 3};
    auto effect = [&](const double* b, int i, int k) {
        double P[3];
        shares(b, xbar, P);
        return P[i - 1] * ((i == owner[k]) - P[owner[k] - 1]) * b[k];
    };
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        double G[4][4];
        for (int k1 = 0; k1 < 4; ++k1)
            for (int k2 = 0; k2 < 4; ++k2) {
                double bp[4], bm[4];
                const double h = 1e-6;
                for (int q = 0; q < 4; ++q) bp[q] = bm[q] = ref.b[q];
                bp[k2] += h;
                bm[k2] -= h;
                G[k1][k2] = (effect(bp, i, k1) - effect(bm, i, k1)) / (2 * h);
            }
        const std::string title =
            i == 1 ? "Marginal effects for normalized equation.\n" : "Marginal effects for equation s" + std::to_string(i) + "\n";
        const size_t at = out.find(title);
        ASSERT_NE(at, std::string::npos) << out;
        std::istringstream in(out.substr(at + title.size()));
        for (int r = 0; r < 4; ++r) {
            int ri, one;
            in >> ri >> one;
            ASSERT_EQ(ri, r + 1);
            for (int c = 0; c < 4; ++c) {
                double want = 0;
                for (int p = 0; p < 4; ++p)
                    for (int q = 0; q < 4; ++q) want += G[r][p] * ref.V[p][q] * G[c][q];
                double got;
                in >> got;
                EXPECT_NEAR(got, want, 1e-6 + 1e-4 * std::fabs(want)) << r << " " << c;
            }
        }
    }
}

// In forecast mode the test period of depvar carries the predicted shares,
// the last calibrated constants added with their decay by rho.
TEST_F(LogitFixture, ForecastWithCalibratedConstants) {
    RegWorkspace::limits(2000, 2009, 2011);
    forecastmode = 1;
    CmdStatus st;
    const std::string out = script(kblock, &st);
    ASSERT_EQ(st, CMD_OK) << out;
    const Vec ks[3] = {ks1, ks2, ks3};
    Vec x10 = xs();
    x10.resize(10);
    std::vector<Vec> y10;
    for (const Vec& s : ks) y10.push_back(Vec(s.begin(), s.begin() + 10));
    const Reference ref = newton(x10, y10);
    // Constants at the last fit period and their rho, from the closed form.
    double cT[2], rho[2];
    for (int a = 0; a < 2; ++a) {
        Vec c;
        for (int t = 0; t < 10; ++t)
            c.push_back(std::log(f32(ks[a + 1][t]) / f32(ks[0][t])) - ref.b[2 * a] - ref.b[2 * a + 1] * f32(t + 1));
        cT[a] = c[9];
        double sx = 0, sy = 0, sxy = 0, sxx = 0;
        for (int t = 1; t < 10; ++t) {
            sx += c[t - 1];
            sy += c[t];
            sxy += c[t - 1] * c[t];
            sxx += c[t - 1] * c[t - 1];
        }
        rho[a] = std::clamp((9 * sxy - sx * sy) / (9 * sxx - sx * sx), -0.99, 0.99);
    }
    for (int m = 1; m <= 3; ++m) {
        SCOPED_TRACE(m);
        const std::vector<float> dep = RegWorkspace::get("depvar" + std::to_string(m));
        const std::vector<float> pred = RegWorkspace::get("predic" + std::to_string(m));
        ASSERT_FALSE(dep.empty());
        for (int t = 0; t < 10; ++t) EXPECT_EQ(dep[t], static_cast<float>(ks[m - 1][t]));
        for (int t = 10; t < 12; ++t) {
            const int h = t - 10;
            const double x = t + 1;
            const double v[3] = {0, ref.b[0] + ref.b[1] * x + cT[0] * std::pow(rho[0], h),
                                 ref.b[2] + ref.b[3] * x + cT[1] * std::pow(rho[1], h)};
            const double s = std::exp(v[0]) + std::exp(v[1]) + std::exp(v[2]);
            EXPECT_NEAR(dep[t], std::exp(v[m - 1]) / s, 5e-4);
            double P[3];
            shares(ref.b, x, P);
            EXPECT_NEAR(pred[t], P[m - 1], 1e-5);
        }
    }
}

TEST_F(LogitFixture, TwoFitPeriodsGiveRhoZeroWithANote) {
    RegWorkspace::limits(2000, 2001, 2003);
    CmdStatus st;
    const std::string out = script(kblock, &st);
    ASSERT_EQ(st, CMD_OK) << out;
    EXPECT_NE(out.find("Note:  with two or fewer fit periods the rho of the calibrated constants is taken as 0.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(coefline(out, 0, "intercept")[4], 0.0);
    EXPECT_EQ(out.find("nan"), std::string::npos) << out;
}

}  // namespace

namespace {
std::string repeat(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line;
    return s;
}

// Blocks that are refused: each gives its message and -1, estimates nothing
// and stores no series.
TEST_F(LogitFixture, RefusedBlocks) {
    const std::string longexpr = "(" + repeat("x+", 399) + "x)";
    struct Case {
        const char* name;
        std::string body;
        const char* message;
    };
    const Case cases[] = {
        {"two normalized", "logit\nr s1\nr s2\nr s3 = x\ndo\n",
         "Error:  in logit function, parameters for one equation\n must be normalized to zero.\n"},
        {"none normalized", "logit\nr s2 = x\nr s3 = x\ndo\n",
         "Error:  in logit function, parameters for one equation\n must be normalized to zero.\n"},
        {"quiet is quit", "logit\nr s1\nr s2 = x\nquiet\nr s3 = x\ndo\n", ""},
        {"only the normalized", "logit\n\"the base alone\nr s1\ndo\n",
         "\nError:  in logit command, no equation has parameters to estimate besides the normalized one.\n"},
        {"61 equations", "logit\n" + repeat("r s2 = x\n", 61) + "do\n",
         "Error:  type too many equations in logit regression.\nError:  in logit command.\n"},
        {"over 500 series", "logit\nr s1\n" + repeat("r s2 = x, x, x, x, x, x, x, x, x, x\n", 46) + "do\n",
         "Error:  type too many series in logit regression.\nError:  in logit command.\n"},
        {"over 3500 characters", "logit\nr s1\n" + repeat("r s2 = " + longexpr + "\n", 5) + "do\n",
         "Error:  type too much expression text in logit regression.\nError:  in logit command.\n"},
        {"no do", "logit\nr s1\nr s2 = x\n", "\nError:  the logit block ended before \"do\".\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.run("f predic1 = 7");
        CmdStatus st;
        const std::string out = script(c.body, &st);
        EXPECT_EQ(st, CMD_ERR) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_EQ(out.find("Iteration 1"), std::string::npos) << out;
        EXPECT_EQ(regresulttext("ncoef"), "0");
        EXPECT_EQ(RegWorkspace::get("predic1")[0], 7.0f);
        EXPECT_EQ(logitdata.X, nullptr);
    }
    // Exactly 60 equations are accepted by the reader (the estimate itself
    // is not the point here: the block is ended by two normalized ones).
    CmdStatus st;
    const std::string out = script("logit\nr s1\nr s3\n" + repeat("r s2 = x\n", 58) + "do\n", &st);
    EXPECT_NE(out.find("must be normalized to zero"), std::string::npos) << out;
    EXPECT_EQ(out.find("too many equations"), std::string::npos) << out;

    w.run("limits 1990 2000 2000");
    const std::string early = w.run("logit", &st);
    EXPECT_EQ(st, CMD_ERR);
    EXPECT_NE(early.find("\nError:  in logit command, first date is before workspace begins.\n"), std::string::npos);
}
}  // namespace

namespace {
// A lagged share among the right-hand variables: the estimate is a maximum of
// the likelihood, and in the test period the lag is the alternative's own
// prediction once it reaches into that period, in predic and bpred alike.
TEST_F(LogitFixture, LaggedShareFollowsItsOwnPrediction) {
    RegWorkspace::limits(2001, 2009, 2011);
    CmdStatus st;
    const std::string out = script("logit\nr s1\nr s2 = x, s2[1]\nr s3 = x\ndo\n", &st);
    ASSERT_EQ(st, CMD_OK) << out;
    ASSERT_EQ(regresults["ncoef"], 5.0f);
    double b[5];
    for (int k = 0; k < 5; ++k) b[k] = regresults["beta" + std::to_string(k + 1)];
    auto probs = [&](double x, double lag, double P[3]) {
        const double v[3] = {0, b[0] + b[1] * x + b[2] * lag, b[3] + b[4] * x};
        const double s = std::exp(v[0]) + std::exp(v[1]) + std::exp(v[2]);
        for (int m = 0; m < 3; ++m) P[m] = std::exp(v[m]) / s;
    };
    // The gradient of the likelihood at the printed estimate vanishes (up to
    // the float rounding of the stored coefficients).
    const Vec ks[3] = {ks1, ks2, ks3};
    double g[5] = {};
    for (int t = 1; t <= 9; ++t) {
        const double x = t + 1, lag = f32(ks2[t - 1]);
        double P[3];
        probs(x, lag, P);
        const double z2[3] = {1, x, lag}, z3[2] = {1, x};
        for (int a = 0; a < 3; ++a) g[a] += (f32(ks2[t]) - P[1]) * z2[a];
        for (int a = 0; a < 2; ++a) g[3 + a] += (f32(ks3[t]) - P[2]) * z3[a];
    }
    for (double gk : g) EXPECT_NEAR(gk, 0.0, 2e-4);

    const std::vector<float> p2 = RegWorkspace::get("predic2"), bp2 = RegWorkspace::get("bpred2"),
                             bp1 = RegWorkspace::get("bpred1");
    double P[3];
    probs(11, f32(ks2[9]), P);  // 2010: the lag still reads the actual 2009 share
    EXPECT_NEAR(p2[10], P[1], 2e-6);
    probs(12, p2[10], P);  // 2011: the lag is the 2010 prediction
    EXPECT_NEAR(p2[11], P[1], 2e-6);
    double Pactual[3];
    probs(12, f32(ks2[10]), Pactual);
    EXPECT_GT(std::fabs(Pactual[1] - P[1]), 1e-3);
    for (int t = 1; t < 12; ++t) {
        EXPECT_EQ(bp2[t], p2[t]) << t;
        EXPECT_TRUE(ismissing(bp1[t]));
    }
}
}  // namespace

namespace {
// The save-file block: "intercept" first even without a constant in the
// first equation, the other names once in byte order, each row holding its
// own equation's coefficients and 0 for the names it does not use; a
// dependent name without digits gets the number 1.
TEST_F(LogitFixture, SaveFileBlockLayout) {
    RegWorkspace::put("base", ks1);
    RegWorkspace::put("z", {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8});
    rhoadjflag = 0;
    CmdStatus st;
    const std::string out = script("save l.sav\nlogit\nr s2 = ! x\nr base\nr s3 = z, x\ndo\nsave off\n", &st);
    ASSERT_EQ(st, CMD_OK) << out;
    std::ifstream in("l.sav");
    std::stringstream text;
    text << in.rdbuf();
    const std::string f = text.str();
    ASSERT_NE(f.find("# Dependent variables:    base  s2  s3  \n# Independent variables:  intercept  x  z  \n"),
              std::string::npos)
        << f;
    EXPECT_NE(f.find("3 4 2011\n"), std::string::npos) << f;
    double b[4];
    for (int k = 0; k < 4; ++k) b[k] = static_cast<float>(regresults["beta" + std::to_string(k + 1)]);
    // Coefficients: a0 x (s2), a1 intercept, a2 z, a3 x (s3).
    char want[400];
    std::snprintf(want, sizeof want,
                  "base 1  a 4\n 1 2 3 4\n%9.5f %15.10f %15.10f %15.10f %15.10f \n"
                  "s 2  a 4\n 1 2 3 4\n%9.5f %15.10f %15.10f %15.10f %15.10f \n"
                  "s 3  a 4\n 1 2 3 4\n%9.5f %15.10f %15.10f %15.10f %15.10f \n\n",
                  0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, b[0], 0.0, 0.0, 0.0, b[1], b[3], b[2], 0.0);
    EXPECT_NE(f.find(want), std::string::npos) << f << "\n" << want;
}
}  // namespace
