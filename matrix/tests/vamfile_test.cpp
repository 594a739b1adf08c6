// VamFile on files laid out by hand: opening and the refusal of damaged
// directories, element series and their alignment to the workspace, the views
// of the loaded-view state machine and storing them back, putseries, the title
// files, the name listings, the companion bank and the file's folder.
#include <cmath>
#include <limits>
#include <tuple>

#include <gtest/gtest.h>

#include "matrix/tests/vamkit.h"
#include "matrix/vamfile.h"
#include "series/kbank.h"
#include "series/missing.h"

using namespace vamkit;

namespace {
// Value k (from 0) of the block of period t.
float fileval(int t, long k) { return static_cast<float>(100 * t + k + 1); }

// 1990-1995: gdp 3 x 1 (floats 0-2), flows 3 x 3 (3-11), row 1 x 4 (12-15).
const std::vector<RawEntry> entries = {{"gdp", 3, 1, 0, 'v', "sec.ttl", ""},
                                       {"flows", 3, 3, 0, 'm', "sec.ttl", "sec.ttl"},
                                       {"row", 1, 4, 0, 'v', "sec.ttl", "sec.ttl"}};
// Floats per period: 3 for gdp, 9 for flows and 4 for row.
constexpr long FILE_SLOTS = 16;
// First data byte: 104 + 219 + 14 = 337. The 14 are the names with their closing zeros, 4 for gdp,
// 6 for flows and 4 for row.
constexpr long D = 104 + 73 * 3 + 14;

// With 16 floats to a block and steps of 100 between periods, each value occurs once, from 1 to
// 516, so a float read from the wrong place shows as a wrong number.
void writehist(const char* name = "hist.vam") { writetext(name, RawVam::build(1990, 1995, entries, 6, fileval)); }

std::string filenocr(std::string s) {
    std::string out;
    for (char c : s)
        if (c != '\r') out += c;
    return out;
}

// Reads a series into an array prefilled with -7, which is neither 0 nor a value of the file, so a
// slot that getser leaves alone can be told from one it sets. The return code goes out through
// ret.
std::vector<float> fetch(VamFile& v, const char* name, int* ret) {
    std::vector<float> d(MAXOBS, -7.0f);
    *ret = v.getser(name, d.data(), -1);
    return d;
}
}  // namespace

TEST(VamFile, OpensAndDescribesItself) {
    TempFolder tmp;
    Captured cap;
    writehist();
    VamFile v("hist", 0);
    ASSERT_TRUE(v.isopen());
    EXPECT_EQ(cap.text(), "Found 0 static groups.\n");
    EXPECT_EQ(v.type(), 'v');
    EXPECT_EQ(v.nelements(), 3);
    EXPECT_EQ(v.getNumPeriods(), 6);
    EXPECT_EQ(v.maxobs(), 6);
    EXPECT_EQ(v.baseyear(), 1990);
    EXPECT_EQ(v.freq(), 1);
    EXPECT_EQ(v.nseries(), 3);  // gdp's elements; matrices and row vectors add nothing
    EXPECT_EQ(v.getDataStart(), D);
    EXPECT_EQ(v.getYearLength(), FILE_SLOTS);
    EXPECT_EQ(v.find("flows"), 1);
    EXPECT_EQ(v.find("Flows"), -1);
    EXPECT_EQ(v.rows(2), 1);
    EXPECT_EQ(v.cols(2), 4);
    EXPECT_EQ(v.elemtype(1), 'm');
    EXPECT_EQ(v.rows(3), -1);
    EXPECT_EQ(v.getRows(3), -1);
    EXPECT_EQ(v.getName(3), nullptr);
    EXPECT_EQ(v.getType(3), 0);
    cap.clear();
    v.info(1);
    EXPECT_EQ(filenocr(cap.text()),
              "Index file read.\nTitle of assigned bank: \n\nBase year 1990.Max observations per series 6.\n"
              "Contains 3 series.\n\nThis bank assigned as bank: b.\n");

    cap.clear();
    VamFile none("nosuch", 0);
    EXPECT_FALSE(none.isopen());
    EXPECT_EQ(none.type(), 'x');
    EXPECT_EQ(cap.text(), "Cannot open nosuch.vam.\n");
    cap.clear();
    // The second argument 1 silences the message for a file that is not there. A file that exists
    // but is damaged is reported even so.
    VamFile quiet("nosuch", 1);
    EXPECT_EQ(cap.text(), "");
}

TEST(VamFile, DamagedDirectoriesAreRefusedByName) {
    TempFolder tmp;
    Captured cap;
    const std::string good = RawVam::build(1990, 1995, entries, 6, fileval);
    // Positions of the directory for three entries: four 2-byte offsets from 102, three 4-byte
    // sizes from 110, nine 2-byte rows, columns and lags from 122, three type bytes from 140, and
    // the names from 143.
    const long offs = 102, sizes = offs + 8, rowsat = sizes + 12, typesat = rowsat + 18, pool = typesat + 3;
    // Takes the bytes by value and returns the changed copy, so good stays sound for the next
    // case; the low byte goes first.
    auto set16 = [](std::string b, long at, unsigned v) {
        b[static_cast<size_t>(at)] = static_cast<char>(v & 0xff);
        b[static_cast<size_t>(at + 1)] = static_cast<char>(v >> 8);
        return b;
    };
    auto setf = [](std::string b, long at, float f) {
        uint32_t u;
        // Copies the float's bits into an integer, so the shifts write them low byte first on a
        // machine of either byte order.
        std::memcpy(&u, &f, 4);
        for (int i = 0; i < 4; ++i) b[static_cast<size_t>(at + i)] = static_cast<char>(u >> (8 * i));
        return b;
    };
    // Each case starts from the sound bytes. 0xffff as the count reads as -1; the byte at pool + 3
    // is the zero closing gdp; gdp's size 4 disagrees with 3 x 1; 15 floats disagree with 3 + 9 +
    // 4; and 1.001 to 4000.012 is 48000 months, far over the MAXOBS of 1999.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"short header", good.substr(0, 50)},
        {"negative count", set16(good, 16, 0xffff)},
        {"count past the file", set16(good, 16, 3000)},
        {"offsets out of order", set16(good, offs + 2, 0)},
        {"pool past the file", set16(good, offs + 6, 0xfff0)},
        {"unterminated name", [&] { std::string b = good; b[static_cast<size_t>(pool + 3)] = 'X'; return b; }()},
        {"size not rows x cols", set16(good, sizes, 4)},
        {"rows changed", set16(good, rowsat, 4)},
        {"floats per period", set16(good, 8, 15)},
        {"data start inside directory", set16(good, 12, 100)},
        {"blocks missing", good.substr(0, good.size() - 4)},
        {"packed without file", [&] { std::string b = good; b[static_cast<size_t>(typesat + 1)] = 'p'; return b; }()},
        {"frequencies differ", setf(good, 4, 1995.2f)},
        {"too many periods", setf(setf(good, 0, 1.001f), 4, 4000.012f)},
    };
    for (const Case& c : cases) {
        cap.clear();
        writetext("hist.vam", c.bytes);
        {
            VamFile v("hist", 1);
            EXPECT_FALSE(v.isopen()) << c.what;
            EXPECT_EQ(v.type(), 'x') << c.what;
            EXPECT_TRUE(cap.printed("\nError:  hist.vam is not a sound VAM file: ")) << c.what << cap.text();
            // A refused object can still be called; reads and loads on it answer -1.
            std::vector<float> d(MAXOBS);
            EXPECT_EQ(v.getser("gdp1", d.data(), -1), -1);
            EXPECT_EQ(v.loadcmd("gdp", 'x', 0), -1);
        }
        EXPECT_EQ(readtext("hist.vam"), c.bytes) << c.what;
    }
}

// The two dates of the header: each a finite date number of an annual,
// quarterly or monthly period with a year from 1 to 9999, the last not before
// the first. Anything else is refused by name, before a period count or a
// base year is formed from it, and the file is left as it was.
TEST(VamFile, HeaderDatesOutOfOrderOrRangeAreRefused) {
    TempFolder tmp;
    Captured cap;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<RawEntry> one = {{"gdp", 3, 1, 0, 'v', "sec.ttl", ""}};
    // The whole part of a date is the year; the fraction is .1 to .4 for a quarter and .001 to
    // .012 for a month. Hence 1990.05, 1990.5 and 1990.013 name no period. Where both dates are
    // bad, as in 40000 to 40001 or 1990.5 to 1995.6, the reason names the first.
    struct Case {
        const char* what;
        float first, last;
        const char* reason;
    } cases[] = {
        {"last year before first", 1995, 1990, "its last date is before its first date"},
        {"last quarter before first", 1990.3f, 1990.2f, "its last date is before its first date"},
        {"last month before first", 1991.001f, 1990.012f, "its last date is before its first date"},
        {"NaN first", nan, 1995, "its first date is not a finite number"},
        {"NaN last", 1990, nan, "its last date is not a finite number"},
        {"negative NaN first", -nan, 1995, "its first date is not a finite number"},
        {"+inf first", inf, 1995, "its first date is not a finite number"},
        {"+inf last", 1990, inf, "its last date is not a finite number"},
        {"-inf last", 1990, -inf, "its last date is not a finite number"},
        {"1e30 first", 1e30f, 1995, "its first date lies outside the years 1 to 9999"},
        {"1e30 last", 1990, 1e30f, "its last date lies outside the years 1 to 9999"},
        {"-1e30 first", -1e30f, 1995, "its first date lies outside the years 1 to 9999"},
        {"largest float last", 1990, std::numeric_limits<float>::max(),
         "its last date lies outside the years 1 to 9999"},
        {"year 40000", 40000.0f, 40001.0f, "its first date lies outside the years 1 to 9999"},
        {"year 10000", 9999.0f, 10000.0f, "its last date lies outside the years 1 to 9999"},
        {"negative year", -5.0f, 1995, "its first date lies outside the years 1 to 9999"},
        {"half-years", 1990.5f, 1995.6f, "its first date is not an annual, quarterly or monthly period"},
        {"half-year last", 1990, 1995.5f, "its last date is not an annual, quarterly or monthly period"},
        {"quarter 0", 1990.05f, 1990.4f, "its first date is not an annual, quarterly or monthly period"},
        {"month 13", 1990.001f, 1990.013f, "its last date is not an annual, quarterly or monthly period"},
        {"annual and quarterly", 1990, 1995.2f, "its first and last dates differ in frequency"},
    };
    for (const Case& c : cases) {
        cap.clear();
        const std::string bytes = RawVam::build(c.first, c.last, one, 6, fileval);
        writetext("hist.vam", bytes);
        {
            VamFile v("hist", 1);
            EXPECT_FALSE(v.isopen()) << c.what;
            EXPECT_EQ(v.type(), 'x') << c.what;
            EXPECT_EQ(cap.text(), std::string("\nError:  hist.vam is not a sound VAM file: ") + c.reason + ".\n")
                << c.what;
            std::vector<float> d(MAXOBS, -7.0f);
            EXPECT_EQ(v.getser("gdp1", d.data(), -1), -1) << c.what;
            EXPECT_EQ(v.loadcmd("gdp", 'x', 0), -1) << c.what;
        }
        EXPECT_EQ(readtext("hist.vam"), bytes) << c.what;
    }

    // Sound dates still open, down to a single period and up to the year 9999.
    struct Good {
        float first, last;
        // Expected values: 1990.4 to 1991.1 crosses the end of a year and is two quarters; .001 to
        // .012 is 12 months; 95 to 96 counts as years of the 1900s, with base year 1995.
        int periods, freq, baseyear;
    } goods[] = {
        {1990, 1995, 6, 1, 1990},          {1990, 1990, 1, 1, 1990},
        {1995.2f, 1995.2f, 1, 4, 1995},    {1990.4f, 1991.1f, 2, 4, 1990},
        {1990.001f, 1990.012f, 12, 12, 1990}, {95, 96, 2, 1, 1995},
        {9999, 9999, 1, 1, 9999},          {9999.001f, 9999.012f, 12, 12, 9999},
    };
    for (const Good& g : goods) {
        cap.clear();
        writetext("hist.vam", RawVam::build(g.first, g.last, one, g.periods, fileval));
        VamFile v("hist", 1);
        ASSERT_TRUE(v.isopen()) << g.first << " " << cap.text();
        EXPECT_EQ(v.getNumPeriods(), g.periods) << g.first;
        EXPECT_EQ(v.freq(), g.freq) << g.first;
        EXPECT_EQ(v.baseyear(), g.baseyear) << g.first;
        int r = 0;
        auto d = fetch(v, "gdp2", &r);
        EXPECT_EQ(r, 0) << g.first;
        ASSERT_TRUE(v.loadcmd("gdp", 'x', 0) == 0) << g.first;
        // The last line and third element check the block position for this number of periods: for
        // 12 months it is fileval(11, 2) = 1103.
        EXPECT_EQ(v.viewat(g.periods, 3), fileval(g.periods - 1, 2)) << g.first;
    }
}

// Lines and dates handed to the loaded view that no integer or date can hold
// are refused with the messages of any other line or date not in the file.
TEST(VamFile, ViewLinesBeyondAnyNumberAreRefused) {
    TempFolder tmp;
    Captured cap;
    writehist();
    const std::string before = readtext("hist.vam");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    {
        VamFile v("hist", 1);
        // Row and column lines go through a number conversion that turns NaN into 0 and holds
        // values that are too large at the ends of int, hence the odd row numbers in the messages.
        // Period lines stay floats and are printed as given.
        for (auto [view, line, msg] :
             {std::tuple{'r', nan, "\nError:  flows has no row 0.\n"},
              std::tuple{'r', 1e30f, "\nError:  flows has no row 2147483647.\n"},
              std::tuple{'r', -inf, "\nError:  flows has no row -2147483648.\n"},
              std::tuple{'c', inf, "\nError:  flows has no column 2147483647.\n"},
              std::tuple{'c', -1e30f, "\nError:  flows has no column -2147483648.\n"},
              std::tuple{'y', nan, "\nError:  nan is not a period of hist.vam.\n"},
              std::tuple{'y', inf, "\nError:  inf is not a period of hist.vam.\n"},
              std::tuple{'y', 1e30f, "\nError:  1e+30 is not a period of hist.vam.\n"},
              std::tuple{'y', -1e30f, "\nError:  -1e+30 is not a period of hist.vam.\n"},
              std::tuple{'y', 40000.0f, "\nError:  40000 is not a period of hist.vam.\n"}}) {
            cap.clear();
            EXPECT_EQ(v.loadcmd("flows", view, line), -1) << view << line;
            EXPECT_EQ(cap.text(), msg);
            EXPECT_FALSE(v.loaded());
            EXPECT_EQ(v.periodindex(line, false), -1) << line;
        }
        // A sound line still loads after them.
        ASSERT_EQ(v.loadcmd("flows", 'y', 1995), 0);
    }
    EXPECT_EQ(readtext("hist.vam"), before);
    EXPECT_EQ(vamlinenumber(2.9f), 2);
    EXPECT_EQ(vamlinenumber(-2.9f), -2);
    EXPECT_EQ(vamlinenumber(nan), 0);
    // 2147483520 is the largest float below 2^31 and passes unchanged; the next float, 2147483648,
    // is one above the largest int and is held at it. A plain cast would be undefined there.
    EXPECT_EQ(vamlinenumber(2147483520.0f), 2147483520);
    EXPECT_EQ(vamlinenumber(2147483648.0f), std::numeric_limits<int>::max());
    EXPECT_EQ(vamlinenumber(-2147483648.0f), std::numeric_limits<int>::min());
    EXPECT_EQ(vamlinenumber(-inf), std::numeric_limits<int>::min());
}

TEST(VamFile, ElementSeries) {
    TempFolder tmp;
    Captured cap;
    writehist();
    // Mode 's' works without a companion bank, so a name like gdp with no element number is
    // answered by the VAM file itself.
    vammode = 's';
    VamFile v("hist", 1);
    // Element (i, j) of flows is float 3 + (i - 1) * 3 + j - 1, so flows2.3 is 8. A single number
    // on a matrix counts along the first row: flows2 is float 4, and flows4 is refused instead of
    // running on into row 2. The entry row starts at 12, so row4 is 15.
    struct Case {
        const char* name;
        long element;  // float of the block, -1 when not an element
    } cases[] = {{"gdp1", 0},  {"gdp3", 2},    {"gdp4", -1},   {"flows2.3", 3 + 3 + 2}, {"flows3.3", 11},
                 {"flows2", 4}, {"flows4", -1}, {"flows4.1", -1}, {"flows1.4", -1},     {"row4", 15},
                 {"row5", -1},  {"xyz1", -1},  {"gdp2.1", 1}};
    for (const Case& c : cases) {
        int r = 0;
        auto d = fetch(v, c.name, &r);
        if (c.element < 0) {
            EXPECT_EQ(r, -1) << c.name;
            continue;
        }
        ASSERT_EQ(r, 0) << c.name;
        for (int t = 0; t < 6; ++t) EXPECT_EQ(d[static_cast<size_t>(t)], fileval(t, c.element)) << c.name << t;
        for (int t = 6; t < MAXOBS; ++t) ASSERT_EQ(d[static_cast<size_t>(t)], MISSING) << c.name << t;
    }
    int r = 0;
    fetch(v, "gdp", &r);
    // 2 is a third outcome beside 0 and -1: the name fits a whole vector, which getser has loaded
    // as an 'x' view of width 3.
    EXPECT_EQ(r, 2);
    EXPECT_EQ(v.viewletter(), 'x');
    EXPECT_EQ(v.viewwidth(), 3);
    // The letter l with a number reads that element of the loaded vector: l2 is gdp2, float 1, and
    // l4 is past its 3 elements.
    auto d = fetch(v, "l2", &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(d[4], fileval(4, 1));
    fetch(v, "l4", &r);
    EXPECT_EQ(r, -1);
    // A period view of flows is no element view: flows2 reloads.
    ASSERT_EQ(v.loadcmd("flows", 'y', 1992), 0);
    d = fetch(v, "flows2", &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(d[5], fileval(5, 4));
    v.unload();
    cap.clear();
    fetch(v, "l1", &r);
    EXPECT_EQ(r, -1);
    EXPECT_EQ(cap.text(), "Nothing loaded.\n");
    // Asking without an array loads nothing.
    EXPECT_EQ(v.getser("flows1.1", nullptr, -1), 0);
    EXPECT_FALSE(v.loaded());
    // In advanced mode a name without an element number belongs to the companion bank.
    vammode = 'a';
    fetch(v, "gdp", &r);
    EXPECT_EQ(r, -1);
}

TEST(VamFile, ElementSeriesAlignToTheWorkspaceStart) {
    TempFolder tmp;
    Captured cap;
    writehist();
    VamFile v("hist", 1);
    int r = 0;
    // Shifted left: 1993 is file period 3 and lands at place 0, 1995 at place 2, and the three
    // earlier years are dropped.
    wsstart = KDate(1993, 1, 1, 13);
    auto d = fetch(v, "gdp1", &r);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(d[0], fileval(3, 0));
    EXPECT_EQ(d[2], fileval(5, 0));
    for (int t = 3; t < MAXOBS; ++t) ASSERT_EQ(d[static_cast<size_t>(t)], MISSING) << t;

    // Shifted right by 5: 1990 lands at place 5 and 1995 at 10, and place 11 is past the file.
    // flows3.1 is float 3 + 6 = 9.
    wsstart = KDate(1985, 1, 1, 13);
    d = fetch(v, "flows3.1", &r);
    ASSERT_EQ(r, 0);
    // Years outside the file are missing, not 0.
    for (int t = 0; t < 5; ++t) EXPECT_EQ(d[static_cast<size_t>(t)], MISSING);
    for (int t = 0; t < 6; ++t) EXPECT_EQ(d[static_cast<size_t>(t + 5)], fileval(t, 9));
    EXPECT_EQ(d[11], MISSING);

    // A file of as many periods as a series holds: shifted either way, the
    // values stay within the caller's 1999 and only the file's values move.
    writetext("long.vam", RawVam::build(1990, 3988, {{"x", 1, 1, 0, 'v'}}, MAXOBS, fileval));
    VamFile lv("long", 1);
    ASSERT_EQ(lv.getNumPeriods(), MAXOBS);
    // The workspace starts ten years into the file: period 10 goes to place 0 and the last one,
    // 1998, to place 1988, which leaves the final ten places missing.
    wsstart = KDate(2000, 1, 1, 13);
    d = fetch(lv, "x1", &r);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(d[0], fileval(10, 0));
    EXPECT_EQ(d[MAXOBS - 11], fileval(MAXOBS - 1, 0));
    for (int t = MAXOBS - 10; t < MAXOBS; ++t) ASSERT_EQ(d[static_cast<size_t>(t)], MISSING) << t;
    // Ten years before the file: the values move up by ten and the last ten file periods fall off
    // the end; period 1988 is the last that fits.
    wsstart = KDate(1980, 1, 1, 13);
    d = fetch(lv, "x1", &r);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(d[9], MISSING);
    EXPECT_EQ(d[10], fileval(0, 0));
    EXPECT_EQ(d[MAXOBS - 1], fileval(MAXOBS - 11, 0));

    // A file that starts long after the workspace keeps within the array.
    wsstart.year = -100;
    d = fetch(v, "gdp1", &r);
    EXPECT_EQ(r, 0);
    for (float x : d) ASSERT_EQ(x, MISSING);
}

TEST(VamFile, ViewsLoadAndStoreWhereTheyCameFrom) {
    TempFolder tmp;
    Captured cap;
    writehist();
    const std::string before = readtext("hist.vam");
    auto at = [&](const std::string& b, int t, long k) { return floatat(b, D + 4 * (FILE_SLOTS * t + k)); };
    {
        VamFile v("hist", 1);
        ASSERT_EQ(v.loadcmd("flows", 'r', 2), 0);
        EXPECT_EQ(v.viewlines(), 6);
        EXPECT_EQ(v.viewwidth(), 3);
        EXPECT_EQ(v.viewat(4, 3), fileval(3, 3 + 3 + 2));
        ASSERT_EQ(v.loadcmd("flows", 'c', 3), 0);
        EXPECT_EQ(v.viewwidth(), 3);
        // A column view is gathered from separate places, floats 5, 8 and 11 of a block, and has
        // to be scattered back to them when stored.
        for (int r = 1; r <= 3; ++r) EXPECT_EQ(v.viewat(2, r), fileval(1, 3 + (r - 1) * 3 + 2));
        for (int t = 1; t <= 6; ++t)
            for (int r = 1; r <= 3; ++r) v.viewat(t, r) = static_cast<float>(-10 * t - r);
        v.setmodified();
        // Loading another view stores the changed column first.
        ASSERT_EQ(v.loadcmd("flows", 'y', 1992), 0);
        EXPECT_EQ(v.viewlines(), 3);
        EXPECT_EQ(v.viewat(1, 3), -31.0f);
        EXPECT_EQ(v.viewat(2, 1), fileval(2, 6));
        cap.clear();
        // A refused load leaves no view at all, not the one from before. 1996 is one past the last
        // period, and 1992.1 is a quarter in an annual file.
        for (auto [view, line, msg] : {std::tuple{'r', 4.0f, "\nError:  flows has no row 4.\n"},
                                       std::tuple{'c', 0.0f, "\nError:  flows has no column 0.\n"},
                                       std::tuple{'y', 1996.0f, "\nError:  1996 is not a period of hist.vam.\n"},
                                       std::tuple{'y', 1992.1f, "\nError:  1992.1 is not a period of hist.vam.\n"},
                                       std::tuple{'q', 1.0f, "\nError:  q is no view of a vector or matrix.\n"}}) {
            cap.clear();
            EXPECT_EQ(v.loadcmd("flows", view, line), -1);
            EXPECT_EQ(cap.text(), msg);
            EXPECT_FALSE(v.loaded());
        }
        EXPECT_EQ(v.loadcmd("nosuch", 'x', 0), -1);
    }
    std::string after = readtext("hist.vam");
    ASSERT_EQ(after.size(), before.size());
    for (int t = 0; t < 6; ++t)
        for (long k = 0; k < FILE_SLOTS; ++k) {
            // Column 3 of flows: floats 5, 8 and 11 pass the test. For t = 2 and k = 8 the row is
            // 2 and the value -10 * 3 - 2 = -32; the other floats must still be the ones written
            // at first.
            bool incol = k >= 3 && k <= 11 && (k - 3) % 3 == 2;
            float want = incol ? static_cast<float>(-10 * (t + 1) - ((k - 3) / 3 + 1)) : fileval(t, k);
            ASSERT_EQ(at(after, t, k), want) << t << " " << k;
        }

    // store writes the view back unchanged or not, then there is nothing to store.
    {
        VamFile v("hist", 1);
        ASSERT_EQ(v.loadcmd("gdp", 'x', 0), 0);
        v.viewat(6, 3) = 42.0f;  // changed without the flag: still written
        cap.clear();
        EXPECT_EQ(v.store(), 0);
        EXPECT_FALSE(v.loaded());
        // Storing also gives up the view, so loadeddata is null and a second store finds nothing,
        // says so and returns 0.
        EXPECT_EQ(v.loadeddata(), nullptr);
        EXPECT_EQ(v.store(), 0);
        EXPECT_EQ(cap.text(), "No vector loaded, so none stored.\n");
    }
    EXPECT_EQ(at(readtext("hist.vam"), 5, 2), 42.0f);
    // The destructor stores a loaded view.
    {
        VamFile v("hist", 1);
        ASSERT_EQ(v.loadcmd("flows", 'y', 1995), 0);
        v.viewat(3, 3) = 7.5f;
    }
    EXPECT_EQ(at(readtext("hist.vam"), 5, 11), 7.5f);
}

TEST(VamFile, QuarterlyPeriodView) {
    TempFolder tmp;
    Captured cap;
    writetext("q.vam", RawVam::build(1990.1f, 1991.4f, {{"m", 2, 2, 0, 'm', "t", "t"}}, 8, fileval));
    VamFile v("q", 1);
    ASSERT_TRUE(v.isopen());
    EXPECT_EQ(v.getNumPeriods(), 8);
    EXPECT_EQ(v.freq(), 4);
    // 1991.2 is the sixth quarter, index 4 + 1 = 5; the last of the four floats there is element
    // (2, 2), fileval(5, 3) = 504.
    ASSERT_EQ(v.loadcmd("m", 'y', 1991.2f), 0);
    EXPECT_EQ(v.viewat(2, 2), fileval(5, 3));
    v.viewat(1, 1) = -1.0f;
    EXPECT_EQ(v.store(), 0);
    EXPECT_EQ(floatat(readtext("q.vam"), v.getDataStart() + 4 * (4 * 5)), -1.0f);
    EXPECT_EQ(floatat(readtext("q.vam"), v.getDataStart() + 4 * (4 * 4)), fileval(4, 0));
    // A bare year is an annual date and matches no quarter, even though the file covers 1991.
    EXPECT_EQ(v.periodindex(1991.0f, false), -1);
    EXPECT_EQ(v.periodindex(1990.1f, false), 0);
    EXPECT_EQ(v.periodindex(1991.4f, false), 7);
    EXPECT_EQ(v.periodindex(1992.1f, false), -1);
}

TEST(VamFile, PutSeriesOperations) {
    TempFolder tmp;
    Captured cap;
    std::vector<float> base = {10, MISSING, 6, 8, 9, 4};
    writetext("hist.vam", RawVam::build(1990, 1995, {{"v", 1, 1, 0, 'v'}}, 6,
                                        [&](int t, long) { return base[static_cast<size_t>(t)]; }));
    VamFile v("hist", 1);
    const std::vector<float> x = {2, 3, MISSING, 0, 0.0000005f, 4};
    // Operation 0 copies x, MISSING included. The others give MISSING where either side is
    // missing: period 2 from the base, period 3 from x. Division by 0 or by something as small as
    // 0.0000005 leaves the old value, so 8 stays 8 and 9 stays 9.
    struct Case {
        char op;
        std::vector<float> want;
    } cases[] = {{0, {2, 3, MISSING, 0, 0.0000005f, 4}},
                 {'+', {12, MISSING, MISSING, 8, 9.0000005f, 8}},
                 {'-', {8, MISSING, MISSING, 8, 8.9999995f, 0}},
                 {'*', {20, MISSING, MISSING, 0, 9 * 0.0000005f, 16}},
                 {'/', {5, MISSING, MISSING, 8, 9, 1}}};
    for (const Case& c : cases) {
        ASSERT_EQ(v.loadcmd("v", 'x', 0), 0);
        // The base is put back before each operation, so that a result cannot build on the last
        // one.
        for (int t = 1; t <= 6; ++t) v.viewat(t, 1) = base[static_cast<size_t>(t - 1)];
        EXPECT_EQ(v.putseries(1, x.data(), c.op), 0);
        EXPECT_TRUE(v.modified());
        for (int t = 1; t <= 6; ++t) {
            float got = v.viewat(t, 1), want = c.want[static_cast<size_t>(t - 1)];
            if (ismissing(want))
                EXPECT_TRUE(ismissing(got)) << c.op << t;
            else
                EXPECT_FLOAT_EQ(got, want) << static_cast<int>(c.op) << " " << t;
        }
        v.unload();
    }
    // Only the lines of the fdates range change.
    setfdate(0, 1992);
    setfdate(1, 1993);
    ASSERT_EQ(v.loadcmd("v", 'x', 0), 0);
    for (int t = 1; t <= 6; ++t) v.viewat(t, 1) = 1;
    v.putseries(1, x.data(), 0);
    EXPECT_EQ(v.viewat(2, 1), 1.0f);
    EXPECT_TRUE(ismissing(v.viewat(3, 1)));
    EXPECT_EQ(v.viewat(4, 1), 0.0f);
    EXPECT_EQ(v.viewat(5, 1), 1.0f);
    v.unload();
    cap.clear();
    // With no view loaded there is nothing to write into; the call returns -1 and also puts up one
    // question box.
    EXPECT_EQ(v.putseries(1, x.data(), 0), -1);
    EXPECT_EQ(filenocr(cap.text()), "\nError:  in putseries() function.\nReturning...\n");
    ASSERT_EQ(cap.questions().size(), 1u);
    EXPECT_EQ(cap.questions()[0].first, "Error!");
}

TEST(VamFile, TitleFiles) {
    TempFolder tmp;
    Captured cap;
    ASSERT_EQ(mkdir("data", 0755), 0);
    writehist("data/hist.vam");
    writetext("data/sec.ttl", "Agriculture\r\nMining\n" + std::string(600, 'L') + "\nlast\n");
    VamFile v("data/hist", 1);
    ASSERT_TRUE(v.isopen());
    EXPECT_EQ(v.folder(), tmp.path() + "/data");
    std::vector<std::string> list;
    FILE* fp = nullptr;
    // Not in the working folder: found in the VAM file's folder.
    ASSERT_EQ(v.readtitles("sec.ttl", list, 6, fp), 0);
    EXPECT_EQ(fp, nullptr);
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0], "Agriculture");
    EXPECT_EQ(list[1], "Mining");
    // The long line is cut to 490 characters and its other 110 are skipped; otherwise they would
    // come up as the next title in place of "last".
    EXPECT_EQ(list[2], std::string(490, 'L'));
    EXPECT_EQ(list[3], "last");
    // Titles beyond the end of the file are made from their number, so the list has the size asked
    // for.
    EXPECT_EQ(list[4], "5;5");
    EXPECT_EQ(list[5], "6;6");
    ASSERT_EQ(v.readtitles("sec.ttl", list, 1, fp), 0);
    EXPECT_EQ(list, std::vector<std::string>{"Agriculture"});
    cap.clear();
    // A missing file is reported but is no failure: the list is made of numbers alone and the
    // result is 0.
    ASSERT_EQ(v.readtitles("none.ttl", list, 2, fp), 0);
    EXPECT_EQ(filenocr(cap.text()), "Cannot open none.ttl for reading.\n");
    EXPECT_EQ(list, (std::vector<std::string>{"1;1", "2;2"}));
    cap.clear();
    EXPECT_EQ(v.readtitles("sec.ttl", list, 0, fp), -1);
    EXPECT_EQ(v.readtitles("sec.ttl", list, 100001, fp), -1);
    EXPECT_EQ(cap.text(), "Error:  Illegal size specified for title file.\nError:  Illegal size specified for title file.\n");
}

TEST(VamFile, NamesOfVectorElements) {
    TempFolder tmp;
    Captured cap;
    // Only a and b give names: m is a matrix and r a single row of 3 columns, while b, of type 'l'
    // with a lag, still counts as a vector.
    writetext("hist.vam", RawVam::build(1990, 1991,
                                        {{"a", 3, 1, 0, 'v'}, {"m", 2, 2, 0, 'm', "t", "t"}, {"b", 4, 1, 1, 'l'},
                                         {"r", 1, 3, 0, 'v', "t", "t"}},
                                        2, fileval));
    VamFile v("hist", 1);
    std::vector<std::string> names{"old"};
    v.namelist(names, "", 0);
    EXPECT_EQ(names, (std::vector<std::string>{"a1", "a2", "a3", "b1", "b2", "b3", "b4"}));
    v.namelist(names, "^2", 0);
    EXPECT_EQ(names, (std::vector<std::string>{"a2", "b2"}));
    cap.clear();
    // The last argument sets the layout: 1 puts up to five names on a line, 0 gives each name its
    // own line.
    v.listnames(nullptr, "", 1);
    EXPECT_EQ(cap.text(), "a1             a2             a3             b1             b2             \n"
                          "b3             b4             \n");
    cap.clear();
    v.listnames(nullptr, "a*", 0);
    EXPECT_EQ(cap.text(), "a1             \na2             \na3             \n");
}

TEST(VamFile, CompanionBank) {
    TempFolder tmp;
    Captured cap;
    writehist();
    {
        // The block ends the bank's life before the VAM file of the same name is opened, so the
        // series is in place when the companion is looked for.
        KBank b("hist", "New", 1990, 10, 1, 1);
        std::vector<float> x(MAXOBS, 0.0f);
        for (int i = 0; i < 10; ++i) x[static_cast<size_t>(i)] = static_cast<float>(i + 1);
        ASSERT_GE(b.addser("cons", x.data()), 0);
    }
    // Mode 'a' attaches the bank of the same name: the series count becomes gdp's 3 elements plus
    // cons, and cons is then read through the VAM file like an element.
    vammode = 'a';
    VamFile v("hist", 1);
    ASSERT_NE(v.companion(), nullptr);
    EXPECT_EQ(v.nseries(), 4);
    int r = 0;
    auto d = fetch(v, "cons", &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(d[2], 3.0f);
    fetch(v, "gdp2", &r);
    EXPECT_EQ(r, 0);
    fetch(v, "nosuch", &r);
    EXPECT_EQ(r, -1);
    vammode = 's';
    VamFile simple("hist", 1);
    EXPECT_EQ(simple.companion(), nullptr);
    EXPECT_EQ(simple.nseries(), 3);
}

TEST(VamFile, FolderOfTheFile) {
    TempFolder tmp;
    Captured cap;
    ASSERT_EQ(mkdir("a", 0755), 0);
    ASSERT_EQ(chdir("a"), 0);
    bool ok = false;
    EXPECT_EQ(vamfolder("hist.vam", ok), tmp.path() + "/a");
    EXPECT_TRUE(ok);
    // Backslashes part folders as slashes do, and .. takes a step up from a.
    EXPECT_EQ(vamfolder("..\\data\\hist.vam", ok), tmp.path() + "/data");
    EXPECT_EQ(vamfolder("d/e/hist.vam", ok), tmp.path() + "/a/d/e");
    EXPECT_EQ(vamfolder("/srv/x/hist.vam", ok), "/srv/x");
    // The drive letter is dropped and the rest is taken as an absolute path.
    EXPECT_EQ(vamfolder("C:\\x\\hist.vam", ok), "/x");
    std::string up;
    // Forty steps up lead past the root from here, which yields an empty folder, ok false and the
    // message.
    for (int i = 0; i < 40; ++i) up += "../";
    EXPECT_EQ(vamfolder(up + "hist.vam", ok), "");
    EXPECT_FALSE(ok);
    EXPECT_EQ(cap.text(), "\nError: in Vam constructor, could not set path.\n");
    ASSERT_EQ(chdir(".."), 0);
}
