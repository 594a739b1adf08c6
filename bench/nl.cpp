// nl benchmark: a one-statement model, y = a0*@exp(a1*x), over 1,999 annual
// observations. Prints the objective evaluations per second of nl and nlp
// beside the rate of f commands that compute the same expression, so that the
// cost of one evaluation can be set against one f command (bench/fscript gives
// the f rate over shorter series).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/session.h"
#include "lang/tokens.h"
#include "platform/host.h"
#include "regression/nonlinear.h"
#include "series/kbank.h"
#include "series/missing.h"
#include "series/workspace.h"

namespace {
double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}
void writefile(const char* name, const std::string& text) {
    std::FILE* f = std::fopen(name, "w");
    std::fputs(text.c_str(), f);
    std::fclose(f);
}
}  // namespace

int main() {
    constexpr int m = 1999;
    char dir[] = "/tmp/kuvo-bench-nl-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) return 1;
    HeadlessHost quiet;
    quiet.setEcho(false);
    setHost(&quiet);
    resetoptions();
    addprintflag = 0;
    wsbaseyear = 1900;
    wsfirstmonth = 1;
    nobs = m;
    wsstart = KDate(1900, 1, 1, 13);
    wsbank = new KBank("ws", "New", 1900, m, 1, 0);

    std::vector<float> x(WORKLEN), y(WORKLEN);
    unsigned s = 2024;
    for (int t = 0; t < m; ++t) {
        s = s * 1664525u + 1013904223u;
        x[t] = static_cast<float>(t) / 200.0f;
        y[t] = static_cast<float>(2.0 * std::exp(0.3 * x[t]) * (1.0 + 0.01 * (((s >> 9) & 0xff) / 256.0 - 0.5)));
    }
    wssetfreq(1);
    wsaddser("x", x.data());
    wsaddser("y", y.data());
    runtoplevel("limits 1900 2898 2898");

    // The same expression as f commands.
    const int nf = 20000;
    std::string fs;
    for (int i = 0; i < nf; ++i) fs += "f fit = 1.9*@exp(0.31*x)\n";
    writefile("f.add", fs);
    auto a = std::chrono::steady_clock::now();
    runtoplevel("add f.add");
    auto b = std::chrono::steady_clock::now();
    const double frate = nf / seconds(a, b);
    std::printf("f commands over %d observations:      %9.0f a second\n", m, frate);

    for (const char* cmd : {"nl", "nlp"}) {
        writefile("fit.add", std::string(cmd) + " y = a0*@exp(a1*x)\n2\n1 0.1\n0.01 0.001\n");
        long evals = 0;
        bool failed = false;
        a = std::chrono::steady_clock::now();
        for (int run = 0; run < 100; ++run) {
            CmdStatus st = runtoplevel("add fit.add");
            failed = failed || st == CMD_ERR || st == CMD_ESC;
            evals += nlevals;
        }
        b = std::chrono::steady_clock::now();
        const double rate = static_cast<double>(evals) / seconds(a, b);
        std::printf("%-3s objective evaluations (%6ld):   %9.0f a second, %.2f f commands each%s\n", cmd, evals,
                    rate, frate / rate, failed ? " (failed)" : "");
    }
    std::printf("(bench/fscript: about 120,000 f commands a second over 200 observations)\n");
    deleteallbanks();
    return 0;
}
