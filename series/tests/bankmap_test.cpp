// The workspace bank's data file as other programs see it while the bank is
// open: every store is in the file at once (a killed kuvo loses nothing it
// reported as stored), the file is exactly as long as its records, and a
// bank of this program that empties the file leaves other banks on it able
// to fail cleanly rather than fault.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "platform/binio.h"
#include "series/kbank.h"
#include "series/tests/serieskit.h"

extern char** environ;

namespace {
// The bytes of a record: the frequency byte and the values, little-endian.
std::vector<unsigned char> record(int freq, const std::vector<float>& v) {
    std::vector<unsigned char> r(1 + 4 * v.size());
    r[0] = static_cast<unsigned char>(freq);
    for (size_t k = 0; k < v.size(); ++k) putf32(r.data() + 1 + 4 * k, v[k]);
    return r;
}

std::vector<unsigned char> header(int base, int first, int m, const char* title) {
    std::vector<unsigned char> h(KBANK_HEADER, 0);
    putu16(h.data(), static_cast<uint16_t>(base));
    putu16(h.data() + 2, static_cast<uint16_t>(first));
    putu16(h.data() + 4, static_cast<uint16_t>(m));
    std::memcpy(h.data() + 6, title, std::strlen(title));
    return h;
}

void append(std::vector<unsigned char>& to, const std::vector<unsigned char>& b) { to.insert(to.end(), b.begin(), b.end()); }
}  // namespace

TEST(BankMapping, StoresAreInTheFileAtOnceAndTheFileIsAsLongAsItsRecords) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(2000, 1, 4);
    wssetfreq(1);
    const std::vector<float> a = {1.5f, 2.5f, -3.0f, MISSING}, b = {10.0f, 20.0f, 30.0f, 40.0f};
    ASSERT_EQ(wsaddser("a", a.data()), 0);
    // Another reader of the file sees the record while the bank stays open.
    std::vector<unsigned char> want = header(2000, 1, 4, "Untitled");
    append(want, record(1, a));
    EXPECT_EQ(readfile("ws.bnk"), want);
    wssetfreq(4);
    ASSERT_EQ(wsaddser("b", b.data()), 1);
    append(want, record(4, b));
    EXPECT_EQ(readfile("ws.bnk"), want);
    // Overwriting keeps the length; a shorter store writes only its values.
    wssetfreq(1);
    ASSERT_EQ(wsbank->addser("a", b.data(), 'y', 2), 0);
    for (int k = 0; k < 2; ++k) putf32(want.data() + KBANK_HEADER + 1 + 4 * k, b[static_cast<size_t>(k)]);
    EXPECT_EQ(readfile("ws.bnk"), want);
    // A third series written short: the file ends where its values end.
    ASSERT_EQ(wsbank->addser("c", a.data(), 'y', 1), 2);
    append(want, record(1, {a[0]}));
    EXPECT_EQ(readfile("ws.bnk"), want);
    // Stored again in full, it lengthens the file to its whole record.
    ASSERT_EQ(wsbank->addser("c", a.data(), 'y', -1), 2);
    want.resize(want.size() - 5);
    append(want, record(1, a));
    EXPECT_EQ(readfile("ws.bnk"), want);
    // Deleting the first series moves the last into its record, and the file
    // loses the record that is no longer any series'.
    ASSERT_EQ(wsbank->deleteser("a"), 0);
    std::vector<float> moved(4, 0.0f);
    int f = 0;
    {
        KBank r("ws", "Read", 1965, 200, 1, 1);
        ASSERT_TRUE(r.isopen());
        EXPECT_EQ(r.nameat(0), std::string("c"));
        EXPECT_EQ(r.getser("c", moved.data(), -1), 0);
        f = r.lastfrequency();
    }
    EXPECT_EQ(f, 1);
    EXPECT_EQ(moved[0], 1.5f);
    EXPECT_EQ(sizeof_file("ws.bnk"), static_cast<long>(want.size()) - (1 + 4 * 4));
}

TEST(BankMapping, AnEmptiedFileFailsTheOtherBanksCleanly) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(2000, 1, 4);
    wssetfreq(1);
    const std::vector<float> a = {1.0f, 2.0f, 3.0f, 4.0f};
    ASSERT_EQ(wsaddser("a", a.data()), 0);
    ASSERT_EQ(wsaddser("b", a.data()), 1);
    auto* reader = new KBank("ws", "Read", 1965, 200, 1, 1);
    ASSERT_TRUE(reader->isopen());
    std::vector<float> v(MAXOBS, 0.0f);
    ASSERT_EQ(reader->getser("b", v.data(), -1), 0);
    EXPECT_EQ(v[3], 4.0f);
    // A new bank on the same root empties the files under both banks.
    deleteallbanks();
    wsbank = new KBank("ws", "New", 2000, 4, 1, 0);
    ASSERT_TRUE(wsbank->isopen());
    cap.clear();
    EXPECT_EQ(reader->getser("b", v.data(), -1), KBANK_READERROR);
    EXPECT_NE(cap.text().find("cannot read series b from ws.bnk"), std::string::npos) << cap.text();
    delete reader;
}

TEST(BankMapping, AFileCutShortByAnotherProgramFailsCleanly) {
    TempFolder tmp;
    Captured cap;
    // Records of 1000 values, so the last lies on pages the cut file lacks.
    Workspace ws(2000, 1, 1000);
    wssetfreq(1);
    std::vector<float> a(1000);
    for (int k = 0; k < 1000; ++k) a[static_cast<size_t>(k)] = static_cast<float>(k) + 0.5f;
    for (const char* n : {"a", "b", "c"}) ASSERT_GE(wsaddser(n, a.data()), 0);
    KBank reader("ws", "Read", 1965, 200, 1, 1);
    ASSERT_TRUE(reader.isopen());
    // Another program cuts both files' data short behind the banks' backs.
    ASSERT_EQ(truncate("ws.bnk", 100), 0);
    std::vector<float> v(MAXOBS, 0.0f);
    cap.clear();
    EXPECT_EQ(reader.getser("c", v.data(), -1), KBANK_READERROR);
    EXPECT_EQ(wsbank->getser("c", v.data(), -1), KBANK_READERROR);
    EXPECT_NE(cap.text().find("cannot read series c from ws.bnk"), std::string::npos) << cap.text();
    // The workspace goes on storing: the record lands where it belongs.
    ASSERT_EQ(wsaddser("c", a.data()), 2);
    EXPECT_EQ(sizeof_file("ws.bnk"), KBANK_HEADER + 3L * 4001);
    ASSERT_EQ(wsbank->getser("c", v.data(), -1), 0);
    EXPECT_EQ(v[999], 999.5f);
}

#ifdef KUVO_BINARY
// A kuvo run killed right after its add file said a series was stored: the
// series is in ws.bnk and in the index, with its values.
TEST(BankMapping, AKilledRunKeepsWhatItReportedStored) {
    TempFolder tmp;
    std::ofstream("k.cfg") << SMALL_KCFG;
    {
        std::ofstream add("run.add");
        add << "addprint n\nf x = 1.5\nf y = x * 4 - 0.5\nf x = y / 2\nic stored y\n";
        // Work enough to be still running when the marker is read.
        for (int i = 0; i < 400000; ++i) add << "f z" << (i % 50) << " = y + " << i << "\n";
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    char a0[] = KUVO_BINARY, a1[] = "--batch", a2[] = "run.add";
    char* argv[] = {a0, a1, a2, nullptr};
    pid_t pid;
    ASSERT_EQ(posix_spawn(&pid, KUVO_BINARY, &fa, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    std::string out;
    char c;
    while (out.find("stored y") == std::string::npos) {
        ssize_t r = read(fds[0], &c, 1);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        out += c;
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(fds[0]);
    ASSERT_NE(out.find("stored y"), std::string::npos) << out;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run ended before it was killed";

    Captured cap;
    wsstart = KDate(2000, 1, 1, 13);
    nobs = 10;
    KBank r("ws", "Read", 1965, 200, 1, 0);
    ASSERT_TRUE(r.isopen()) << cap.text();
    std::vector<float> v(MAXOBS, 0.0f);
    // x = 1.5, y = 1.5 * 4 - 0.5 = 5.5, then x = 5.5 / 2 = 2.75, annual over 2000-2009.
    ASSERT_EQ(r.getser("y", v.data(), -1), 0);
    EXPECT_EQ(r.lastfrequency(), 1);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(v[static_cast<size_t>(k)], 5.5f) << k;
    ASSERT_EQ(r.getser("x", v.data(), -1), 0);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(v[static_cast<size_t>(k)], 2.75f) << k;
}
#endif
