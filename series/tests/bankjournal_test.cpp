// A bank whose writer was killed in the middle of an update: the journal it
// left is completed when the bank is next opened, with one line saying so,
// whether the update was a record, the index or a delete (a record moved and
// the index); the layouts stay as they were.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/binio.h"
#include "platform/journal.h"
#include "series/tests/serieskit.h"

namespace {
// The journal a writer killed after marking the update complete leaves.
void leavejournal(const std::string& path, int target, long pos, const std::vector<unsigned char>& bytes) {
    {
        MappedJournal j;
        ASSERT_TRUE(j.open(path + ".tmp", bytes.size()));
        std::memcpy(j.area(), bytes.data(), bytes.size());
        j.begin(target, pos, bytes.size());
        std::filesystem::copy_file(path + ".tmp", path);
    }
}

struct Range {
    int target;
    long pos;
    std::vector<unsigned char> bytes;
};

// The journal of an update of several ranges, marked complete (or not).
void leaveranges(const std::string& path, const std::vector<Range>& ranges, bool complete) {
    {
        MappedJournal j;
        ASSERT_TRUE(j.open(path + ".tmp", 4096));
        for (size_t k = 0; k < ranges.size(); ++k) {
            unsigned char* to = j.place(static_cast<int>(k), ranges[k].target, ranges[k].pos, ranges[k].bytes.size());
            ASSERT_NE(to, nullptr);
            std::memcpy(to, ranges[k].bytes.data(), ranges[k].bytes.size());
        }
        if (complete) j.beginplaced();
        std::filesystem::copy_file(path + ".tmp", path);
    }
}

std::vector<unsigned char> index(const std::vector<std::string>& names) {
    std::vector<unsigned char> b(2 + 2 * (names.size() + 1));
    puti16(b.data(), static_cast<int16_t>(names.size()));
    uint16_t off = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        off = static_cast<uint16_t>(off + names[i].size() + 1);
        putu16(b.data() + 2 + 2 * (i + 1), off);
    }
    for (const auto& n : names) b.insert(b.end(), n.c_str(), n.c_str() + n.size() + 1);
    b.push_back(0);
    return b;
}
}  // namespace

TEST(BankJournal, AKilledUpdateIsCompletedWhenTheBankOpensAgain) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(2000, 1, 4);
    wssetfreq(1);
    const std::vector<float> one = {1, 1, 1, 1}, two = {2, 2, 2, 2};
    ASSERT_EQ(wsaddser("a", one.data()), 0);
    ASSERT_EQ(wsaddser("b", one.data()), 1);
    deleteallbanks();
    // A record store of a cut short: the first value new, the rest old.
    std::vector<unsigned char> rec(1 + 16);
    rec[0] = 1;
    for (int k = 0; k < 4; ++k) putf32(rec.data() + 1 + 4 * k, 2.0f);
    std::vector<unsigned char> bnk = readfile("ws.bnk");
    std::memcpy(bnk.data() + KBANK_HEADER + 1, rec.data() + 1, 4);
    writefile("ws.bnk", bnk);
    leavejournal("ws.bnk-journal", 0, KBANK_HEADER, rec);
    cap.clear();
    std::vector<float> v(MAXOBS);
    {
        KBank b("ws", "Read", 1965, 200, 1, 0);
        ASSERT_TRUE(b.isopen()) << cap.text();
        EXPECT_EQ(cap.take(), "Completed an interrupted update of ws.bnk from its journal.\n");
        ASSERT_EQ(b.getser("a", v.data(), -1), 0);
        EXPECT_EQ(std::vector<float>(v.begin(), v.begin() + 4), two);
    }
    EXPECT_FALSE(std::filesystem::exists("ws.bnk-journal"));

    // A new series whose index was half written: the bank would not open.
    ASSERT_EQ(sizeof_file("ws.bnk"), KBANK_HEADER + 2 * 17);
    std::vector<unsigned char> c = rec;
    bnk = readfile("ws.bnk");
    bnk.insert(bnk.end(), c.begin(), c.end());
    writefile("ws.bnk", bnk);
    const std::vector<unsigned char> whole = index({"a", "b", "c"});
    std::vector<unsigned char> torn = whole;
    torn.resize(whole.size() - 3);
    writefile("ws.ind", torn);
    {
        KBank b("ws", "Read", 1965, 200, 1, 0);
        EXPECT_FALSE(b.isopen());
    }
    leavejournal("ws.bnk-journal", 1, 0, whole);
    cap.clear();
    KBank b("ws", "ReadWrite", 1965, 200, 1, 0);
    ASSERT_TRUE(b.isopen()) << cap.text();
    EXPECT_EQ(cap.take(), "Completed an interrupted update of ws.bnk from its journal.\n");
    EXPECT_EQ(readfile("ws.ind"), whole);
    ASSERT_EQ(b.getser("c", v.data(), -1), 0);
    EXPECT_EQ(std::vector<float>(v.begin(), v.begin() + 4), two);
}

TEST(BankJournal, ADeleteKilledHalfWayLeavesTheBankWhollyBeforeOrWhollyAfter) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(2000, 1, 4);
    wssetfreq(1);
    const std::vector<float> a = {1, 1, 1, 1}, b = {2, 2, 2, 2}, c = {3, 3, 3, 3};
    ASSERT_EQ(wsaddser("a", a.data()), 0);
    ASSERT_EQ(wsaddser("b", b.data()), 1);
    ASSERT_EQ(wsaddser("c", c.data()), 2);
    deleteallbanks();
    const std::vector<unsigned char> bnk = readfile("ws.bnk"), ind = readfile("ws.ind");
    // Deleting a moves c's record into a's place, and the index says so.
    const long reclen = 1 + 4 * 4;
    std::vector<unsigned char> moved(bnk.begin() + KBANK_HEADER + 2 * reclen, bnk.begin() + KBANK_HEADER + 3 * reclen);
    std::vector<unsigned char> after = index({"c", "b"});
    // The kill came after the record was moved, before the index was written:
    // the old index would have a reading c's values.
    std::vector<unsigned char> torn = bnk;
    std::copy(moved.begin(), moved.end(), torn.begin() + KBANK_HEADER);
    std::vector<float> v(MAXOBS);
    const auto values = [&](KBank& k, const char* name) {
        EXPECT_EQ(k.getser(name, v.data(), -1), 0) << name;
        return std::vector<float>(v.begin(), v.begin() + 4);
    };
    writefile("ws.bnk", torn);
    leaveranges("ws.bnk-journal", {{0, KBANK_HEADER, moved}, {1, 0, after}}, true);
    cap.clear();
    {
        KBank k("ws", "ReadWrite", 1965, 200, 1, 0);
        ASSERT_TRUE(k.isopen()) << cap.text();
        EXPECT_EQ(cap.take(), "Completed an interrupted update of ws.bnk from its journal.\n");
        EXPECT_EQ(k.count(), 2);
        EXPECT_EQ(k.find("a"), -1);
        EXPECT_EQ(values(k, "c"), c);
        EXPECT_EQ(values(k, "b"), b);
    }
    EXPECT_FALSE(std::filesystem::exists("ws.bnk-journal"));
    std::vector<unsigned char> head = readfile("ws.ind");
    head.resize(after.size());
    EXPECT_EQ(head, after);
    // Killed before the update was marked complete: the files were not
    // touched, and the bank is as it was before the delete.
    writefile("ws.bnk", bnk);
    writefile("ws.ind", ind);
    leaveranges("ws.bnk-journal", {{0, KBANK_HEADER, moved}, {1, 0, after}}, false);
    cap.clear();
    {
        KBank k("ws", "ReadWrite", 1965, 200, 1, 0);
        ASSERT_TRUE(k.isopen()) << cap.text();
        EXPECT_EQ(cap.take(), "");
        EXPECT_EQ(k.count(), 3);
        EXPECT_EQ(values(k, "a"), a);
        EXPECT_EQ(values(k, "c"), c);
        // A delete through the bank: one update, the journal idle after it.
        ASSERT_EQ(k.deleteser("a"), 0);
        EXPECT_EQ(values(k, "c"), c);
        EXPECT_EQ(k.find("a"), -1);
    }
    // ... and the record the delete freed, the last, is gone from the file.
    const std::vector<unsigned char> cut(torn.begin(), torn.end() - (torn.size() - KBANK_HEADER) / 3);
    EXPECT_EQ(readfile("ws.bnk"), cut);
    head = readfile("ws.ind");
    head.resize(after.size());
    EXPECT_EQ(head, after);
    EXPECT_FALSE(std::filesystem::exists("ws.bnk-journal"));
}

TEST(BankJournal, SeriesAddedUnderDeferredIndexWritesSurviveAKill) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(2000, 1, 4);
    wssetfreq(1);
    const char saved = wrindex;
    wrindex = 'n';
    struct Back {
        char v;
        ~Back() { wrindex = v; }
    } back{saved};
    const std::vector<float> a = {1, 1, 1, 1}, b = {2, 2, 2, 2}, c = {3, 3, 3, 3};
    ASSERT_EQ(wsaddser("a", a.data()), 0);
    ASSERT_EQ(wsaddser("b", b.data()), 1);
    // The index file still holds no name; the journal's log holds both.
    EXPECT_EQ(readfile("ws.ind")[0], 0);
    // A reader of this program leaves the live journal alone.
    {
        KBank r("ws", "Read", 1965, 200, 1, 0);
        ASSERT_TRUE(r.isopen());
        EXPECT_EQ(r.count(), 0);
        EXPECT_EQ(cap.text().find("Completed"), std::string::npos);
    }
    ASSERT_TRUE(std::filesystem::exists("ws.bnk-journal"));
    // What a kill now leaves: the files and the journal as they stand.
    const std::vector<unsigned char> bnk = readfile("ws.bnk"), ind = readfile("ws.ind"),
                                     jnl = readfile("ws.bnk-journal");
    // An existing series stored again is no new name.
    ASSERT_EQ(wsaddser("a", c.data()), 0);
    deleteallbanks();
    writefile("ws.bnk", bnk);
    writefile("ws.ind", ind);
    writefile("ws.bnk-journal", jnl);
    cap.clear();
    std::vector<float> v(MAXOBS);
    {
        KBank k("ws", "Read", 1965, 200, 1, 0);
        ASSERT_TRUE(k.isopen()) << cap.text();
        EXPECT_EQ(cap.take(), "Completed an interrupted update of ws.bnk from its journal.\n");
        ASSERT_EQ(k.count(), 2);
        EXPECT_STREQ(k.nameat(0), "a");
        EXPECT_STREQ(k.nameat(1), "b");
        ASSERT_EQ(k.getser("b", v.data(), -1), 0);
        EXPECT_EQ(std::vector<float>(v.begin(), v.begin() + 4), b);
    }
    EXPECT_FALSE(std::filesystem::exists("ws.bnk-journal"));
    // The log applies only to the index file it was kept against: a file
    // that holds other names meanwhile is left as it is.
    writefile("ws.bnk-journal", jnl);
    const std::vector<unsigned char> now = readfile("ws.ind");
    cap.clear();
    {
        KBank k("ws", "ReadWrite", 1965, 200, 1, 0);
        ASSERT_TRUE(k.isopen()) << cap.text();
        EXPECT_EQ(cap.take(), "");
        EXPECT_EQ(k.count(), 2);
    }
    EXPECT_EQ(readfile("ws.ind"), now);
    EXPECT_FALSE(std::filesystem::exists("ws.bnk-journal"));
}
