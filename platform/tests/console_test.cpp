// The console layer in real processes: each case forks a child whose standard
// streams are a pipe, a file or a pseudo-terminal, so what reaches the
// terminal, what waits for a key and what a signal leaves behind are seen as
// a user would see them.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "platform/console.h"

namespace {

// A pseudo-terminal: the master end for the test, the slave's name for the child.
struct Pty {
    int master = -1;
    std::string slave;
    Pty() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        slave = ptsname(master);
    }
    ~Pty() {
        if (master >= 0) close(master);
    }
    bool ok() const { return master >= 0 && !slave.empty(); }
    int openslave() const { return open(slave.c_str(), O_RDWR | O_NOCTTY); }
};

// All that a descriptor yields until it has been quiet for quiet_ms.
std::string drain(int fd, int quiet_ms = 200) {
    std::string out;
    char buf[512];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, quiet_ms) <= 0 || !(p.revents & POLLIN)) break;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

// Runs body in a child; the child ends with body's value as its exit status,
// or is killed by SIGALRM when it waits for more than five seconds.
template <typename F>
pid_t spawn(F body) {
    std::fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        alarm(5);
        rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        _exit(body());
    }
    return pid;
}

int waitstatus(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

bool canonical(const termios& t) { return (t.c_lflag & ICANON) && (t.c_lflag & ECHO); }

// The whole console session of a run: set-up, output, both clears, restore.
int session() {
    setupConsole();
    conPrintf("a%d", 1);
    clearWindow();
    restoreConsole();
    std::fflush(stdout);
    return 0;
}

TEST(Console, EscapeSequencesReachOnlyATerminal) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    int pipefd[2];
    ASSERT_EQ(pipe(pipefd), 0);
    char fname[] = "/tmp/kuvo-console-XXXXXX";
    int filefd = mkstemp(fname);
    ASSERT_GE(filefd, 0);
    const std::string colours = "\x1b[1;37;44m\x1b[J";
    struct Case {
        const char* what;
        int out;         // the child's standard output; -1 for the pty
        int read;        // where the test reads it
        bool captured;   // console output goes to a capture string instead
        std::string want;
    } cases[] = {
        {"pipe", pipefd[1], pipefd[0], false, "a1"},
        {"file", filefd, -1, false, "a1"},
        {"terminal", -1, pty.master, false, colours + "a1\x1b[2J\x1b[H\x1b[0m\x1b[J"},
        {"terminal, output captured", -1, pty.master, true, ""},
    };
    for (const auto& c : cases) {
        pid_t pid = spawn([&] {
            int out = c.out >= 0 ? c.out : pty.openslave();
            if (out < 0 || dup2(out, STDOUT_FILENO) < 0) return 99;
            std::string sink;
            if (c.captured) conCapture(&sink);
            session();
            return c.captured && sink != "a1" ? 98 : 0;
        });
        int status = waitstatus(pid);
        ASSERT_TRUE(WIFEXITED(status)) << c.what;
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.what;
        std::string got;
        if (c.read >= 0) {
            got = drain(c.read);
        } else {
            char buf[256];
            ssize_t n = pread(filefd, buf, sizeof buf, 0);
            got.assign(buf, n > 0 ? static_cast<size_t>(n) : 0);
        }
        EXPECT_EQ(got, c.want) << c.what;
    }
    close(pipefd[0]);
    close(pipefd[1]);
    close(filefd);
    unlink(fname);
}

TEST(Console, NoKeyIsAwaitedWithoutATerminal) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    enum Input { DevNull, EmptyPipe, PipeWithData, ForcedTerminal, OtherSource };
    struct Case {
        const char* what;
        Input input;
    } cases[] = {
        {"/dev/null", DevNull},
        {"a pipe that stays open and empty", EmptyPipe},
        {"a pipe holding a key", PipeWithData},
        {"a terminal while batch answers are forced", ForcedTerminal},
        {"a terminal while commands come from a file", OtherSource},
    };
    for (const auto& c : cases) {
        int pipefd[2];
        ASSERT_EQ(pipe(pipefd), 0);
        if (c.input == PipeWithData) {
            ASSERT_EQ(write(pipefd[1], "x", 1), 1);
        }
        pid_t pid = spawn([&] {
            int in = -1;
            switch (c.input) {
            case DevNull: in = open("/dev/null", O_RDONLY); break;
            case EmptyPipe:
            case PipeWithData: in = pipefd[0]; break;
            case ForcedTerminal:
            case OtherSource: in = pty.openslave(); break;
            }
            if (in < 0 || dup2(in, STDIN_FILENO) < 0) return 99;
            if (c.input == ForcedTerminal) conForceNonInteractive(true);
            FILE* other = c.input == OtherSource ? std::fopen("/dev/null", "r") : nullptr;
            if (other) conSetInput(other);
            std::string sink;
            conCapture(&sink);
            if (conInteractive()) return 1;
            if (getKey() != kNoKey) return 2;
            if (waitKey() != kNoKey) return 3;
            if (sink != ":\t\t\t\t\tTap any key to continue.\n") return 4;
            // The key in the pipe is still there for whoever reads input.
            char k = 0;
            if (c.input == PipeWithData && (read(STDIN_FILENO, &k, 1) != 1 || k != 'x')) return 5;
            return 0;
        });
        int status = waitstatus(pid);
        ASSERT_TRUE(WIFEXITED(status)) << c.what << ": waited for a key";
        EXPECT_EQ(WEXITSTATUS(status), 0) << c.what;
        close(pipefd[0]);
        close(pipefd[1]);
    }
}

TEST(Console, AKeyFromATerminalIsReadWithoutEchoAndTheModeComesBack) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    pid_t pid = spawn([&] {
        int in = pty.openslave();
        if (in < 0 || dup2(in, STDIN_FILENO) < 0) return 99;
        if (!conInteractive()) return 1;
        int key = getKey();
        termios after{};
        if (tcgetattr(STDIN_FILENO, &after) != 0 || !canonical(after)) return 2;
        return key == 'k' ? 0 : 3;
    });
    // Answer once the child has left canonical mode, as a user's key press would.
    int slave = pty.openslave();
    ASSERT_GE(slave, 0);
    termios t{};
    for (int i = 0; i < 500 && tcgetattr(slave, &t) == 0 && canonical(t); ++i) usleep(10000);
    EXPECT_FALSE(canonical(t)) << "getKey never switched the terminal to single keys";
    ASSERT_EQ(write(pty.master, "k", 1), 1);
    int status = waitstatus(pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(drain(pty.master, 50), "") << "the key was echoed";
    close(slave);
}

TEST(Console, ASignalDuringAKeyWaitRestoresTheTerminal) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        Pty pty;
        ASSERT_TRUE(pty.ok());
        pid_t pid = spawn([&] {
            int fd = pty.openslave();
            if (fd < 0 || dup2(fd, STDIN_FILENO) < 0 || dup2(fd, STDOUT_FILENO) < 0) return 99;
            setupConsole();
            getKey();
            return 0;
        });
        int slave = pty.openslave();
        ASSERT_GE(slave, 0);
        termios t{};
        for (int i = 0; i < 500 && tcgetattr(slave, &t) == 0 && canonical(t); ++i) usleep(10000);
        ASSERT_FALSE(canonical(t)) << strsignal(sig) << ": the child never waited for a key";
        kill(pid, sig);
        int status = waitstatus(pid);
        ASSERT_TRUE(WIFSIGNALED(status)) << strsignal(sig);
        EXPECT_EQ(WTERMSIG(status), sig) << "the signal keeps its meaning for the parent";
        ASSERT_EQ(tcgetattr(slave, &t), 0);
        EXPECT_TRUE(canonical(t)) << strsignal(sig) << ": the terminal was left without echo";
        std::string shown = drain(pty.master);
        EXPECT_EQ(shown.rfind("\x1b[1;37;44m", 0), 0u) << strsignal(sig);
        EXPECT_NE(shown.find("\x1b[0m"), std::string::npos) << strsignal(sig) << ": the colours were left set";
        close(slave);
    }
}

TEST(Console, FormattingGrowsPastAnyFixedBuffer) {
    std::string sink;
    conCapture(&sink);
    std::string longword(1000, 'w');
    conPrintf("<%s|%d>", longword.c_str(), 42);
    errPrintf("[%s]", "e");
    conPuts("end");
    conCapture(nullptr);
    EXPECT_EQ(sink, "<" + longword + "|42>[e]end");
    EXPECT_EQ(strPrintf("%05.1f %s", 3.14159, longword.c_str()), "003.1 " + longword);
}

}  // namespace
