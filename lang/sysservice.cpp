// The operating-system services of the utility commands (see sysservice.h).
#include "lang/sysservice.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/host.h"
#include "platform/interrupts.h"

extern char** environ;

namespace {
SysTime fromtm(const std::tm& t, long nsec) {
    return SysTime{t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec,
                   static_cast<int>(nsec / 1000000)};
}
}  // namespace

SysTime systemtimeutc() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm t{};
    gmtime_r(&ts.tv_sec, &t);
    return fromtm(t, ts.tv_nsec);
}

SysTime localtimenow() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm t{};
    localtime_r(&ts.tv_sec, &t);
    return fromtm(t, ts.tv_nsec);
}

int64_t systemticks() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 10000000 + ts.tv_nsec / 100;
}

namespace {
// True once the child has ended; it is left for waitpid to collect, so that
// its process group cannot be reused while its members are killed.
bool childended(pid_t pid) {
    siginfo_t si{};
    return waitid(P_PID, static_cast<id_t>(pid), &si, WEXITED | WNOHANG | WNOWAIT) == 0 && si.si_pid == pid;
}
}  // namespace

ShellRun runshellwatched(const std::vector<std::string>& args, int outfd, bool quiet, int extrafd) {
    ShellRun run;
    // A signal before the wait begins must wake it: empty the pipe first,
    // then look at the latch.
    drainwakefd();
    if (host().escapePressed()) {
        run.interrupted = true;
        return run;
    }
    std::vector<char*> argv;
    std::string sh = "sh";
    argv.push_back(sh.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    if (outfd >= 0) {
        posix_spawn_file_actions_adddup2(&fa, outfd, 1);
        posix_spawn_file_actions_adddup2(&fa, outfd, 2);
    } else if (quiet) {
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
    }
    // dup2 onto a descriptor of another number always leaves it open in the child.
    int high = extrafd >= 0 ? fcntl(extrafd, F_DUPFD_CLOEXEC, 10) : -1;
    if (high >= 0) posix_spawn_file_actions_adddup2(&fa, high, 3);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, "/bin/sh", &fa, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (high >= 0) ::close(high);
    if (rc != 0) return run;

    // The child's end wakes the wait through its pidfd; a signal through the
    // program's wake pipe. Without a pidfd (an old kernel) the wait looks
    // again every few milliseconds.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    using Clock = std::chrono::steady_clock;
    Clock::time_point killat{};
    int tick = 1;
    while (!childended(pid)) {
        if (!run.interrupted && host().escapePressed()) {
            run.interrupted = true;
            ::kill(-pid, SIGTERM);
            // A group that does not end on SIGTERM gets SIGKILL soon after.
            killat = Clock::now() + std::chrono::seconds(2);
        }
        if (run.interrupted && Clock::now() >= killat) ::kill(-pid, SIGKILL);
        pollfd p[2];
        nfds_t n = 0;
        if (pidfd >= 0) p[n++] = {pidfd, POLLIN, 0};
        if (wakefd() >= 0) p[n++] = {wakefd(), POLLIN, 0};
        // The timeout also lets a window's Escape key be seen.
        const int timeout = pidfd >= 0 ? 100 : tick;
        tick = std::min(tick * 2, 50);
        if (::poll(p, n, run.interrupted ? std::min(timeout, 100) : timeout) > 0) drainwakefd();
    }
    if (pidfd >= 0) ::close(pidfd);
    // What the shell started and left running goes with it.
    if (run.interrupted) ::kill(-pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return run;
    }
    if (!run.interrupted && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

int runshell(const std::vector<std::string>& args, bool quiet) { return runshellwatched(args, -1, quiet).status; }

int anonymousfile() {
    const char* base = std::getenv("TMPDIR");
    const std::string dir = base && *base ? base : "/tmp";
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) fd = memfd_create("kuvo", MFD_CLOEXEC);
    return fd;
}

PrivateTempDir::PrivateTempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/kuvo-XXXXXX";
    if (mkdtemp(tmpl.data())) path_ = tmpl;
}

PrivateTempDir::~PrivateTempDir() {
    if (path_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string shellquote(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out.push_back(c);
    }
    out.push_back('\'');
    return out;
}

int64_t freebytes(const std::string& folder) {
    struct statvfs st {};
    if (statvfs(folder.c_str(), &st) != 0) return -1;
    return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize);
}

bool filemtimelocal(const std::string& path, SysTime& out) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;
    std::tm t{};
    if (!localtime_r(&st.st_mtime, &t)) return false;
    out = fromtm(t, 0);
    return true;
}
