// RAS balancing of a random positive n x n table to the tolerance 2e-6: pass
// pairs per second of the passes alone (ras and rdras), the whole ras command
// on a VAM file, and beside them the time of one read of the matrix (its
// period view loaded from the file).
//
//   bench_ras [n]      (default 1000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "balancing/ras.h"
#include "command/datecmds.h"
#include "command/tokens.h"
#include "matrix/vamfile.h"
#include "platform/host.h"

namespace {
using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

struct Run {
    int pairs = 0;
    double secs = 0;
    double disc = 0;
};

Run balance(const std::vector<float>& a, const std::vector<double>& rc, const std::vector<double>& cc, int n,
            bool rd) {
    RasTable m;
    m.nrow = m.ncol = n;
    m.a.assign(a.begin(), a.end());
    std::vector<int16_t> all(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) all[static_cast<size_t>(i)] = static_cast<int16_t>(i + 1);
    RasPasses p(m, rc.data(), cc.data(), all, all, rd, nullptr);
    const FixedCells none;
    Run r;
    const auto t0 = Clock::now();
    for (int t = 1; t <= 100; ++t) {
        p.colpass(t, none);
        p.rowpass(t, none);
        ++r.pairs;
        p.discrepancy();
        if (p.disc < 2e-6) break;
    }
    r.secs = seconds(t0, Clock::now());
    r.disc = p.disc;
    return r;
}
}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    if (n < 2 || n > 32767) return 1;
    HeadlessHost quiet;
    quiet.setEcho(false);
    setHost(&quiet);
    addprintflag = 0;
    char tmpl[] = "/tmp/kuvo-bench-ras-XXXXXX";
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0) return 1;

    FILE* f = std::fopen("bench.cfg", "w");
    if (!f) return 1;
    std::fprintf(f, "2000 2000\na %d %d 0 sec.ttl sec.ttl\nr %d 1 0 sec.ttl\nc %d 1 0 sec.ttl\n", n, n, n, n);
    std::fclose(f);
    { VamFile created("bench", "bench.cfg"); }
    VamFile v("bench", 1);
    if (!v.isopen()) return 1;

    // A positive table and controls 0.5 to 1.5 times its row and column sums,
    // the column controls brought to the row controls' total.
    std::mt19937 gen(20261217u);
    std::uniform_real_distribution<float> u(0.1f, 10.0f), w(0.5f, 1.5f);
    std::vector<float> a(static_cast<size_t>(n) * static_cast<size_t>(n));
    for (float& x : a) x = u(gen);
    std::vector<double> rc(static_cast<size_t>(n) + 1, 0.0), cc(static_cast<size_t>(n) + 1, 0.0);
    double sr = 0, sc = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            rc[static_cast<size_t>(i) + 1] += a[static_cast<size_t>(i) * n + j];
            cc[static_cast<size_t>(j) + 1] += a[static_cast<size_t>(i) * n + j];
        }
    for (int i = 1; i <= n; ++i) sr += rc[static_cast<size_t>(i)] *= w(gen);
    for (int j = 1; j <= n; ++j) sc += cc[static_cast<size_t>(j)] *= w(gen);
    for (int j = 1; j <= n; ++j) cc[static_cast<size_t>(j)] *= sr / sc;
    std::vector<float> rf(static_cast<size_t>(n)), cf(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        rf[static_cast<size_t>(i)] = static_cast<float>(rc[static_cast<size_t>(i) + 1]);
        cf[static_cast<size_t>(i)] = static_cast<float>(cc[static_cast<size_t>(i) + 1]);
    }
    if (v.writefloats(v.floatpos(0, 0), a.data(), a.size()) != a.size()) return 1;
    if (v.writefloats(v.floatpos(0, 1), rf.data(), rf.size()) != rf.size()) return 1;
    if (v.writefloats(v.floatpos(0, 2), cf.data(), cf.size()) != cf.size()) return 1;
    // The passes start from what the command reads: the float values.
    for (int i = 1; i <= n; ++i) {
        rc[static_cast<size_t>(i)] = rf[static_cast<size_t>(i) - 1];
        cc[static_cast<size_t>(i)] = cf[static_cast<size_t>(i) - 1];
    }

    auto t0 = Clock::now();
    if (v.loadcmd("a", 'y', 2000) != 0) return 1;
    const double read = seconds(t0, Clock::now());
    v.unload();

    std::printf("RAS of a random positive %d x %d table to 2e-6\n", n, n);
    std::printf("one read of the matrix (period view):  %8.4f s\n", read);
    for (int rd = 0; rd <= 1; ++rd) {
        const Run r = balance(a, rc, cc, n, rd != 0);
        std::printf("%-6s passes: %3d pass pairs in %8.4f s = %7.1f pairs/s (%.1f reads a pair), discrepancy %.2e\n",
                    rd ? "rdras" : "ras", r.pairs, r.secs, r.pairs / r.secs, r.secs / r.pairs / read, r.disc);
    }
    setboxline("a r c 2000");
    t0 = Clock::now();
    const int status = rascmd(&v, nullptr, 0);
    std::printf("the ras command, file to file:         %8.4f s (status %d)\n", seconds(t0, Clock::now()), status);
    return 0;
}
