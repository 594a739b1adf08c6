// Read-only bank benchmark: writes a compressed bank and a 100,000-series
// hashed bank of 40-value delta-coded records, then fetches every series by
// name in random order and prints series per second beside the time of
// reading each data file once in large blocks. A compressed bank holds at
// most 32767 bytes of names, so it is made as large as that allows.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/host.h"
#include "series/compbank.h"
#include "series/hashbank.h"
#include "series/missing.h"
#include "series/tests/bankwriters.h"
#include "series/workspace.h"

using namespace bankwriters;

namespace {
double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// Fills the string from its last digit backwards, dividing i by 36 each step, so short numbers
// keep leading zeros: base36(37, 3) is "011". Digits beyond the width are dropped, so three digits
// stay distinct only below 46,656.
std::string base36(int i, int digits) {
    static const char d[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string s(static_cast<size_t>(digits), '0');
    for (int k = digits - 1; k >= 0; --k, i /= 36) s[static_cast<size_t>(k)] = d[i % 36];
    return s;
}

// A starting value of 1000 + i followed by 39 differences gives the 40 observations that main sets
// in nobs. The differences climb by one and wrap from 24 back to -25; record 0 runs from -25 to
// 13.
Bytes record(int i) {
    std::vector<int> deltas(39);
    for (int k = 0; k < 39; ++k) deltas[static_cast<size_t>(k)] = (i + k) % 50 - 25;
    return deltarecord(1990, 1, 1, 0x12, 1000 + i, deltas);
}

// The file is opened and the buffer allocated before the clock starts, so only the 1 MB reads are
// timed. pread takes its position from off, which must advance by the bytes actually returned.
double readonce(const std::string& file) {
    std::vector<unsigned char> buf(1 << 20);
    const int fd = open(file.c_str(), O_RDONLY);
    auto t0 = std::chrono::steady_clock::now();
    long off = 0;
    for (ssize_t r; (r = pread(fd, buf.data(), buf.size(), off)) > 0;) off += r;
    auto t1 = std::chrono::steady_clock::now();
    close(fd);
    return seconds(t0, t1);
}

// Takes the names by value, so the shuffle leaves the caller's list in order. The fixed seed
// repeats the same order on each run, and shuffling stays outside the timed part.
template <class Bank>
double fetchall(Bank& b, std::vector<std::string> names, int& failed) {
    std::mt19937 rng(7);
    std::shuffle(names.begin(), names.end(), rng);
    std::vector<float> v(MAXOBS);
    failed = 0;
    auto t0 = std::chrono::steady_clock::now();
    for (const auto& n : names)
        if (b.getser(n.c_str(), v.data(), -1) != 0) ++failed;
    return seconds(t0, std::chrono::steady_clock::now());
}

void report(const char* what, size_t n, double fetch, double once, int failed) {
    // The floor of 1e-9 seconds keeps the ratio finite when the read time is too small to measure.
    std::printf("%-16s %7zu series  fetch %8.4f s  %10.0f series/s  read file once %8.4f s  ratio %6.1f%s\n", what, n,
                fetch, static_cast<double>(n) / fetch, once, fetch / std::max(once, 1e-9),
                failed ? "  (some series not found!)" : "");
}
}  // namespace

int main() {
    char dir[] = "/tmp/kuvo-bench-rdbanks-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
    HeadlessHost host;
    host.setEcho(false);
    host.setCapture(false);
    setHost(&host);
    wsstart = KDate(1990, 1, 1, 13);
    nobs = 40;

    // Names "c" + three base-36 digits: 5 bytes each with their NUL.
    constexpr int ncomp = 32767 / 5;
    Series comp;
    std::vector<std::string> cnames;
    for (int i = 0; i < ncomp; ++i) {
        // 32767 / 5 gives 6,553 names, 32,765 bytes in all, well within what three base-36 digits
        // can tell apart.
        cnames.push_back("c" + base36(i, 3));
        comp.push_back({cnames.back(), record(i)});
    }
    compbank("comp", "Benchmark", comp);
    constexpr int nhash = 100000;
    Series hs;
    std::vector<std::string> hnames;
    for (int i = 0; i < nhash; ++i) {
        // Starting at 100000 gives every name six digits, h100000 to h199999.
        hnames.push_back("h" + std::to_string(100000 + i));
        hs.push_back({hnames.back(), record(i)});
    }
    hashbank("hash", "Benchmark", 10007, hs);

    int failed = 0;
    {
        auto t0 = std::chrono::steady_clock::now();
        // Opening is timed apart from the fetches, so its cost does not lower the series rate.
        CompBank b("comp", 1);
        const double open = seconds(t0, std::chrono::steady_clock::now());
        if (!b.isopen()) return 1;
        // Fetching in its own statement sets failed before report's arguments are evaluated, as
        // their order is unspecified.
        const double f = fetchall(b, cnames, failed);
        report("compressed", cnames.size(), f, readonce("comp.cbk"), failed);
        std::printf("%-16s open (names into memory) %.4f s\n", "", open);
    }
    {
        HashBank b("hash", 1);
        if (!b.isopen()) return 1;
        const double f = fetchall(b, hnames, failed);
        // The single-read time adds up both files of the hashed bank, data and index.
        report("hashed", hnames.size(), f, readonce("hash.hbk") + readonce("hash.hin"), failed);
    }
    // The host is a local of main, so it is detached before it goes out of scope.
    setHost(nullptr);
    std::string cmd = std::string("rm -rf '") + dir + "'";
    return std::system(cmd.c_str()) == 0 ? 0 : 0;
}
