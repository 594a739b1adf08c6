// Column values worked out by hand: conversions between frequencies, one-
// period and range growth rates, sums and averages, the comparison modes and
// the dates the row buffer cannot answer.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "series/missing.h"
#include "vevozed/columndates.h"
#include "vevozed/dates.h"
#include "vevozed/tableline.h"

using namespace vz;

namespace {

// MISSING as a float. Widening a float to double is exact, so the expected values, which are
// doubles, can be compared with M by ==.
constexpr float M = MISSING;

// A table of two alternatives whose rows start in 1990 period 1 at frequency freq.
struct Table {
    TableLine t;
    std::string console;
    explicit Table(int freq, std::vector<float> base, std::vector<float> alt = {}) {
        conCapture(&console);
        // Without a second list the table has the base run alone, and altStart and altValues of
        // alternative 1 are left untouched.
        t.altCount = alt.empty() ? 1 : 2;
        t.baseValues.assign(4, 0.0f);
        for (int a = 0; a < t.altCount; ++a) {
            setDate(t.altStart[a], 1990, 1, freq);
            // The whole buffer is filled with missing values before the given ones are copied in.
            // A date inside the buffer but after the given values is thus missing, while one past
            // its 1999 values is refused with a message. On annual data from 1990 the last year
            // held is 3988. On quarters it is 2489.3, so the year 2489 is refused for its fourth
            // quarter.
            t.altValues[a].assign(kAltValues, M);
            const std::vector<float>& v = a == 0 ? base : alt;
            std::copy(v.begin(), v.end(), t.altValues[a].begin());
        }
    }
    ~Table() { conCapture(nullptr); }
    float at(const char* date, int alt = 0, int column = 0) {
        // The value of an alternative may be a difference from the base run, so alternative 0 is
        // computed first for the same column and date. Its result is dropped here, because what
        // counts is what the call leaves in t.
        if (alt > 0) t.computeColumn(0, column, DateStruct(date));
        return t.computeColumn(alt, column, DateStruct(date));
    }
};

struct Case {
    const char* what;
    int freq;
    std::vector<float> values;
    // Changes the settings of the table after it is filled and before the value is computed.
    std::function<void(TableLine&)> set;
    const char* date;
    double expected;  // MISSING for the missing value
    // The exact console text. An empty one asserts that the case passes without a message, also
    // where the result is 0 or missing.
    const char* console;
};

}  // namespace

TEST(ColumnValues, LevelsGrowthSumsAndAverages) {
    // The values in most growth cases double, so a log rate is 100 x ln 2, about 69.3, before it
    // is put on a yearly basis.
    const double ln = std::log(2.0);
    auto none = [](TableLine&) {};
    const Case cases[] = {
        {"annual column on quarters", 4, {1, 2, 3, 4, 10, M, M, 20, M, M, M, M}, none, "1990", 2.5, ""},
        {"quarters averaged without the missing ones", 4, {1, 2, 3, 4, 10, M, M, 20}, none, "1991", 15, ""},
        {"a year of missing quarters", 4, {1, 2, 3, 4, 10, M, M, 20, M, M, M, M}, none, "1992", M, ""},
        {"quarter of months", 12, {1, 2, 3, 4, 5, 9}, none, "1990.2", 6, ""},
        {"one-period growth, quarterly, annualised", 4, {1, 2, 4}, [](TableLine& t) { t.growth = 'g'; }, "1990.3",
         400 * ln, ""},
        {"one-period growth per period", 4, {1, 2, 4},
         [](TableLine& t) {
             // 1990.3 is compared with the quarter before it: 4 over 2 gives 69.3 per quarter.
             // With annual rates on, as in the case above, this is multiplied by 4 to about 277.3,
             // and 'n' leaves the factor out.
             t.growth = 'g';
             t.annualRates = 'n';
         },
         "1990.3", 100 * ln, ""},
        {"one-period growth compounded", 4, {1, 2, 4},
         [](TableLine& t) {
             // Aggregation 'b' raises the ratio to the number of periods in a year instead of
             // multiplying the rate: 2 to the power 4, less 1, is 15, or 1500 percent. The range
             // from 1990.1 to 1990.3 further down covers half a year, so its exponent is 2 and its
             // rate 300.
             t.growth = 'g';
             t.aggType = 'b';
             t.growthType = 'p';
         },
         "1990.3", 1500, ""},
        {"one-period growth of quarters of months", 12, {1, 1, 1, 2, 2, 2}, [](TableLine& t) { t.growth = 'g'; },
         "1990.2", 400 * ln, ""},
        {"one-period growth over a year with no values", 4, {1, 2, 3, 4, M, M, M, M, 5, 6, 7, 8},
         [](TableLine& t) { t.growth = 'g'; }, "1992", 0, ""},
        {"compound yearly rate", 1, {100, 0, 0, 0, 0, 200}, [](TableLine& t) { t.growthType = 'c'; }, "1990-1995",
         100 * (std::pow(2.0, 0.2) - 1), ""},
        {"simple average rate", 1, {100, 0, 0, 0, 0, 200}, [](TableLine& t) { t.growthType = 'p'; }, "1990-1995", 20,
         ""},
        {"log rate", 1, {100, 0, 0, 0, 0, 200}, none, "1990-1995", 100 * ln / 5, ""},
        {"quarterly range at annual rates", 4, {100, 0, 0, 0, 200}, none, "1990.1-1991.1", 100 * ln, ""},
        {"quarterly range per period", 4, {100, 0, 0, 0, 200}, [](TableLine& t) { t.annualRates = 'n'; },
         "1990.1-1991.1", 100 * ln / 4, ""},
        {"quarterly range compounded", 4, {100, 0, 200}, [](TableLine& t) { t.aggType = 'b'; }, "1990.1-1990.3",
         100 * (std::pow(2.0, 2.0) - 1), ""},
        {"annual range of quarters", 4, {1, 1, 1, 1, 2, 2, 2, 2}, none, "1990-1991", 100 * ln, ""},
        {"0 to 0", 1, {0, 0}, none, "1990-1991", 0, ""},
        {"0 to a value", 1, {0, 5}, none, "1990-1991", M, ""},
        {"positive to negative", 1, {5, -5}, none, "1990-1991", M, ""},
        {"a value to 0", 1, {5, 0}, none, "1990-1991", 0, ""},
        {"backwards", 1, {1, 2, 3}, none, "2005-2000", 0, "Growth rate 05-00 is backwards!\n"},
        {"sum without the missing ones", 1, {1, M, 3, 4}, none, "1990+1992", 4, ""},
        {"average without the missing ones", 1, {1, M, 3, 4}, none, "1990|1992", 2, ""},
        {"sum backwards", 1, {1, 2, 3}, none, "1992+1990", 0, ""},
        {"average of nothing", 1, {M, M}, none, "1990|1991", 0, ""},
        {"before the first date", 1, {1, 2}, none, "1989", 0,
         "Date 1989 specified is before starting date for alternative 0.\n"},
        {"months on quarters", 4, {1, 2}, none, "1990.002", 0,
         "Illegal date conversion for series. Date: 1990.002.\n"},
        // The buffer holds 1999 values: later dates are refused, not read.
        {"past the buffer", 1, {1, 2}, none, "3989", 0,
         "Date 3989 specified is past the last of the 1999 observations held for alternative 0.\n"},
        {"range past the buffer", 1, {1, 2}, none, "1990-3989", 0,
         "Date 3989 specified is past the last of the 1999 observations held for alternative 0.\n"},
        {"quarters of a year past the buffer", 4, {1, 2}, none, "2489", 0,
         "Date 2489 specified is past the last of the 1999 observations held for alternative 0.\n"},
        {"growth from before the first period", 4, {1, 2}, [](TableLine& t) { t.growth = 'g'; }, "1990.1", 0,
         "Date 1989.4 specified is before starting date for alternative 0.\n"},
    };
    for (const Case& c : cases) {
        // A fresh table for each case, so settings and console text do not carry over.
        Table x(c.freq, c.values);
        c.set(x.t);
        float v = x.at(c.date);
        // A missing result is tested with ismissing. Other results may differ by one part in ten
        // thousand, but by no less than 1e-4, which leaves room for float arithmetic: the expected
        // 1500 may be off by 0.15.
        if (c.expected == M)
            EXPECT_TRUE(ismissing(v)) << c.what << ": " << v;
        else
            EXPECT_NEAR(v, c.expected, 1e-4 * std::max(1.0, std::fabs(c.expected))) << c.what;
        EXPECT_EQ(x.console, c.console) << c.what;
    }
}

TEST(ColumnValues, ComparisonModes) {
    // 'a' shows the alternative's own value, 'd' the difference and 'p' the difference in percent
    // of the base: 110 against 100 gives 110, 10 and 10. A percentage of a base of 0 is 0, a
    // missing value on either side stays missing, and an unknown letter gives 0.
    struct ModeCase {
        char mode;
        float base, alt;
        double expected;
    } cases[] = {
        {'a', 100, 110, 110}, {'d', 100, 110, 10}, {'p', 100, 110, 10}, {'p', 0, 5, 0},
        {'p', M, 5, M},       {'d', 5, M, M},      {'x', 100, 110, 0},
    };
    for (const ModeCase& c : cases) {
        Table x(1, {c.base}, {c.alt});
        x.t.mode = c.mode;
        float base = x.at("1990", 0);
        EXPECT_EQ(base, c.base) << c.mode;  // the base run is never a difference
        float v = x.at("1990", 1);
        if (c.expected == M)
            EXPECT_TRUE(ismissing(v)) << c.mode << " " << c.base;
        else
            EXPECT_NEAR(v, c.expected, 1e-5) << c.mode << " " << c.base;
    }
    // A difference of growth rates is the difference of the two rates.
    Table g(1, {100, 110}, {100, 121});
    g.t.mode = 'd';
    g.t.growthType = 'p';
    EXPECT_NEAR(g.at("1990-1991", 1), 11.0, 1e-4);
    // An alternative whose expression failed shows 0 without a word.
    Table f(1, {100}, {110});
    // With the flag set the 110 in the buffer is not used.
    f.t.altFlags[1] = 1;
    EXPECT_EQ(f.at("1990", 1), 0.0f);
    EXPECT_EQ(f.console, "");
}
