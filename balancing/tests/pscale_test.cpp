// Scaling to control totals: the case table of the proportional and the
// right-direction routines (expected values worked out by hand), their float
// forms, the numerical check with its Cancel, and the case texts.
#include <gtest/gtest.h>

#include <cctype>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "balancing/pscale.h"
#include "balancing/tests/balkit.h"

namespace {

// A 1-based vector with a sentinel in the unused element 0.
std::vector<double> onebased(const std::vector<double>& v) {
    std::vector<double> x{-777.0};
    x.insert(x.end(), v.begin(), v.end());
    return x;
}

std::vector<int16_t> all(size_t n) {
    std::vector<int16_t> l;
    for (size_t i = 1; i <= n; ++i) l.push_back(static_cast<int16_t>(i));
    return l;
}

struct Case {
    const char* what;
    std::vector<double> in;
    double control;
    std::vector<double> want;
    int code;
    double factor;
    double tol;
};

// Test names and failure reports show the case's description, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

template <typename C>
std::string casename(const ::testing::TestParamInfo<C>& info) {
    std::string s;
    for (const char* p = info.param.what; *p; ++p) s += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return s;
}

class PscaleTable : public ::testing::TestWithParam<Case> {};

TEST_P(PscaleTable, ScalesAsWorkedOutByHand) {
    BalScope scope;
    const Case& c = GetParam();
    std::vector<double> x = onebased(c.in);
    const auto list = all(c.in.size());
    double factor = -5;
    const int code = pscale(x.data(), static_cast<int16_t>(c.in.size()), list.data(),
                            static_cast<int16_t>(list.size()), c.control, factor);
    EXPECT_EQ(code, c.code) << c.what;
    EXPECT_NEAR(factor, c.factor, 1e-12) << c.what;
    EXPECT_EQ(x[0], -777.0) << c.what;
    for (size_t i = 0; i < c.want.size(); ++i) EXPECT_NEAR(x[i + 1], c.want[i], c.tol) << c.what << " element " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PscaleTable,
    ::testing::Values(
        // f = (12 - 6) / 6 = 1: every magnitude doubles.
        Case{"proportional", {1, 2, 3}, 12, {2, 4, 6}, PSCALE_ABS, 1.0, 1e-12},
        // The sum already is the control: nothing moves.
        Case{"already equal", {-1, 4}, 3, {-1, 4}, PSCALE_OK, 0.0, 0},
        // 12 > sum + abssum = 10: order-keeping, weights 3 and 6, D = 9.
        Case{"order-keeping, weights keep order", {-2, 5}, 12, {1, 11}, PSCALE_OK, 0.0, 1e-12},
        // control = sum + abssum: f = 1, the negative element ends at zero.
        Case{"negatives to zero", {-2, 5}, 10, {0, 10}, PSCALE_NEGZERO, 1.0, 1e-12},
        // Weights 11 and 2 would reverse the pair; bent by 1/r with
        // 5.5^(1/r) = 40/18 (r about 2.1349) both end at 10.
        Case{"bent weights", {-10, 1}, 20, {10, 10}, PSCALE_OK, 0.0, 1e-6},
        // Zero control: weights 4 and 5, D = -7: 3 - 28/9 and 4 - 35/9.
        Case{"zero control", {3, 4}, 0, {-1.0 / 9, 1.0 / 9}, PSCALE_ZEROCTRL, 0.0, 1e-12},
        // One working element takes the whole gap.
        Case{"one negative element", {-3}, 5, {5}, PSCALE_OK, 0.0, 1e-12},
        // Nothing to scale to a non-zero control: an error, nothing changed.
        Case{"all zero", {0, 0, 0}, 5, {0, 0, 0}, PSCALE_ERROR, 0.0, 0},
        // Negative control over positives: in the mirrored values (-3, -1),
        // weights (4, 2) bend until 2^(1/r) = 5/3; both end at -2.
        Case{"negative control", {1, 3}, -4, {-2, -2}, PSCALE_OK, 0.0, 1e-6},
        // All negative, control above zero would flip them: order-keeping,
        // X = (-4, -1), weights (5, 2), D = 11, pair term -3/11 + 3/7 > 0
        // so bent until 2.5^(1/r) = 7/4; both end at 3.
        Case{"all negative to positive", {-4, -1}, 6, {3, 3}, PSCALE_OK, 0.0, 1e-6}),
    casename<Case>);

TEST(Pscale, SkipsListEntriesOutsideTheVector) {
    BalScope scope;
    auto x = onebased({1, 2, 3});
    const std::vector<int16_t> list{0, 1, 4, 3, -2};
    double f = 0;
    // Elements 1 and 3 (sum 4) to 8: f = 1; element 2 is not listed.
    EXPECT_EQ(pscale(x.data(), 3, list.data(), 5, 8.0, f), PSCALE_ABS);
    EXPECT_EQ(x, onebased({2, 2, 6}));
}

TEST(Pscale, ExactZeroMovesATinyStepThatTheFloatFormDrops) {
    BalScope scope;
    auto x = onebased({0, 2});
    const auto list = all(2);
    double f = 0;
    EXPECT_EQ(pscale(x.data(), 2, list.data(), 2, 4.0, f), PSCALE_ABS);
    EXPECT_EQ(x[1], 1e-100);
    EXPECT_EQ(x[2], 4.0);

    std::vector<float> v{9.0f, 0.0f, 2.0f};
    float ff = 0;
    EXPECT_EQ(pscalefloat(v.data(), 2, list.data(), 2, 4.0f, ff), PSCALE_ABS);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_EQ(v[2], 4.0f);
    EXPECT_EQ(ff, 1.0f);
    EXPECT_EQ(v[0], 9.0f);
}

TEST(Pscale, OrderKeepingKeepsRankAndReachesTheControl) {
    BalScope scope;
    const std::vector<std::vector<double>> inputs{
        {-5, -1, 2, 8}, {-100, 0.5, 1, 3, -2}, {7, -7, 7, -7, 1}, {-1e6, 1, 2, 3}, {-3, 1, 1, 1, 1, 1, 1, 1}};
    for (const auto& in : inputs) {
        double sum = 0, abssum = 0;
        for (double v : in) sum += v, abssum += std::fabs(v);
        const double control = sum + abssum + 50;  // above: the absolute method would flip signs
        std::vector<double> x{0};
        x.insert(x.end(), in.begin(), in.end());
        const auto list = all(in.size());
        double f = 0;
        const int n = static_cast<int>(in.size());
        ASSERT_EQ(pscale(x.data(), static_cast<int16_t>(n), list.data(), static_cast<int16_t>(n), control, f), PSCALE_OK);
        double got = 0;
        for (int i = 1; i <= n; ++i) got += x[static_cast<size_t>(i)];
        EXPECT_NEAR(got, control, 1e-9 * std::fabs(control));
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                if (in[static_cast<size_t>(i)] < in[static_cast<size_t>(j)]) {
                    EXPECT_LE(x[static_cast<size_t>(i) + 1], x[static_cast<size_t>(j) + 1] + 1e-9);
                }
            }
        }
    }
}

TEST(Pscale, ZeroControlWarningListsTheElements) {
    BalScope scope;
    auto x = onebased({3, 4});
    const auto list = all(2);
    double f = 0;
    pscale(x.data(), 2, list.data(), 2, 0.0, f);
    EXPECT_EQ(scope.text(),
              "Warning:  vector elements are not zero, but control is zero.\n"
              "1 (     3.00000000), 2 (     4.00000000), \n"
              "control:       0.00000000\n");
}

TEST(Pscale, NoBracketFallsBackToUniformWeights) {
    BalScope scope;
    // Zero control over (-1, 5): D = -4 and the pair term 1.5 - 4/8 > 0 asks
    // for bending, but the weights 2^(1/r) < 6^(1/r) never decrease, so no r
    // changes the sign of the objective: each element moves by D / 2.
    auto x = onebased({-1, 5});
    const auto list = all(2);
    double f = 0;
    EXPECT_EQ(pscale(x.data(), 2, list.data(), 2, 0.0, f), PSCALE_ZEROCTRL);
    EXPECT_NEAR(x[1], -3.0, 1e-12);
    EXPECT_NEAR(x[2], 3.0, 1e-12);
    EXPECT_EQ(scope.text(),
              "Warning:  vector elements are not zero, but control is zero.\n"
              "1 (    -1.00000000), 2 (     5.00000000), \n"
              "control:       0.00000000\n"
              "Warning:  in pscale, trouble finding bracket for solution.\n"
              "x0 = -1.000000 (Element 1, value -1.000000), w0 = 2.000000\n"
              "x1 = 5.000000 (Element 2, value 5.000000), w1 = 6.000000\n"
              "ctrl = 0.000000\n"
              "Employ uniform weights in place of proportional weights.\n");
}

TEST(Pscale, AllZeroWarns) {
    BalScope scope;
    auto x = onebased({0, 0});
    const auto list = all(2);
    double f = 0;
    EXPECT_EQ(pscale(x.data(), 2, list.data(), 2, 5.0, f), PSCALE_ERROR);
    EXPECT_EQ(scope.text(), "Warning:  vector elements are zero, but control is not zero.\n");
}

TEST(PscaleCheck, CancelStopsBeforeAnythingChanges) {
    BalScope scope(/*cancel=*/true);
    auto x = onebased({1, 2, 3});
    const auto list = all(3);
    double f = 0;
    std::feraiseexcept(FE_OVERFLOW);
    EXPECT_EQ(pscale(x.data(), 3, list.data(), 3, 12.0, f), PSCALE_CANCEL);
    EXPECT_EQ(x, onebased({1, 2, 3}));
    EXPECT_EQ(scope.text(), "Error:  numerical error in proportional scaling routine.\n");
    ASSERT_EQ(scope.questions().size(), 1u);
    EXPECT_EQ(scope.questions()[0].first, "Error:  in proportional scaling routine.");
    EXPECT_EQ(scope.questions()[0].second, "Error");
    EXPECT_EQ(fpstatus() & FPE_REPORTED, 0u);

    // The float form's own first check: -1.
    std::vector<float> v{0, 1, 2, 3};
    float ff = 0;
    std::feraiseexcept(FE_DIVBYZERO);
    EXPECT_EQ(pscalefloat(v.data(), 3, list.data(), 3, 12.0f, ff), PSCALE_ERROR);
    EXPECT_EQ(v, (std::vector<float>{0, 1, 2, 3}));
}

TEST(PscaleCheck, OkGoesOnWithTheWork) {
    BalScope scope;
    auto x = onebased({1, 2, 3});
    const auto list = all(3);
    double f = 0;
    std::feraiseexcept(FE_INVALID);
    EXPECT_EQ(pscale(x.data(), 3, list.data(), 3, 12.0, f), PSCALE_ABS);
    EXPECT_EQ(x, onebased({2, 4, 6}));
    EXPECT_EQ(scope.questions().size(), 1u);
}

TEST(Pscalefloat, HoldsMagnitudesBeyondTheLargestFloat) {
    BalScope scope;
    // f = 3e38 / 6e38 = 0.5: 3e38 becomes 4.5e38, beyond any float.
    std::vector<float> v{0, 3e38f, -3e38f};
    const auto list = all(2);
    float f = 0;
    EXPECT_EQ(pscalefloat(v.data(), 2, list.data(), 2, 3e38f, f), PSCALE_ABS);
    EXPECT_EQ(v[1], FLT_MAX);
    EXPECT_NEAR(v[2], -1.5e38f, 1e32);
    EXPECT_EQ(f, 0.5f);
    EXPECT_EQ(fpstatus() & FPE_REPORTED, 0u);
}

TEST(Pscalepow, HoldsTheExponentInRange) {
    EXPECT_DOUBLE_EQ(pscalepow(2, 0.5), std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(pscalepow(10, 1000), 1e308);
    EXPECT_DOUBLE_EQ(pscalepow(10, -1000), 1e-307);
    EXPECT_TRUE(std::isfinite(pscalepow(1.0 + 1e-15, 1e300)));
    EXPECT_EQ(pscalepow(1, 5), 1.0);
}

struct RdCase {
    const char* what;
    std::vector<double> in;
    double control;
    std::vector<double> want;
    int code;
    double factor;
};

void PrintTo(const RdCase& c, std::ostream* os) { *os << c.what; }

class RdscaleTable : public ::testing::TestWithParam<RdCase> {};

TEST_P(RdscaleTable, ScalesAsWorkedOutByHand) {
    BalScope scope;
    const RdCase& c = GetParam();
    std::vector<double> x = onebased(c.in);
    const auto list = all(c.in.size());
    double factor = -5;
    const int n = static_cast<int>(c.in.size());
    EXPECT_EQ(rdscaledouble(x.data(), static_cast<int16_t>(n), list.data(), static_cast<int16_t>(n), c.control, factor),
              c.code)
        << c.what;
    EXPECT_NEAR(factor, c.factor, 1e-5) << c.what;
    for (size_t i = 0; i < c.want.size(); ++i) EXPECT_NEAR(x[i + 1], c.want[i], 1e-5) << c.what << " element " << i + 1;
    EXPECT_EQ(x[0], -777.0);
    EXPECT_EQ(scope.text(), "") << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RdscaleTable,
    ::testing::Values(
        // P = 2, N = -1: s = (sqrt 17 + 3) / 4.
        RdCase{"mixed signs", {2, -1}, 3, {3.5615528, -0.5615528}, RDSCALE_DONE, 1.7807764},
        RdCase{"already equal", {1, 2}, 3, {1, 2}, PSCALE_OK, 0},
        RdCase{"positives only", {1, 3}, 8, {2, 6}, RDSCALE_DONE, 2},
        // Only positives and a negative control: s = 0, the elements become 0.
        RdCase{"positives, negative control", {1, 3}, -4, {0, 0}, RDSCALE_DONE, 0},
        // No positive element: s = N / T = -0.5.
        RdCase{"negatives only", {-2, -3}, 10, {4, 6}, RDSCALE_DONE, -0.5},
        RdCase{"all zero", {0, 0}, 1, {0, 0}, PSCALE_ERROR, 0},
        // A zero element with P > 0 stays zero (0 / s).
        RdCase{"zero element", {0, 2}, 4, {0, 4}, RDSCALE_DONE, 2}),
    casename<RdCase>);

TEST(Rdscale, FloatFormCopiesBack) {
    BalScope scope;
    std::vector<float> v{5, 2, -1, 7};
    const std::vector<int16_t> list{1, 2};
    float f = 0;
    EXPECT_EQ(rdscale(v.data(), 3, list.data(), 2, 3.0f, f), RDSCALE_DONE);
    EXPECT_NEAR(v[1], 3.5615528f, 1e-5);
    EXPECT_NEAR(v[2], -0.5615528f, 1e-5);
    EXPECT_EQ(v[3], 7.0f);
    EXPECT_EQ(v[0], 5.0f);
    EXPECT_NEAR(f, 1.7807764f, 1e-6);
}

TEST(Scalemsg, TextsAndOutcomes) {
    struct M {
        int code;
        const char* text;
        int result;
    };
    const M table[] = {
        {-1, "Error:  in scaling routine.\n", -1},
        {0, "", 0},
        {20, "", 20},
        {22,
         "\nThe control total is equal to the sum of the elements and\n"
         "the sum of the absolute values of the elements.\n"
         "\nThe negative elements become zero and their rank order is changed.\n",
         22},
        {25,
         "The control total is less than zero and all of the elelments are greater than\n"
         "or equal to zero.\nThe positive elements become negative.\n",
         25},
        {27,
         "The control total is zero and either all of the elements positive or\n"
         "all of the elements are negative.\nAll of the elements become zero.\n",
         27},
        {28, "The control total is zero but the elements are not zero\n", 0},
        {30, "", 0},
        {99, "", 99},
    };
    for (const M& m : table) {
        BalScope scope;
        EXPECT_EQ(scalemsg(m.code), m.result) << m.code;
        EXPECT_EQ(scope.text(), m.text) << m.code;
    }
}

}  // namespace
