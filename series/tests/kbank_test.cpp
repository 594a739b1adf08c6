// KBank on its files: the byte layout, fetching with the shift to the
// workspace start, deleting and renaming, the name-area limits, cache mode,
// the index write policy and the refusal of damaged files.
#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

#include "series/kbank.h"
#include "series/tests/serieskit.h"

namespace {
// Banks are written in a temporary folder with series whose values are easy to predict, then
// checked through a KBank, the raw file bytes and the captured messages. ramp makes the stored
// values, fetch reads a series into a buffer prefilled with MISSING, and bits compares floats by
// pattern instead of by value. TempFolder comes first in each test because the banks have relative
// names such as ws. The tests share globals such as wsbank and wrindex, so a test that reopens the
// workspace's files ends the workspace first.
std::vector<float> ramp(int n, float a = 1.0f, float b = 0.5f) {
    std::vector<float> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = a + b * static_cast<float>(i);
    return v;
}
// The buffer is prefilled and one slot longer than MAXOBS, so a slot that getser leaves alone
// reads as MISSING, even just after a series of full length. Without ret the status is dropped and
// a failed read shows only in the values.
std::vector<float> fetch(DataBank* b, const char* name, int* ret = nullptr) {
    std::vector<float> v(MAXOBS + 1, MISSING);
    int r = b->getser(name, v.data(), -1);
    if (ret) *ret = r;
    return v;
}
// Equality of floats takes -0.0f and 0.0f as the same value; comparing the copied pattern tells
// them apart.
uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
}  // namespace

TEST(KBank, FileLayoutAndBitExactRoundTrip) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(1990, 1, 40);
    // An empty bank is its header alone: three 16-bit numbers, low byte first, then 80 bytes
    // starting with the title. An empty index is just the 16-bit count of series.
    EXPECT_EQ(sizeof_file("ws.bnk"), 86);
    EXPECT_EQ(sizeof_file("ws.ind"), 2);
    auto hdr = readfile("ws.bnk");
    EXPECT_EQ(hdr[0] | hdr[1] << 8, 1990);
    EXPECT_EQ(hdr[2] | hdr[3] << 8, 1);
    EXPECT_EQ(hdr[4] | hdr[5] << 8, 40);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&hdr[6])), "Untitled");

    std::vector<float> v = ramp(40);
    // These values would change if the store or the fetch did arithmetic on them: the missing
    // marker, a huge number, negative zero and the smallest denormal.
    v[3] = MISSING;
    v[4] = 1e30f;
    v[5] = -0.0f;
    v[6] = std::nextafter(0.0f, 1.0f);
    wssetfreq(1);
    EXPECT_EQ(wsaddser("x", v.data()), 0);
    // The header of 86 bytes is followed by a record of one frequency byte and 40 floats: 86 + 1 +
    // 160 = 247. The index has a count, two offsets, the name with its zero byte and one closing
    // byte: 2 + 4 + 2 + 1 = 9.
    EXPECT_EQ(sizeof_file("ws.bnk"), 247);
    EXPECT_EQ(sizeof_file("ws.ind"), 9);
    auto ind = readfile("ws.ind");
    EXPECT_EQ(ind, (std::vector<unsigned char>{1, 0, 0, 0, 2, 0, 'x', 0, 0}));
    auto bnk = readfile("ws.bnk");
    EXPECT_EQ(bnk[86], 1);
    // The floats start at byte 87, after the frequency byte at 86, so 16 bytes further on is v[4].
    // The bytes are joined low byte first.
    uint32_t u = bnk[87 + 16] | bnk[88 + 16] << 8 | bnk[89 + 16] << 16 | static_cast<uint32_t>(bnk[90 + 16]) << 24;
    EXPECT_EQ(u, bits(1e30f));

    deleteallbanks();
    for (const char* mode : {"Read", "ReadWrite"}) {
        // The base year 1965 and the length 200 given here do not count for an existing bank; the
        // header's 40 observations win, as maxobs shows.
        KBank b("ws", mode, 1965, 200, 1, 0);
        ASSERT_TRUE(b.isopen()) << mode;
        EXPECT_EQ(b.maxobs(), 40);
        int r;
        auto got = fetch(&b, "x", &r);
        EXPECT_EQ(r, 0);
        EXPECT_EQ(b.freq(), 1);
        for (int i = 0; i < 40; ++i) EXPECT_EQ(bits(got[i]), bits(v[i])) << i;
        // The slot after the last stored observation must not receive anything but MISSING.
        EXPECT_EQ(bits(got[40]), bits(MISSING));
    }
    EXPECT_EQ(cap.text(), "");
}

TEST(KBank, ValuesMoveToTheWorkspaceStart) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(1990, 1, 40);
    for (int base : {65, 1995}) {
        {
            KBank w("hist", "New", base, 40, 1, 0);
            w.setfreq(1);
            auto v = ramp(40, 100.0f, 1.0f);
            // addser returns the position of the series in the bank, so the first one gives 0 and
            // a refusal gives -1.
            ASSERT_EQ(w.addser("gdp", v.data()), 0);
        }
        KBank b("hist", "Read", 1965, 200, 1, 0);
        ASSERT_TRUE(b.isopen());
        auto got = fetch(&b, "gdp");
        if (base == 65) {
            // Base year 65 means 1965: 25 years before the workspace.
            EXPECT_EQ(b.baseyear(), 1965);
            // The bank covers 1965 to 2004, so its first 25 values fall before 1990 and are
            // dropped. The value for 1990 is 100 + 25 = 125, and 15 values are left.
            for (int i = 0; i < 15; ++i) EXPECT_EQ(got[i], 125.0f + i) << i;
            for (int i = 15; i < 60; ++i) EXPECT_EQ(bits(got[i]), bits(MISSING)) << i;
        } else {
            for (int i = 0; i < 5; ++i) EXPECT_EQ(bits(got[i]), bits(MISSING)) << i;
            // The bank starts five years after the workspace, so its values begin at slot 5 and
            // run to slot 44. That is past the 40 observations of the workspace: a destination
            // must have room for more than nobs values.
            for (int i = 5; i < 45; ++i) EXPECT_EQ(got[i], 100.0f + (i - 5)) << i;
        }
    }
    // A quarterly series of a bank that starts in the second quarter.
    {
        // The 8 is the number of observations and the 4 the first month covered, so the first
        // value belongs to 1990q2 and lands in slot 1 of a workspace that starts in January.
        KBank w("q", "New", 1990, 8, 4, 0);
        w.setfreq(4);
        auto v = ramp(8, 1.0f, 1.0f);
        w.addser("s", v.data());
    }
    KBank q("q", "Read", 1965, 200, 1, 0);
    auto got = fetch(&q, "s");
    EXPECT_EQ(q.freq(), 4);
    EXPECT_EQ(bits(got[0]), bits(MISSING));
    EXPECT_EQ(got[1], 1.0f);
    EXPECT_EQ(got[8], 8.0f);
    EXPECT_EQ(cap.text(), "");
}

// Banks answer from an image of their file; a bank of this program that writes
// the same file keeps the others from answering with values overwritten since.
TEST(KBank, ReadBankSeesWritesOfTheSameFile) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(1990, 1, 40);
    KBank w("hist", "New", 1990, 40, 1, 0);
    w.setfreq(1);
    auto v = ramp(40, 1.0f, 1.0f);
    ASSERT_EQ(w.addser("gdp", v.data()), 0);
    KBank r("hist", "Read", 1965, 200, 1, 0);
    ASSERT_TRUE(r.isopen());
    // This first read makes r answer with the old values, 1 + 3 = 4, before the overwrite;
    // otherwise the later read could not show a stale image.
    EXPECT_EQ(fetch(&r, "gdp")[3], 4.0f);
    auto u = ramp(40, 50.0f, 1.0f);
    ASSERT_EQ(w.addser("gdp", u.data()), 0);
    EXPECT_EQ(fetch(&r, "gdp")[3], 53.0f);
    EXPECT_EQ(fetch(&w, "gdp")[3], 53.0f);
    // A second writer of the file: the first one then reads what it wrote.
    {
        // Closing w2 before the checks leaves w and r with what they held before its write, so
        // both have to notice a change made by another bank object.
        KBank w2("hist", "ReadWrite", 1965, 200, 1, 0);
        ASSERT_TRUE(w2.isopen());
        auto z = ramp(40, 900.0f, 1.0f);
        ASSERT_EQ(w2.addser("gdp", z.data()), 0);
    }
    EXPECT_EQ(fetch(&w, "gdp")[3], 903.0f);
    EXPECT_EQ(fetch(&r, "gdp")[3], 903.0f);
    EXPECT_EQ(cap.text(), "");
}

TEST(KBank, DeleteMovesTheLastSeriesIntoTheGapAndRenameRefusesTakenNames) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(1990, 1, 10);
    wssetfreq(1);
    for (int i = 0; i < 4; ++i) {
        // The series start at 0, 100, 200 and 300, so the first value tells whose record was read.
        auto v = ramp(10, static_cast<float>(i * 100));
        wsaddser(std::string(1, static_cast<char>('a' + i)).c_str(), v.data());
    }
    // The order a, b, c, d becomes a, d, c: only d moves, and c keeps position 2. Positions
    // obtained before a deletion may therefore name another series afterwards.
    EXPECT_EQ(wsbank->deleteser("b"), 0);
    EXPECT_STREQ(wsbank->nameat(0), "a");
    EXPECT_STREQ(wsbank->nameat(1), "d");
    EXPECT_STREQ(wsbank->nameat(2), "c");
    EXPECT_EQ(wsbank->count(), 3);
    EXPECT_EQ(fetch(wsbank, "d")[0], 300.0f);
    EXPECT_EQ(wsbank->find("d"), 1);
    EXPECT_EQ(wsbank->deleteser("c"), 0);  // the last one: only the count shrinks
    EXPECT_EQ(wsbank->count(), 2);
    EXPECT_EQ(wsbank->find("c"), -1);

    // A refused rename must leave both series under their old names with their old values.
    EXPECT_EQ(wsbank->renameser("a", "d"), -1);
    EXPECT_NE(cap.text().find("d exists already"), std::string::npos);
    EXPECT_EQ(fetch(wsbank, "a")[0], 0.0f);
    EXPECT_EQ(fetch(wsbank, "d")[0], 300.0f);
    EXPECT_EQ(wsbank->renameser("a", "alpha"), 0);
    EXPECT_EQ(wsbank->find("a"), -1);
    EXPECT_EQ(fetch(wsbank, "alpha")[1], 0.5f);
    // Ending the workspace first makes the following checks read the names and records from the
    // files, not from the workspace's memory.
    deleteallbanks();
    KBank b("ws", "Read", 1965, 200, 1, 0);
    EXPECT_STREQ(b.nameat(0), "alpha");
    EXPECT_STREQ(b.nameat(1), "d");
    // The last value of d is 300 + 9 * 0.5 = 304.5, so its whole record moved with it.
    EXPECT_EQ(fetch(&b, "d")[9], 304.5f);
}

TEST(KBank, NameAreaLimits) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(1990, 1, 2);
    wssetfreq(1);
    float v[2] = {1, 2};
    // 70-character names take 71 bytes each: 923 of them end at 65533.
    auto nm = [](int i) {
        std::string s = "n" + std::to_string(i);
        // Padding with z up to 70 characters keeps the names distinct, because the number stands
        // in front of the padding.
        return s + std::string(70 - s.size(), 'z');
    };
    int i = 0;
    // These 922 names fill 922 * 71 = 65462 bytes, still below the warning mark. The counter stays
    // at 922 for the next store.
    for (; i < 922; ++i) ASSERT_GE(wsbank->addser(nm(i).c_str(), v), 0) << i;
    EXPECT_EQ(cap.text(), "");
    // Past 65516 bytes the store still succeeds, with the warning.
    EXPECT_EQ(wsbank->addser(nm(i).c_str(), v), 922);
    EXPECT_NE(cap.text().find("No room for any more variables in data bank\nSeries = 923; Characters in names = 65533\n"),
              std::string::npos);
    EXPECT_EQ(fetch(wsbank, nm(922).c_str())[1], 2.0f);
    auto before = readfile("ws.ind");
    cap.clear();
    // The name ab needs 3 bytes, and 65533 + 3 = 65536 no longer fits a 16-bit offset. The name a
    // needs 2 and ends exactly at 65535.
    EXPECT_EQ(wsbank->addser("ab", v), -1);
    EXPECT_EQ(cap.text(), " No more room for ab in workspace bank!\n");
    // The refusal comes before anything is changed: the index file and the names in memory are as
    // they were.
    EXPECT_EQ(readfile("ws.ind"), before);
    EXPECT_EQ(wsbank->find("ab"), -1);
    // One more byte would still fit.
    EXPECT_EQ(wsbank->addser("a", v), 923);
}

TEST(KBank, IndexIsWrittenOnlyWhenItChangesOrAtTheEnd) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(1990, 1, 5);
    wssetfreq(1);
    float v[5] = {1, 2, 3, 4, 5};
    wsaddser("x", v);
    // Spoil the index file: a store to a known name must not rewrite it.
    writefile("ws.ind", {9, 9, 9});
    wsaddser("x", v);
    EXPECT_EQ(readfile("ws.ind"), (std::vector<unsigned char>{9, 9, 9}));
    wsaddser("y", v);
    // The new name causes a rewrite of the whole index from memory, which also repairs the spoiled
    // bytes: a count, three offsets and the names x and y with the closing byte.
    EXPECT_EQ(sizeof_file("ws.ind"), 2 + 6 + 5);

    wrindex = 'n';
    wsaddser("z", v);
    // With wrindex n even a new name leaves the file alone; an index holding z would have 2 + 8 +
    // 7 = 17 bytes.
    EXPECT_EQ(sizeof_file("ws.ind"), 13);
    deleteallbanks();  // the workspace writes its index when it goes
    // The setting is global, so it is put back for later tests, and only after the deletion, so
    // that the final index write is shown to happen under n.
    wrindex = 'y';
    KBank b("ws", "Read", 1965, 200, 1, 0);
    EXPECT_EQ(b.find("z"), 2);
}

TEST(KBank, CachedSeriesReachTheFilesWhenTheBankIsDeleted) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(1990, 1, 5);
    wssetfreq(4);
    float v[5] = {1, 2, 3, 4, 5};
    wsaddser("old", v);
    std::string on = "on\n";
    CmdSource src;
    // The stream reads directly from the string's buffer, so the string has to live until fclose.
    src.fp = fmemopen(on.data(), on.size(), "r");
    boxinput = 'n';
    EXPECT_EQ(wsbank->cachecmd(&src), 0);
    std::fclose(src.fp);
    EXPECT_EQ(wsbank->getcachemode(), 1);
    EXPECT_EQ(wsbank->find("old"), 0);
    v[0] = 42;
    wssetfreq(12);
    wsaddser("new", v);
    // In cache mode positions follow the name order: new sorts before old and takes position 0,
    // although it was stored later.
    EXPECT_EQ(wsbank->find("new"), 0);
    deleteallbanks();
    KBank b("ws", "Read", 1965, 200, 1, 0);
    // Written back in name order.
    EXPECT_STREQ(b.nameat(0), "new");
    EXPECT_STREQ(b.nameat(1), "old");
    EXPECT_EQ(fetch(&b, "new")[0], 42.0f);
    // Each record carries its own frequency, and freq tells that of the series fetched last; hence
    // the fetch before each check.
    EXPECT_EQ(b.freq(), 12);
    EXPECT_EQ(fetch(&b, "old")[4], 5.0f);
    EXPECT_EQ(b.freq(), 4);
}

TEST(KBank, EqualNamesInAnIndexFileFindTheFirst) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(1990, 1, 1);
    wssetfreq(1);
    float one = 1, two = 2;
    wsaddser("aa", &one);
    wsaddser("bb", &two);
    deleteallbanks();
    auto ind = readfile("ws.ind");
    // The count and three offsets fill bytes 0 to 7 and aa with its zero byte 8 to 10, so bytes 11
    // and 12 are the letters of bb. Its length stays the same, which keeps the offsets valid.
    ind[11] = 'a';
    ind[12] = 'a';
    writefile("ws.ind", ind);
    KBank b("ws", "Read", 1965, 200, 1, 0);
    ASSERT_TRUE(b.isopen());
    EXPECT_EQ(b.find("aa"), 0);
    EXPECT_EQ(fetch(&b, "aa")[0], 1.0f);
}

// Every damaged variant of a good bank is refused with a message that names
// the file; nothing is written to a bank opened for reading.
// The name area of an index ends with the last name's zero byte; our own
// writer puts one byte more after it. An index without that byte (written by
// another program of the system) opens, in both modes, and a store rewrites it
// with the byte.
TEST(KBank, AnIndexEndingAtTheLastNamesZeroByteOpens) {
    TempFolder tmp;
    Captured cap;
    {
        Workspace ws(1990, 1, 3);
        wssetfreq(1);
        float v[3] = {1, 2, 3};
        wsaddser("alpha", v);
        float w[3] = {4, 5, 6};
        wsaddser("b", w);
    }
    auto ind = readfile("ws.ind");
    ASSERT_EQ(ind.size(), 2u + 6u + 8u + 1u);
    ASSERT_EQ(ind.back(), 0);
    ind.pop_back();
    const auto bnk = readfile("ws.bnk");
    for (const char* mode : {"Read", "ReadWrite"}) {
        // Both files are laid down anew for each mode, so that neither pass starts from what the
        // other left.
        writefile("ws.bnk", bnk);
        writefile("ws.ind", ind);
        cap.clear();
        KBank b("ws", mode, 1990, 3, 1, 0);
        ASSERT_TRUE(b.isopen()) << mode << ": " << cap.text();
        EXPECT_EQ(b.nseries(), 2) << mode;
        EXPECT_EQ(b.find("alpha"), 0) << mode;
        EXPECT_EQ(b.find("b"), 1) << mode;
        float dst[MAXOBS];
        std::fill(dst, dst + MAXOBS, MISSING);
        ASSERT_EQ(b.getser("b", dst, -1), 0) << mode;
        EXPECT_EQ(dst[0], 4.0f);
        EXPECT_EQ(dst[2], 6.0f);
        EXPECT_EQ(cap.text(), "") << mode;
        if (std::string(mode) == "ReadWrite") {
            float c[3] = {7, 8, 9};
            EXPECT_EQ(b.addser("c", c, 'y'), 2);
            // The offsets are 0, 6, 8 and the end of the names, 10; the closing byte follows the
            // zero byte of c. The file is read while the bank is still open, so the store itself
            // wrote it.
            EXPECT_EQ(readfile("ws.ind"),
                      (std::vector<unsigned char>{3, 0, 0, 0, 6, 0, 8, 0, 10, 0, 'a', 'l', 'p', 'h', 'a', 0, 'b', 0,
                                                  'c', 0, 0}));
        }
    }
}

TEST(KBank, DamagedFilesAreRefused) {
    TempFolder tmp;
    Captured cap;
    {
        Workspace ws(1990, 1, 3);
        wssetfreq(1);
        float v[3] = {1, 2, 3};
        wsaddser("alpha", v);
        wsaddser("b", v);
    }
    const auto goodb = readfile("ws.bnk"), goodi = readfile("ws.ind");
    struct Variant {
        const char* what;
        std::vector<unsigned char> bnk, ind;
        // The text the captured message has to contain: a file name, or another word for the
        // overflow variant.
        const char* names;
    };
    std::vector<Variant> vs;
    // The good index has 17 bytes and the cuts are 0 to 15 bytes long. A cut to 16 is left out
    // because it only loses the closing byte, and such an index opens.
    for (size_t n = 0; n < goodi.size() - 1; ++n)
        vs.push_back({"index cut", goodb, std::vector<unsigned char>(goodi.begin(), goodi.begin() + n), "ws.ind"});
    // A record takes 1 + 3 * 4 = 13 bytes. The cuts fall inside the header, right after it at 86,
    // inside the first record at 90 and exactly between the two records at 99.
    for (size_t n : {0, 50, 85, 86, 90, 99})
        vs.push_back({"bank cut", std::vector<unsigned char>(goodb.begin(), goodb.begin() + n), goodi,
                      n < 86 ? "ws.bnk" : "ws.bnk"});
    // Each variant changes one byte of a fresh copy, so a refusal can be traced to that byte
    // alone.
    auto mod = [&](const char* what, size_t at, unsigned char val, bool index) {
        auto b = goodb, i = goodi;
        (index ? i : b)[at] = val;
        vs.push_back({what, b, i, index ? "ws.ind" : "ws.bnk"});
    };
    mod("negative count", 1, 0x80, true);
    // Seven series would need 2 + 8 * 2 = 18 bytes for count and offsets, more than the 17 in the
    // file.
    mod("count too large", 0, 7, true);
    mod("first offset not 0", 2, 1, true);
    // The second offset becomes 9 while the end offset stays 8.
    mod("offsets fall", 4, 9, true);
    mod("offset past names", 6, 40, true);
    mod("name without its NUL", 13, 'x', true);
    mod("NUL inside a name", 9, 0, true);
    // The high byte turns the length 3 into 0x2003, which is 8195 observations.
    mod("too many observations", 5, 0x20, false);
    {
        auto i = goodi;
        i[6] = 0xFF;
        i[7] = 0xFF;
        vs.push_back({"overflow", goodb, i, "overflow"});
    }
    for (const auto& v : vs) {
        writefile("ws.bnk", v.bnk);
        writefile("ws.ind", v.ind);
        for (const char* mode : {"Read", "ReadWrite"}) {
            cap.clear();
            {
                // The inner scope destroys the bank before the files are compared, so a write made
                // while closing would be noticed too.
                KBank b("ws", mode, 1965, 200, 1, 0);
                EXPECT_FALSE(b.isopen()) << v.what << " " << mode;
                float dst[MAXOBS];
                EXPECT_EQ(b.getser("alpha", dst, -1), -1);
                EXPECT_EQ(b.addser("alpha", dst), -1);
            }
            EXPECT_NE(cap.text().find(v.names), std::string::npos) << v.what << ": " << cap.text();
            EXPECT_EQ(readfile("ws.bnk"), v.bnk) << v.what;
            EXPECT_EQ(readfile("ws.ind"), v.ind) << v.what;
        }
    }
}
