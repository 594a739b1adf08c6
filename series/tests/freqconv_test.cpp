// Conversion to lower frequencies (blocks reduced to one value) and to higher
// frequencies (cubics through cumulated or level source values), against
// values worked out by hand and against the averages they must keep.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "series/freqconv.h"
#include "series/tests/atexpr.h"

namespace {
const float MISS = MISSING;

}  // namespace

TEST(ConvDown, BlocksReducedInPlace) {
    AtFixture f(16);
    // One block whole, one with a missing quarter, one all missing, then
    // four trailing zeros that are no data.
    f.put("q", 4, {4, 8, 6, 2, 1, MISS, 3, 5, MISS, MISS, MISS, MISS, 0, 0, 0, 0});
    f.put("w", 4, {2, -0.000005f, 4, 6, -5, -3, -4, -8});
    f.put("z", 4, std::vector<float>(16, 0.0f));
    f.put("t", 4, {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0});
    struct Case {
        const char* expr;
        char missmode;
        std::vector<float> want;
    } cases[] = {
        {"@qtoa(q)", 'y', {5, 3, MISS, MISS, MISS, MISS, MISS, MISS, MISS, MISS, MISS, MISS, 0, 0, 0, 0}},
        // Missing blocks give 0 when missing values are off (series read then
        // hold no missing codes, but an expression still may).
        {"@qtoa(q * 0 + ?)", 'n', {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"@qtoas(q)", 'y', {20, 9, MISS, MISS}},
        {"@qtoamax(q)", 'y', {8, 5, MISS, MISS}},
        {"@qtoamin(q)", 'y', {2, 1, MISS, MISS}},
        // The last value is copied as it is, even a missing one.
        {"@qtoae(q)", 'y', {2, 5, MISS, MISS}},
        {"@qtoae(q * 0 + ?)", 'n', {MISS, MISS, MISS, MISS, 0, 0}},
        {"@qtos(q)", 'y', {6, 4, 1, 4, MISS, MISS, MISS, MISS, MISS, MISS, MISS, MISS, 0, 0, 0, 0}},
        {"@qtoss(q)", 'y', {12, 8, 1, 8, MISS, MISS}},
        {"@qtosmax(q)", 'y', {8, 6, 1, 5, MISS}},
        {"@qtosmin(q)", 'y', {4, 2, 1, 3, MISS}},
        {"@qtose(q)", 'y', {8, 2, MISS, 5, MISS}},
        // -0.000005 lies in the wider missing band of the conversions.
        {"@qtoa(w)", 'y', {4, -5, MISS, MISS, MISS, MISS, MISS, MISS}},
        {"@qtoamax(w)", 'y', {6, -3}},
        {"@qtoamin(w)", 'y', {2, -8}},
        // All zeros: one value of length 1, no complete block.
        {"@qtoa(z)", 'y', {MISS, 0, 0, 0}},
        {"@qtoa(z)", 'n', {0, 0, 0, 0}},
        {"@qtoa(t)", 'y', {2.5f, 6.5f, MISS, MISS, MISS, MISS, MISS, MISS, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        missmode = c.missmode;
        AtEval r = f.eval(c.expr);
        EXPECT_EQ(r.code, RHS_EOL) << c.expr << r.out;
        expectseries(r.v, c.want, std::string(c.expr) + " missing " + c.missmode);
    }
}

TEST(ConvDown, MembersBlockLengthsAndFrequencies) {
    AtFixture f(24);
    std::vector<float> m(24);
    for (int i = 0; i < 24; ++i) m[static_cast<size_t>(i)] = static_cast<float>(i + 1);
    f.put("m", 12, m);
    struct Case {
        const char* name;
        int freq;
        std::vector<float> want;
    } cases[] = {
        {"qtoa", 1, {2.5f, 6.5f}},     {"qtoae", 1, {4, 8}},       {"qtoamax", 1, {4, 8}},
        {"qtoamin", 1, {1, 5}},        {"qtoas", 1, {10, 26}},     {"qtos", 2, {1.5f, 3.5f}},
        {"qtose", 2, {2, 4}},          {"qtosmax", 2, {2, 4}},     {"qtosmin", 2, {1, 3}},
        {"qtoss", 2, {3, 7}},          {"mtoq", 4, {2, 5, 8, 11}}, {"mtoqe", 4, {3, 6, 9}},
        {"mtoqmax", 4, {3, 6}},        {"mtoqmin", 4, {1, 4}},     {"mtoqs", 4, {6, 15}},
        {"mtoa", 1, {6.5f, 18.5f, MISS}}, {"mtoae", 1, {12, 24, MISS}},  {"mtoamax", 1, {12, 24}},
        {"mtoamin", 1, {1, 13}},       {"mtoas", 1, {78, 222, MISS}},
    };
    for (const auto& c : cases) {
        AtEval r = f.eval(std::string("@") + c.name + "(m)");
        EXPECT_EQ(r.code, RHS_EOL) << c.name;
        EXPECT_EQ(r.freq, c.freq) << c.name;
        EXPECT_EQ(r.text, std::string("@") + c.name + "(m)");
        expectseries(r.v, c.want, c.name);
    }
}

TEST(ConvUp, PeriodAveragesFollowTheCumulatedCubic) {
    AtFixture f(16);
    f.put("h", 1, {100, 200, 300});
    AtEval r = f.eval("@atoq(h)");
    EXPECT_EQ(r.freq, 4);
    // The cumulated values 0, 100, 300, 600 lie on C(t) = 50 t^2 + 50 t; a
    // quarter takes four times the growth of C over it.
    auto C = [](double t) { return 50 * t * t + 50 * t; };
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(r.v[static_cast<size_t>(k)], 4 * (C((k + 1) / 4.0) - C(k / 4.0)), 1e-3) << k;
    for (int k = 12; k < 16; ++k) EXPECT_TRUE(ismissing(r.v[static_cast<size_t>(k)])) << k;

    f.put("c", 1, {MISS, 100, 100, 100});
    r = f.eval("@atoq(c)");
    expectseries(r.v, {MISS, MISS, MISS, MISS, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100}, "constant", 1e-4);
}

TEST(ConvUp, SubPeriodsAverageToTheSource) {
    AtFixture f(40);
    const std::vector<float> s = {100, 150, 130, 200, 180, 90};
    f.put("a", 1, s);
    f.put("h", 2, s);
    f.put("q", 4, s);
    struct Case {
        const char* expr;
        int F;
        int freq;
    } cases[] = {{"@atoq(a)", 4, 4}, {"@stoq(h)", 2, 4}, {"@qtom(q)", 3, 12}};
    for (const auto& c : cases) {
        AtEval r = f.eval(c.expr);
        EXPECT_EQ(r.freq, c.freq) << c.expr;
        for (size_t i = 0; i < s.size(); ++i) {
            double sum = 0;
            for (int k = 0; k < c.F; ++k) sum += r.v[i * static_cast<size_t>(c.F) + static_cast<size_t>(k)];
            EXPECT_NEAR(sum / c.F, s[i], 1e-3) << c.expr << " period " << i;
        }
        EXPECT_TRUE(ismissing(r.v[s.size() * static_cast<size_t>(c.F)])) << c.expr;
    }
}

TEST(ConvUp, EndOfPeriodLevels) {
    AtFixture f(20);
    f.put("a", 1, {10, 20, 40, 80});
    AtEval r = f.eval("@atoqe(a)");
    EXPECT_EQ(r.freq, 4);
    // Newton's form of the cubic through (0, 10), (1, 20), (2, 40), (3, 80).
    auto p = [](double x) { return 10 + 10 * x + 5 * x * (x - 1) + 10 * x * (x - 1) * (x - 2) / 6; };
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(ismissing(r.v[static_cast<size_t>(k)])) << k;
    for (int k = 3; k <= 15; ++k)
        EXPECT_NEAR(r.v[static_cast<size_t>(k)], p((k - 3) / 4.0), 1e-4) << k;
    for (int k = 16; k < 20; ++k) EXPECT_TRUE(ismissing(r.v[static_cast<size_t>(k)])) << k;

    f.put("q", 4, {3, 6, 9, 12});
    r = f.eval("@qtome(q)");
    EXPECT_EQ(r.freq, 12);
    // A straight line stays one: month k (from the first quarter's end) is 3 + k.
    for (int k = 2; k <= 11; ++k) EXPECT_NEAR(r.v[static_cast<size_t>(k)], 3.0 + (k - 2), 1e-4) << k;
}

TEST(ConvUp, TooFewValuesGiveMissing) {
    AtFixture f(12);
    f.put("two", 1, {5, 6});
    f.put("three", 1, {MISS, 5, 6, 7});
    f.put("none", 1, {});
    struct Case {
        const char* expr;
        char missmode;
        bool any;
    } cases[] = {
        {"@atoq(two)", 'y', false},  {"@atoq(none)", 'y', false},     {"@atoqe(three)", 'y', false},
        {"@qtome(two)", 'y', false}, {"@stoq(none)", 'y', false},     {"@atoq(three)", 'y', true},
        // The missing code whatever the missing mode says.
        {"@atoq(?)", 'n', false},    {"@atoqe(two + ?)", 'n', false},
    };
    for (const auto& c : cases) {
        missmode = c.missmode;
        AtEval r = f.eval(c.expr);
        EXPECT_EQ(r.code, RHS_EOL) << c.expr;
        int present = 0;
        for (float v : r.v) present += ismissing(v) ? 0 : 1;
        EXPECT_EQ(present > 0, c.any) << c.expr;
        if (!c.any) {
            EXPECT_EQ(present, 0) << c.expr;
        }
    }
}

TEST(ConvUp, NoWindowPastTheBuffer) {
    // A full workspace: the quarters run out of room long before the years do.
    AtFixture f(MAXOBS);
    std::vector<float> ones(MAXOBS, 100.0f);
    f.put("a", 1, ones);
    f.put("i", 4, std::vector<float>(MAXOBS, 1.0f));
    struct Case {
        const char* expr;
        int lastwritten;  // the window that would write position 1999 is not formed
        float fill;
    } cases[] = {{"@atoq(a)", 1995, MISS}, {"@atoqe(a)", 1998, MISS}, {"@qtom(a)", 1997, MISS}, {"@atoqi(a, i)", 1995, 0.0f}};
    for (const auto& c : cases) {
        AtEval r = f.eval(c.expr);
        ASSERT_EQ(r.code, RHS_EOL) << c.expr << r.out;
        // The last indicator window reaches index 1999, where no observation
        // is: only that it was formed is checked.
        if (c.fill == 0.0f)
            EXPECT_NE(r.v[static_cast<size_t>(c.lastwritten)], 0.0f) << c.expr;
        else
            EXPECT_NEAR(r.v[static_cast<size_t>(c.lastwritten)], 100.0, 1e-2) << c.expr;
        for (int k = c.lastwritten + 1; k < MAXOBS; ++k)
            EXPECT_EQ(r.v[static_cast<size_t>(k)], c.fill) << c.expr << " at " << k;
    }
}

TEST(ConvUp, AlongAnIndicator) {
    AtFixture f(16);
    f.put("a", 1, {100, 200, 300});
    f.put("one", 4, std::vector<float>(16, 2.0f));
    AtEval plain = f.eval("@atoq(a)");
    AtEval r = f.eval("@atoqi(a, one)");
    EXPECT_EQ(r.code, RHS_EOL) << r.out;
    EXPECT_EQ(r.freq, 4);
    for (int k = 0; k < 12; ++k) EXPECT_NEAR(r.v[static_cast<size_t>(k)], plain.v[static_cast<size_t>(k)], 1e-3) << k;
    for (int k = 12; k < 16; ++k) EXPECT_EQ(r.v[static_cast<size_t>(k)], 0.0f) << k;

    // A rising indicator moves the quarters but keeps each year's average.
    f.put("up", 4, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    r = f.eval("@atoqi(a, up)");
    for (int y = 0; y < 3; ++y) {
        const size_t b = static_cast<size_t>(4 * y);
        EXPECT_NEAR((r.v[b] + r.v[b + 1] + r.v[b + 2] + r.v[b + 3]) / 4, 100.0 * (y + 1), 1e-2) << y;
    }

    // Too few source values: nothing but zeros.
    f.put("two", 1, {5, 6});
    r = f.eval("@atoqi(two, one)");
    for (float v : r.v) EXPECT_EQ(v, 0.0f);

    // An indicator that sums to zero over a year cannot carry the source.
    f.put("gap", 4, {1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1});
    r = f.eval("@atoqi(a, gap)");
    EXPECT_NE(r.code, RHS_EOL);
    EXPECT_EQ(r.out.substr(0, 48), "Indicator shorter than source.\n\nError in inint.\n");
}

TEST(FreqConv, SyntaxMessages) {
    AtFixture f(8);
    f.put("a", 1, {1, 2, 3});
    struct Case {
        const char* expr;
        const char* message;
    } cases[] = {
        {"@qtoa(a", "syntax error in conversion function"},
        {"@mtoqs a", "syntax error in conversion function"},
        {"@qtose(a, 2)", "syntax error in conversion function"},
        {"@atoq(a, 1)", "syntax error in interpolation function"},
        {"@qtome a", "syntax error in interpolation function"},
        {"@atoqi(a)", "\nError in inint.\n"},
        {"@atoqi(a, a, a)", "\nError in inint.\n"},
    };
    for (const auto& c : cases) {
        AtEval r = f.eval(c.expr);
        EXPECT_NE(r.code, RHS_EOL) << c.expr;
        EXPECT_NE(r.code, 0) << c.expr;
        EXPECT_EQ(r.out.substr(0, std::string(c.message).size()), c.message) << c.expr << "\n" << r.out;
    }
}

TEST(FreqConv, LagrangeWeights) {
    // Nodes at uneven places: the weights still reproduce any cubic.
    const double t[4] = {0, 1.5, 2, 5};
    for (double x : {-1.0, 0.0, 0.7, 1.5, 3.2, 6.0}) {
        double w[4];
        ASSERT_EQ(lagweights(x, t, w), 0);
        double one = 0, cube = 0;
        for (int i = 0; i < 4; ++i) {
            one += w[i];
            cube += w[i] * (t[i] * t[i] * t[i] - 2 * t[i]);
        }
        EXPECT_NEAR(one, 1.0, 1e-12) << x;
        EXPECT_NEAR(cube, x * x * x - 2 * x, 1e-9) << x;
    }
    const double close[4] = {0, 1, 1.00000005, 3};
    double w[4];
    EXPECT_EQ(lagweights(0.5, close, w), -1);
}
