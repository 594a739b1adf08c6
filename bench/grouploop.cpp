// Cost of a group loop: 10,000 passes over a one-line add file, in the one-
// group, crossed and odometer forms and as a do block. Each pass opens and
// reads its one file; the runner's copy of the input state is made once.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lang/session.h"
#include "lang/tokens.h"
#include "platform/host.h"

namespace {
void timeit(const char* what, const std::string& line, long passes) {
    auto t0 = std::chrono::steady_clock::now();
    CmdStatus s = runtoplevel(line);
    auto t1 = std::chrono::steady_clock::now();
    double secs = std::chrono::duration<double>(t1 - t0).count();
    std::printf("%-34s %6ld passes  %8.3f s  %10.0f passes/s  status %d\n", what, passes, secs, passes / secs, s);
}
}  // namespace

int main(int argc, char** argv) {
    long n = argc > 1 ? std::atol(argv[1]) : 10000;
    if (n < 1) n = 1;
    long root = 1;
    while ((root + 1) * (root + 1) <= n) ++root;
    const std::string path = "/tmp/kuvo-bench-grouploop.add";
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return 1;
    std::fputs("check %1\n", f);
    std::fclose(f);

    HeadlessHost quiet;
    quiet.setEcho(false);
    setHost(&quiet);
    const std::string add = "add \"" + path + "\" ";

    addprintflag = 0;
    timeit("add, one group (no echo)", add + "(1-" + std::to_string(n) + ")", n);
    timeit("add, crossed groups (no echo)",
           add + "(1-" + std::to_string(root) + ")(1-" + std::to_string(root) + ")", root * root);
    timeit("add, three groups (no echo)", add + "(1-" + std::to_string(n / 100) + ")(1-10)(1-10)", (n / 100) * 100);
    timeit("do block, one group (no echo)", "do {check %1} (1-" + std::to_string(n) + ")", n);
    addprintflag = 1;
    timeit("add, one group (echo on)", add + "(1-" + std::to_string(n) + ")", n);

    std::remove(path.c_str());
    return 0;
}
