// pmatin reading the text of a 2000 x 2000 packed matrix with 1% of its
// places stored, over 10 periods, in the layout pmpunch writes; printed as a
// rate (MB of text a second) beside the rate of reading the same text once
// line by line, which is the floor of any reader that takes the text twice.
//
//   bench_pmatin [n] [periods] [percent]      (defaults 2000, 10 and 1)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/cmdkit.h"
#include "matrix/elemcmds.h"
#include "matrix/vamfile.h"

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int periods = argc > 2 ? std::atoi(argv[2]) : 10;
    const double pct = argc > 3 ? std::atof(argv[3]) : 1.0;
    if (n < 1 || n > 32767 || periods < 1 || pct <= 0 || pct > 100) return 1;
    quiethost();
    addprintflag = 0;
    char tmpl[] = "/tmp/kuvo-bench-pmatin-XXXXXX";
    if (!intotempfolder(tmpl)) return 1;

    const int first = 2000, last = first + periods - 1;
    FILE* f = std::fopen("bench.cfg", "w");
    if (!f) return 1;
    std::fprintf(f, "%d %d\npm %d %d p sec.ttl sec.ttl\n", first, last, n, n);
    std::fclose(f);
    { VamFile created("bench", "bench.cfg"); }
    VamFile v("bench", 1);
    if (!v.isopen()) return 1;

    // The text: the command line, then per period its date line and, for
    // every row with stored places, the row line and its pairs six a line.
    std::mt19937 gen(4321u);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    f = std::fopen("pm.add", "w");
    if (!f) return 1;
    std::fprintf(f, "pmatin pm pm.pmx\n");
    long long pairs = 0;
    std::vector<int> cols;
    for (int t = 0; t < periods; ++t) {
        std::fprintf(f, "%d\n", first + t);
        for (int i = 1; i <= n; ++i) {
            cols.clear();
            for (int j = 1; j <= n; ++j)
                if (u(gen) * 100 < pct) cols.push_back(j);
            if (cols.empty()) continue;
            std::fprintf(f, "%2d %d\n", i, static_cast<int>(cols.size()));
            for (size_t k = 0; k < cols.size(); ++k) {
                std::fprintf(f, " %d %2.2f", cols[k], 1 + 1000 * u(gen));
                if (k % 6 == 5 || k + 1 == cols.size()) std::fprintf(f, "\n");
            }
            pairs += static_cast<long long>(cols.size());
        }
    }
    const long textbytes = std::ftell(f);
    std::fclose(f);
    const double mb = static_cast<double>(textbytes) / 1e6;

    // Reading the text once, line by line, as the passes take it.
    double tread = 1e30;
    for (int r = 0; r < 3; ++r) {
        FILE* fp = std::fopen("pm.add", "rb");
        if (!fp) return 1;
        resetinput();
        boxinput = 'n';
        std::string line;
        auto a = BenchClock::now();
        long lines = 0;
        while (readdataline(fp, line, 3499) == 0) ++lines;
        auto b = BenchClock::now();
        std::fclose(fp);
        if (lines == 0) return 1;
        tread = std::min(tread, seconds(a, b));
    }
    const double tpm =
        bestofthree("pm.add", "pmatin", first, last, true, [&v](CmdSource* src) { return pmatincmd(&v, src, 0); });
    if (tpm < 0) return 1;
    std::printf("pmatin of a %d x %d packed matrix, %.2f%% stored, %d periods: %.1f MB of text, %lld pairs\n", n, n,
                pct, periods, mb, pairs);
    std::printf("  text read once, line by line:  %8.3f s  %8.1f MB/s\n", tread, mb / tread);
    std::printf("  pmatin (two passes and file):  %8.3f s  %8.1f MB/s  (%.2f times the single read)\n", tpm,
                mb / tpm, tpm / tread);
    return 0;
}
