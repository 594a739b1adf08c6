// The office's lock files: entries as the office writes them (escapes
// included), texts that are not entries, and the file read from beside a
// document, which must not hang on a pipe standing in its place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "platform/tests/scratchfolder.h"
#include "spreadsheet/officelock.h"

TEST(OfficeLock, EntriesAndTextsThatAreNone) {
    struct Case {
        std::string text;
        bool entry;
        const char* account;
        const char* host;
        const char* holder;
    };
    const Case cases[] = {
        {",root,vm,18.12.2026 04:14,file:///tmp/p;", true, "root", "vm", "root on vm since 18.12.2026 04:14"},
        {"Ann Lee,ann,desk\\,one,01.02.2026 10:00,file:///home/ann/p\\;x;", true, "ann", "desk,one",
         "Ann Lee (ann) on desk,one since 01.02.2026 10:00"},
        {"a,b,c,d,e;trailing", true, "b", "c", "a (b) on c since d"},
        {",,,,;", true, "", "", "an unnamed user"},
        {"", false, "", "", ""},
        {",root,vm,date;", false, "", "", ""},
        {",root,vm,date,file:///p", false, "", "", ""},
        {",root,vm,date,file:///p,", false, "", "", ""},
        {",root,vm,date,file:///p\\", false, "", "", ""},
        {std::string(5000, 'x') + ",a,b,c,d;", false, "", "", ""},
    };
    for (const Case& c : cases) {
        OfficeLock lock;
        ASSERT_EQ(parseofficelock(c.text, lock), c.entry) << c.text.substr(0, 60);
        if (!c.entry) continue;
        EXPECT_EQ(lock.account, c.account) << c.text;
        EXPECT_EQ(lock.host, c.host) << c.text;
        EXPECT_EQ(officelockholder(lock), c.holder) << c.text;
    }
    OfficeLock lock;
    ASSERT_TRUE(parseofficelock("Ann Lee,ann,desk\\,one,01.02.2026 10:00,file:///home/ann/p\\;x;", lock));
    EXPECT_EQ(lock.profile, "file:///home/ann/p;x");
}

TEST(OfficeLock, ReadFromBesideTheDocument) {
    ScratchFolder folder("kuvo-officelock");
    EXPECT_EQ(officelockpath("sub/book.xlsx"), "sub/.~lock.book.xlsx#");
    OfficeLock lock;
    bool present = true;
    EXPECT_FALSE(readofficelock("book.xlsx", lock, present));
    EXPECT_FALSE(present);
    // The office ends its entry with a line end on some systems.
    ASSERT_TRUE(std::ofstream(".~lock.book.xlsx#") << ",root,vm,18.12.2026 04:14,file:///tmp/p;\n");
    ASSERT_TRUE(readofficelock("book.xlsx", lock, present));
    EXPECT_TRUE(present);
    EXPECT_EQ(lock.profile, "file:///tmp/p");
    // Present but not an entry: an empty file as a full disk leaves it, and a
    // pipe, which is not read at all.
    std::ofstream(".~lock.empty.xlsx#").flush();
    EXPECT_FALSE(readofficelock("empty.xlsx", lock, present));
    EXPECT_TRUE(present);
    ASSERT_EQ(mkfifo(".~lock.fifo.xlsx#", 0600), 0);
    EXPECT_FALSE(readofficelock("fifo.xlsx", lock, present));
    EXPECT_TRUE(present);
}
