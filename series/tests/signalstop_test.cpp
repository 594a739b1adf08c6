// The real kuvo stopped by signals at a known point of its run: a dos command
// waiting for a long child, a bank being written, a ras that cannot converge.
// Ctrl-C (SIGINT) ends the command at once with status 2, SIGTERM and SIGHUP
// end it and the program dies of them after its shutdown; either way the
// child goes too, the bank's journal is completed and gone, the VAM file
// keeps the period that was under way as it was, and no temporary file is
// left. SIGKILL and SIGSEGV cannot be caught: they must still leave nothing
// in the temporary folder. Each run waits for its marker (a file or a report
// line) before the signal; no verdict depends on how fast the machine is.
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "matrix/tests/vamkit.h"
#include "series/tests/serieskit.h"

#ifdef KUVO_BINARY
namespace signalstop {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Guards against a hang only: every wait ends at its marker long before.
constexpr auto HANGLIMIT = std::chrono::seconds(60);

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void put(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    f.close();
    if (!f) ADD_FAILURE() << "cannot write " << path;
}

std::string sig(int s) { return strsignal(s); }

// A kuvo --batch run.add in dir, with its own empty TMPDIR (dir/tmp) and
// its results pane read through a pipe.
struct Kuvo {
    std::string dir;
    pid_t pid = -1;
    int fd = -1;
    std::string out;
    int status = 0;
    bool ended = false;

    // preload: a library put before kuvo's own (LD_PRELOAD), or none.
    explicit Kuvo(std::string d, const char* preload = nullptr) : dir(std::move(d)) {
        fs::create_directories(dir + "/tmp");
        int p[2];
        if (pipe(p) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(p[1], 1);
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 2);
            close(p[0]);
            // A SIGSEGV sent on purpose must not leave a core file about.
            const rlimit none{0, 0};
            setrlimit(RLIMIT_CORE, &none);
            setenv("TMPDIR", (dir + "/tmp").c_str(), 1);
            if (preload) setenv("LD_PRELOAD", preload, 1);
            if (chdir(dir.c_str()) != 0) _exit(127);
            execl(KUVO_BINARY, KUVO_BINARY, "--batch", "run.add", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(p[1]);
        fd = p[0];
        fcntl(fd, F_SETFL, O_NONBLOCK);
    }
    ~Kuvo() {
        if (!ended && pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        if (fd >= 0) close(fd);
    }
    // Reads what is there; true when the pipe has closed.
    bool pump(int ms) {
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, ms);
        char buf[4096];
        for (;;) {
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0) {
                out.append(buf, static_cast<size_t>(n));
                continue;
            }
            return n == 0;
        }
    }
    // Waits until ready() holds; false when the run ended first or the hang
    // limit passed.
    bool waitfor(const std::function<bool()>& ready) {
        const auto limit = Clock::now() + HANGLIMIT;
        while (Clock::now() < limit) {
            if (ready()) return true;
            if (pump(10)) return ready();
        }
        return false;
    }
    // Waits for the end of the run; false at the hang limit (it is then killed).
    bool finish() {
        const auto limit = Clock::now() + HANGLIMIT;
        while (Clock::now() < limit) {
            pump(10);
            if (waitpid(pid, &status, WNOHANG) == pid) {
                ended = true;
                // All it printed is in the pipe now.
                pump(0);
                return true;
            }
        }
        return false;
    }
    bool diedof(int s) const { return WIFSIGNALED(status) && WTERMSIG(status) == s; }
    bool exitedwith(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
    std::string tmpleft() const {
        std::string names;
        for (const auto& e : fs::recursive_directory_iterator(dir + "/tmp")) names += e.path().string() + " ";
        return names;
    }
};

// A process that is gone or only waits to be collected.
bool gone(pid_t p) {
    std::ifstream f("/proc/" + std::to_string(p) + "/stat");
    std::string line;
    if (!std::getline(f, line)) return true;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

// Whether kuvo has started the guard of its dos command: a child of kuvo that
// is kuvo itself (forked, not a program run). The guard starts just after the
// command, so a kill between the two would find nothing to end the command.
bool guarded(pid_t kuvo) {
    auto statof = [](const std::string& pid, std::string& comm, long& ppid) {
        std::ifstream f("/proc/" + pid + "/stat");
        std::string line;
        if (!std::getline(f, line)) return false;
        const size_t open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 > line.size()) return false;
        comm = line.substr(open + 1, close - open - 1);
        ppid = std::strtol(line.c_str() + close + 4, nullptr, 10);
        return true;
    };
    std::string kcomm;
    long kppid = 0;
    if (!statof(std::to_string(kuvo), kcomm, kppid)) return false;
    for (const auto& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string comm;
        long ppid = 0;
        if (statof(name, comm, ppid) && ppid == kuvo && comm == kcomm) return true;
    }
    return false;
}

// The number a file holds once it is written whole (with its line feed).
pid_t pidin(const std::string& path) {
    const std::string t = slurp(path);
    if (t.empty() || t.back() != '\n') return 0;
    return static_cast<pid_t>(std::stol(t));
}

// dos starts a shell that starts a long sleep in the background, writes the
// sleep's process number (the marker) and waits for it.
constexpr const char* DOSSCRIPT =
    "dos sleep 600 & echo $! > child.pid; wait\n"
    "text not reached\n";

struct Scratch : vamkit::TempFolder {
    std::string root = fs::current_path().string();
    std::string fresh(const std::string& name) {
        const std::string d = root + "/" + name;
        fs::create_directories(d);
        put(d + "/k.cfg", SMALL_KCFG);
        return d;
    }
};

TEST(SignalStop, DosChildEndsWithKuvoAndNothingIsLeft) {
    Scratch s;
    for (int signo : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig(signo));
        const std::string dir = s.fresh("dos" + std::to_string(signo));
        put(dir + "/run.add", DOSSCRIPT);
        Kuvo k(dir);
        pid_t child = 0;
        ASSERT_TRUE(k.waitfor([&] { return (child = pidin(dir + "/child.pid")) > 0; })) << k.out;
        kill(k.pid, signo);
        ASSERT_TRUE(k.finish()) << "kuvo still waits for its child after " << sig(signo);
        if (signo == SIGINT)
            EXPECT_TRUE(k.exitedwith(2)) << k.status;
        else
            EXPECT_TRUE(k.diedof(signo)) << k.status;
        EXPECT_NE(k.out.find("The dos command was interrupted; its command was stopped."), std::string::npos) << k.out;
        EXPECT_EQ(k.out.find("not reached"), std::string::npos) << k.out;
        // The sleep was killed with the shell that started it.
        const auto limit = Clock::now() + HANGLIMIT;
        while (!gone(child) && Clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(gone(child)) << "the child " << child << " outlived kuvo";
        if (!gone(child)) kill(child, SIGKILL);
        EXPECT_EQ(k.tmpleft(), "");
    }
}

// SIGKILL and a crash give kuvo no chance to end its dos command; the
// command's process group is ended for it all the same (by the guard kuvo
// starts beside each command), whether the shell waits for its child, runs
// a block script, or has become the long command itself.
TEST(SignalStop, DosKilledOutrightLeavesNoTemporaryFileAndNoChild) {
    struct Form {
        const char* name;
        const char* script;
    } forms[] = {
        {"line", DOSSCRIPT},
        // The block form too: its script is a temporary file as well.
        {"block", "dos x {\nsleep 600 & echo $! > child.pid; wait\n}\ntext not reached\n"},
        // dos sleep 600 itself: the shell's own process becomes the sleep.
        {"exec", "dos echo $$ > child.pid; exec sleep 600\ntext not reached\n"},
    };
    Scratch s;
    for (const Form& f : forms) {
        for (int signo : {SIGKILL, SIGSEGV}) {
            SCOPED_TRACE(std::string(f.name) + " " + sig(signo));
            const std::string dir = s.fresh(std::string("hard") + f.name + std::to_string(signo));
            put(dir + "/run.add", f.script);
            Kuvo k(dir);
            pid_t child = 0;
            ASSERT_TRUE(k.waitfor([&] { return (child = pidin(dir + "/child.pid")) > 0 && guarded(k.pid); }))
                << k.out;
            kill(k.pid, signo);
            ASSERT_TRUE(k.finish());
            // A sanitizer build reports the SIGSEGV and aborts instead.
            EXPECT_TRUE(k.diedof(signo) || (signo == SIGSEGV && !k.exitedwith(0))) << k.status;
            EXPECT_EQ(k.tmpleft(), "");
            const auto limit = Clock::now() + HANGLIMIT;
            while (!gone(child) && Clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            EXPECT_TRUE(gone(child)) << "the child " << child << " outlived kuvo";
            if (!gone(child)) kill(child, SIGKILL);
        }
    }
}

#ifdef NOCLOSERANGE_LIBRARY
// Where close_range is missing (a kernel before 5.9, a sandbox that refuses
// it) the guard must still give up every descriptor of kuvo's: holding kuvo's
// end of their socket pair it never saw kuvo end, so the command lived on,
// and so did the guard with the workspace bank's lock.
TEST(SignalStop, DosChildEndsWithKuvoKilledWhereCloseRangeIsMissing) {
    Scratch s;
    const std::string dir = s.fresh("noclosrange");
    put(dir + "/run.add", DOSSCRIPT);
    Kuvo k(dir, NOCLOSERANGE_LIBRARY);
    pid_t child = 0;
    ASSERT_TRUE(k.waitfor([&] { return (child = pidin(dir + "/child.pid")) > 0 && guarded(k.pid); })) << k.out;
    kill(k.pid, SIGKILL);
    ASSERT_TRUE(k.finish());
    EXPECT_TRUE(k.diedof(SIGKILL)) << k.status;
    const auto limit = Clock::now() + HANGLIMIT;
    while (!gone(child) && Clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(gone(child)) << "the child " << child << " outlived kuvo";
    if (!gone(child)) kill(child, SIGKILL);
    // Nothing holds the workspace bank's lock any more.
    const int fd = open((dir + "/ws.bnk").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    bool free = false;
    while (!(free = flock(fd, LOCK_EX | LOCK_NB) == 0) && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    close(fd);
    EXPECT_TRUE(free) << "a process still holds the lock of the workspace bank";
    // A guard left waiting (the fault) is found by its folder and ended, so
    // that a failed run leaves nothing behind.
    std::error_code ec;
    const fs::path here = fs::canonical(dir, ec);
    for (const auto& e : fs::directory_iterator("/proc", ec)) {
        const pid_t p = static_cast<pid_t>(std::atoi(e.path().filename().c_str()));
        std::error_code pe;
        if (p > 0 && p != getpid() && fs::read_symlink(e.path() / "cwd", pe) == here) {
            // The guard may be on its way out, having ended the command.
            while (!gone(p) && Clock::now() < limit) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (gone(p)) continue;
            ADD_FAILURE() << "process " << p << " outlived kuvo in its folder";
            kill(p, SIGKILL);
        }
    }
}
#endif

// The report lines of ic, without the blank the pane puts before them.
std::vector<std::string> reportlines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string l; std::getline(in, l);) {
        const size_t at = l.find_first_not_of(' ');
        lines.push_back(at == std::string::npos ? "" : l.substr(at));
    }
    return lines;
}

TEST(SignalStop, BankJournalCompletedOnTheWayOut) {
    Scratch s;
    struct Case {
        int signo;
        bool deferindex;
    };
    for (const Case c : {Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGTERM, true}, Case{SIGHUP, true}}) {
        SCOPED_TRACE(sig(c.signo) + (c.deferindex ? " under wrindex n" : ""));
        const std::string dir = s.fresh(std::string("bank") + std::to_string(c.signo) + (c.deferindex ? "n" : "y"));
        std::ostringstream add;
        add << "addprint n\nwsbank big\ndfreq 1\n" << (c.deferindex ? "wrindex n\n" : "");
        for (int i = 0; i < 20000; ++i) add << "f n" << i << " = " << i << ".5\nic s n" << i << "\n";
        // A run that outpaces the signal waits here, its bank still open.
        add << "dos sleep 600\n";
        put(dir + "/run.add", add.str());
        Kuvo k(dir);
        ASSERT_TRUE(k.waitfor([&] { return k.out.find("s n0\n") != std::string::npos; })) << k.out;
        kill(k.pid, c.signo);
        ASSERT_TRUE(k.finish());
        EXPECT_TRUE(k.diedof(c.signo)) << k.status;
        EXPECT_FALSE(fs::exists(dir + "/big.bnk-journal")) << "the journal was left";
        EXPECT_EQ(k.tmpleft(), "");

        // Every series the run reported is in the bank, with nothing to replay.
        Captured cap;
        wsbaseyear = 2000;
        nobs = 10;
        wsstart = KDate(2000, 1, 1, 13);
        KBank b((dir + "/big").c_str(), "Read", 1965, 200, 1, 0);
        ASSERT_TRUE(b.isopen()) << cap.text();
        std::vector<float> v(MAXOBS);
        int reported = 0;
        for (const std::string& l : reportlines(k.out)) {
            if (l.rfind("s n", 0) != 0) continue;
            ++reported;
            const std::string name = l.substr(2);
            ASSERT_EQ(b.getser(name.c_str(), v.data(), -1), 0) << name << " reported stored, missing";
            EXPECT_EQ(v[0], std::stof(name.substr(1)) + 0.5f) << name;
        }
        EXPECT_GT(reported, 0);
        EXPECT_EQ(cap.text().find("Completed an interrupted update"), std::string::npos) << cap.text();
    }
}

TEST(SignalStop, RasInterruptedStoresNothingOfItsPeriod) {
    Scratch s;
    // A tolerance of 0 is never met: the run goes on to its iteration
    // limit, far beyond the signal.
    const float fill[] = {1, 0, 0, 1, 1, 2, 2, 1};
    const std::string vam = vamkit::RawVam::build(
        2000, 2001,
        {vamkit::RawEntry("m", 2, 2, 0, 'm'), vamkit::RawEntry("u", 2, 1, 0, 'v'), vamkit::RawEntry("v", 2, 1, 0, 'v')},
        2, [&](int, long k) { return fill[k]; });
    for (int signo : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig(signo));
        const std::string dir = s.fresh("ras" + std::to_string(signo));
        put(dir + "/t.vam", vam);
        put(dir + "/run.add", "vam t b\ndvam b\nras m u v 2000 - 100000000 0\ntext not reached\n");
        Kuvo k(dir);
        ASSERT_TRUE(k.waitfor([&] { return k.out.find("\n  10 ") != std::string::npos; })) << k.out;
        kill(k.pid, signo);
        ASSERT_TRUE(k.finish());
        if (signo == SIGINT)
            EXPECT_TRUE(k.exitedwith(2)) << k.status;
        else
            EXPECT_TRUE(k.diedof(signo)) << k.status;
        EXPECT_NE(k.out.find("The ras command was interrupted; period 2000 is not stored."), std::string::npos)
            << k.out;
        EXPECT_EQ(k.out.find("will be stored"), std::string::npos) << k.out;
        EXPECT_EQ(k.out.find("not reached"), std::string::npos);
        EXPECT_EQ(slurp(dir + "/t.vam"), vam) << "the VAM file changed";
        EXPECT_FALSE(fs::exists(dir + "/t.vam-journal"));
    }
}
}  // namespace signalstop
#endif
