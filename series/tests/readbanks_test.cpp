// The read-only banks on files from the test-side writer: the record coding of
// the compressed and hashed banks, their name lookups and refusals, and the
// Vormik bank's record numbers, history splice and failures that must not end
// the program.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "series/compbank.h"
#include "series/hashbank.h"
#include "series/tests/bankwriters.h"
#include "series/tests/serieskit.h"
#include "series/vormik.h"

using namespace bankwriters;

namespace {
// Every slot starts at 12345 so that a test can tell a value the bank stored from one it never
// touched, as the out4 lookup below does. The result of getser goes out through ret only when the
// caller asks for it.
std::vector<float> fetch(DataBank& b, const char* name, int* ret = nullptr) {
    std::vector<float> v(MAXOBS, 12345.0f);
    const int r = b.getser(name, v.data(), -1);
    if (ret) *ret = r;
    return v;
}
}  // namespace

TEST(CompBank, RecordsDecodeAndLandAtTheirWorkspaceIndex) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(1990, 1, 40);
    // The expected gdp values follow a running total moved in steps of 4 and divided by 10: 100
    // gives 10.0, 100 + 5 x 4 = 120 gives 12.0, and 120 - 3 x 4 = 108 gives 10.8. The 32767 gives
    // 0.0 and leaves the total at 120.
    compbank("hist", "History", {
        {"gdp", deltarecord(1990, 1, 1, 0x21, 100, {5, 32767, -3})},
        {"cons", plainrecord(1992, 1, 1, {1.5f, -2.25f, 3.0f})},
        {"early", plainrecord(1988, 1, 1, {1, 2, 3, 4})},
        // Quarterly from 1990.3: index of the quarter counted from the workspace start.
        {"qtr", plainrecord(1990, 4, 3, {7, 8})},
        // A running value that wraps as a 32-bit integer would.
        {"wrap", deltarecord(1990, 1, 1, 0x00, 2147483647, {1})},
    });
    CompBank b("hist");
    ASSERT_TRUE(b.isopen());
    EXPECT_EQ(b.nseries(), 5);
    EXPECT_STREQ(b.gettitle(), "History");

    auto g = fetch(b, "gdp");
    const float want[] = {10.0f, 12.0f, 0.0f, 10.8f};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(g[static_cast<size_t>(i)], want[i], 1e-5) << i;
    EXPECT_TRUE(ismissing(g[4]));
    // A delta record holds one value more than its list of steps: the starting value and three
    // steps make four.
    EXPECT_EQ(b.lastrecord().end, 4);

    auto c = fetch(b, "cons");
    // The record starts in 1992 and the workspace in 1990, so the first value lands at index 2 and
    // the two years before it must read as missing.
    EXPECT_TRUE(ismissing(c[0]) && ismissing(c[1]));
    EXPECT_EQ(c[2], 1.5f);
    EXPECT_EQ(c[3], -2.25f);
    EXPECT_EQ(c[4], 3.0f);

    auto e = fetch(b, "early");
    // Of the four values from 1988, the first two fall before the workspace and are dropped, so
    // index 0 holds the third.
    EXPECT_EQ(e[0], 3.0f);
    EXPECT_EQ(e[1], 4.0f);

    auto q = fetch(b, "qtr");
    EXPECT_EQ(b.freq(), 4);
    // The third quarter of the workspace's first year is index 0 x 4 + (3 - 1) = 2.
    EXPECT_EQ(q[2], 7.0f);
    EXPECT_EQ(q[3], 8.0f);

    auto w = fetch(b, "wrap");
    // 2147483647 + 1 passes the largest 32-bit integer and must come out as the smallest, not as
    // 2147483648.
    EXPECT_EQ(w[1], static_cast<float>(INT32_MIN));

    // Whole names only.
    int r = 0;
    // One name is a shortened gdp and the other a lengthened one, so a comparison that stops at
    // the end of either string would wrongly find the series.
    fetch(b, "gd", &r);
    EXPECT_EQ(r, -1);
    fetch(b, "gdpx", &r);
    EXPECT_EQ(r, -1);
}

TEST(CompBank, DamagedOrMismatchedFilesAreRefusedByName) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(1990, 1, 40);
    const Series one = {{"gdp", plainrecord(1990, 1, 1, {1})}};
    // Each make writes a whole bank named b and then spoils one thing in it, so the cases do not
    // depend on one another. The message need only occur somewhere in the captured output.
    struct Case {
        const char* what;
        void (*make)(const Series&);
        const char* message;
    } cases[] = {
        {"count mismatch", [](const Series& s) { compbank("b", "t", s, 2); },
         "Warning: .cin file does not match .cbk file.\n"},
        {"table past the end",
         [](const Series& s) {
             compbank("b", "t", s);
             auto f = readfile("b.cbk");
             // Low byte first, these four bytes read 65535, far beyond the end of a file that
             // holds a single one-value series.
             f[82] = 0xff, f[83] = 0xff, f[84] = 0, f[85] = 0;
             writefile("b.cbk", f);
         },
         "b.cbk is not a sound compressed bank"},
        {"names short",
         [](const Series& s) {
             compbank("b", "t", s);
             auto f = readfile("b.cin");
             // The index still announces the full length of the names area, but the file now ends
             // two bytes earlier.
             f.resize(f.size() - 2);
             writefile("b.cin", f);
         },
         "b.cin is not a sound compressed bank"},
        {"names area beyond 32767 bytes",
         [](const Series& s) {
             compbank("b", "t", s);
             auto f = readfile("b.cin");
             // Low byte first, 0x00 0x80 is 32768, one more than the largest size accepted.
             f[2] = 0x00, f[3] = 0x80;
             writefile("b.cin", f);
         },
         "b.cin is not a sound compressed bank: its names area is larger than 32767 bytes"},
        {"fewer names than series",
         [](const Series& s) {
             compbank("b", "t", s);
             auto f = readfile("b.cin");
             // The last byte closes the only name. With a letter there the area keeps its length
             // but holds no finished name for the one series counted.
             f.back() = 'x';
             writefile("b.cin", f);
         },
         "b.cin is not a sound compressed bank"},
    };
    for (const Case& k : cases) {
        cap.clear();
        // The files must be in place before the bank is constructed, since the constructor does
        // the checking and prints the message. The bank is gone at the end of each pass, before
        // the next one rewrites its files.
        k.make(one);
        CompBank b("b");
        EXPECT_FALSE(b.isopen()) << k.what;
        EXPECT_NE(cap.text().find(k.message), std::string::npos) << k.what << ": " << cap.text();
    }
    // A record whose count passes the format's limit is refused with the file's name.
    compbank("b", "t", {{"big", plainrecord(1990, 1, 1, std::vector<float>(4000, 1.0f))},
                        {"bigd", deltarecord(1990, 1, 1, 0, 0, std::vector<int>(3999, 1))},
                        {"ok", deltarecord(1990, 1, 1, 0, 0, std::vector<int>(3998, 1))}});
    CompBank b("b");
    ASSERT_TRUE(b.isopen());
    cap.clear();
    int r = 0;
    // The limit is 3999 values. The plain record has 4000, bigd has a start and 3999 steps, which
    // is 4000 again, and ok has a start and 3998 steps, which just fits. Refusing a record fails
    // the lookup but leaves the bank usable.
    fetch(b, "big", &r);
    EXPECT_EQ(r, -1);
    fetch(b, "bigd", &r);
    EXPECT_EQ(r, -1);
    EXPECT_NE(cap.text().find("big in b.cbk holds more values than a record can"), std::string::npos);
    auto v = fetch(b, "ok", &r);
    EXPECT_EQ(r, 0);
    // Starting at 0 and rising by 1, each value equals its index, so the last slot shows that the
    // series was filled right to its end.
    EXPECT_EQ(v[MAXOBS - 1], static_cast<float>(MAXOBS - 1));
}

TEST(HashBank, BucketsCountsAndLookups) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(1990, 1, 40);
    // 31 x 97 + 98 = 3105: bucket 105 of 1000.
    EXPECT_EQ(bucketof("ab", 1000), 105);
    Series s;
    // Each series holds its own number, so a lookup that lands on the wrong name shows up as a
    // wrong value.
    for (int i = 0; i < 300; ++i)
        s.push_back({"s" + std::to_string(i), plainrecord(1990, 1, 1, {static_cast<float>(i)})});
    s.push_back({"ab", plainrecord(1991, 1, 1, {4.5f})});
    // A name with a byte above 127 hashes with that byte counted negative.
    s.push_back({"\xe9t\xe9", plainrecord(1990, 1, 1, {9})});
    hashbank("h", "Hashed", 1000, s);
    HashBank b("h");
    ASSERT_TRUE(b.isopen());
    EXPECT_EQ(b.hash("ab"), 105);
    // The bank's hash must agree with the writer's for bytes above 127 too, or the name would be
    // sought in a bucket where it was not filed.
    EXPECT_EQ(b.hash("\xe9t\xe9"), bucketof("\xe9t\xe9", 1000));
    auto v = fetch(b, "ab");
    EXPECT_EQ(v[1], 4.5f);
    EXPECT_EQ(fetch(b, "\xe9t\xe9")[0], 9.0f);
    for (int i : {0, 17, 299}) EXPECT_EQ(fetch(b, ("s" + std::to_string(i)).c_str())[0], static_cast<float>(i));
    // Positions are the results of find: no two names share one.
    EXPECT_NE(b.find("s1"), b.find("s2"));
    EXPECT_EQ(b.find("a"), -1);
    EXPECT_EQ(b.find(std::string(80, 'a').c_str()), -1);
    std::vector<std::string> names;
    b.namelist(names, "s2^", 0);
    // Ten names fit a '^' that stands for exactly one character: s20 to s29, but neither s2 nor
    // s200 to s299.
    EXPECT_EQ(names.size(), 10u);
}

TEST(HashBank, LargeCountsAndDamagedIndexes) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(1990, 1, 40);
    const Series one = {{"gdp", plainrecord(1990, 1, 1, {1})}};
    hashbank("h", "t", 7, one, 70000, 70000);
    {
        HashBank b("h");
        ASSERT_TRUE(b.isopen());
        EXPECT_EQ(cap.text().find("Warning"), std::string::npos);
        cap.clear();
        b.info(0);
        // The count is kept in 16 bits: 70000 - 65536 = 4464. Both files wrap alike, so they still
        // agree and no warning appears.
        EXPECT_NE(cap.text().find("Contains 4464 series."), std::string::npos);
    }
    // Counts that differ are only a warning; the .hin count holds.
    hashbank("h", "t", 7, one, 5, 1);
    {
        cap.clear();
        HashBank b("h");
        EXPECT_TRUE(b.isopen());
        EXPECT_NE(cap.text().find("Warning: .hin file does not match .hbk file.\nWarning: # of series set to # in .hin file!"),
                  std::string::npos);
        EXPECT_EQ(b.nseries(), 1);
    }
    // Each case overwrites bytes of h.hin from offset at, low byte first: 32768 as the bucket
    // count, 61440 in the four bytes at 6 + 4 x 7 = 34, and 65535 at offset 4.
    struct Case {
        const char* what;
        size_t at;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"bucket count beyond 32767", 6, {0x00, 0x80}},
        {"bucket past the end", 6 + 4 * 7, {0x00, 0xf0, 0, 0}},
        {"bucket tables past the end", 4, {0xff, 0xff}},
    };
    for (const Case& k : cases) {
        // The index is written afresh in each pass, so only one kind of damage is present at a
        // time.
        hashbank("h", "t", 7, one);
        auto f = readfile("h.hin");
        std::copy(k.bytes.begin(), k.bytes.end(), f.begin() + static_cast<long>(k.at));
        writefile("h.hin", f);
        cap.clear();
        HashBank b("h");
        EXPECT_FALSE(b.isopen()) << k.what;
        EXPECT_NE(cap.text().find("h.hin is not a sound hashed bank index"), std::string::npos) << k.what;
    }
}

namespace {
// Forecast record r holds r * 100 + j; history record r holds r * 10 + j + 1.
float fvalue(int r, int j) { return static_cast<float>(r * 100 + j); }

// The first group has two vectors of 3 elements and the second four vectors of 5, which makes 6 +
// 20 = 26 series. The record numbers in the tests below rest on these sizes.
VormikSpec spec23() {
    VormikSpec v;
    v.A = {3, 5};
    v.names = {{"out", "imp"}, {"a", "b", "c", "pce"}};
    return v;
}

// Writes the description, a forecast of 40 records with 5 values each from 1995, and the macro
// names; the history only on request. A call without history does not remove an earlier hist.dhs,
// so within one folder the bank lacks history only if no earlier call wrote it.
void writevormik(const VormikSpec& v, bool history, const std::vector<std::string>& macros = {"gdp", "Unemp"}) {
    FILE* f = std::fopen("VORMIK.DAT", "w");
    const std::string d = vormikdesc(v);
    std::fputs(d.c_str(), f);
    std::fclose(f);
    vormikforecast(v.H, 40, 1995, 5, "Model run", fvalue).save("run.vmk");
    vormikmacros(macros).save(v.macrofile);
    if (history) {
        Bytes h;
        for (int r = 0; r < 40; ++r)
            for (int j = 0; j < v.Y; ++j) h.f32(static_cast<float>(r * 10 + j + 1));
        h.save("hist.dhs");
    }
}
}  // namespace

TEST(Vormik, RecordNumbersOfVectorsAndMacros) {
    TempFolder tmp;
    Captured cap;
    // The workspace starts in the bank's base year: index 0 is the first value.
    Workspace ws(1995, 1, 40);
    const VormikSpec v = spec23();
    writevormik(v, false);
    Vormik b("run", "VORMIK.DAT");
    ASSERT_TRUE(b.isopen()) << cap.text();
    EXPECT_FALSE(b.hashistory());
    EXPECT_EQ(b.baseyear(), 1995);
    EXPECT_EQ(b.maxobs(), 5);
    EXPECT_STREQ(b.gettitle(), "Model run");
    // 2 x 3 + 4 x 5 vector series and two macro names.
    EXPECT_EQ(b.nseries(), 28);
    // Vector records start at 2 and run across a group's vectors before going on to the next
    // element. So imp3 is 2 + 1 + 2 x 2 = 7, the second group starts at 2 + 6 = 8, and the macros
    // follow its 20 records at 28. A vector name without a number means its first element.
    struct Case {
        const char* name;
        int record;
    } cases[] = {{"out1", 2}, {"imp3", 7}, {"a1", 8}, {"b1", 9}, {"pce5", 8 + 3 + 4 * 4}, {"out", 2},
                 {"gdp", 28}, {"unemp", 29}};
    for (const Case& k : cases) {
        int r = 0;
        auto x = fetch(b, k.name, &r);
        EXPECT_EQ(r, 0) << k.name;
        EXPECT_EQ(x[0], fvalue(k.record, 0)) << k.name;
        EXPECT_EQ(x[4], fvalue(k.record, 4)) << k.name;
    }
    EXPECT_EQ(b.vectorrecord(1, 1, 3), 7);
    EXPECT_EQ(b.vectorrecord(2, 0, 1), 8);
    int r = 0;
    // An element number above the vector's size gives -2, while element 0 gives -1.
    fetch(b, "Out12", &r);
    EXPECT_EQ(r, -2);
    fetch(b, "out0", &r);
    EXPECT_EQ(r, -1);
    // out has 3 elements: out4 is not found, though its record number is a1's.
    EXPECT_EQ(b.vectorrecord(1, 0, 4), 8);
    auto x = fetch(b, "out4", &r);
    EXPECT_EQ(r, -2);
    EXPECT_EQ(x[0], 12345.0f);  // the caller's values are left as they were
    EXPECT_EQ(b.find("out4"), -1);
    // Here find only tells whether a name exists: out3 and pce5 both give 0, unlike the hashed
    // bank, where the results differ from name to name.
    EXPECT_EQ(b.find("out3"), 0);
    EXPECT_EQ(b.find("pce5"), 0);
    EXPECT_EQ(b.find("pce6"), -1);
    EXPECT_EQ(b.find("unemp"), 0);
    EXPECT_EQ(b.find("nosuch"), -1);
    std::vector<std::string> names;
    b.namelist(names, "out*", 0);
    EXPECT_EQ(names, (std::vector<std::string>{"out1", "out2", "out3"}));
}

TEST(Vormik, ValuesLandAtTheirWorkspaceDatesAsACompressedBanksDo) {
    TempFolder tmp;
    Captured cap;
    // A 1990 workspace; the forecast starts in 1995 (no history), then in 1992
    // (four years of history ending in the base year 1995).
    Workspace ws(1990, 1, 40);
    const VormikSpec v = spec23();
    // The pass without history has to come first, because the history file written by the second
    // pass would otherwise still be in the folder.
    for (bool history : {false, true}) {
        writevormik(v, history);
        Vormik b("run", "VORMIK.DAT");
        ASSERT_TRUE(b.isopen()) << cap.text();
        const int first = history ? 1992 : 1995;
        const int n = history ? 8 : 5;
        ASSERT_EQ(b.baseyear(), first);
        ASSERT_EQ(b.maxobs(), n);
        std::vector<float> own(MAXOBS);
        // readvector gives the values by the bank's own years, with index 0 at its first year,
        // whereas getser places them by the workspace's years.
        ASSERT_EQ(b.readvector("imp", 3, own.data()), 0);
        // The same values in a compressed bank record from the bank's first year.
        compbank("same", "Same", {{"imp3", plainrecord(first, 1, 1, std::vector<float>(own.begin(), own.begin() + n))}});
        CompBank c("same");
        ASSERT_TRUE(c.isopen());
        int r = 0;
        auto x = fetch(b, "imp3", &r);
        ASSERT_EQ(r, 0);
        auto y = fetch(c, "imp3");
        for (int i = 0; i < 40; ++i) {
            if (ismissing(y[static_cast<size_t>(i)]))
                EXPECT_TRUE(ismissing(x[static_cast<size_t>(i)])) << history << " " << i;
            else
                EXPECT_EQ(x[static_cast<size_t>(i)], y[static_cast<size_t>(i)]) << history << " " << i;
        }
        // imp3 is record 7, so its first forecast value is 7 x 100 = 700. It belongs at 1995,
        // index 5, with or without history.
        EXPECT_EQ(x[static_cast<size_t>(1995 - 1990)], 700.0f) << history;
        EXPECT_TRUE(ismissing(x[static_cast<size_t>(first - 1990 - 1)])) << history;
        // Both passes end at the same place: 5 + 5 and 2 + 8 are both index 10, the first year
        // after the forecast.
        EXPECT_TRUE(ismissing(x[static_cast<size_t>(first - 1990 + n)])) << history;
    }
}

TEST(Vormik, HistoryIsScaledToMeetTheForecastInTheBaseYear) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(1992, 1, 40);
    const VormikSpec v = spec23();
    writevormik(v, true);
    Vormik b("run", "VORMIK.DAT");
    ASSERT_TRUE(b.isopen()) << cap.text();
    EXPECT_TRUE(b.hashistory());
    EXPECT_EQ(b.baseyear(), 1992);
    // The base year is in both files but counts once, and its value is the forecast's, so four
    // history values add only three years.
    EXPECT_EQ(b.maxobs(), 3 + 5);
    // imp3 is record 7: forecast 700, 701, ...; history 71, 72, 73, 74.
    auto x = fetch(b, "imp3");
    EXPECT_EQ(x[3], 700.0f);
    EXPECT_EQ(x[7], 704.0f);
    // The last history value, 74, is raised to the forecast's 700, and the same factor, about
    // 9.46, applies to the earlier years: 71 becomes about 671.6 and 73 about 690.5.
    const double t = 700.0 / 74.0;
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(x[static_cast<size_t>(j)], (71 + j) * t, 1e-3) << j;
    // The year before the base year keeps its growth into the base year.
    EXPECT_NEAR(x[3] / x[2], 74.0 / 73.0, 1e-6);
}

TEST(Vormik, MissingFilesAndBadReadsFailTheBankOrTheLookup) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(1990, 1, 40);
    VormikSpec v = spec23();
    writevormik(v, true);
    std::remove("macros.bin");
    {
        Vormik b("run", "VORMIK.DAT");
        EXPECT_FALSE(b.isopen());
        EXPECT_NE(cap.text().find("Cannot open macros.bin.\n"), std::string::npos);
    }
    // A macro whose record lies past the end of the forecast file.
    writevormik(v, false, std::vector<std::string>(40, "m"));
    // Macros start at record 28, so m14 is record 42, while the forecast file ends at record 39.
    // m0, at record 28, is still there.
    vormikmacros({"m0", "m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9", "m10", "m11", "m12", "m13", "m14"})
        .save("macros.bin");
    {
        cap.clear();
        Vormik b("run", "VORMIK.DAT");
        ASSERT_TRUE(b.isopen());
        int r = 0;
        fetch(b, "m14", &r);
        EXPECT_EQ(r, -1);
        EXPECT_NE(cap.text().find("Error reading Vormik.\n"), std::string::npos);
        // A failed read must not spoil the bank for the next lookup.
        fetch(b, "m0", &r);
        EXPECT_EQ(r, 0);
    }
    // The count at byte 5 when the one at byte 0 is out of range.
    vormikmacros({"gdp"}, true).save("macros.bin");
    {
        Vormik b("run", "VORMIK.DAT");
        ASSERT_TRUE(b.isopen());
        int r = 0;
        fetch(b, "gdp", &r);
        EXPECT_EQ(r, 0);
    }
    // Forecast and history records of more values than a series holds.
    v.H = 999;
    v.Y = 999;
    writevormik(v, true);
    {
        Bytes big;
        for (int r = 0; r < 30; ++r)
            for (int j = 0; j < 999; ++j) big.f32(static_cast<float>(j + 1));
        big.save("hist.dhs");
        // These two files replace the small ones just written; the description and macros stay.
        // The 998 history years before the base year and 3000 forecast values make 3998, more than
        // a series holds, so the bank's length is cut to MAXOBS. Thirty records are enough, as the
        // last macro is record 29.
        Bytes fc = vormikforecast(999, 30, 1995, 3000, "Long", fvalue);
        fc.save("run.vmk");
        Vormik b("run", "VORMIK.DAT");
        ASSERT_TRUE(b.isopen()) << cap.text();
        EXPECT_EQ(b.maxobs(), MAXOBS);
        int r = 0;
        auto x = fetch(b, "out1", &r);
        EXPECT_EQ(r, 0);
        // The base year 1995 is the bank's value 998 and the workspace's 5.
        EXPECT_EQ(x[1995 - 1990], fvalue(2, 0));
        std::vector<float> own(MAXOBS);
        ASSERT_EQ(b.readvector("out", 1, own.data()), 0);
        EXPECT_EQ(own[998], fvalue(2, 0));
    }
    // A serial number out of order.
    std::string d = vormikdesc(spec23());
    const size_t at = d.find("out");
    // The serial number of the first vector stands 25 characters before its name. A 7 there breaks
    // the sequence, and the bank must refuse to open and show the line.
    d[at - 25] = '7';
    FILE* f = std::fopen("VORMIK.DAT", "w");
    std::fputs(d.c_str(), f);
    std::fclose(f);
    cap.clear();
    Vormik b("run", "VORMIK.DAT");
    EXPECT_FALSE(b.isopen());
    EXPECT_NE(cap.text().find("Problem in VORMIK.DAT file! Line is:\n"), std::string::npos);
}
