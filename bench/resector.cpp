// Aggregating a matrix between sector classifications: a 2,000 x 2,000 matrix
// of a VAM file to 200 x 200 (ten detailed sectors to each aggregate, rows
// and columns) over 10 years with the rs aggmatrix command, timed per year
// beside one read of that matrix from the same file; the ratio says how many
// such reads one year's conversion costs (reading, converting and writing).
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "balancing/resector.h"
#include "bench/cmdkit.h"
#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/tokens.h"
#include "matrix/vamfile.h"
#include "matrix/vamio.h"
#include "series/workspace.h"

int main() {
    quiethost();
    addprintflag = 0;
    char tmpl[] = "/tmp/kuvo-bench-resector-XXXXXX";
    if (!intotempfolder(tmpl)) return 1;

    const int first = 2000, last = 2009, n = 2000, k = 200;
    FILE* f = std::fopen("bench.cfg", "w");
    if (!f) return 1;
    std::fprintf(f, "%d %d\nbig %d %d 0 sec.ttl sec.ttl\nsmall %d %d 0 sec.ttl sec.ttl\n", first, last, n, n, k, k);
    std::fclose(f);
    f = std::fopen("key.txt", "w");
    if (!f) return 1;
    std::fprintf(f, "%d %d\n", n, k);
    for (int i = 1; i <= n; ++i) std::fprintf(f, "%d %d\n", i, (i - 1) / (n / k) + 1);
    std::fclose(f);

    { VamFile created("bench", "bench.cfg"); }
    auto* v = new VamFile("bench", 1);
    if (!v->isopen()) return 1;
    // Fill the big matrix with something other than zeros in every year.
    Matrix<float> big;
    if (vamdeclare(big, v, "big") != 0) return 1;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) big(i, j) = static_cast<float>((i * 7 + j * 3) % 101);
    for (int y = first; y <= last; ++y)
        if (vamwrite(big, v, "big", static_cast<float>(y)) != 0) return 1;

    // One read of the matrix, the best of the ten years.
    double readbest = 1e9;
    for (int y = first; y <= last; ++y) {
        auto r0 = std::chrono::steady_clock::now();
        if (vamread(big, v, "big", static_cast<float>(y)) != 0) return 1;
        auto r1 = std::chrono::steady_clock::now();
        readbest = std::min(readbest, seconds(r0, r1));
    }

    banks[1] = v;
    banktype[1] = 'v';
    defvam = 1;
    setfdate(0, static_cast<float>(first));
    setfdate(1, static_cast<float>(last));
    const CmdEntry entry{"rs", Match::Exact, 0, rscmd};
    auto run = [&](const char* line) {
        setboxline(line);
        return rscmd(nullptr, entry);
    };
    auto c0 = std::chrono::steady_clock::now();
    if (run("create key.txt 2") != 0 || run("formagg 2000 200") != 0) return 1;
    auto c1 = std::chrono::steady_clock::now();
    auto a0 = std::chrono::steady_clock::now();
    if (run("aggmatrix 2000 200 2000 200 big small") != 0) return 1;
    auto a1 = std::chrono::steady_clock::now();
    const double peryear = seconds(a0, a1) / (last - first + 1);

    // A check that the work was done: cell (1, 1) sums the first 10 x 10 block.
    Matrix<float> small;
    if (vamdeclare(small, v, "small") != 0 || vamread(small, v, "small", static_cast<float>(last)) != 0) return 1;
    double want = 0;
    for (int i = 1; i <= 10; ++i)
        for (int j = 1; j <= 10; ++j) want += (i * 7 + j * 3) % 101;

    std::printf("key of %d lines read and concordance formed: %.4f s\n", n, seconds(c0, c1));
    std::printf("one read of the %d x %d matrix:  %.4f s\n", n, n, readbest);
    std::printf("rs aggmatrix to %d x %d, per year: %.4f s (%d years, %.3f s in all)\n", k, k, peryear,
                last - first + 1, seconds(a0, a1));
    std::printf("conversion / read: %.2f\n", peryear / readbest);
    std::printf("cell (1, 1): %.0f, by hand %.0f\n", static_cast<double>(small(1, 1)), want);

    banks[1] = nullptr;
    banktype[1] = ' ';
    defvam = -1;
    delete v;
    std::remove("bench.vam");
    std::remove("bench.cfg");
    std::remove("bench.glb");
    std::remove("bench.rsz");
    std::remove("key.txt");
    if (chdir("/tmp") == 0) rmdir(tmpl);
    return 0;
}
