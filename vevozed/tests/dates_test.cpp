// Dates by the comparison program's rules: years, frequencies and periods
// refused with their messages, texts and numbers read, texts printed and read
// back, indexes and comparisons; and the engine's year rule while it is on.
#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "series/kdate.h"
#include "vevozed/dates.h"

using namespace vz;

namespace {
// Holds the console text of one scope. The destructor takes the capture off, so later output does
// not go to a string that no longer exists.
struct Capture {
    std::string out;
    Capture() { conCapture(&out); }
    ~Capture() { conCapture(nullptr); }
};

std::string show(const KDate& d) {
    return std::to_string(d.year) + "/" + std::to_string(d.period) + "/" + std::to_string(d.frequency);
}

// A date that the code under test would not produce, so a date found unchanged proves that a
// refused input left it alone. The fields are set directly because setDate refuses years from 200
// to 1899.
const KDate kOld = [] {
    KDate d;
    d.year = 1111;
    d.period = 1;
    d.frequency = 1;
    return d;
}();
}  // namespace

TEST(Dates, SetFromFields) {
    struct Case {
        int year, period, freq;
        // Years below 25 count from 2000 and those from 25 to 199 from 1900: 24 is 2024, 25 is
        // 1925 and 199 is 2099. The year and the frequency are checked independently, so one call
        // can print both messages. A period is not reported when the frequency is wrong, as the
        // last case shows.
        const char* want;     // y/p/f, or the old date kept
        const char* message;
    } cases[] = {
        {1995, 2, 4, "1995/2/4", ""},
        {0, 1, 1, "2000/1/1", ""},
        {24, 12, 12, "2024/12/12", ""},
        {25, 1, 1, "1925/1/1", ""},
        {199, 1, 1, "2099/1/1", ""},
        {200, 1, 1, "1111/1/1", "Year doesn't look right: 200.\n"},
        {1899, 1, 1, "1111/1/1", "Year doesn't look right: 1899.\n"},
        {1900, 1, 1, "1900/1/1", ""},
        {40000, 1, 1, "1111/1/1", "Year doesn't look right: 40000.\n"},
        {1995, 1, 2, "1111/1/1", "Frequency must be 1, 4, or 12.\n"},
        {1995, 5, 4, "1111/1/1", "Period must be >= 1, <= freq.\n"},
        {1995, 0, 12, "1111/1/1", "Period must be >= 1, <= freq.\n"},
        {1500, 0, 3, "1111/1/1", "Year doesn't look right: 1500.\nFrequency must be 1, 4, or 12.\n"},
    };
    for (const auto& c : cases) {
        Capture cap;
        KDate d = kOld;
        int r = setDate(d, c.year, c.period, c.freq);
        EXPECT_EQ(show(d), c.want) << c.year;
        EXPECT_EQ(cap.out, c.message) << c.year;
        // The return value and the messages have to agree: -1 exactly when something was printed.
        EXPECT_EQ(r, cap.out.empty() ? 0 : -1) << c.year;
    }
}

TEST(Dates, FromTextAndNumber) {
    // The number of digits after the point decides the frequency: one digit is a quarter, three
    // are a month. Two or four digits are refused, so "1995.12" is not December. A period of zeros
    // gives the plain year.
    struct Case {
        const char* text;
        const char* want;
    } texts[] = {
        {"1995", "1995/1/1"},   {"1995.2", "1995/2/4"}, {"1995.011", "1995/11/12"}, {"95.4", "1995/4/4"},
        {"1995.0", "1995/1/1"}, {"1995.000", "1995/1/1"}, {"1995.12", "1111/1/1"},  {"1995.0011", "1111/1/1"},
        {"abc", "1111/1/1"},    {"1995q1", "1111/1/1"}, {"", "1111/1/1"},
    };
    for (const auto& c : texts) {
        Capture cap;
        KDate d = kOld;
        dateFromText(d, c.text);
        EXPECT_EQ(show(d), c.want) << c.text;
        if (std::string(c.want) == "1111/1/1") {
            EXPECT_EQ(cap.out, std::string("Error in Date: ") + c.text + ".  Invalid period.\n") << c.text;
        }
    }
    // A number has no count of digits, so its size decides: 0.2 is quarter 2, 0.011 is month 11.
    // Floats near 2000 are about 0.00012 apart, so 2001.012 held as a float is slightly off and
    // has to be rounded to thousandths.
    struct NumCase {
        double number;
        const char* want;
    } numbers[] = {
        {1995.0, "1995/1/1"},   {1995.011, "1995/11/12"}, {1995.001, "1995/1/12"},
        {1995.2, "1995/2/4"},   {1995.4, "1995/4/4"},     {90.3, "1990/3/4"},
        {1995.45, "1995/1/1"},  {static_cast<float>(2001.012), "2001/12/12"},
        {static_cast<float>(1995.2), "1995/2/4"},
    };
    for (const auto& c : numbers) {
        Capture cap;
        KDate d = kOld;
        dateFromNumber(d, c.number);
        EXPECT_EQ(show(d), c.want) << c.number;
    }
    // A half year is read, then refused for its frequency.
    Capture cap;
    KDate d = kOld;
    EXPECT_EQ(dateFromNumber(d, 1995.6), -1);
    EXPECT_EQ(cap.out, "Frequency must be 1, 4, or 12.\n");
}

TEST(Dates, PrintedTextsReadBack) {
    struct Case {
        int year, period, freq;
        const char* full;
        // The short form drops the century in a way the year rule can undo: 2000 is written 100,
        // which reads back as 1900 + 100, and 2007 is written 7, which reads back as 2000 + 7.
        const char* shortText;
    } cases[] = {
        {1995, 1, 1, "1995", "95"},
        {2000, 3, 4, "2000.3", "100.3"},
        {2007, 7, 12, "2007.007", "7.007"},
        {1925, 12, 12, "1925.012", "25.012"},
    };
    for (const auto& c : cases) {
        KDate d;
        ASSERT_EQ(setDate(d, c.year, c.period, c.freq), 0);
        EXPECT_EQ(dateText(d, 1), c.full);
        EXPECT_EQ(dateText(d, 0), c.shortText);
        for (const std::string& t : {dateText(d, 1), dateText(d, 0)}) {
            KDate back;
            ASSERT_EQ(dateFromText(back, t.c_str()), 0) << t;
            EXPECT_EQ(show(back), show(d)) << t;
        }
    }
}

TEST(Dates, IndexComparisonAndNext) {
    KDate start, q, m, a;
    setDate(start, 1990, 3, 4);
    setDate(q, 1992, 1, 4);
    setDate(m, 1992, 1, 12);
    setDate(a, 1990, 1, 4);
    // Two years of four quarters, less the two quarters by which period 1 lies before period 3: 8
    // - 2 = 6. A date before the start gives a negative index.
    EXPECT_EQ(dateIndex(q, start), 6);
    EXPECT_EQ(dateIndex(start, start), 0);
    EXPECT_EQ(dateIndex(a, start), -2);
    EXPECT_EQ(dateIndex(m, start), -1);
    EXPECT_EQ(dateBefore(a, start), 1);
    EXPECT_EQ(dateBefore(start, start), 0);
    EXPECT_EQ(dateAtMost(start, start), 1);
    EXPECT_EQ(dateAtMost(q, start), 0);
    Capture cap;
    // The comparisons have three results: 1 for yes, 0 for no and -1 when the frequencies differ.
    // As -1 also counts as true in a condition, a caller has to look at the value itself.
    EXPECT_EQ(dateBefore(m, q), -1);
    EXPECT_EQ(dateAtMost(q, m), -1);
    EXPECT_EQ(cap.out, "Two dates of different frequencies cannot be compared.\n"
                       "Two dates of different frequencies cannot be compared.\n");
    KDate n = start;
    // The first step goes from quarter 3 to 4 within the year, the second wraps to quarter 1 and
    // raises the year.
    nextPeriod(n);
    EXPECT_EQ(show(n), "1990/4/4");
    nextPeriod(n);
    EXPECT_EQ(show(n), "1991/1/4");
}

TEST(Dates, EngineYearRuleIsASetting) {
    struct Case {
        int year, usual, comparison;
    } cases[] = {{5, 2005, 2005}, {99, 1999, 1999}, {250, 2150, 250}, {1995, 1995, 1995}};
    for (const auto& c : cases) {
        EXPECT_EQ(centuryyear(c.year), c.usual);
        kdatecomparisonyears(true);
        EXPECT_EQ(centuryyear(c.year), c.comparison);
        // The setting is shared by the whole process, so it is switched back inside the loop. The
        // check after it shows that nothing of the comparison rule remains. For 250 the two rules
        // differ: one adds 1900, the other leaves the year as it is.
        kdatecomparisonyears(false);
        EXPECT_EQ(centuryyear(c.year), c.usual);
    }
}
