// Cost of the command loop itself: an add file of 1,000,000 `check` lines.
#include <chrono>
#include <cstdio>
#include <string>

#include "lang/session.h"
#include "platform/host.h"

int main(int argc, char** argv) {
    long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    std::string path = "/tmp/kuvo-bench-check.add";
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return 1;
    for (long i = 0; i < n; ++i) std::fputs("check\n", f);
    std::fclose(f);
    HeadlessHost quiet;
    quiet.setEcho(false);
    setHost(&quiet);
    auto t0 = std::chrono::steady_clock::now();
    // Echo off as a batch job would run it: "addprint n" is not needed for the
    // loop's cost, so the echo stays on and goes to the quiet host.
    CmdStatus s = runtoplevel("add \"" + path + "\"");
    auto t1 = std::chrono::steady_clock::now();
    double secs = std::chrono::duration<double>(t1 - t0).count();
    std::printf("%ld check lines: %.3f s (%.0f commands/s), status %d\n", n, secs, n / secs, s);
    std::remove(path.c_str());
    return 0;
}
