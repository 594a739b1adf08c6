// @mean, @stdev, @ma, @yoy, @ggr, @max, @min, @if, @cum and @peak against
// values worked out by hand, and the messages of their failures.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "series/tests/atexpr.h"

namespace {
const float M = MISSING;

// a = 1, 2, 3.5, 2.25, 7 over 1990-1994.
struct Annual : AtFixture {
    // The five values fill the workspace, so index 0 is 1990 and index 4 is 1994.
    Annual() : AtFixture(5) { put("a", 1, {1, 2, 3.5f, 2.25f, 7}); }
};
}  // namespace

TEST(AtStats, StatisticsOverTheWholeWorkspace) {
    // The fixture leaves the fdates range unset, so a result that is one number is written to all
    // five observations.
    Annual f;
    f.put("m", 1, {1, M, 3, 5, M});
    f.put("e", 1, {4, 4, 4, 4, 4});
    // The sum is divided by n - 1, here 4, which gives about 2.329.
    const float sd = static_cast<float>(std::sqrt(21.7 / 4));  // squares of a - 3.15 sum to 21.7
    // Missing values are left out of the mean and deviation: m leaves 1, 3 and 5, so the mean is 3
    // and the deviation sqrt(8 / 2) = 2. A single observation has deviation 0, while a range with
    // no values gives missing. A moving average is stricter, as one missing value in its window
    // makes it missing. With weights, the last one belongs to the current observation: 0.25 * 1 +
    // 0.75 * 2 = 1.75. The maximum of m - 9 is -4, which a search starting from 0 would miss.
    struct Case {
        const char* expr;
        std::vector<float> want;
    } cases[] = {
        {"@mean(a, 1990, 1994)", {3.15f, 3.15f, 3.15f, 3.15f, 3.15f}},
        {"@stdev(a, 1990, 1994)", {sd, sd, sd, sd, sd}},
        {"@mean(a, 1991, 1991)", {2, 2, 2, 2, 2}},
        {"@stdev(a, 1992, 1992)", {0, 0, 0, 0, 0}},
        {"@stdev(e, 1990, 1994)", {0, 0, 0, 0, 0}},
        {"@mean(m, 1990, 1994)", {3, 3, 3, 3, 3}},
        {"@stdev(m, 1990, 1994)", {2, 2, 2, 2, 2}},
        {"@mean(m, 1991, 1991)", {M, M, M, M, M}},
        {"@stdev(m, 1994, 1994)", {M, M, M, M, M}},
        {"@ma(a, 3)", {M, M, 6.5f / 3, 7.75f / 3, 12.75f / 3}},
        {"@ma(a, 1)", {1, 2, 3.5f, 2.25f, 7}},
        {"@ma(a, 2, 0.25, 0.75)", {M, 1.75f, 3.125f, 2.5625f, 5.8125f}},
        {"@ma(m, 2)", {M, M, M, 4, M}},
        {"@max(a)", {7, 7, 7, 7, 7}},
        {"@min(a)", {1, 1, 1, 1, 1}},
        {"@max(a, 1990, 1990)", {1, 1, 1, 1, 1}},
        {"@min(a, 1992, 1994)", {2.25f, 2.25f, 2.25f, 2.25f, 2.25f}},
        {"@max(m - 9)", {-4, -4, -4, -4, -4}},
        {"@max(m, 1991, 1991)", {M, M, M, M, M}},
        {"@min(m * 0 + ?)", {M, M, M, M, M}},
        {"@ggr(a, 1990, 1994)", {62.65766f, 62.65766f, 62.65766f, 62.65766f, 62.65766f}},  // 7^(1/4)
        {"@ggr(a, 1992, 1993)", {-35.714286f, -35.714286f, -35.714286f, -35.714286f, -35.714286f}},
        {"@ggr(a - 1.5, 1990, 1994)", {M, M, M, M, M}},  // the signs differ
        {"@ggr(a - 1, 1990, 1994)", {M, M, M, M, M}},    // starts at 0
        {"@ggr(a - 7, 1991, 1994)", {-100, -100, -100, -100, -100}},
        {"@ggr(a, 1992, 1992)", {M, M, M, M, M}},  // zero periods apart
        {"@ggr(m, 1990, 1991)", {M, M, M, M, M}},
    };
    for (const auto& c : cases) {
        AtEval r = f.eval(c.expr);
        EXPECT_EQ(r.code, RHS_EOL) << c.expr << r.out;
        EXPECT_EQ(r.freq, 1) << c.expr;
        expectseries(r.v, c.want, c.expr);
    }
}

TEST(AtStats, GrowthOverTenYears) {
    AtFixture f(20);
    // Eleven values reach from 1990 to 2000, and the last is twice the first, so the growth factor
    // per year is the tenth root of 2.
    std::vector<float> x(11, 1.0f);
    x[10] = 2;
    f.put("x", 1, x);
    setfdate(0, 1990);
    setfdate(1, 2000);
    AtEval r = f.eval("@ggr(x, 1990, 2000)");
    // 100 (2^(1/10) - 1)
    EXPECT_NEAR(r.v[0], 7.177346, 1e-5);
    EXPECT_NEAR(r.v[10], 7.177346, 1e-5);
    EXPECT_TRUE(ismissing(r.v[11]));  // outside the range x stays
}

TEST(AtStats, OnlyTheFdatesRangeChanges) {
    Annual f;
    // The range covers indexes 1 to 3. Indexes 0 and 4 must keep the values of the argument, 1 and
    // 7.
    setfdate(0, 1991);
    setfdate(1, 1993);
    // Dates given as arguments may reach outside the fdates range: the mean still uses all five
    // values, though only three are written. Without dates the maximum looks at the range alone
    // and finds 3.5, not 7. The moving average does not look back before the range either, so its
    // first value there is missing although 1990 has one; the next is (2 + 3.5) / 2 = 2.75.
    struct Case {
        const char* expr;
        std::vector<float> want;
    } cases[] = {
        {"@mean(a, 1990, 1994)", {1, 3.15f, 3.15f, 3.15f, 7}},
        {"@max(a)", {1, 3.5f, 3.5f, 3.5f, 7}},  // the extreme of the range itself
        {"@min(a, 1990, 1994)", {1, 1, 1, 1, 7}},
        {"@ma(a, 2)", {1, M, 2.75f, 2.875f, 7}},
        {"@ggr(a, 1990, 1991)", {1, 100, 100, 100, 7}},
    };
    for (const auto& c : cases) expectseries(f.eval(c.expr).v, c.want, c.expr);
}

TEST(AtStats, MeanOfQuartersSkipsAMissingQuarter) {
    AtFixture f(8);
    // The first year averages 1, 2 and 6 to 3, dividing by the three quarters present and not by
    // four. The second year has none, which gives missing.
    f.put("q", 4, {1, 2, M, 6, M, M, M, M});
    AtEval r = f.eval("@mean(q, 1990.1, 1990.4)");
    EXPECT_EQ(r.freq, 4);
    expectseries(r.v, {3, 3, 3, 3, 3, 3, 3, 3}, "three quarters");
    r = f.eval("@mean(q, 1991.1, 1991.4)");
    expectseries(r.v, {M, M, M, M, M, M, M, M}, "no quarter");
}

TEST(AtStats, YearOnYearChange) {
    AtFixture f(10);
    // Each quarter is compared with the one four places earlier, so the first four have no
    // partner. 110 against 100 gives 10. A zero on either side gives missing: index 7 has 0 as its
    // base, and index 9 is itself 0 against 120.
    f.put("q", 4, {100, 100, 100, 0, 110, 120, M, 140, 121, 0});
    AtEval r = f.eval("@yoy(q)");
    EXPECT_EQ(r.freq, 4);
    expectseries(r.v, {M, M, M, M, 10, 20, M, M, 10, M}, "quarterly");
    f.put("a", 1, {1, 2, 3.5f, 2.25f, 7});
    // With frequency 1 the partner is the previous value: 3.5 against 2 gives 75.
    expectseries(f.eval("@yoy(a)").v, {M, 100, 75, -35.714286f, 211.11111f}, "annual");
    // Without a frequency a value meets itself.
    expectseries(f.eval("@yoy(5)").v, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "no frequency");
}

TEST(AtStats, ConditionsCompareExactly) {
    Annual f;
    f.put("q", 4, {1, 2, 3, 4, 5});
    f.put("m", 1, {1, M, 3, 5, 2});
    // A missing value in the condition makes the result missing, whichever side of the comparison
    // it is on and even where both choices have a value. At index 1 m is missing, so the result is
    // too, although a is 2 there. At index 4 m is 2, which is not above 2, so the second choice
    // gives 7 * 10 = 70.
    struct Case {
        const char* expr;
        const char* text;
        std::vector<float> want;
    } cases[] = {
        {"@if(a < 2, 1, 0)", "@if(a<2,1,0)", {1, 0, 0, 0, 0}},
        {"@if(a <= 2, 1, 0)", "@if(a<=2,1,0)", {1, 1, 0, 0, 0}},
        {"@if(a > 2, 1, 0)", "@if(a>2,1,0)", {0, 0, 1, 1, 1}},
        {"@if(a >= 2, 1, 0)", "@if(a>=2,1,0)", {0, 1, 1, 1, 1}},
        {"@if(a == 2, 1, 0)", "@if(a==2,1,0)", {0, 1, 0, 0, 0}},
        {"@if(m > 2, a, a * 10)", "@if(m>2,a,a*10)", {10, M, 3.5f, 2.25f, 70}},
        {"@if(2 < m, 1, 0)", "@if(2<m,1,0)", {0, M, 1, 1, 0}},
        // No tolerance: the float nearest 1.0000001 is not 1.
        {"@if(1.0000001 == 1, 1, 0)", "@if(1.0000001==1,1,0)", {0, 0, 0, 0, 0}},
        {"2 * @if(a > 2, 1, 0) + 1", "2*@if(a>2,1,0)+1", {1, 1, 3, 3, 3}},
    };
    for (const auto& c : cases) {
        AtEval r = f.eval(c.expr);
        EXPECT_EQ(r.code, RHS_EOL) << c.expr << r.out;
        // The text comes back without the blanks of the input.
        EXPECT_EQ(r.text, c.text);
        expectseries(r.v, c.want, c.expr);
    }
    // The result has the frequency of the last argument.
    EXPECT_EQ(f.eval("@if(q > 2, 1, 5)").freq, 0);
    EXPECT_EQ(f.eval("@if(1 > 2, 1, q)").freq, 4);
}

TEST(AtStats, StockAccumulation) {
    AtFixture f(6);
    f.put("i", 4, {1, 1, 1, 1, 1, 1});
    f.put("g", 1, {1, 2, M, 4, 5, 6});
    // The stock is the flow plus (1 - spill) times the previous stock, so spill 0 gives a running
    // sum and spill 1 the flow alone. A missing flow gives a missing result, but the stock goes on
    // shrinking underneath. In k2 the 2.5 falls to 1.25 at the gap, and the next value is 0.5 *
    // 1.25 + 4 = 4.625.
    struct Case {
        const char* expr;
        const char* name;
        std::vector<float> want;
    } cases[] = {
        {"@cum(k, i, 0)", "k", {1, 2, 3, 4, 5, 6}},
        {"@cum(k1, i, 1)", "k1", {1, 1, 1, 1, 1, 1}},
        {"@cum(k2, g, 0.5)", "k2", {1, 2.5f, M, 4.625f, 7.3125f, 9.65625f}},
        {"@cum(k3, i * 0 + ?, 0.5)", "k3", {M, M, M, M, M, M}},
    };
    for (const auto& c : cases) {
        AtEval r = f.eval(c.expr);
        EXPECT_EQ(r.code, RHS_EOL) << c.expr << r.out;
        expectseries(r.v, c.want, c.expr);
        // The function has two results to check: the values it returns to the expression and the
        // series it stores under its first argument.
        expectseries(f.series(c.name), c.want, std::string("stored ") + c.name);
    }
    // The stock keeps the frequency of the flow.
    f.eval("@cum(kq, i, 0)");
    // Reading the stored series back sets curfreq to the frequency it was stored with.
    f.eval("kq");
    EXPECT_EQ(curfreq, 4);

    // Only the fdates range accumulates; the rest is missing.
    setfdate(0, 1991);
    setfdate(1, 1993);
    // A flow without frequency gives the stock the frequency of the range.
    AtEval r = f.eval("@cum(kr, 1, 0.1)");
    EXPECT_EQ(r.freq, 1);
    // Accumulation starts from nothing at the first date of the range: 1, then 0.9 * 1 + 1 = 1.9,
    // then 0.9 * 1.9 + 1 = 2.71.
    expectseries(r.v, {M, 1, 1.9f, 2.71f, M, M}, "range");
    expectseries(f.series("kr"), {M, 1, 1.9f, 2.71f, M, M}, "stored range");
}

TEST(AtStats, RunningPeak) {
    AtFixture f(5);
    f.put("x", 1, {10, 5, 5, 20, 0});
    // The peak is the larger of the new value and 0.9 times the previous peak: 10 fades to 9 and
    // 8.1, then 20 replaces it and fades to 18.
    AtEval r = f.eval("@peak(p, x, 0.1)");
    EXPECT_EQ(r.text, "@peak(p,x,0.1)");
    expectseries(r.v, {10, 9, 8.1f, 20, 18}, "peak");
    expectseries(f.series("p"), {10, 9, 8.1f, 20, 18}, "stored peak");
}

TEST(AtStats, DateMessages) {
    Annual f;
    // A printf format, filled in below with the name of the function under test.
    const std::string tail = "\n error in %s function \n";
    // Each date is held against the workspace limits before the two are compared with each other.
    // So 1995 with 1994 reports the end of the workspace, and 1990 with 1989 reports the start
    // date, though both pairs are also in the wrong order.
    struct Case {
        const char* expr;
        const char* fn;
        const char* message;
    } cases[] = {
        {"@mean(a, 1989, 1994)", "@mean", "\nError:  In @mean(), first date is before start date in k.cfg.\n"},
        {"@mean(a, 1995, 1994)", "@mean", "Error:  In @mean(), first date exceeds the end of the workspace.\n"},
        {"@mean(a, 1990, 1989)", "@mean", "\nError:  In @mean(), second date is before start date in k.cfg.\n"},
        {"@mean(a, 1990, 1995)", "@mean", "Error:  In @mean(), second date exceeds the end of the workspace.\n"},
        {"@mean(a, 1993, 1991)", "@mean", "\nError:  In @mean(), second date must come after the first.\n"},
        {"@mean(a, 1990.1, 1990)", "@mean", "\nError:  In @mean(), second date must come after the first.\n"},
        {"@stdev(a, 1989, 1994)", "@stdev", "\nError:  In @stdev(), first date is before start date in k.cfg.\n"},
        {"@stdev(a, 1994, 1990)", "@stdev", "\nError:  In @stdev(), second date must come after the first.\n"},
        {"@ggr(a, 1989, 1994)", "@ggr", "\nError:  In @ggr(), first date is before start date in k.cfg.\n"},
        {"@ggr(a, 1990, 1995)", "@ggr", "Error:  In @ggr(), second date exceeds the end of the workspace.\n"},
        {"@ggr(a, 1994, 1990)", "@ggr", "\nError:  In @ggr(), second date must come after the first.\n"},
        {"@max(a, 1995, 1994)", "@max", "Error:  In @max(), first date exceeds the end of the workspace.\n"},
        {"@max(a, 1990, 1989)", "@max", "\nError:  In @max(), second date is before start date in k.cfg.\n"},
        {"@min(a, 1992, 1991)", "@min", "\nError:  In @min(), second date must come after the first.\n"},
    };
    for (const auto& c : cases) {
        AtEval r = f.eval(c.expr);
        EXPECT_NE(r.code, RHS_EOL) << c.expr;
        char t[64];
        std::snprintf(t, sizeof t, tail.c_str(), c.fn);
        // Dates of different frequencies have the date comparison's own line first.
        EXPECT_NE(r.out.find(std::string(c.message) + t), std::string::npos) << c.expr << "\n" << r.out;
    }
}

TEST(AtStats, SyntaxMessages) {
    Annual f;
    // Besides missing arguments and wrong separators, the cases hold limits of value: a window of
    // 0 or 21 is refused, a window of 3 does not accept two weights, a single = is no comparison,
    // and the spill must be a plain number, so 0.1 * 2 fails.
    struct Case {
        const char* expr;
        const char* message;
    } cases[] = {
        {"@mean(a, 1990)", "\n error in @mean function \n"},
        {"@mean a", "\n error in @mean function \n"},
        {"@stdev(a, 1990, x)", "\n error in @stdev function \n"},
        {"@ma(a, 21)", "\n error in @ma function \n"},
        {"@ma(a, 0)", "\n error in @ma function \n"},
        {"@ma(a, 3, 1, 1)", "\n error in @ma function \n"},
        {"@ma(a, 2, 1,", "\n error in @ma function \n"},
        {"@ma(a)", "\n error in @ma function \n"},
        {"@yoy(a, 1)", "\n error in @yoy function \n"},
        {"@ggr(a, 1990)", "\n error in @ggr function \n"},
        {"@max(a, 1990)", "\n error in @max function \n"},
        {"@min(a; 1990)", "\n error in @min function \n"},
        {"@if(a = 2, 1, 0)", "\n error in @if function \n"},
        {"@if(a, 1, 0)", "\n error in @if function \n"},
        {"@if(a > 2, 1)", "\n error in @if function \n"},
        {"@cum(k, a)", "syntax error in @cum(output,input,spill)"},
        {"@cum(1, a, 0.1)", "syntax error in @cum(output,input,spill)"},
        {"@peak(p, a, 0.1 * 2)", "syntax error in @peak(output,input,spill)"},
        {"@peak(p a, 0.1)", "syntax error in @peak(output,input,spill)"},
        {"@peak(p, a)", ""},
    };
    for (const auto& c : cases) {
        AtEval r = f.eval(c.expr);
        EXPECT_NE(r.code, RHS_EOL) << c.expr;
        EXPECT_NE(r.code, 0) << c.expr;
        EXPECT_EQ(r.out.substr(0, std::string(c.message).size()), c.message) << c.expr << "\n" << r.out;
    }
    // A failed @cum or @peak stores nothing.
    EXPECT_TRUE(f.series("k").empty());
    // series() returns an empty vector when getseries fails, and otherwise nobs values, so empty
    // here means that the name was not stored.
    EXPECT_TRUE(f.series("p").empty());
}
