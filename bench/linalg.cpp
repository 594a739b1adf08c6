// Benchmark of the matrix algebra: LU factorisation (Matrix<double>::ludcmp),
// inverse (Matrix<double>::invert, LU included) and the Gauss-Jordan inverse
// of the regressions (Matrix<double>::partinv over the whole diagonal) of
// random well-conditioned n x n matrices, single-threaded.
//
//   bench_linalg [n ...] [--naive] [--baseline]
//
// Without sizes it runs n = 100, 500, 1000, 2000. --naive adds, for
// comparison, a plain triple-loop Crout factorisation of the same matrix.
// --baseline keeps the product kernel on the baseline x86-64 instructions
// even where the processor has AVX2.
// Flop counts: LU 2/3 n^3, inverse 2 n^3 (LU included), partinv 2 n^3.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "matrix/lukernels.h"
#include "matrix/croutref.h"
#include "matrix/vorm.h"

namespace {

double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Random entries in [-1/n, 1/n] plus 1 on the diagonal: well conditioned,
// with a determinant of moderate size, so the algebra prints no warning.
void fillrandom(Matrix<double>& m, int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    for (int i = 1; i <= n; ++i) {
        double* r = m.rowptr(i);
        for (int j = 0; j < n; ++j) r[j] = u(gen) / n;
        r[i - 1] += 1.0;
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    bool naive = false;
    bool baseline = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--naive") == 0)
            naive = true;
        else if (std::strcmp(argv[i], "--baseline") == 0)
            baseline = true;
        else
            sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) sizes = {100, 500, 1000, 2000};
    bool avx2 = lk::usebaseline(baseline);
    std::printf("product kernel: %s, single thread\n", avx2 ? "AVX2 (run-time choice)" : "baseline x86-64 (SSE2)");
    std::printf("%6s %10s %9s %10s %9s %10s %9s %12s%s\n", "n", "LU s", "GFLOP/s", "inverse s", "GFLOP/s",
                "partinv s", "GFLOP/s", "|A*inv-I|",
                naive ? "   naive LU s  GFLOP/s  same bits" : "");
    for (int n : sizes) {
        if (n <= 0) continue;
        Matrix<double> a(n, n, 'n', 1, 1);
        fillrandom(a, n, 12345u + static_cast<unsigned>(n));
        int reps = n <= 100 ? 50 : n <= 500 ? 7 : n <= 1000 ? 3 : 2;  // best of reps

        Vector<double> indx(n, 1, 'n', 1, 1);
        double d = 0;
        double tlu = 1e30;
        Matrix<double> lu;
        for (int r = 0; r < reps; ++r) {
            lu = a;
            auto t0 = std::chrono::steady_clock::now();
            lu.ludcmp(indx, d);
            auto t1 = std::chrono::steady_clock::now();
            tlu = std::min(tlu, seconds(t0, t1));
        }

        double tinv = 1e30;
        Matrix<double> inv;
        for (int r = 0; r < reps; ++r) {
            inv = a;
            auto t0 = std::chrono::steady_clock::now();
            inv.invert();
            auto t1 = std::chrono::steady_clock::now();
            tinv = std::min(tinv, seconds(t0, t1));
        }

        double tpi = 1e30;
        Vector<double> pivots(n, 1, 'n', 1, 1);
        for (int r = 0; r < reps; ++r) {
            Matrix<double> g(a);
            auto t0 = std::chrono::steady_clock::now();
            g.partinv(0, 0, pivots);
            auto t1 = std::chrono::steady_clock::now();
            tpi = std::min(tpi, seconds(t0, t1));
        }

        // Residual of A * inverse against the identity (max norm).
        Matrix<double> prod = a * inv;
        double err = 0;
        for (int i = 1; i <= n; ++i) {
            const double* r = prod.rowptr(i);
            for (int j = 0; j < n; ++j) err = std::max(err, std::fabs(r[j] - (i - 1 == j ? 1.0 : 0.0)));
        }

        double nn = static_cast<double>(n);
        std::printf("%6d %10.4f %9.2f %10.4f %9.2f %10.4f %9.2f %12.2e", n, tlu, 2.0 / 3.0 * nn * nn * nn / tlu * 1e-9,
                    tinv, 2.0 * nn * nn * nn / tinv * 1e-9, tpi, 2.0 * nn * nn * nn / tpi * 1e-9, err);
        if (naive) {
            std::vector<double> raw(static_cast<size_t>(n) * n);
            std::memcpy(raw.data(), a.block(), raw.size() * sizeof(double));
            auto t0 = std::chrono::steady_clock::now();
            raw = croutref(raw.data(), n).a;
            auto t1 = std::chrono::steady_clock::now();
            double tn = seconds(t0, t1);
            bool same = std::memcmp(raw.data(), lu.block(), raw.size() * sizeof(double)) == 0;
            std::printf("   %10.4f %8.2f  %s", tn, 2.0 / 3.0 * nn * nn * nn / tn * 1e-9, same ? "yes" : "NO");
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
