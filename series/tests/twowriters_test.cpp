// Two kuvo at once on one bank, one VAM file or one folder: the first that
// opens a file to write holds it; the second is refused with a message and
// an error status and changes nothing, and a second kuvo in the same folder
// works in a workspace of its own instead of re-creating the first one's.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/tests/vamkit.h"
#include "series/tests/serieskit.h"

#ifdef KUVO_BINARY
namespace {

struct Kuvo {
    pid_t pid = -1;
    int fd = -1;
    std::string out;
    int status = -1;

    explicit Kuvo(const std::string& add) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 2);
            close(fds[0]);
            execl(KUVO_BINARY, KUVO_BINARY, "--batch", (add + ".run").c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        fd = fds[0];
    }
    // Reads until the output holds text (true) or the program ends (false).
    bool waitfor(const std::string& text) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        char buf[4096];
        while (out.find(text) == std::string::npos) {
            if (std::chrono::steady_clock::now() > limit) return false;
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            out.append(buf, static_cast<size_t>(n));
        }
        return true;
    }
    int finish() {
        waitfor("\x01never");
        close(fd);
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

void twowritetext(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The first program waits here until the test lets it go on.
const char* const HOLD = "dos -i while [ ! -e go ]; do sleep 0.01; done\n";
}  // namespace

TEST(TwoWriters, TheSecondWriterOfABankOrVamFileIsRefusedAndChangesNothing) {
    TempFolder tmp;
    twowritetext("k.cfg", SMALL_KCFG);
    const std::string vam = vamkit::RawVam::build(2000, 2001, {vamkit::RawEntry("m", 3, 3, 0, 'm', "t.ttl", "t.ttl")}, 2,
                                                  [](int t, long k) { return static_cast<float>(10 * t + k); });
    twowritetext("test.vam", vam);
    // The first program opens the bank and the VAM file and stores 1,500 series.
    std::string a = "addprint n\nwsbank shared\ndfreq 1\nvam test b\ndvam b\nic opened\n";
    for (int i = 0; i < 1500; ++i) a += "f a" + std::to_string(i) + " = 1\n";
    a += std::string("ic stored\n") + HOLD + "ic done\n";
    twowritetext("first.run", a);
    // The second tries the same files while the first holds them.
    std::string b = "addprint n\nwsbank shared\nic bank tried\n";
    twowritetext("second.run", b);
    std::string c = "addprint n\nvam test b\ndvam b\nfdates 2000 2001\nmtrans m m\nic vam tried\n";
    twowritetext("third.run", c);

    Kuvo first("first");
    ASSERT_TRUE(first.waitfor("opened")) << first.out;
    Kuvo second("second");
    const int secondstatus = second.finish();
    Kuvo third("third");
    const int thirdstatus = third.finish();
    ASSERT_TRUE(first.waitfor("stored")) << first.out;
    twowritetext("go", "");
    EXPECT_EQ(first.finish(), 0) << first.out;

    EXPECT_NE(second.out.find("Error:  shared.bnk is being written by another program; it is not opened for writing."),
              std::string::npos)
        << second.out;
    EXPECT_NE(secondstatus, 0) << second.out;
    EXPECT_NE(third.out.find("Error:  test.vam is being written by another program; it is not changed."),
              std::string::npos)
        << third.out;
    EXPECT_NE(thirdstatus, 0) << third.out;
    EXPECT_EQ(readfile("test.vam"), std::vector<unsigned char>(vam.begin(), vam.end()));

    // The bank holds the first program's series, every one with its value.
    Captured cap;
    wsstart = KDate(2000, 1, 1, 13);
    nobs = 10;
    KBank r("shared", "Read", 1965, 200, 1, 0);
    ASSERT_TRUE(r.isopen()) << cap.text();
    ASSERT_EQ(r.count(), 1500);
    std::vector<float> v(MAXOBS);
    for (int i = 0; i < 1500; ++i) {
        ASSERT_EQ(r.getser(("a" + std::to_string(i)).c_str(), v.data(), -1), 0) << i;
        for (int k = 0; k < 10; ++k) ASSERT_EQ(v[static_cast<size_t>(k)], 1.0f) << i;
    }
}

TEST(TwoWriters, ASecondKuvoInOneFolderWorksInItsOwnWorkspace) {
    TempFolder tmp;
    twowritetext("k.cfg", SMALL_KCFG);
    twowritetext("first.run", std::string("addprint n\ndfreq 1\nf x = 1\nic stored\n") + HOLD + "f y = 2\nic done\n");
    twowritetext("second.run", "addprint n\ndfreq 1\nf x = 5\nf z = 7\nic second done\n");
    Kuvo first("first");
    ASSERT_TRUE(first.waitfor("stored")) << first.out;
    Kuvo second("second");
    EXPECT_EQ(second.finish(), 0) << second.out;
    twowritetext("go", "");
    EXPECT_EQ(first.finish(), 0) << first.out;
    const std::string own = "ws-2";
    EXPECT_NE(second.out.find("The workspace bank ws.bnk is in use by another program; this kuvo works in its own, " +
                              own + ".bnk."),
              std::string::npos)
        << second.out;
    EXPECT_NE(second.out.find("second done"), std::string::npos) << second.out;

    // The first workspace was never made anew: it holds x and y as the first
    // program stored them, and nothing of the second.
    Captured cap;
    wsstart = KDate(2000, 1, 1, 13);
    nobs = 10;
    std::vector<float> v(MAXOBS);
    {
        KBank ws("ws", "Read", 1965, 200, 1, 0);
        ASSERT_TRUE(ws.isopen()) << cap.text();
        ASSERT_EQ(ws.getser("x", v.data(), -1), 0);
        EXPECT_EQ(v[0], 1.0f);
        ASSERT_EQ(ws.getser("y", v.data(), -1), 0);
        EXPECT_EQ(v[9], 2.0f);
        EXPECT_EQ(ws.find("z"), -1);
    }
    KBank mine(own.c_str(), "Read", 1965, 200, 1, 0);
    ASSERT_TRUE(mine.isopen()) << cap.text();
    ASSERT_EQ(mine.getser("x", v.data(), -1), 0);
    EXPECT_EQ(v[0], 5.0f);
}
// Two kuvo in one folder both define groups: each writes groups.bin with the
// groups the other wrote meanwhile, so none is lost, and the one that writes
// later knows the other's groups from then on.
TEST(TwoWriters, GroupsThatTwoKuvoDefineInOneFolderAreAllKept) {
    TempFolder tmp;
    twowritetext("k.cfg", SMALL_KCFG);
    // Both programs have read groups.bin before either defines a group.
    twowritetext("first.run", std::string("addprint n\ngroup ga\n1 2 3\nic started\n") + HOLD +
                                  "group gc\n7\nlistgroups\nglist gb\nic done\n");
    twowritetext("second.run", "addprint n\nic started\ngroup gb\n4 5\nic second done\n");
    Kuvo first("first");
    ASSERT_TRUE(first.waitfor("started")) << first.out;
    Kuvo second("second");
    EXPECT_EQ(second.finish(), 0) << second.out;
    twowritetext("go", "");
    EXPECT_EQ(first.finish(), 0) << first.out;
    EXPECT_NE(first.out.find("ga             gb             gc"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("   4    5 \n"), std::string::npos) << first.out;

    // Many definitions at once from two programs: every one is in the file.
    std::string a = "addprint n\n", b = "addprint n\n";
    for (int i = 0; i < 40; ++i) {
        a += "group pa" + std::to_string(i) + "\n" + std::to_string(i) + "\n";
        b += "group pb" + std::to_string(i) + "\n" + std::to_string(i + 100) + "\n";
    }
    twowritetext("a.run", a + "ic a done\n");
    twowritetext("b.run", b + "ic b done\n");
    Kuvo pa("a"), pb("b");
    EXPECT_EQ(pa.finish(), 0) << pa.out;
    EXPECT_EQ(pb.finish(), 0) << pb.out;

    std::string c = "addprint n\nlistgroups\n";
    for (const char* g : {"ga", "gb", "gc"}) c += std::string("glist ") + g + "\n";
    for (int i = 0; i < 40; ++i) c += "glist pa" + std::to_string(i) + "\nglist pb" + std::to_string(i) + "\n";
    twowritetext("check.run", c);
    Kuvo check("check");
    EXPECT_EQ(check.finish(), 0) << check.out;
    EXPECT_EQ(check.out.find("There are no elements"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("   1    2    3 \n   4    5 \n   7 \n"), std::string::npos) << check.out;
    for (int i = 0; i < 40; ++i) {
        char want[64];
        std::snprintf(want, sizeof want, " %3d \n %3d \n", i, i + 100);
        EXPECT_NE(check.out.find(want), std::string::npos) << i << "\n" << check.out;
    }
}
// Two kuvo saving into one save file: the second is refused while the first
// saves, whether it would start the file anew or append to it, and again
// after a further dos command of the first has put the file written so far
// in its place; the file then holds the first program's lines alone.
TEST(TwoWriters, TheSecondKuvoSavingIntoOneSaveFileIsRefused) {
    TempFolder tmp;
    twowritetext("k.cfg", SMALL_KCFG);
    const std::string prelude = "addprint n\nfdates 2000 2009\ntdates 2000 2000\n";
    // While saving, ic lines go to the save file: what the first has printed
    // shows how far it is.
    twowritetext("first.run", prelude + "f gdp = 1\nsave same.sav\nprint gdp\n" + HOLD +
                                  "dos true\nf mark = 5\nprint mark\n" + HOLD +
                                  "f gdp = 3\nprint gdp\nsave off\nic done\n");
    twowritetext("anew.run", prelude + "f gdp = 2\nsave same.sav\nprint gdp\nsave off\nic saved anew\n");
    twowritetext("append.run", prelude + "f gdp = 2\nsave -a same.sav\nprint gdp\nsave off\nic appended\n");
    const std::string refused = "Error:  same.sav is being written by another program; it is not opened for writing.";

    Kuvo first("first");
    ASSERT_TRUE(first.waitfor("gdp\n")) << first.out;
    for (const char* phase : {"while the first waits", "after its next dos command"}) {
        Kuvo anew("anew");
        EXPECT_NE(anew.finish(), 0) << phase << anew.out;
        EXPECT_NE(anew.out.find(refused), std::string::npos) << phase << anew.out;
        EXPECT_EQ(anew.out.find("saved anew"), std::string::npos) << phase << anew.out;
        Kuvo append("append");
        EXPECT_NE(append.finish(), 0) << phase << append.out;
        EXPECT_NE(append.out.find(refused), std::string::npos) << phase << append.out;
        if (std::string(phase) != "while the first waits") break;
        twowritetext("go", "");
        ASSERT_TRUE(first.waitfor("mark\n")) << first.out;
        std::remove("go");
    }
    twowritetext("go", "");
    EXPECT_EQ(first.finish(), 0) << first.out;
    std::ifstream in("same.sav");
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(saved.find("2.000000"), std::string::npos) << saved;
    EXPECT_NE(saved.find("1.000000"), std::string::npos) << saved;
    EXPECT_NE(saved.find("3.000000"), std::string::npos) << saved;

    // Saving once the first has stopped works as ever.
    Kuvo later("anew");
    EXPECT_EQ(later.finish(), 0) << later.out;
    EXPECT_NE(later.out.find("saved anew"), std::string::npos) << later.out;
}
#endif
