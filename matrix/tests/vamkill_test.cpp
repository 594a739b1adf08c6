// Runs of the real kuvo that change VAM elements with vf, vdata and vupdate
// and are killed (SIGKILL, SIGTERM, SIGHUP) the moment they report the change
// done, or at random moments in a long run of changes: a fresh kuvo then
// reads every reported change back from the file, and every element holds
// one command's values over all of its periods, never a mix of two. And a
// second kuvo whose changes cannot be written (another holds the file) is
// told so with an error status, and the file stays as it was.
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/tests/vamkit.h"
#include "matrix/vamfile.h"

#ifdef KUVO_BINARY
namespace {
using KillClock = std::chrono::steady_clock;

// A workspace of 40 years from 2000, so that a file of 2000 to 2039 lies in it.
const char* const KILLKCFG =
    "Name of workspace; ws.bnk\n"
    "Name of workspace index; ws.ind\n"
    "Name of default bank;\n"
    "Name of default bank index;\n"
    "Path to help files; x\n"
    "Reserved for future use; x\n"
    "Default regression limits; 2000 2005 2039\n"
    "Default base year of workspace file; 2000\n"
    "First month covered; 1\n"
    "Default maximum number of observations per series in workspace; 40\n"
    "Add file to run at startup;\n";

// Keeps a run busy after its last change, touching no file, for far longer
// than the test takes to kill it.
const char* const BUSYTAIL = "do { do { f z = 1 } (1-20000) } (1-3000)\n";

void writekillfile(const std::string& path, const std::string& text) {
    std::ofstream f(path);
    f << text;
    f.close();
    if (!f) ADD_FAILURE() << "cannot write " << path;
}

struct KuvoRun {
    pid_t pid = -1;
    int fd = -1;
    std::string out;
    int status = 0;
};

KuvoRun startkuvo(const std::string& add) {
    KuvoRun r;
    int fds[2];
    if (pipe(fds) != 0) return r;
    r.pid = fork();
    if (r.pid == 0) {
        dup2(fds[1], 1);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 2);
        close(fds[0]);
        execl(KUVO_BINARY, KUVO_BINARY, "--batch", add.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    r.fd = fds[0];
    return r;
}

// Reads the run's output until it holds text (true) or the run ends or a
// minute passes (false).
bool waitforline(KuvoRun& r, const std::string& text) {
    const auto limit = KillClock::now() + std::chrono::seconds(60);
    while (r.out.find(text) == std::string::npos) {
        if (KillClock::now() > limit) return false;
        pollfd p{r.fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[4096];
        const ssize_t n = read(r.fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        r.out.append(buf, static_cast<size_t>(n));
    }
    return true;
}

// Sends sig (unless 0), waits for the run and collects the rest of its output.
void endrun(KuvoRun& r, int sig) {
    if (sig) kill(r.pid, sig);
    char buf[4096];
    ssize_t n;
    while ((n = read(r.fd, buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(n));
    close(r.fd);
    waitpid(r.pid, &r.status, 0);
}

std::string runkuvo(const std::string& add) {
    KuvoRun r = startkuvo(add);
    endrun(r, 0);
    return r.out;
}

class VamKill : public ::testing::Test {
protected:
    vamkit::TempFolder folder;
    void SetUp() override {
        writekillfile("k.cfg", KILLKCFG);
        writekillfile("t.ttl", "one\ntwo\nthree\n");
        writekillfile("v.cfg", "2000 2005\nout 3 1 0 t.ttl\nrt 3 1 0 t.ttl\nflows 3 3 0 t.ttl t.ttl\nam 3 3 0 t.ttl t.ttl\n");
    }
};

// Each signal kills the run as soon as it reports its changes; what it
// reported is in the file for the next kuvo to read.
TEST_F(VamKill, ChangesReportedDoneSurviveTheProgramKilledRightAfter) {
    const std::string changes =
        "addprint n\n"
        "vamcreate v.cfg hist\n"
        "vam hist b\n"
        "dvam b\n"
        "fdates 2000 2005\n"
        "vf out2 {2001} = 42.5\n"
        "vf out2 {2003} += 1\n"
        "vf flows2.3 {2002-2003} = 7.25\n"
        "vdata rt1 2000 1 2 3 4 5 6 ;\n"
        "vupdate rt2 2001 ? 9 ;\n"
        "ic MARKER\n";
    writekillfile("run.add", changes + BUSYTAIL);
    writekillfile("read.add",
                  "addprint n\nvam hist b\ndvam b\ntdates 2000 2005\n"
                  "type b.out2\ntype b.flows2.3\ntype b.rt1\ntype b.rt2\n");
    const std::string want =
        "b.out2\n"
        "    2000  0.0000000   42.50000  0.0000000  1.0000000  0.0000000\n"
        "    2005  0.0000000\n"
        "b.flows2.3\n"
        "    2000  0.0000000  0.0000000   7.250000   7.250000  0.0000000\n"
        "    2005  0.0000000\n"
        "b.rt1\n"
        "    2000  1.0000000   2.000000   3.000000   4.000000   5.000000\n"
        "    2005   6.000000\n"
        "b.rt2\n"
        "    2000  0.0000000  0.0000000   9.000000  0.0000000  0.0000000\n"
        "    2005  0.0000000\n";
    for (int sig : {SIGKILL, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        std::remove("hist.vam");
        KuvoRun r = startkuvo("run.add");
        ASSERT_GT(r.pid, 0);
        const bool marked = waitforline(r, "MARKER\n");
        endrun(r, sig);
        ASSERT_TRUE(marked) << r.out;
        // Killed in its busy tail, not ended by itself.
        ASSERT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == sig) << r.out;
        const std::string back = runkuvo("read.add");
        EXPECT_NE(back.find(want), std::string::npos) << back;
    }
}

// A long run of changes, each of every period of one element, killed at
// random moments: every element holds the values of one command in all of
// its periods, the last one reported for it or, for the element of the
// command under way at the kill, that one's.
TEST_F(VamKill, RunsKilledAtRandomKeepEveryReportedChangeAndMixNoPeriods) {
    constexpr int NCHANGES = 20000, NPERIODS = 40;
    writekillfile("w.cfg", "2000 2039\nout 3 1 0 t.ttl\nio 3 3 0 t.ttl t.ttl\n");
    // Change i sets element (i - 1) % 3 + 1 of out, or of row 2 of io, to i
    // over all periods.
    auto element = [](int i) { return (i - 1) % 6; };
    std::ostringstream s;
    s << "addprint n\nvamcreate w.cfg many\nvam many b\ndvam b\nfdates 2000 2039\n";
    for (int i = 1; i <= NCHANGES; ++i) {
        const int e = element(i);
        if (e < 3)
            s << "vf out" << e + 1 << " = " << i << "\n";
        else
            s << "vf io2." << e - 2 << " = " << i << "\n";
        s << "ic v " << i << "\n";
    }
    writekillfile("run.add", s.str() + BUSYTAIL);
    std::mt19937 rng(20261218);
    std::uniform_int_distribution<int> delayms(0, 150);
    for (int run = 0; run < 6; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        std::remove("many.vam");
        KuvoRun r = startkuvo("run.add");
        ASSERT_GT(r.pid, 0);
        ASSERT_TRUE(waitforline(r, " v 1\n")) << r.out;
        std::this_thread::sleep_for(std::chrono::milliseconds(delayms(rng)));
        endrun(r, SIGKILL);
        ASSERT_TRUE(WIFSIGNALED(r.status)) << r.out;
        // The last whole report line.
        int last = 0;
        std::istringstream lines(r.out);
        for (std::string l; std::getline(lines, l);)
            if (!lines.eof() && l.rfind(" v ", 0) == 0) last = std::stoi(l.substr(3));
        // A fresh kuvo opens the file first, completing any update the kill cut short.
        writekillfile("open.add", "addprint n\nvam many b\n");
        ASSERT_NE(runkuvo("open.add").find("assigned as bank: b"), std::string::npos);
        vamkit::Captured cap;
        VamFile v("many", 0);
        ASSERT_TRUE(v.isopen()) << cap.text();
        for (int e = 0; e < 6; ++e) {
            int want = 0;
            for (int i = last; i >= 1; --i)
                if (element(i) == e) {
                    want = i;
                    break;
                }
            const int entry = e < 3 ? 0 : 1;
            const long long at = e < 3 ? e : 3 + (e - 3);
            std::vector<float> got(NPERIODS);
            for (int t = 0; t < NPERIODS; ++t) ASSERT_EQ(v.readfloats(v.floatpos(t, entry, at), &got[static_cast<size_t>(t)], 1), 1u);
            for (int t = 1; t < NPERIODS; ++t)
                ASSERT_EQ(got[static_cast<size_t>(t)], got[0]) << "element " << e << " mixes two changes at period " << t;
            const bool underway = last < NCHANGES && element(last + 1) == e && got[0] == static_cast<float>(last + 1);
            EXPECT_TRUE(got[0] == static_cast<float>(want) || underway)
                << "element " << e << " holds " << got[0] << " after change " << last << " was reported";
        }
    }
}

std::string wholefile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// While one kuvo holds the file, each change of another fails with the
// reason, stops its script with an error status and writes nothing; the
// failed vf leaves its view as the file has it, not as the refused command
// would have made it.
TEST_F(VamKill, ChangesThatCannotBeWrittenFailAndLeaveTheFileAsItWas) {
    writekillfile("make.add", "addprint n\nvamcreate v.cfg hist\nvam hist b\ndvam b\nfdates 2000 2005\nvf out2 = 3\n");
    runkuvo("make.add");
    const std::string before = wholefile("hist.vam");
    ASSERT_FALSE(before.empty());
    writekillfile("first.add", "addprint n\nvam hist b\ndvam b\nic opened\n"
                               "dos -i while [ ! -e go ]; do sleep 0.01; done\nic done\n");
    KuvoRun first = startkuvo("first.add");
    ASSERT_GT(first.pid, 0);
    ASSERT_TRUE(waitforline(first, "opened\n")) << first.out;
    const std::string head = "addprint n\nvam hist b\ndvam b\nfdates 2000 2005\n";
    for (const char* change : {"vf out2 {2001} = 42.5", "vf flows2.3 += 1", "vdata rt1 2000 1 2 3 4 5 6 ;",
                               "vupdate rt2 2001 ? 9 ;", "mcopy b.rt = b.out 2001", "mcopy b.am = b.flows"}) {
        SCOPED_TRACE(change);
        writekillfile("second.add", head + change + "\nic not reached\n");
        KuvoRun second = startkuvo("second.add");
        endrun(second, 0);
        EXPECT_NE(second.out.find("Error:  hist.vam is being written by another program; it is not changed."),
                  std::string::npos)
            << second.out;
        EXPECT_EQ(second.out.find("not reached"), std::string::npos) << second.out;
        EXPECT_TRUE(WIFEXITED(second.status) && WEXITSTATUS(second.status) != 0) << second.out;
        EXPECT_EQ(wholefile("hist.vam"), before);
    }
    // A change to what the file holds already has nothing to write.
    writekillfile("second.add", head + "vf out2 = 3\nic reached\n");
    KuvoRun same = startkuvo("second.add");
    endrun(same, 0);
    EXPECT_NE(same.out.find("reached"), std::string::npos) << same.out;
    EXPECT_TRUE(WIFEXITED(same.status) && WEXITSTATUS(same.status) == 0) << same.out;
    writekillfile("second.add", head + "try{\n  vf out2 {2001} = 42.5\n  }\ncatch{\n  }\ntdates 2000 2005\ntype b.out2\n");
    KuvoRun second = startkuvo("second.add");
    endrun(second, 0);
    EXPECT_NE(second.out.find("b.out2\n    2000   3.000000   3.000000   3.000000   3.000000   3.000000\n"),
              std::string::npos)
        << second.out;
    writekillfile("go", "");
    endrun(first, 0);
    EXPECT_TRUE(WIFEXITED(first.status) && WEXITSTATUS(first.status) == 0) << first.out;
    EXPECT_EQ(wholefile("hist.vam"), before);
}
}  // namespace
#endif
