// Speed of p123 and rp123: p123 of 256 series x 1,999 observations and rp123
// of 4,096 series x 250 dates, each written through the worksheet writer's
// one buffered stream, beside a plain write of a file of the same size in
// 64 KiB blocks. Prints MB/s of each (best of 5); run by hand.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "bench/benchkit.h"
#include "lang/session.h"
#include "platform/host.h"
#include "series/kbank.h"
#include "series/missing.h"
#include "series/workspace.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a) { return std::chrono::duration<double>(Clock::now() - a).count(); }

long filebytes(const char* name) {
    struct stat st {};
    return stat(name, &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

// Best time of a plain write of bytes bytes in 64 KiB blocks.
double plainwrite(long bytes) {
    std::vector<char> block(1 << 16, 'x');
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t = Clock::now();
        FILE* f = std::fopen("plain.bin", "wb");
        if (!f) return -1;
        for (long left = bytes; left > 0; left -= static_cast<long>(block.size()))
            std::fwrite(block.data(), 1, static_cast<size_t>(std::min<long>(left, static_cast<long>(block.size()))), f);
        std::fclose(f);
        best = std::min(best, seconds(t));
    }
    unlink("plain.bin");
    return best;
}

// The command line as typed, five times; false when it fails.
bool measure(const char* label, const std::string& line, const char* file) {
    double best = 1e30;
    for (int round = 0; round < 5; ++round) {
        const auto t = Clock::now();
        if (runtoplevel(line) == CMD_ERR) return false;
        best = std::min(best, seconds(t));
    }
    const long bytes = filebytes(file);
    const double plain = plainwrite(bytes);
    const double mb = static_cast<double>(bytes) / 1e6;
    std::printf("%s: %.1f MB in %.4f s: %.0f MB/s; plain write of the same size %.4f s: %.0f MB/s (ratio %.1f)\n",
                label, mb, best, mb / best, plain, mb / plain, best / plain);
    unlink(file);
    return true;
}

}  // namespace

int main() {
    char folder[] = "/tmp/kuvo-wk1-bench-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) return 1;
    HeadlessHost host;
    host.setEcho(false);
    setHost(&host);

    constexpr int first = 1001, periods = MAXOBS, nseries = 256;
    annualworkspace(first, periods);
    if (!addrampseries(1, nseries, periods)) return 1;
    bool ok = measure("p123 256 series x 1999 obs",
                      "p123 cols " + std::to_string(first) + " " + std::to_string(first + periods - 1) + " s(1-256);",
                      "cols.wk1");
    // 4,096 rows: the 256 series sixteen times over.
    std::string names;
    for (int i = 0; i < 16; ++i) names += " s(1-256)";
    ok = ok && measure("rp123 4096 series x 250 dates",
                       "rp123 rows " + std::to_string(first) + " " + std::to_string(first + 249) + names + ";", "rows.wk1");
    delete wsbank;
    wsbank = nullptr;
    setHost(nullptr);
    std::error_code ec;
    if (chdir("/") == 0) std::filesystem::remove_all(folder, ec);
    return ok ? 0 : 1;
}
