// The file-safety layer: a whole file replaces its target only when complete
// (and a failure leaves the target and no temporary file), a journal marked
// complete is replayed and one that is not is dropped, and a write lock is
// shared within the program but refused to another program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/binio.h"
#include "platform/filelock.h"
#include "platform/journal.h"
#include "platform/tests/scratchfolder.h"

namespace {
std::string slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}
void put(const std::string& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }
size_t entries() {
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(".")) ++n;
    return n;
}
}  // namespace

TEST(AtomicFile, ReplacesTheTargetOnlyWhenCommittedAndLeavesNoTemporaryFile) {
    ScratchFolder tmp("kuvo-safety");
    put("t.txt", "old");
    {
        AtomicFile f("t.txt");
        FILE* fp = f.open();
        ASSERT_NE(fp, nullptr);
        std::fputs("new and longer", fp);
        std::fflush(fp);
        EXPECT_EQ(slurp("t.txt"), "old");  // nothing seen before the commit
        EXPECT_EQ(entries(), 2u);
        ASSERT_TRUE(f.commit());
    }
    EXPECT_EQ(slurp("t.txt"), "new and longer");
    EXPECT_EQ(entries(), 1u);
    {
        AtomicFile f("t.txt");
        ASSERT_NE(f.open(), nullptr);
        std::fputs("dropped", f.fp());
    }  // never committed
    EXPECT_EQ(slurp("t.txt"), "new and longer");
    EXPECT_EQ(entries(), 1u);
    // Through a symbolic link the file it names is replaced; the link stays.
    std::filesystem::create_symlink("t.txt", "link.txt");
    ASSERT_TRUE(writefileatomic("link.txt", "through the link"));
    EXPECT_TRUE(std::filesystem::is_symlink("link.txt"));
    EXPECT_EQ(slurp("t.txt"), "through the link");
    // A target whose folder does not exist: the reason is given.
    std::string why;
    EXPECT_FALSE(writefileatomic("no/such/folder/t.txt", "x", &why));
    EXPECT_FALSE(why.empty());
}

TEST(AtomicFile, ASessionStreamTakesItsPlaceWhenClosedOrWhenPublished) {
    ScratchFolder tmp("kuvo-safety");
    put("s.sav", "old");
    FILE* fp = openreplacing("s.sav");
    ASSERT_NE(fp, nullptr);
    std::fputs("one\n", fp);
    EXPECT_EQ(slurp("s.sav"), "old");
    publishreplacing();
    EXPECT_EQ(slurp("s.sav"), "one\n");
    std::fputs("two\n", fp);
    ASSERT_TRUE(closereplacing(fp));
    EXPECT_EQ(slurp("s.sav"), "one\ntwo\n");
    EXPECT_EQ(entries(), 1u);
}

TEST(AtomicFile, AnAppendedStreamCopiesTheOldFileAndADroppedOneLeavesIt) {
    ScratchFolder tmp("kuvo-safety");
    put("a.sav", "old\n");
    FILE* fp = openappending("a.sav");
    ASSERT_NE(fp, nullptr);
    std::fputs("more\n", fp);
    EXPECT_EQ(slurp("a.sav"), "old\n");  // the old file is not written to
    ASSERT_TRUE(closereplacing(fp));
    EXPECT_EQ(slurp("a.sav"), "old\nmore\n");
    // Dropped, neither the copy nor what was appended reaches the file.
    fp = openappending("a.sav");
    ASSERT_NE(fp, nullptr);
    std::fputs("lost\n", fp);
    dropreplacing(fp);
    EXPECT_EQ(slurp("a.sav"), "old\nmore\n");
    // A file that is not there yet starts empty.
    fp = openappending("new.sav");
    ASSERT_NE(fp, nullptr);
    std::fputs("first\n", fp);
    ASSERT_TRUE(closereplacing(fp));
    EXPECT_EQ(slurp("new.sav"), "first\n");
    EXPECT_EQ(entries(), 2u);
}

TEST(Journal, ACompleteJournalIsReplayedAndAnIncompleteOneDropped) {
    ScratchFolder tmp("kuvo-safety");
    put("d.bin", std::string(16, 'a'));
    const int fd = ::open("d.bin", O_RDWR);
    ASSERT_GE(fd, 0);
    // An update written through a journal leaves no journal.
    ASSERT_TRUE(journalwrite("d.bin-journal", fd, 4, "BBBB", 4));
    EXPECT_EQ(slurp("d.bin"), "aaaaBBBBaaaaaaaa");
    EXPECT_FALSE(std::filesystem::exists("d.bin-journal"));
    // A journal as a killed program leaves it: complete, the file untouched.
    {
        MappedJournal j;
        ASSERT_TRUE(j.open("d.bin-journal", 64));
        std::memcpy(j.area(), "CCCCCC", 6);
        j.begin(0, 10, 6);
        put("copy-journal", slurp("d.bin-journal"));
        j.end();
        put("idle-journal", slurp("d.bin-journal"));
    }
    EXPECT_FALSE(std::filesystem::exists("d.bin-journal"));  // closing removes it
    std::filesystem::rename("copy-journal", "d.bin-journal");
    EXPECT_EQ(journalrecover("d.bin-journal", &fd, 1), 1);
    EXPECT_EQ(slurp("d.bin"), "aaaaBBBBaaCCCCCC");
    EXPECT_FALSE(std::filesystem::exists("d.bin-journal"));
    // Not marked complete, or cut short: dropped, the file as it was.
    std::filesystem::rename("idle-journal", "d.bin-journal");
    EXPECT_EQ(journalrecover("d.bin-journal", &fd, 1), 0);
    std::string cut = slurp("d.bin");
    {
        MappedJournal j;
        ASSERT_TRUE(j.open("d.bin-journal", 64));
        std::memcpy(j.area(), "ZZZZZZ", 6);
        j.begin(0, 0, 6);
        put("copy-journal", slurp("d.bin-journal").substr(0, JOURNAL_HEADER + 3));
    }
    std::filesystem::rename("copy-journal", "d.bin-journal");
    EXPECT_EQ(journalrecover("d.bin-journal", &fd, 1), 0);
    EXPECT_EQ(slurp("d.bin"), cut);
    EXPECT_FALSE(std::filesystem::exists("d.bin-journal"));
    // No journal: nothing to do.
    EXPECT_EQ(journalrecover("none-journal", &fd, 1), 0);
    ::close(fd);
}

TEST(Journal, AnUpdateOfSeveralRangesIsReplayedAllOrNone) {
    ScratchFolder tmp("kuvo-safety");
    put("d.bin", std::string(16, 'a'));
    put("i.bin", std::string(8, 'x'));
    const int fds[2] = {::open("d.bin", O_RDWR), ::open("i.bin", O_RDWR)};
    ASSERT_GE(fds[0], 0);
    ASSERT_GE(fds[1], 0);
    // Three ranges over both files, as a killed program leaves them.
    std::string complete, toobig;
    {
        MappedJournal j;
        ASSERT_TRUE(j.open("d.bin-journal", 64));
        std::memcpy(j.place(0, 0, 2, 3), "RRR", 3);
        std::memcpy(j.place(1, 1, 0, 5), "IIIII", 5);
        std::memcpy(j.place(2, 0, 12, 4), "TTTT", 4);
        EXPECT_EQ(j.place(3, 0, 0, 64), nullptr);  // no room left beside them
        j.beginplaced();
        complete = slurp("d.bin-journal");
        j.end();
        // The same update with its last range bound for a file the owner
        // does not have: nothing may be written.
        std::memcpy(j.place(0, 0, 2, 3), "rrr", 3);
        std::memcpy(j.place(1, 1, 0, 5), "iiiii", 5);
        std::memcpy(j.place(2, 2, 12, 4), "tttt", 4);
        j.beginplaced();
        toobig = slurp("d.bin-journal");
        j.end();
        // A later single update starts over: its journal holds one range.
        std::memcpy(j.area(), "S", 1);
        j.begin(1, 7, 1);
        put("single-journal", slurp("d.bin-journal"));
    }
    put("d.bin-journal", toobig);
    EXPECT_EQ(journalrecover("d.bin-journal", fds, 2), 0);
    EXPECT_EQ(slurp("d.bin"), std::string(16, 'a'));
    EXPECT_EQ(slurp("i.bin"), std::string(8, 'x'));
    // Cut inside the third range: dropped whole.
    put("d.bin-journal", complete.substr(0, complete.find("TTTT") + 2));
    EXPECT_EQ(journalrecover("d.bin-journal", fds, 2), 0);
    EXPECT_EQ(slurp("d.bin"), std::string(16, 'a'));
    put("d.bin-journal", complete);
    EXPECT_EQ(journalrecover("d.bin-journal", fds, 2), 1);
    EXPECT_EQ(slurp("d.bin"), "aaRRRaaaaaaaTTTT");
    EXPECT_EQ(slurp("i.bin"), "IIIIIxxx");
    EXPECT_FALSE(std::filesystem::exists("d.bin-journal"));
    std::filesystem::rename("single-journal", "d.bin-journal");
    EXPECT_EQ(journalrecover("d.bin-journal", fds, 2), 1);
    EXPECT_EQ(slurp("i.bin"), "IIIIIxxS");
    for (int fd : fds) ::close(fd);
}

TEST(Journal, TheSideLogIsHandedBackUntilSettledAndVoidedByASettlingUpdate) {
    ScratchFolder tmp("kuvo-safety");
    put("i.bin", std::string(8, 'x'));
    const int fd = ::open("i.bin", O_RDWR);
    ASSERT_GE(fd, 0);
    std::string logged, settling, reset;
    {
        MappedJournal j;
        ASSERT_TRUE(j.open("i.bin-journal", 16, 10));
        j.logreset(7);
        ASSERT_TRUE(j.logappend("ab", 2));
        ASSERT_TRUE(j.logappend("cde", 3));
        EXPECT_FALSE(j.logappend("0123456789", 10));  // no room left
        logged = slurp("i.bin-journal");
        // An update that settles the log, killed before the log was reset.
        std::memcpy(j.area(), "SS", 2);
        j.begin(0, 0, 2, true);
        settling = slurp("i.bin-journal");
        j.logreset(9);
        j.end();
        reset = slurp("i.bin-journal");
    }
    // The log comes back, and the journal stays until it is settled.
    put("i.bin-journal", logged);
    JournalLog log;
    EXPECT_EQ(journalrecover("i.bin-journal", &fd, 1, &log), 0);
    EXPECT_EQ(log.tag, 7u);
    EXPECT_EQ(std::string(log.bytes.begin(), log.bytes.end()), "abcde");
    ASSERT_TRUE(std::filesystem::exists("i.bin-journal"));
    ASSERT_TRUE(journalsettle("i.bin-journal", 0, fd, 4, "LOG", 3));
    EXPECT_EQ(slurp("i.bin"), "xxxxLOGx");
    EXPECT_FALSE(std::filesystem::exists("i.bin-journal"));
    // Killed after an update that settles the log was marked, before the
    // log was reset: the update is replayed, and the log is void.
    put("i.bin-journal", settling);
    log = JournalLog{};
    EXPECT_EQ(journalrecover("i.bin-journal", &fd, 1, &log), 1);
    EXPECT_TRUE(log.bytes.empty());
    EXPECT_EQ(slurp("i.bin"), "SSxxLOGx");
    EXPECT_FALSE(std::filesystem::exists("i.bin-journal"));
    // A log emptied under a new tag hands nothing back.
    put("i.bin-journal", reset);
    EXPECT_EQ(journalrecover("i.bin-journal", &fd, 1, &log), 0);
    EXPECT_TRUE(log.bytes.empty());
    EXPECT_FALSE(std::filesystem::exists("i.bin-journal"));
    ::close(fd);
}

TEST(FileLock, SharedWithinTheProgramRefusedToAnother) {
    ScratchFolder tmp("kuvo-safety");
    put("b.bnk", "x");
    FileLock a, b;
    ASSERT_TRUE(a.acquire("b.bnk"));
    ASSERT_TRUE(b.acquire("./b.bnk"));  // the same file by another name
    // Another program: flock(1) asks for the lock without waiting.
    auto othertakes = [] {
        const pid_t pid = fork();
        if (pid == 0) {
            execlp("flock", "flock", "-n", "-E", "3", "b.bnk", "true", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 127) << "flock(1) did not run";
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    EXPECT_FALSE(othertakes());
    a.release();
    EXPECT_FALSE(othertakes());  // b still holds it
    b.release();
    EXPECT_TRUE(othertakes());
    EXPECT_FALSE(a.acquire("missing.bnk"));
}
