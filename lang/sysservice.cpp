// The operating-system services of the utility commands (see sysservice.h).
#include "lang/sysservice.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/mman.h>
#include <sys/resource.h>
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

// A command started by kuvo must not outlive it, and a kill (SIGKILL, a
// crash) gives kuvo no chance to end it. A small guard process forked from
// kuvo holds one end of a socket pair whose other end only kuvo holds: when
// kuvo ends in any way the guard reads the end of the stream and kills the
// command's process group, unless kuvo said first that the command is over.
// The command's shell is not collected before that word is sent, so the
// group's number cannot belong to anything else when the guard uses it.
// Between fork and _exit the guard calls only async-signal-safe functions
// (the window program has threads), and it keeps no descriptor of kuvo's: a
// copy of a bank's lock or of the results pipe would outlive kuvo.
pid_t startguard(pid_t group, int& tell) {
    tell = -1;
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return -1;
    // Where close_range is missing (a kernel before 5.9, or a sandbox that
    // refuses it) the guard closes kuvo's descriptors one by one up to the
    // limit, read here because getrlimit is not safe after the fork. Kept,
    // kuvo's own end of the pair would never let the guard see kuvo end.
    struct rlimit nofile {};
    const int top = ::getrlimit(RLIMIT_NOFILE, &nofile) == 0 && nofile.rlim_cur != RLIM_INFINITY
                        ? static_cast<int>(std::min<rlim_t>(nofile.rlim_cur, 1 << 20))
                        : 1 << 20;
    // Signals wait until the guard has its own handlers: one that arrived in
    // between would run kuvo's handler in the guard (and wake kuvo's loop
    // through the inherited wake pipe).
    sigset_t all, before;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &before);
    const pid_t guard = ::fork();
    if (guard == 0) {
        // kuvo's handlers only mark a stop for kuvo's own loop, which the
        // guard has not: they go back to the defaults. Keys typed at the
        // terminal reach kuvo's whole group, and kuvo deals with them: the
        // guard ignores them.
        struct sigaction dfl {}, ign {};
        dfl.sa_handler = SIG_DFL;
        ign.sa_handler = SIG_IGN;
        for (int s = 1; s < NSIG; ++s)
            if (s != SIGKILL && s != SIGSTOP) ::sigaction(s, &dfl, nullptr);
        for (int s : {SIGINT, SIGQUIT, SIGHUP, SIGPIPE}) ::sigaction(s, &ign, nullptr);
        ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
        if (sv[1] != 3 && ::dup2(sv[1], 3) != 3) _exit(1);
        if (::syscall(SYS_close_range, 4u, ~0u, 0u) != 0)
            for (int fd = 4; fd < top; ++fd) ::close(fd);
        const int null = ::open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd)
            if (null != fd) ::dup2(null, fd);
        if (null > 3) ::close(null);
        char c;
        ssize_t n;
        do n = ::read(3, &c, 1);
        while (n < 0 && errno == EINTR);
        if (n != 1) ::kill(-group, SIGKILL);
        _exit(0);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::close(sv[1]);
    if (guard < 0) {
        ::close(sv[0]);
        return -1;
    }
    tell = sv[0];
    return guard;
}

// Tells the guard that the command is over and collects it.
void stopguard(pid_t guard, int tell) {
    if (guard <= 0) return;
    const char done = 1;
    ssize_t n;
    do n = ::send(tell, &done, 1, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    ::close(tell);
    while (::waitpid(guard, nullptr, 0) < 0 && errno == EINTR) {
    }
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
    int tell = -1;
    const pid_t guard = startguard(pid, tell);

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
    stopguard(guard, tell);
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
