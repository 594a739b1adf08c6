// KDate: text and number forms, shifting, differences, comparisons, workspace
// indexes; the daily calendar is checked against the C++ civil calendar.
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "series/kdate.h"
#include "series/tests/serieskit.h"
#include "series/workspace.h"

namespace {
// Dates are built from texts, numbers or bare fields, and the results are compared field by field
// or through the operators of KDate. Tables of cases pair an input with the expected fields held
// in D, which expectdate checks. mk sets the fields directly, so it can also make dates with an
// impossible month or frequency. In the tables day is 0 except for daily dates, whose frequency is
// 13. wsindex depends on the global wsstart, and warnings are read from the captured output, so a
// test clears that where only the next messages matter.
struct D {
    int year, period, day, freq;
};
// Checking the four fields one by one shows which of them is wrong, and what names the case in the
// table.
void expectdate(const KDate& k, D d, const std::string& what) {
    EXPECT_EQ(k.year, d.year) << what;
    EXPECT_EQ(k.period, d.period) << what;
    EXPECT_EQ(k.day, d.day) << what;
    EXPECT_EQ(k.frequency, d.freq) << what;
}
// The casts narrow the numbers to the field types without any range check, so the values passed
// must fit them.
KDate mk(int y, int p, int d, int f) {
    KDate k;
    k.year = static_cast<int16_t>(y);
    k.period = static_cast<uchar>(p);
    k.day = static_cast<uchar>(d);
    k.frequency = static_cast<uchar>(f);
    return k;
}
}  // namespace

TEST(KDate, ParsesTexts) {
    Captured cap;
    // Years below 25 become 20xx and from 25 on 19xx; 150 counts from 1900 and gives 2050, while
    // 300 stays as it is. After a point one digit 3 means a quarter, three digits a month and 5 a
    // half-year. A missing period gives 0 and trailing characters are ignored, both with return 0.
    // Only an unknown letter returns -1, and even then the year stays behind as an annual date.
    struct Case {
        const char* text;
        int ret;
        D want;
    } cases[] = {
        {"1990", 0, {1990, 1, 0, 1}},         {"1990q3", 0, {1990, 3, 0, 4}},
        {"1990m12", 0, {1990, 12, 0, 12}},    {"1990s2", 0, {1990, 2, 0, 2}},
        {"1990m12d31", 0, {1990, 12, 31, 13}}, {"95", 0, {1995, 1, 0, 1}},
        {"05m3", 0, {2005, 3, 0, 12}},        {"24", 0, {2024, 1, 0, 1}},
        {"25", 0, {1925, 1, 0, 1}},           {"150", 0, {2050, 1, 0, 1}},
        {"300", 0, {300, 1, 0, 1}},           {"1990.3", 0, {1990, 3, 0, 4}},
        {"1990.012", 0, {1990, 12, 0, 12}},   {"1990.5", 0, {1990, 1, 0, 2}},
        {"1990.45", 0, {1990, 1, 0, 1}},      {"1990x2", -1, {1990, 1, 0, 1}},
        {"1990m1x", 0, {1990, 1, 0, 12}},     {"1990q", 0, {1990, 0, 0, 4}},
    };
    for (const auto& c : cases) {
        KDate k;
        EXPECT_EQ(k.parse(c.text), c.ret) << c.text;
        expectdate(k, c.want, c.text);
    }
    EXPECT_NE(cap.text().find("Unrecognized period indicator in x."), std::string::npos);
}

TEST(KDate, DateNumbersBothWays) {
    struct Case {
        float x;
        D want;
        // What tofloat gives back. Half-years have no date number of their own and give 0, an
        // unreadable fraction such as .45 is lost, and month 13 passes through unchecked.
        float back;
    } cases[] = {
        {1990.3f, {1990, 3, 0, 4}, 1990.3f},   {1990.012f, {1990, 12, 0, 12}, 1990.012f},
        {1990.001f, {1990, 1, 0, 12}, 1990.001f}, {1990.0f, {1990, 1, 0, 1}, 1990.0f},
        {1990.5f, {1990, 1, 0, 2}, 0.0f},      {1990.6f, {1990, 2, 0, 2}, 0.0f},
        {1990.45f, {1990, 1, 0, 1}, 1990.0f},  {1990.05f, {1990, 0, 0, 4}, 1990.0f},
        {1990.013f, {1990, 13, 0, 12}, 1990.013f}, {95.2f, {1995, 2, 0, 4}, 1995.2f},
    };
    for (const auto& c : cases) {
        KDate k(c.x);
        expectdate(k, c.want, std::to_string(c.x));
        // The comparison is exact, so tofloat has to arrive at the same float as the literal, not
        // merely at a close one.
        EXPECT_EQ(k.tofloat(), c.back) << c.x;
    }
    // Daily dates give 0 as well, so a caller cannot tell them from a date without frequency by
    // this number.
    EXPECT_EQ(KDate("1990m12d31").tofloat(), 0.0f);
}

// A number whose year a KDate cannot hold (NaN, the infinities, a year
// beyond 16 bits) gives the date without frequency, as a default-constructed
// KDate, and setfloat returns -1: tofloat gives 0 and wsindex -32000, which
// the callers already take as no date. The edges of the year still read.
TEST(KDate, DateNumbersItCannotHold) {
    Captured cap;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float fmax = std::numeric_limits<float>::max();
    // 32768 and -32769 are the first whole years beyond 16 bits on either side.
    for (float x : {nan, -nan, inf, -inf, 1e30f, -1e30f, fmax, -fmax, 32768.0f, -32769.0f, 1e10f, 65535.5f}) {
        // Starting from a real date shows that a failed setfloat clears all four fields instead of
        // leaving the old date.
        KDate k(1990, 3, 0, 4);
        EXPECT_EQ(k.setfloat(x), -1) << x;
        expectdate(k, {0, 0, 0, 0}, std::to_string(x));
        expectdate(KDate(x), {0, 0, 0, 0}, std::to_string(x));
        EXPECT_EQ(KDate(x).tofloat(), 0.0f) << x;
        EXPECT_EQ(KDate(x).wsindex(), -32000) << x;
    }
    // The year is cut towards zero, so -32768.75 still fits, and a negative fraction chooses no
    // frequency. Near 9999 floats are 1/1024 apart, so 9999.012 is held as about 9999.01172 and
    // the month has to be rounded to 12, not cut to 11.
    struct Case {
        float x;
        D want;
    } cases[] = {
        {32767.0f, {32767, 1, 0, 1}},     {32767.5f, {32767, 1, 0, 2}}, {-32768.0f, {-32768, 1, 0, 1}},
        {-32768.75f, {-32768, 1, 0, 1}}, {-5.0f, {-5, 1, 0, 1}},       {9999.012f, {9999, 12, 0, 12}},
    };
    for (const auto& c : cases) {
        KDate k;
        EXPECT_EQ(k.setfloat(c.x), 0) << c.x;
        expectdate(k, c.want, std::to_string(c.x));
    }
    // Every month and quarter of the years up to 9999 reads back from its number.
    for (int y = 1000; y <= 9999; y += 7)
        for (int f : {1, 4, 12})
            for (int p = 1; p <= f; ++p) {
                const KDate d(static_cast<short>(y), static_cast<uchar>(p), 0, static_cast<uchar>(f));
                // From 8192 on neighbouring floats are about 0.00098 apart, hardly finer than the
                // 0.001 that separates two months, so the late years are the hard part of this
                // loop.
                ASSERT_TRUE(KDate(d.tofloat()) == d) << y << " " << p << " " << f;
            }
    // Texts with a point go through the date number the same way.
    for (const char* t : {"nan.", "inf.", "-inf.", "1e30.", "1.5e300", "99999.1", "-40000.5"}) {
        KDate k;
        // Unlike setfloat, parse returns 0 here; a caller has to look at the frequency to see that
        // no date was read.
        EXPECT_EQ(k.parse(t), 0) << t;
        expectdate(k, {0, 0, 0, 0}, t);
    }
    EXPECT_EQ(cap.text(), "");
}

TEST(KDate, FormatsInThreeStyles) {
    // Style 2 prints two digits of the year, style 3 the years since 1900 in a width of three, so
    // 2005 gives 105 and 1995 a blank and 95. Style 4 prints the full year, and an unknown style
    // such as x acts like 2.
    struct Case {
        KDate d;
        char style;
        const char* text;
    } cases[] = {
        {mk(1995, 3, 0, 4), '2', "95.3"},   {mk(2005, 7, 0, 12), '2', "05.007"}, {mk(2005, 1, 0, 1), '3', "105"},
        {mk(1995, 1, 0, 1), '3', " 95"},    {mk(1990, 1, 0, 12), '4', "1990.001"}, {mk(1990, 3, 0, 4), 'x', "90.3"},
        {mk(1990, 1, 0, 1), '4', "1990"},
    };
    for (const auto& c : cases) {
        char buf[KDATE_TEXTLEN];
        EXPECT_STREQ(c.d.format(buf, c.style), c.text);
        // formatnew hands over an array from new, which the caller has to release with delete[].
        char* n = c.d.formatnew(c.style);
        EXPECT_STREQ(n, c.text);
        delete[] n;
    }
    // Quarterly and monthly texts read back to the same date.
    for (KDate d : {mk(1990, 3, 0, 4), mk(2001, 11, 0, 12)}) EXPECT_TRUE(KDate(d.text('4').c_str()) == d);
}

TEST(KDate, ShiftsDifferencesAndComparisons) {
    Captured cap;
    EXPECT_TRUE((KDate("1990q1") + -1) == KDate("1989q4"));
    EXPECT_TRUE((KDate("1990m12") + 1) == KDate("1991m1"));
    EXPECT_TRUE((KDate("1990") + 3) == KDate("1993"));
    EXPECT_TRUE((KDate("1990q4") + 1) == KDate("1991q1"));
    EXPECT_TRUE((KDate("1990q1") - 5) == KDate("1988q4"));
    // A shift by whole years from the last quarter must keep period 4 and not slip to period 0 of
    // the next year.
    EXPECT_TRUE((KDate("1990q4") - 8) == KDate("1988q4"));
    // 1996 is a leap year, so the second day after February 28 is March 1; in 1997 the step back
    // from March 1 skips the 29th.
    EXPECT_TRUE((KDate("1996m2d28") + 2) == KDate("1996m3d1"));
    EXPECT_TRUE((KDate("1999m12d31") + 1) == KDate("2000m1d1"));
    EXPECT_TRUE((KDate("1997m3d1") - 1) == KDate("1997m2d28"));
    EXPECT_EQ(KDate("1991q1") - KDate("1990q4"), 1);
    EXPECT_EQ(KDate("1990m3") - KDate("1990m5"), -2);
    // All 366 days of 2000 lie between the two dates, plus one step: 367.
    EXPECT_EQ(KDate("2001m1d1") - KDate("1999m12d31"), 367);
    EXPECT_EQ(KDate("1999m12d31") - KDate("2001m1d1"), -367);
    cap.clear();
    // -1 is also a valid difference, so the message is the only sign that the dates did not match.
    EXPECT_EQ(KDate("1990q1") - KDate("1990m1"), -1);
    EXPECT_EQ(cap.text(), "Cannot subtract dates of different frequencies.\n");
    cap.clear();
    // A comparison across frequencies within one year gives -1, which counts as true in a plain
    // if; callers must test for 1.
    EXPECT_EQ(KDate("1990q1") < KDate("1990m5"), -1);
    EXPECT_EQ(KDate("1990q1") >= KDate("1990m5"), -1);
    EXPECT_EQ(cap.text(),
              "Dates of different frequencies cannot be compared.\nTwo dates of different frequencies cannot be compared.\n");
    cap.clear();
    // When the years differ they decide the comparison alone, so unequal frequencies do no harm
    // and nothing is printed.
    EXPECT_EQ(KDate("1989q1") < KDate("1990m5"), 1);
    EXPECT_EQ(KDate("1990q2") <= KDate("1990q2"), 1);
    EXPECT_EQ(KDate("1990q3") > KDate("1990q2"), 1);
    EXPECT_EQ(KDate("1990q2") >= KDate("1990q2"), 1);
    EXPECT_EQ(KDate("1990m1d2") >= KDate("1990m1d3"), 0);
    EXPECT_EQ(cap.text(), "");
    // A date without frequency still shifts, after its warning.
    KDate none = mk(1990, 1, 0, 0);
    // Without a frequency the shift is taken in years.
    EXPECT_EQ((none + 2).year, 1992);
    EXPECT_NE(cap.text().find("no frequency set in KDate + routine"), std::string::npos);
}

TEST(KDate, ConvertsFrequencies) {
    Captured cap;
    // Going to a coarser frequency gives the period that contains the date: month 8 is in quarter
    // (8 - 1) / 3 + 1 = 3.
    EXPECT_TRUE(KDate("1990m8").tofreq(4) == KDate("1990q3"));
    // Going to a finer one gives the first period inside: quarter 3 starts with month (3 - 1) * 3
    // + 1 = 7.
    EXPECT_TRUE(KDate("1990q3").tofreq(12) == KDate("1990m7"));
    EXPECT_TRUE(KDate("1990").tofreq(4) == KDate("1990q1"));
    EXPECT_TRUE(KDate("1990s2").tofreq(4) == KDate("1990q3"));
    EXPECT_TRUE(KDate("1990s2").tofreq(12) == KDate("1990m7"));
    EXPECT_TRUE(KDate("1990q3").tofreq(2) == KDate("1990s2"));
    EXPECT_TRUE(KDate("1990m6").tofreq(2) == KDate("1990s1"));
    EXPECT_TRUE(KDate("1990m6").tofreq(1) == KDate("1990"));
    EXPECT_TRUE(KDate("1990m6d15").tofreq(12) == KDate("1990m6"));
    // An illegal target leaves the date as it was. The check of the text below shows that this is
    // the only conversion here that prints anything.
    EXPECT_TRUE(KDate("1990m8").tofreq(3) == KDate("1990m8"));
    EXPECT_EQ(cap.text(), "Error:  illegal target frequency\n");
}

TEST(KDate, WorkspaceIndexes) {
    Captured cap;
    KDate saved = wsstart;
    // A start in April separates counting from the first month covered from counting from January,
    // which a January start could not do.
    wsstart = KDate(1990, 4, 1, 13);
    EXPECT_EQ(KDate("1990q2").wsindex(), 0);
    // Months count from the first month covered, as the other frequencies do.
    EXPECT_EQ(KDate("1990m4").wsindex(), 0);
    EXPECT_EQ(KDate("1990m3").wsindex(), -1);
    // January 1991 is nine months after April 1990.
    EXPECT_EQ(KDate("1991m1").wsindex(), 9);
    EXPECT_EQ(KDate("1991").wsindex(), 1);
    EXPECT_EQ(KDate("1990s1").wsindex(), 0);
    EXPECT_EQ(KDate("1990m4d11").wsindex(), 10);
    EXPECT_EQ(KDate("1990m3d31").wsindex(), -1);
    EXPECT_EQ(KDate().wsindex(), -32000);
    // A bad frequency gives -1, the same number as the period just before the workspace; only the
    // message tells them apart.
    EXPECT_EQ(mk(1990, 1, 0, 7).wsindex(), -1);
    EXPECT_EQ(cap.text(), "Bad frequency in date 7.\n");
    // wsstart is shared with other tests. The checks above are EXPECT, not ASSERT, so this line is
    // reached even if one fails.
    wsstart = saved;
}

TEST(KDate, CalendarHelpers) {
    Captured cap;
    EXPECT_EQ(daysinyear(1900), 365);
    EXPECT_EQ(daysinyear(2000), 366);
    EXPECT_EQ(daysinyear(1996), 366);
    EXPECT_EQ(daysinmonth(2000, 2), 29);
    EXPECT_EQ(daysinmonth(1900, 2), 28);
    EXPECT_EQ(daysinmonth(1999, 13), -1);
    // dayofyear needs a daily date with a valid month; each refusal gives -1 and prints its own
    // message.
    EXPECT_EQ(KDate("1990m3").dayofyear(), -1);
    EXPECT_EQ(mk(1990, 13, 5, 13).dayofyear(), -1);
    EXPECT_EQ(cap.text(), "Invalid month 13.\nNot a daily date.\nMonth 13 invalid.\n");
    EXPECT_EQ(KDate("2000m12d31").dayofyear(), 366);
    EXPECT_EQ(KDate("2000m12d31").daysleft(), 0);
}

// Shifts and differences of daily dates agree with the civil calendar of the
// standard library over three centuries.
TEST(KDate, DailyDatesFollowTheGregorianCalendar) {
    using namespace std::chrono;
    Captured cap;
    // The shifts cross month and year ends, a four-year cycle of 1461 days and the full Gregorian
    // cycle of 146097 days, in which 400 years repeat exactly.
    const int shifts[] = {-100000, -1461, -366, -365, -31, -1, 0, 1, 28, 29, 59, 365, 366, 1000, 146097};
    sys_days base = sys_days{year{1900} / January / 1};
    sys_days ref = sys_days{year{1995} / March / 1};
    KDate kref = KDate("1995m3d1");
    // Steps of 61 days from 1900 reach late 2099 and change month and day as they go; the shifts
    // carry the dates far beyond both ends.
    for (int step = 0; step < 73050; step += 61) {
        sys_days s = base + days{step};
        year_month_day ymd{s};
        KDate k = mk(int(ymd.year()), unsigned(ymd.month()), unsigned(ymd.day()), 13);
        // The reference lies inside the range, so differences of both signs are checked.
        EXPECT_EQ(k - kref, (s - ref).count());
        for (int n : shifts) {
            year_month_day want{s + days{n}};
            KDate got = k + n;
            // ASSERT stops at the first wrong field, because one calendar error would otherwise
            // repeat over thousands of combinations.
            ASSERT_EQ(got.year, int(want.year())) << step << " + " << n;
            ASSERT_EQ(got.period, unsigned(want.month())) << step << " + " << n;
            ASSERT_EQ(got.day, unsigned(want.day())) << step << " + " << n;
        }
    }
    EXPECT_EQ(cap.text(), "");
}
