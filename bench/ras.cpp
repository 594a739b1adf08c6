// RAS balancing of a random positive n x n table to the tolerance 2e-6: pass
// pairs per second of the passes alone (ras and rdras), the whole ras command
// on a VAM file, and beside them the time of one read of the matrix (its
// period view loaded from the file).
//
// Then kuvo beside numpy: a 500 x 500 table of lognormal cells (sigma 3) with
// controls 0.5 to 1.5 times its row and column sums, balanced by `ras ... -80
// 1E-6` (at most 80 iterations, to 1E-6), timed per iteration: the passes
// alone and the whole command (reading and storing the matrix, ras.log),
// against the same iterations in numpy (column scaling, row scaling, the
// largest column discrepancy) on the same float values, when python3 with
// numpy is installed. Medians of interleaved pairs.
//
//   bench_ras [n [pairs]]      (default 1000 and 7)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "balancing/ras.h"
#include "series/datecmds.h"
#include "lang/tokens.h"
#include "matrix/vamfile.h"
#include "platform/host.h"

#include "peerkit.h"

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

// The peer's loop: the same float values, cells below 5e-7 as zeros, the
// column pass, the row pass and the largest column discrepancy (the smaller
// of the relative and the absolute difference) per iteration.
const char* const numpyscript =
    "import sys, time\n"
    "import numpy as np\n"
    "n = int(sys.argv[1])\n"
    "A = np.fromfile('a.f32', dtype=np.float32).astype(np.float64).reshape(n, n)\n"
    "r = np.fromfile('r.f32', dtype=np.float32).astype(np.float64)\n"
    "c = np.fromfile('c.f32', dtype=np.float32).astype(np.float64)\n"
    "A[np.abs(A) < 5e-7] = 0\n"
    "t = time.perf_counter()\n"
    "it = 0\n"
    "while it < 80:\n"
    "    it += 1\n"
    "    A *= c / A.sum(axis=0)\n"
    "    A *= (r / A.sum(axis=1))[:, None]\n"
    "    s = A.sum(axis=0)\n"
    "    d = np.minimum(np.abs(c / s - 1), np.abs(np.abs(c) - np.abs(s))).max()\n"
    "    if d < 1e-6:\n"
    "        break\n"
    "print(it, time.perf_counter() - t)\n";

bool writeraw(const char* name, const std::vector<float>& v) {
    FILE* f = std::fopen(name, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(v.data(), sizeof(float), v.size(), f) == v.size();
    return std::fclose(f) == 0 && ok;
}

// kuvo against numpy on the lognormal table; 0, or 1 on a failure.
int peers(const std::string& dir, int pairs) {
    constexpr int n = 500;
    FILE* f = std::fopen("peer.cfg", "w");
    if (!f) return 1;
    std::fprintf(f, "2000 2000\na %d %d 0 sec.ttl sec.ttl\nr %d 1 0 sec.ttl\nc %d 1 0 sec.ttl\n", n, n, n, n);
    std::fclose(f);
    { VamFile created("peer", "peer.cfg"); }
    VamFile v("peer", 1);
    if (!v.isopen()) return 1;
    std::mt19937 gen(20261217u);
    std::lognormal_distribution<double> cell(0.0, 3.0);
    std::uniform_real_distribution<double> w(0.5, 1.5);
    std::vector<float> a(static_cast<size_t>(n) * n);
    for (float& x : a) x = static_cast<float>(cell(gen));
    std::vector<double> rs(n, 0.0), cs(n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            rs[static_cast<size_t>(i)] += a[static_cast<size_t>(i) * n + j];
            cs[static_cast<size_t>(j)] += a[static_cast<size_t>(i) * n + j];
        }
    double sr = 0, sc = 0;
    for (double& x : rs) sr += x *= w(gen);
    for (double& x : cs) sc += x *= w(gen);
    std::vector<float> rf(n), cf(n);
    for (int i = 0; i < n; ++i) {
        rf[static_cast<size_t>(i)] = static_cast<float>(rs[static_cast<size_t>(i)]);
        cf[static_cast<size_t>(i)] = static_cast<float>(cs[static_cast<size_t>(i)] * sr / sc);
    }
    if (v.writefloats(v.floatpos(0, 1), rf.data(), rf.size()) != rf.size()) return 1;
    if (v.writefloats(v.floatpos(0, 2), cf.data(), cf.size()) != cf.size()) return 1;
    if (!writeraw("a.f32", a) || !writeraw("r.f32", rf) || !writeraw("c.f32", cf)) return 1;
    f = std::fopen("ras.py", "w");
    if (!f) return 1;
    std::fputs(numpyscript, f);
    std::fclose(f);
    // The first python3 on the PATH that has numpy.
    std::string python;
    for (const std::string& py : allonpath("python3"))
        if (runtimed({py, "-c", "import numpy"}, dir, "numpy.out") >= 0) {
            python = py;
            break;
        }

    // The passes alone, as the command runs them.
    std::vector<double> rc(n + 1, 0.0), cc(n + 1, 0.0);
    for (int i = 1; i <= n; ++i) {
        rc[static_cast<size_t>(i)] = rf[static_cast<size_t>(i) - 1];
        cc[static_cast<size_t>(i)] = cf[static_cast<size_t>(i) - 1];
    }
    std::vector<int16_t> all(n);
    for (int i = 0; i < n; ++i) all[static_cast<size_t>(i)] = static_cast<int16_t>(i + 1);
    std::vector<double> passes, command, peer;
    int iters = 0, peeriters = 0;
    for (int r = 0; r < pairs; ++r) {
        RasTable m;
        m.nrow = m.ncol = n;
        m.a.resize(a.size());
        for (size_t e = 0; e < a.size(); ++e) m.a[e] = std::fabs(a[e]) < 5e-7 ? 0.0 : a[e];
        const FixedCells none;
        const auto t0 = Clock::now();
        RasPasses p(m, rc.data(), cc.data(), all, all, false, nullptr);
        int t = 1;
        for (;; ++t) {
            if (p.colpass(t, none) != 0 || p.rowpass(t, none) != 0) return 1;
            p.discrepancy();
            if (p.disc < 1e-6 || t == 80) break;
        }
        passes.push_back(seconds(t0, Clock::now()) / t);
        iters = t;

        if (v.writefloats(v.floatpos(0, 0), a.data(), a.size()) != a.size()) return 1;
        setboxline("a r c 2000 -80 1E-6");
        const auto c0 = Clock::now();
        const int status = rascmd(&v, nullptr, 0);
        command.push_back(seconds(c0, Clock::now()) / t);
        if (status != 0 && t < 80) {
            std::printf("the ras command failed (status %d)\n", status);
            return 1;
        }
        if (python.empty()) continue;
        if (runtimed({python, "ras.py", std::to_string(n)}, dir, "numpy.out") < 0) {
            std::printf("python3 ras.py failed (see %s/numpy.out)\n", dir.c_str());
            return 1;
        }
        FILE* o = std::fopen("numpy.out", "r");
        double el = 0;
        if (!o || std::fscanf(o, "%d %lf", &peeriters, &el) != 2 || peeriters < 1) {
            if (o) std::fclose(o);
            std::printf("python3 ras.py gave no timing (see %s/numpy.out)\n", dir.c_str());
            return 1;
        }
        std::fclose(o);
        peer.push_back(el / peeriters);
    }
    std::printf("\nRAS of a %d x %d lognormal table (sigma 3) to 1E-6, at most 80 iterations: kuvo %d iterations", n, n,
                iters);
    if (!peer.empty()) std::printf(", numpy %d", peeriters);
    std::printf("\n");
    peerrow("time per iteration, the passes alone:", "ms", 1e3, passes, peer, "numpy");
    peerrow("time per iteration, the whole ras command:", "ms", 1e3, command, peer, "numpy");
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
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
    const int peerstatus = peers(tmpl, pairs);
    const std::string rm = std::string("rm -rf '") + tmpl + "'";
    if (std::system(rm.c_str()) != 0) return 1;
    return peerstatus;
}
