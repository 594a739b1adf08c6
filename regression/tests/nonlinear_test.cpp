// nl and nlp checked against least squares computed here by Gauss-Newton in
// double precision, with the standard errors from the analytic Jacobian, and
// their failure paths: nothing is stored after a failed statement, bad counts,
// steps and short input are refused, and Escape keeps the best point.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "command/tests/testkit.h"
#include "regression/nonlinear.h"
#include "regression/tests/regkit.h"
#include "series/missing.h"

namespace {

using Vec = std::vector<double>;

const Vec kx = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const Vec ky = {2.70, 3.64, 4.92, 6.64, 8.96, 12.10, 16.33, 22.05, 29.76, 40.17};

// y = a0 exp(a1 x) over the data as floats, as the workspace holds them.
double ssr(double a0, double a1) {
    double s = 0;
    for (size_t t = 0; t < kx.size(); ++t) {
        const double f = static_cast<float>(a0 * std::exp(a1 * static_cast<float>(kx[t])));
        const double d = f - static_cast<float>(ky[t]);
        s += d * d;
    }
    return s;
}

// The least-squares point by Gauss-Newton.
void gaussnewtonpoint(double& a0, double& a1) {
    a0 = 2;
    a1 = 0.3;
    for (int it = 0; it < 50; ++it) {
        double jtj[2][2] = {}, jtr[2] = {};
        for (size_t t = 0; t < kx.size(); ++t) {
            const double e = std::exp(a1 * kx[t]);
            const double j0 = e, j1 = a0 * kx[t] * e, r = ky[t] - a0 * e;
            jtj[0][0] += j0 * j0;
            jtj[0][1] += j0 * j1;
            jtj[1][1] += j1 * j1;
            jtr[0] += j0 * r;
            jtr[1] += j1 * r;
        }
        const double det = jtj[0][0] * jtj[1][1] - jtj[0][1] * jtj[0][1];
        a0 += (jtj[1][1] * jtr[0] - jtj[0][1] * jtr[1]) / det;
        a1 += (jtj[0][0] * jtr[1] - jtj[0][1] * jtr[0]) / det;
    }
}

// Standard deviations at (a0, a1): s2 (J'J)^-1 with s2 = SSR / (T - 2).
void stddevs(double a0, double a1, double& sd0, double& sd1) {
    double jtj[2][2] = {};
    for (double x : kx) {
        const double e = std::exp(a1 * x);
        jtj[0][0] += e * e;
        jtj[0][1] += e * a0 * x * e;
        jtj[1][1] += a0 * x * e * a0 * x * e;
    }
    const double det = jtj[0][0] * jtj[1][1] - jtj[0][1] * jtj[0][1];
    const double s2 = ssr(a0, a1) / 8;
    sd0 = std::sqrt(s2 * jtj[1][1] / det);
    sd1 = std::sqrt(s2 * jtj[0][0] / det);
}

struct NlFixture : ::testing::Test {
    RegWorkspace w;
    void SetUp() override {
        RegWorkspace::put("x", kx);
        RegWorkspace::put("y", ky);
        RegWorkspace::limits(2000, 2009, 2009);
    }
    std::string script(const std::string& body, CmdStatus* status = nullptr) {
        std::ofstream("fit.add") << body;
        return w.run("add fit.add", status);
    }
    // The number printed after a label on the line of parameter i.
    static std::vector<double> paramline(const std::string& out, int i) {
        std::string key = "    a" + std::to_string(i) + "    ";
        size_t at = out.find(key);
        std::vector<double> v;
        if (at == std::string::npos) return v;
        std::istringstream in(out.substr(at + key.size(), out.find('\n', at) - at - key.size()));
        double d;
        while (in >> d) v.push_back(d);
        return v;
    }
};

TEST_F(NlFixture, ExponentialByBothMethodsReachesLeastSquares) {
    double l0, l1;
    gaussnewtonpoint(l0, l1);
    EXPECT_NEAR(l0, 1.99972, 1e-4);
    EXPECT_NEAR(l1, 0.300015, 1e-5);
    for (const char* cmd : {"nl", "nlp"}) {
        SCOPED_TRACE(cmd);
        CmdStatus st;
        const std::string out =
            script(std::string(cmd) + " y = a0*@exp(a1*x)\n2\n1 0.1\n0.01 0.001\nf after = 5\n", &st);
        EXPECT_EQ(st, CMD_OK) << out;
        const std::vector<float> rc = RegWorkspace::get("rcoef");
        ASSERT_FALSE(rc.empty());
        const double a0 = rc[1], a1 = rc[2];
        EXPECT_NEAR(a0, l0, 0.002);
        EXPECT_NEAR(a1, l1, 0.0002);
        EXPECT_EQ(rc[0], 2.0f);
        EXPECT_EQ(rc[3], 0.0f);
        EXPECT_EQ(rc[4], 0.0f);
        // SEE from the residuals at the stored point.
        const double see = std::sqrt(ssr(a0, a1) / 10);
        EXPECT_NEAR(rc[5], see, 2e-5);
        EXPECT_LT(rc[5], 0.003);
        EXPECT_EQ(rc[6], 1.0f);
        EXPECT_NEAR(regresults["beta1"], a0, 1e-6);
        EXPECT_NEAR(regresults["see"], rc[5], 1e-7);
        // The report's standard deviations from 5-point derivatives against
        // the analytic Jacobian at the same point.
        double sd0, sd1;
        stddevs(a0, a1, sd0, sd1);
        const auto p0 = paramline(out, 0), p1 = paramline(out, 1);
        ASSERT_EQ(p0.size(), 3u) << out;
        ASSERT_EQ(p1.size(), 3u) << out;
        EXPECT_NEAR(p0[2], sd0, 0.02 * sd0);
        EXPECT_NEAR(p1[2], sd1, 0.02 * sd1);
        EXPECT_NEAR(p0[1], a0 / p0[2], 0.01 * p0[1]);
        // The statements after the command run as usual: the reader was put back.
        EXPECT_FALSE(RegWorkspace::get("after").empty());
        if (std::string(cmd) == "nl") {
            // rho = 1 - DW/2 of the residuals at the point.
            double sdd = 0, s = 0, prev = 0;
            for (size_t t = 0; t < kx.size(); ++t) {
                const float f = static_cast<float>(a0 * std::exp(a1 * kx[t]));
                const float r = f - static_cast<float>(ky[t]);
                s += static_cast<double>(r) * r;
                if (t > 0) sdd += (static_cast<double>(r) - prev) * (static_cast<double>(r) - prev);
                prev = r;
            }
            EXPECT_NEAR(rc[7], 1 - 0.5 * sdd / s, 0.02);
            EXPECT_NEAR(regresults["dw"], sdd / s, 0.04);
            EXPECT_EQ(regresults.count("rho"), 1u);
        } else {
            EXPECT_EQ(rc[7], 1.0f);
            EXPECT_NEAR(rc[11], p0[1], 0.01 * p0[1]);
            EXPECT_NEAR(rc[12], p1[1], 0.01 * p1[1]);
            EXPECT_EQ(regresults.count("rho"), 0u);
        }
    }
}

TEST_F(NlFixture, LinearModelGivesOrdinaryLeastSquares) {
    // Closed form for y on x with a constant.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t t = 0; t < kx.size(); ++t) {
        const double yv = static_cast<float>(ky[t]);
        sx += kx[t];
        sy += yv;
        sxx += kx[t] * kx[t];
        sxy += kx[t] * yv;
    }
    const double b = (10 * sxy - sx * sy) / (10 * sxx - sx * sx), a = (sy - b * sx) / 10;
    for (const char* cmd : {"nl", "nlp"}) {
        SCOPED_TRACE(cmd);
        CmdStatus st;
        const std::string out = script(std::string(cmd) + " y = a0 +\n a1*x\n2\n0 1\n0.01 0.001\n", &st);
        EXPECT_EQ(st, CMD_OK) << out;
        const std::vector<float> rc = RegWorkspace::get("rcoef");
        ASSERT_FALSE(rc.empty());
        EXPECT_NEAR(rc[1], a, 0.01);
        EXPECT_NEAR(rc[2], b, 0.002);
        // depvar and predic belong to an evaluation at (or next to) the estimate.
        const std::vector<float> dep = RegWorkspace::get("depvar");
        EXPECT_FLOAT_EQ(dep[3], static_cast<float>(ky[3]));
    }
}

TEST_F(NlFixture, LastAndZeroTargets) {
    // "last": the expression at the last fit observation; "zero": its sum over
    // the fit range. Both have their minimum at a0 = 3 here.
    struct Case {
        const char* text;
        double minimum;  // the objective at a0 = 3
    };
    const Case cases[] = {{"last = (a0-3)*(a0-3) + 1 + 0*x", 1.0}, {"zero = (a0-3)*(a0-3) + 0.5", 5.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CmdStatus st;
        const std::string out = script(std::string("nl ") + c.text + "\n1\n0\n0.5\n", &st);
        EXPECT_EQ(st, CMD_OK) << out;
        const std::vector<float> rc = RegWorkspace::get("rcoef");
        ASSERT_FALSE(rc.empty());
        EXPECT_NEAR(rc[1], 3.0, 0.05);
        const double a = rc[1];
        const double obj = (std::string(c.text).rfind("last", 0) == 0) ? (a - 3) * (a - 3) + 1
                                                                      : 10 * ((a - 3) * (a - 3) + 0.5);
        EXPECT_NEAR(obj, c.minimum, 0.01);
        EXPECT_NEAR(rc[3], std::sqrt(obj / 10), 1e-4);
        const std::vector<float> dep = RegWorkspace::get("depvar"), pred = RegWorkspace::get("predic"),
                                 res = RegWorkspace::get("resid");
        for (int t = 0; t < 10; ++t) {
            EXPECT_EQ(dep[t], 0.0f);
            EXPECT_EQ(res[t], pred[t]);
        }
    }
}

TEST_F(NlFixture, FailuresStoreNothingAndNeverHang) {
    struct Case {
        const char* body;
        const char* message;
    };
    const std::string longtext = "nl y = a0*x" + [] {
        std::string s;
        for (int i = 0; i < 120; ++i) s += " + 0*x +\n";
        return s;
    }() + "0\n1\n1\n0.1\n";
    const Case cases[] = {
        {"nl y = a0*@exp(a1*nosuch)\n2\n1 0.1\n0.01 0.001\n", "Error encountered. Escaping\n"},
        {"nlp y = a0*@exp(a1*nosuch)\n2\n1 0.1\n0.01 0.001\n", "Error encountered. Escaping.\n"},
        {"nl nosuch = a0*x\n1\n1\n0.5\n", "Error encountered. Escaping\n"},
        {"nl y a0*x\n1\n1\n0.5\n", "= sign expected\n"},
        {"nl y = a0*x\n21\n", "Error:  in nl command, the number of parameters must be 1 to 20.\n"},
        {"nlp y = a0*x\n22\n", "Error:  in nlp command, the number of parameters must be 1 to 21.\n"},
        {"nlp y = a0*x\ntwo\n", "Error:  in nlp command, number of parameters not read correctly.\n"},
        {"nl y = a0*x\n2\n1 0.1\n0.01 0\n", "Error:  in nl command, the step size of a1 is 0.\n"},
        {"nl y = a0*x\n2\n1 0.1\n0.01\n", "Error:  in nl command, the input ended after 1 of 2 numbers.\n"},
        {"nlp y = a0*x\n2\n1\n", "Error:  in nlp command, the input ended after 1 of 2 numbers.\n"},
        {"nlp zero = a0\n1\n1\n0.5\n", "Error:  in nlp command, the objective keeps falling along a direction.\n"},
        {"nl zero = a0\n1\n1\n0.5\n", "Error:  in nl command, the objective keeps falling: no minimum found.\n"},
        {"nl\n1\n1\n0.5\n", "Error encountered. Escaping\n"},
        {longtext.c_str(), "Error:  in nl command, the statements are longer than 998 characters.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        clearregresults(regresults);
        CmdStatus st;
        const std::string out = script(c.body, &st);
        EXPECT_EQ(st, CMD_ERR) << out;
        EXPECT_NE(out.find(c.message), std::string::npos) << out;
        EXPECT_TRUE(RegWorkspace::get("rcoef").empty());
        EXPECT_TRUE(RegWorkspace::get("predic").empty());
        EXPECT_EQ(regresults.count("ncoef"), 0u);
    }
}

TEST_F(NlFixture, EscapeKeepsTheBestVertex) {
    // Run the handler on the rest of the command line as the loop would hand
    // it over, with Escape already held: one step, then the results.
    std::ofstream("rest.add") << " y = a0*@exp(a1*x)\n2\n1 0.1\n0.01 0.001\n";
    CmdSource src;
    src.fp = std::fopen("rest.add", "r");
    ASSERT_NE(src.fp, nullptr);
    resetinput();
    boxinput = 'n';
    HeadlessHost::pressEscape();
    const CmdStatus st = nlcmd(&src, *findcommand("nl"));
    w.cap.h.clearEscape();
    std::fclose(src.fp);
    EXPECT_EQ(st, CMD_OK);
    const std::vector<float> rc = RegWorkspace::get("rcoef");
    ASSERT_FALSE(rc.empty());
    // A point of the first simplex or of its first step, lower than the start,
    // whose objective is the stored SEE.
    EXPECT_LT(ssr(rc[1], rc[2]), ssr(1, 0.1));
    EXPECT_NEAR(rc[5], std::sqrt(ssr(rc[1], rc[2]) / 10), 1e-3 * rc[5]);
    EXPECT_LT(nlevals, 20);
}

}  // namespace
