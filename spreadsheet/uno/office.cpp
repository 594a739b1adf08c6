// Starting and ending the private office process: soffice from the PATH (or
// KUVO_SOFFICE), its own profile folder, a pipe named after this process, no
// window unless one is wanted. It runs in its own process group, so that the
// program it starts in turn goes with it. Its guard is a shell that waits on a
// pipe only this program holds open: the pipe ends when this program does.
#include "spreadsheet/uno/office.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "lang/output.h"

extern char** environ;

std::string findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string p = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= p.size()) {
        size_t end = p.find(':', at);
        if (end == std::string::npos) end = p.size();
        std::string dir = p.substr(at, end - at);
        if (dir.empty()) dir = ".";
        const std::string full = dir + "/" + program;
        struct stat st {};
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0) return full;
        at = end + 1;
    }
    return {};
}

namespace {

std::atomic<int> pipeCounter{0};

// The program to run: KUVO_SOFFICE as given, else soffice found on the PATH.
std::string findOffice(std::string& shown) {
    const char* over = std::getenv("KUVO_SOFFICE");
    shown = over && *over ? over : "soffice";
    if (shown.find('/') != std::string::npos) return access(shown.c_str(), X_OK) == 0 ? shown : std::string();
    return findOnPath(shown);
}

// The guard: reads the lock files to look after until "done" (this program
// has tidied up, the office is gone) or the end of its input (this program is
// gone without tidying). Then it ends the office's process group and removes
// the lock files that name this office's profile (or that the office made
// and left empty, as a full disk leaves them), the profile, and the pipes the
// office leaves when killed: the one this program talks on and the office's
// single-instance pipe, named after the profile's URL (the MD5 sum of its
// UTF-16 text, each byte in hexadecimal without leading zeros), both in /tmp
// whatever the temporary folder, and any other pipe it was found listening on.
// $1 the group, $2 the profile, $3 the pipe's file.
constexpr const char* guardScript = R"SH(trap '' INT HUP
sum=$(printf 'file://%s' "$2" | iconv -f UTF-8 -t UTF-16LE 2>/dev/null | md5sum | cut -c1-32)
single=
if [ ${#sum} = 32 ]; then
  single=/tmp/OSL_PIPE_$(id -u)_SingleOfficeIPC_$(printf '%s\n' "$sum" | sed 's/../&\n/g' | sed 's/^0//' | tr -d '\n')
fi
tidy() {
  rm -rf "$2" "$3"
  [ -n "$single" ] && rm -f "$single"
  printf '%s\n' "$pipes" | while IFS= read -r p; do
    case ${p##*/} in OSL_PIPE_*) rm -f "$p" ;; esac
  done
}
locks=
pipes=
while IFS= read -r line; do
  case $line in
    done) tidy "$@"; exit 0 ;;
    "lock "*|"newlock "*) locks="$locks
$line" ;;
  esac
done
pids=$(pgrep -g "$1" 2>/dev/null)
# The pipes the office listens on, found by the sockets its processes hold.
socks=" $(for p in $pids; do ls -l /proc/"$p"/fd 2>/dev/null; done | sed -n 's/.*socket:\[\([0-9]*\)\].*/\1/p' | tr '\n' ' ') "
pipes=$(awk -v s="$socks" 'NR > 1 && $8 != "" && index(s, " " $7 " ") { print $8 }' /proc/net/unix 2>/dev/null)
kill -KILL -"$1" 2>/dev/null
i=0
while kill -0 -"$1" 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i+1)); done
printf '%s\n' "$locks" | while IFS= read -r entry; do
  f=${entry#* }
  [ -n "$f" ] && [ -f "$f" ] || continue
  if grep -qF "$2" "$f" 2>/dev/null || { [ "${entry%% *}" = newlock ] && [ ! -s "$f" ]; }; then
    rm -f "$f"
    # A save cut short leaves the office's temporary file beside the document.
    for p in $pids; do rm -f "${f%/*}"/lu"$p"*.tmp; done
  fi
done
tidy "$@"
)SH";

}  // namespace

bool OfficeProcess::start(bool visible) {
    std::string shown;
    const std::string program = findOffice(shown);
    if (program.empty()) {
        rprintf("Error:  the office program %s cannot be found.\n", shown.c_str());
        return false;
    }
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string dir = (base / "kuvo-office-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        rprintf("Error:  cannot make a profile folder for the office.\n");
        return false;
    }
    profile = dir;
    pipe = "kuvo-" + std::to_string(getpid()) + "-" + std::to_string(++pipeCounter);

    std::vector<std::string> args = {program};
    if (!visible) args.push_back("--headless");
    for (const char* a : {"--invisible", "--norestore", "--nologo", "--nodefault", "--nolockcheck"}) args.push_back(a);
    args.push_back("-env:UserInstallation=file://" + profile);
    args.push_back("--accept=pipe,name=" + pipe + ";urp;StarOffice.ComponentContext");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    // The office's own temporary files go inside the profile, and so go with it
    // also when the office is killed.
    const std::string officeTemp = profile + "/tmp";
    std::filesystem::create_directory(officeTemp, ec);
    std::vector<std::string> env = {"TMPDIR=" + officeTemp};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int rc = posix_spawn(&pid, program.c_str(), &fa, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        pid = 0;
        rprintf("Error:  the office program %s cannot be started.\n", shown.c_str());
        std::filesystem::remove_all(profile, ec);
        profile.clear();
        return false;
    }
    startGuard();
    return true;
}

void OfficeProcess::startGuard() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;  // no guard: the orderly ways out still tidy up
    std::vector<std::string> args = {"/bin/sh", "-c", guardScript, "kuvo-office-guard", std::to_string(pid), profile,
                                     "/tmp/OSL_PIPE_" + std::to_string(getuid()) + "_" + pipe};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own group: Ctrl-C at the terminal is this program's to answer.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attr, 0);
    const int rc = posix_spawn(&guard_, "/bin/sh", &fa, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    close(fds[0]);
    if (rc != 0) {
        guard_ = 0;
        close(fds[1]);
        return;
    }
    guardFd_ = fds[1];
}

void OfficeProcess::tellGuard(const std::string& line) {
    if (guardFd_ < 0) return;
    // A guard that is gone must not take this program with it (SIGPIPE).
    sigset_t pipeSet, old;
    sigemptyset(&pipeSet);
    sigaddset(&pipeSet, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSet, &old);
    const std::string text = line + "\n";
    const ssize_t n = write(guardFd_, text.data(), text.size());
    if (n < 0 && errno == EPIPE) {
        const timespec none{};
        sigtimedwait(&pipeSet, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void OfficeProcess::noteDocument(const std::string& path) {
    if (path.empty() || path.find('\n') != std::string::npos) return;
    const std::filesystem::path p(path);
    const std::string lock = (p.parent_path() / (".~lock." + p.filename().string() + "#")).string();
    for (const auto& l : locks_)
        if (l.path == lock) return;
    // A lock file the office makes from here on is its own, even one a full
    // disk left empty, which names nobody.
    struct stat st {};
    const bool made = lstat(lock.c_str(), &st) != 0;
    locks_.push_back({lock, made});
    tellGuard((made ? "newlock " : "lock ") + lock);
}

// A lock file is removed only when it names this office's profile, or is
// empty and was not there before the office took the document: another
// program's lock on the same file stays.
void OfficeProcess::removeLocks() {
    for (const auto& l : locks_) {
        std::ifstream f(l.path, std::ios::binary);
        if (!f) continue;
        const std::string text((std::istreambuf_iterator<char>(f)), {});
        if ((!profile.empty() && text.find(profile) != std::string::npos) || (l.made && text.empty()))
            unlink(l.path.c_str());
    }
    locks_.clear();
}

bool OfficeProcess::running() {
    if (pid <= 0) return false;
    int status = 0;
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno == ECHILD)) {
        pid = 0;
        return false;
    }
    return true;
}

void OfficeProcess::finish(int ms) {
    if (pid > 0) {
        const pid_t group = pid;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (running() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // Whatever of the office's group is still there after the wait goes now.
        const bool killed = kill(-group, SIGKILL) == 0;
        if (pid > 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            pid = 0;
        }
        // A killed office leaves its pipe behind.
        if (killed) unlink(("/tmp/OSL_PIPE_" + std::to_string(getuid()) + "_" + pipe).c_str());
    }
    // A killed office leaves the lock files of its open documents.
    removeLocks();
    if (!profile.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(profile, ec);
        profile.clear();
    }
    if (guardFd_ >= 0) {
        tellGuard("done");
        close(guardFd_);
        guardFd_ = -1;
    }
    if (guard_ > 0) {
        int status = 0;
        waitpid(guard_, &status, 0);
        guard_ = 0;
    }
}
