// Reading a VAM file matrix by matrix: a file of 50 entries, three of them
// 500 x 500 matrices, over 30 years; every matrix of every year is read into a
// Matrix<float> (one positioned read each), and the rate is printed beside the
// rate of reading the whole file once in large sequential chunks.
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/cmdkit.h"
#include "matrix/vamfile.h"
#include "matrix/vamio.h"

int main() {
    quiethost();
    char tmpl[] = "/tmp/kuvo-bench-vam-XXXXXX";
    if (!intotempfolder(tmpl)) return 1;

    const int first = 1990, last = 2019, n = 500;
    std::string cfg = std::to_string(first) + " " + std::to_string(last) + "\n";
    const char* mats[] = {"flows", "coefs", "margins"};
    for (int i = 0; i < 47; ++i) cfg += "vec" + std::to_string(i) + " 500 1 0 sec.ttl\n";
    for (const char* m : mats) cfg += std::string(m) + " 500 500 0 sec.ttl sec.ttl\n";
    FILE* f = std::fopen("bench.cfg", "w");
    if (!f) return 1;
    std::fputs(cfg.c_str(), f);
    std::fclose(f);

    auto t0 = std::chrono::steady_clock::now();
    { VamFile created("bench", "bench.cfg"); }
    auto t1 = std::chrono::steady_clock::now();
    VamFile v("bench", 1);
    if (!v.isopen()) return 1;
    const long long filebytes = v.getDataStart() + 4LL * v.getYearLength() * v.getNumPeriods();
    std::printf("created bench.vam: %lld bytes, %d entries, %d periods in %.3f s\n", filebytes, v.nelements(),
                v.getNumPeriods(), seconds(t0, t1));

    // The whole file once, sequentially (the page cache is warm from writing).
    std::vector<char> buf(1 << 22);
    f = std::fopen("bench.vam", "rb");
    if (!f) return 1;
    auto r0 = std::chrono::steady_clock::now();
    long long got = 0;
    size_t k;
    while ((k = std::fread(buf.data(), 1, buf.size(), f)) > 0) got += static_cast<long long>(k);
    auto r1 = std::chrono::steady_clock::now();
    std::fclose(f);
    const double once = static_cast<double>(got) / 1e6 / seconds(r0, r1);

    Matrix<float> m[3];
    for (int i = 0; i < 3; ++i)
        if (vamdeclare(m[i], &v, mats[i]) != 0) return 1;
    auto m0 = std::chrono::steady_clock::now();
    long long moved = 0;
    for (int y = first; y <= last; ++y)
        for (int i = 0; i < 3; ++i) {
            if (vamread(m[i], &v, mats[i], static_cast<float>(y)) != 0) return 1;
            moved += 4LL * n * n;
        }
    auto m1 = std::chrono::steady_clock::now();
    const double bymatrix = static_cast<double>(moved) / 1e6 / seconds(m0, m1);

    // The period view of each matrix as the show grid and the VAM commands load it.
    auto y0 = std::chrono::steady_clock::now();
    for (int y = first; y <= last; ++y)
        for (const char* name : mats)
            if (v.loadcmd(name, 'y', static_cast<float>(y)) != 0) return 1;
    auto y1 = std::chrono::steady_clock::now();
    v.unload();
    const double byview = static_cast<double>(moved) / 1e6 / seconds(y0, y1);

    std::printf("file read once:           %8.1f MB/s (%lld bytes)\n", once, got);
    std::printf("every matrix, every year: %8.1f MB/s (%d reads of %d x %d, %.3f s), %.2f of the file rate\n",
                bymatrix, 3 * (last - first + 1), n, n, seconds(m0, m1), bymatrix / once);
    std::printf("period views (loadcmd y): %8.1f MB/s (%.3f s)\n", byview, seconds(y0, y1));
    std::remove("bench.vam");
    std::remove("bench.cfg");
    std::remove("bench.glb");
    std::remove("bench.rsz");
    if (chdir("/tmp") == 0) rmdir(tmpl);
    return 0;
}
