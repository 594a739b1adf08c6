// Starting and ending the private office process: soffice from the PATH (or
// KUVO_SOFFICE), its own profile folder, a pipe named after this process, no
// window unless one is wanted. It runs in its own process group, so that the
// program it starts in turn goes with it.
#include "spreadsheet/uno/office.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <vector>

#include "command/output.h"

extern char** environ;

namespace {

std::atomic<int> pipeCounter{0};

// The program to run: KUVO_SOFFICE as given, else soffice found on the PATH.
std::string findOffice(std::string& shown) {
    const char* over = std::getenv("KUVO_SOFFICE");
    shown = over && *over ? over : "soffice";
    if (shown.find('/') != std::string::npos) return access(shown.c_str(), X_OK) == 0 ? shown : std::string();
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= p.size()) {
        size_t end = p.find(':', at);
        if (end == std::string::npos) end = p.size();
        std::string dir = p.substr(at, end - at);
        if (dir.empty()) dir = ".";
        const std::string full = dir + "/" + shown;
        struct stat st {};
        if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0) return full;
        at = end + 1;
    }
    return {};
}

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
    const int rc = posix_spawn(&pid, program.c_str(), &fa, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        pid = 0;
        rprintf("Error:  the office program %s cannot be started.\n", shown.c_str());
        std::filesystem::remove_all(profile, ec);
        profile.clear();
        return false;
    }
    return true;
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
    if (!profile.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(profile, ec);
        profile.clear();
    }
}
