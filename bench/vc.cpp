// vc x = m * z on an n x n matrix over a run of years, printed as seconds a
// year beside the time of one positioned read of a year's matrix block, the
// floor of any evaluator that reads the matrix from the file.
//
//   bench_vc [n] [years]      (defaults 2000 and 30)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "bench/cmdkit.h"
#include "matrix/vamfile.h"
#include "matrix/vccmd.h"

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int years = argc > 2 ? std::atoi(argv[2]) : 30;
    if (n < 1 || n > 32767 || years < 1) return 1;
    quiethost();
    addprintflag = 0;
    char tmpl[] = "/tmp/kuvo-bench-vc-XXXXXX";
    if (!intotempfolder(tmpl)) return 1;

    const int first = 2000, last = first + years - 1;
    FILE* f = std::fopen("bench.cfg", "w");
    if (!f) return 1;
    std::fprintf(f, "%d %d\nm %d %d 0 t.ttl t.ttl\nz %d 1 0 t.ttl\nx %d 1 0 t.ttl\n", first, last, n, n, n, n);
    std::fclose(f);
    { VamFile created("bench", "bench.cfg"); }
    VamFile v("bench", 1);
    if (!v.isopen()) return 1;
    const int mi = v.find("m"), zi = v.find("z");
    if (mi < 0 || zi < 0) return 1;
    const size_t cells = static_cast<size_t>(n) * static_cast<size_t>(n);
    std::vector<float> block(cells), z(static_cast<size_t>(n));
    for (size_t k = 0; k < cells; ++k) block[k] = 0.001f * static_cast<float>(k % 997);
    for (int j = 0; j < n; ++j) z[static_cast<size_t>(j)] = 1.0f + static_cast<float>(j % 7);
    for (int t = 0; t < years; ++t)
        if (v.writefloats(v.floatpos(t, mi), block.data(), cells) != cells ||
            v.writefloats(v.floatpos(t, zi), z.data(), z.size()) != z.size())
            return 1;

    // One read of a year's block, the best of three.
    double tread = 1e30;
    for (int r = 0; r < 3; ++r) {
        auto a = BenchClock::now();
        if (v.readfloats(v.floatpos(r % years, mi), block.data(), cells) != cells) return 1;
        tread = std::min(tread, seconds(a, BenchClock::now()));
    }
    f = std::fopen("vc.add", "w");
    if (!f) return 1;
    std::fprintf(f, "x = m * z\n");
    std::fclose(f);
    const double tvc =
        bestofthree("vc.add", "vc", first, last, false, [&v](CmdSource* src) { return vccmd(&v, src, 0); });
    if (tvc < 0) return 1;
    std::printf("vc x = m * z, m %d x %d, %d years (%.1f MB a year)\n", n, n, years,
                4.0 * static_cast<double>(cells) / 1e6);
    std::printf("  one read of a year's block:  %8.4f s\n", tread);
    std::printf("  vc, a year:                  %8.4f s  (%.2f times the read)\n", tvc / years, tvc / years / tread);
    unlink("bench.vam");
    return 0;
}
