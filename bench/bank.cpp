// Bank benchmark: writes a bank of 8,000 series of 400 observations, reopens
// it and fetches every series by name in random order. A fetch should cost
// about one read of its record: the fetch pass is compared with reading the
// .bnk file once from the page cache, record by record and in large blocks.
// Opening the bank to read is timed in fresh processes (this program run
// again with --open), as a user's command opens it, and compared with one
// read of the file; it should cost at most twice that read.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <cstring>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "lang/options.h"
#include "platform/host.h"
#include "series/kbank.h"
#include "series/workspace.h"

namespace {
double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}
}  // namespace

// Child: opens the bank to read once and prints the seconds it took.
int openonce(const char* dir) {
    if (chdir(dir) != 0) return 1;
    auto a = std::chrono::steady_clock::now();
    KBank r("bench", "Read", 1965, 200, 1, 1);
    auto b = std::chrono::steady_clock::now();
    if (!r.isopen()) return 1;
    std::printf("%.9f\n", seconds(a, b));
    return 0;
}

// Runs this program with --open in a fresh process; the seconds it reports.
double openfresh(const char* self, const char* dir) {
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    char a0[] = "bench_bank", a1[] = "--open";
    std::string d = dir;
    char* argv[] = {a0, a1, d.data(), nullptr};
    pid_t pid;
    extern char** environ;
    int rc = posix_spawn(&pid, self, &fa, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    char buf[64] = {};
    ssize_t got = rc == 0 ? read(fds[0], buf, sizeof buf - 1) : -1;
    close(fds[0]);
    int status = 0;
    if (rc == 0) waitpid(pid, &status, 0);
    return got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? std::atof(buf) : -1;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0) return openonce(argv[2]);
    constexpr int nseries = 8000, m = 400;
    char dir[] = "/tmp/kuvo-bench-bank-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
    wsbaseyear = 1990;
    wsfirstmonth = 1;
    nobs = m;
    wsstart = KDate(1990, 1, 1, 13);

    std::vector<std::string> names;
    for (int i = 0; i < nseries; ++i) names.push_back("s" + std::to_string(10000 + i));
    std::vector<float> v(m);
    auto t0 = std::chrono::steady_clock::now();
    {
        KBank b("bench", "New", 1990, m, 1, 0);
        b.setfreq(1);
        for (int i = 0; i < nseries; ++i) {
            for (int k = 0; k < m; ++k) v[k] = static_cast<float>(i) + 0.001f * static_cast<float>(k);
            if (b.addser(names[i].c_str(), v.data()) < 0) return 1;
        }
    }
    auto t1 = std::chrono::steady_clock::now();

    const long rec = 1 + 4L * m;
    std::vector<unsigned char> buf(1 << 20);
    int fd = open("bench.bnk", O_RDONLY);
    auto readall = [&](long chunk) {
        long off = 86, total = 0;
        for (;;) {
            ssize_t r = pread(fd, buf.data(), static_cast<size_t>(chunk), off);
            if (r <= 0) break;
            off += r;
            total += r;
        }
        return total;
    };
    readall(1 << 20);  // into the page cache
    auto t2 = std::chrono::steady_clock::now();
    long bytes = readall(rec);
    auto t3 = std::chrono::steady_clock::now();
    readall(1 << 20);
    auto t4 = std::chrono::steady_clock::now();
    close(fd);

    std::vector<int> order(nseries);
    for (int i = 0; i < nseries; ++i) order[i] = i;
    std::mt19937 rng(12345);
    std::shuffle(order.begin(), order.end(), rng);
    KBank r("bench", "Read", 1965, 200, 1, 0);
    if (!r.isopen()) return 1;
    std::vector<float> dst(MAXOBS + 1);
    double check = 0;
    auto t5 = std::chrono::steady_clock::now();
    for (int i : order) {
        if (r.getser(names[i].c_str(), dst.data(), -1) != 0) return 1;
        check += dst[m - 1];
    }
    auto t6 = std::chrono::steady_clock::now();

    // Opening, median of five fresh processes.
    char self[4096];
    ssize_t sl = readlink("/proc/self/exe", self, sizeof self - 1);
    if (sl <= 0) return 1;
    self[sl] = 0;
    std::vector<double> opens;
    for (int k = 0; k < 5; ++k) opens.push_back(openfresh(self, dir));
    std::sort(opens.begin(), opens.end());
    const double open = opens[2];

    const double recwise = seconds(t2, t3), bulk = seconds(t3, t4), fetch = seconds(t5, t6);
    std::printf("bank of %d series x %d observations (%ld bytes of records)\n", nseries, m, bytes);
    std::printf("write all series:                 %8.3f s\n", seconds(t0, t1));
    std::printf("read .bnk once, one read a record: %8.4f s\n", recwise);
    std::printf("read .bnk once, 1 MB blocks:       %8.4f s\n", bulk);
    std::printf("fetch every series by name:        %8.4f s  (%.2f us a series)\n", fetch, 1e6 * fetch / nseries);
    std::printf("ratio fetch / record reads:        %8.2f\n", fetch / recwise);
    std::printf("ratio fetch / block reads:         %8.2f\n", fetch / bulk);
    std::printf("open to read, fresh process:       %8.4f s  (median of 5)\n", open);
    std::printf("ratio open / block reads:          %8.2f\n", open / bulk);
    std::printf("(checksum %.1f)\n", check);
    std::string cmd = std::string("rm -rf ") + dir;
    return std::system(cmd.c_str()) == 0 ? 0 : 0;
}
