// linv and minv of a 1000 x 1000 matrix of a VAM file for each of 30 years,
// printed beside the cost of their parts: the factorisation alone (the
// Gauss-Jordan kernel that linv uses, Matrix<double>::invert that minv uses,
// as bench/linalg times them) and one read and one write of the block per
// year (the period view loaded and stored).
//
//   bench_matcmd [n] [years]      (defaults 1000 and 30)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "series/datecmds.h"
#include "lang/tokens.h"
#include "matrix/lukernels.h"
#include "matrix/matcmds.h"
#include "matrix/vamfile.h"
#include "matrix/vorm.h"
#include "platform/host.h"

namespace {
double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}
using Clock = std::chrono::steady_clock;
}  // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int years = argc > 2 ? std::atoi(argv[2]) : 30;
    if (n < 1 || years < 1) return 1;
    HeadlessHost quiet;
    quiet.setEcho(false);
    setHost(&quiet);
    addprintflag = 0;
    char tmpl[] = "/tmp/kuvo-bench-matcmd-XXXXXX";
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0) return 1;

    const int first = 2000, last = first + years - 1;
    FILE* f = std::fopen("bench.cfg", "w");
    if (!f) return 1;
    std::fprintf(f, "%d %d\na %d %d 0 sec.ttl sec.ttl\n", first, last, n, n);
    std::fclose(f);
    { VamFile created("bench", "bench.cfg"); }
    VamFile v("bench", 1);
    if (!v.isopen()) return 1;

    // Small non-negative coefficients: I - A is well conditioned.
    std::mt19937 gen(12345u);
    std::uniform_real_distribution<float> u(0.0f, 0.5f / static_cast<float>(n));
    std::vector<float> a(static_cast<size_t>(n) * n), first_a;
    for (int t = 0; t < years; ++t) {
        for (float& x : a) x = u(gen);
        if (t == 0) first_a = a;
        if (v.writefloats(v.floatpos(t, 0), a.data(), a.size()) != a.size()) return 1;
    }
    setfdate(0, static_cast<float>(first));
    setfdate(1, static_cast<float>(last));

    // One read and one write of the block per year.
    auto io0 = Clock::now();
    for (int y = first; y <= last; ++y) {
        if (v.loadcmd("a", 'y', static_cast<float>(y)) != 0) return 1;
        v.setmodified();
        if (v.store() != 0) return 1;
    }
    auto io1 = Clock::now();
    const double tio = seconds(io0, io1) / years;

    // The factorisations alone, best of three, on the first year's matrix.
    const size_t nn = static_cast<size_t>(n);
    std::vector<double> w(nn * nn), piv(nn);
    double tgj = 1e30, tinv = 1e30;
    Matrix<double> m(n, n, 'n', 1, 1);
    for (int r = 0; r < 3; ++r) {
        for (size_t k = 0; k < w.size(); ++k) w[k] = -static_cast<double>(first_a[k]) + (k % (nn + 1) == 0 ? 1.0 : 0.0);
        double product = 1;
        auto g0 = Clock::now();
        lk::gjpivot(w.data(), n, n, n, 0, 0, n, 1e-7, piv.data(), product);
        auto g1 = Clock::now();
        tgj = std::min(tgj, seconds(g0, g1));
        for (int i = 1; i <= n; ++i)
            for (int j = 0; j < n; ++j) m.rowptr(i)[j] = w[static_cast<size_t>(i - 1) * nn + static_cast<size_t>(j)];
        auto i0 = Clock::now();
        m.invert();
        auto i1 = Clock::now();
        tinv = std::min(tinv, seconds(i0, i1));
    }

    setboxline("a");
    auto l0 = Clock::now();
    if (linvcmd(&v, nullptr, 0) != 0) return 1;
    auto l1 = Clock::now();
    setboxline("a");
    auto m0 = Clock::now();
    if (minvcmd(&v, nullptr, 0) != 0) return 1;
    auto m1 = Clock::now();
    const double tl = seconds(l0, l1) / years, tm = seconds(m0, m1) / years;

    // linv then minv gives I - A back.
    std::vector<float> back(a.size());
    if (v.readfloats(v.floatpos(0, 0), back.data(), back.size()) != back.size()) return 1;
    double err = 0;
    for (size_t k = 0; k < back.size(); ++k) {
        const double want = -static_cast<double>(first_a[k]) + (k % (nn + 1) == 0 ? 1.0 : 0.0);
        err = std::max(err, std::fabs(back[k] - want));
    }

    const double flops = 2.0 * n * static_cast<double>(n) * n;
    std::printf("%d x %d matrix, %d years (%d..%d), single thread\n", n, n, years, first, last);
    std::printf("read + write of the block per year:   %9.4f s\n", tio);
    std::printf("linv per year:  %9.4f s   Gauss-Jordan alone %9.4f s (%6.2f GFLOP/s)   linv / (GJ + I/O) %5.2f\n", tl,
                tgj, flops / tgj * 1e-9, tl / (tgj + tio));
    std::printf("minv per year:  %9.4f s   invert alone       %9.4f s (%6.2f GFLOP/s)   minv / (inv + I/O) %5.2f\n", tm,
                tinv, flops / tinv * 1e-9, tm / (tinv + tio));
    std::printf("linv then minv gives I - A back to %.2e\n", err);
    std::remove("bench.vam");
    std::remove("bench.cfg");
    std::remove("bench.glb");
    std::remove("bench.rsz");
    if (chdir("/tmp") == 0) rmdir(tmpl);
    return 0;
}
