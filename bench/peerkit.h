// Shared by the benchmarks that set kuvo beside a peer program (gretlcli,
// python3 with numpy): finding the programs, running one in a folder with its
// output in a file and timing it, and the median of interleaved runs.
#pragma once

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Every program `name` on the PATH, in PATH order.
inline std::vector<std::string> allonpath(const char* name) {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    std::vector<std::string> found;
    size_t at = 0;
    while (at <= p.size()) {
        size_t end = p.find(':', at);
        if (end == std::string::npos) end = p.size();
        std::string f = p.substr(at, end - at) + "/" + name;
        if (end > at && access(f.c_str(), X_OK) == 0) found.push_back(f);
        at = end + 1;
    }
    return found;
}

// The first program `name` on the PATH, or "" when there is none.
inline std::string onpath(const char* name) {
    const std::vector<std::string> all = allonpath(name);
    return all.empty() ? "" : all.front();
}

// The file `name` in the folder of this benchmark program (where the build
// puts kuvo), or "" when it is not there.
inline std::string besidethis(const char* name) {
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    std::string s(self, static_cast<size_t>(n));
    const std::string f = s.substr(0, s.rfind('/') + 1) + name;
    return access(f.c_str(), X_OK) == 0 ? f : "";
}

// Runs argv in folder dir with standard input from /dev/null and standard
// output and error into the file out (in dir); the wall-clock seconds, or a
// negative number when it could not be started or did not exit with 0.
inline double runtimed(const std::vector<std::string>& argv, const std::string& dir, const char* out) {
    std::vector<char*> a;
    for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    std::fflush(nullptr);
    const auto t0 = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        const int fd = open(out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || fd < 0) _exit(127);
        dup2(in, 0);
        dup2(fd, 1);
        dup2(fd, 2);
        execv(a[0], a.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

// A line of a peer comparison: kuvo's median, the peer's when it ran, and the
// median of the pairwise ratios kuvo / peer.
inline void peerrow(const char* what, const char* unit, double scale, const std::vector<double>& kuvo,
                    const std::vector<double>& peer, const char* peername) {
    std::printf("%-44s kuvo %8.3f %s", what, median(kuvo) * scale, unit);
    if (peer.empty() || peer.size() != kuvo.size()) {
        std::printf("   (%s not installed: no peer time)\n", peername);
        return;
    }
    std::vector<double> r;
    for (size_t i = 0; i < kuvo.size(); ++i) r.push_back(kuvo[i] / peer[i]);
    std::printf("   %s %8.3f %s   kuvo/%s %.2f (median of %zu interleaved pairs)\n", peername, median(peer) * scale,
                unit, peername, median(r), kuvo.size());
}
