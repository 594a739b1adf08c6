// Regression benchmark: 20 right-hand variables over 1,999 observations read
// from the workspace bank. Prints the time to fetch the 21 series beside the
// rate of whole r commands (fetch, moments, sweep, prediction, table, stored
// series) and the rate of the moments and the sweep alone.
//
// Then the script a user runs, end to end: 1,000 regressions of a new
// dependent series (made with @normal each pass) on a constant and 20
// regressors over 200 quarterly observations, in a do loop, run by
// `kuvo --batch` (the kuvo beside this program, or the one named), and the
// same in a gretlcli loop when gretlcli is installed (ols --quiet, and ols
// printing each model as kuvo does); kuvo's time, the peer's and the ratio,
// medians of interleaved runs; and the start-up of each program alone (a
// one-line script).
//
//   bench_regress [pairs [kuvo]]      (default 7 pairs)
#include <chrono>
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
#include "regression/regress.h"
#include "series/getseries.h"
#include "series/kbank.h"
#include "series/missing.h"
#include "series/workspace.h"

#include "peerkit.h"

namespace {
double seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}
}  // namespace

namespace {
const char* const kcfg =
    "Name of workspace; ws.bnk\nName of workspace index; ws.ind\nName of default bank;\n"
    "Name of default bank index;\nPath to help files; x\nReserved for future use; x\n"
    "Default regression limits; 1950.1 1999.4 1999.4\nDefault base year of workspace file; 1950\n"
    "First month covered; 1\nDefault maximum number of observations per series in workspace; 200\n"
    "Add file to run at startup;\n";
const char* const kscript =
    "addprint n\ndfreq 4\nfdates 1950.1 1999.4\nlimits 1950.1 1999.4 1999.4\n"
    "do { f x%1 = @normal() } (1-20)\n"
    "do { f y%1 = 1 + 0.5*x1 + 0.3*x2 - 0.2*x3 + 0.1*x20 + @normal()\n"
    "r y%1 = x1, x2, x3, x4, x5, x6, x7, x8, x9, x10, x11, x12, x13, x14, x15, x16, x17, x18, x19, x20 } "
    "(1-1000)\n";
std::string gretlscript(bool quiet) {
    std::string g =
        "set echo off\nset messages off\nnulldata 200 --preserve\nsetobs 4 1950:1 --time-series\n"
        "loop i=1..20 --quiet\n  series x$i = normal()\nendloop\n"
        "list X = x1 x2 x3 x4 x5 x6 x7 x8 x9 x10 x11 x12 x13 x14 x15 x16 x17 x18 x19 x20\n"
        "loop i=1..1000 --quiet\n  series y$i = 1 + 0.5*x1 + 0.3*x2 - 0.2*x3 + 0.1*x20 + normal()\n";
    g += quiet ? "  ols y$i const X --quiet\n" : "  ols y$i const X\n";
    return g + "endloop\n";
}
bool writefile(const std::string& name, const std::string& text) {
    FILE* f = std::fopen(name.c_str(), "w");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

// The script against gretl: 0, or 1 when kuvo could not be run.
int peers(const std::string& dir, int pairs, const std::string& kuvo) {
    if (kuvo.empty()) {
        std::printf("no kuvo program beside this one: give its path as the second argument\n");
        return 1;
    }
    const std::string gretl = onpath("gretlcli");
    if (!writefile(dir + "/k.cfg", kcfg) || !writefile(dir + "/loop.add", kscript) ||
        !writefile(dir + "/quiet.inp", gretlscript(true)) || !writefile(dir + "/print.inp", gretlscript(false)))
        return 1;
    // One timed run in a fresh workspace; a negative time when it failed.
    auto runkuvo = [&](const char* script) {
        std::remove((dir + "/ws.bnk").c_str());
        std::remove((dir + "/ws.ind").c_str());
        const double t = runtimed({kuvo, "--batch", script}, dir, "kuvo.out");
        if (t < 0) std::printf("kuvo failed (see %s/kuvo.out)\n", dir.c_str());
        return t;
    };
    auto rungretl = [&](const char* script) {
        const double t = runtimed({gretl, "-b", script}, dir, "gretl.out");
        if (t < 0) std::printf("gretlcli failed (see %s/gretl.out)\n", dir.c_str());
        return t;
    };
    // Start-up alone: a one-line script in each program.
    if (!writefile(dir + "/one.add", "addprint n\n") || !writefile(dir + "/one.inp", "set echo off\n"))
        return 1;
    std::vector<double> k1, g1, k, gq, gp;
    for (int r = 0; r < pairs; ++r) {
        const double tk = runkuvo("one.add");
        if (tk < 0) return 1;
        k1.push_back(tk);
        if (gretl.empty()) continue;
        const double a = rungretl("one.inp");
        if (a < 0) return 1;
        g1.push_back(a);
    }
    for (int r = 0; r < pairs; ++r) {
        const double tk = runkuvo("loop.add");
        if (tk < 0) return 1;
        k.push_back(tk);
        if (gretl.empty()) continue;
        const double a = rungretl("quiet.inp");
        const double b = a < 0 ? -1 : rungretl("print.inp");
        if (a < 0 || b < 0) return 1;
        gq.push_back(a);
        gp.push_back(b);
    }
    std::printf("\n1,000 regressions (constant + 20, 200 quarters, a new dependent series each pass) in one script\n");
    peerrow("start-up alone (a one-line script):", "s", 1, k1, g1, "gretl");
    peerrow("whole script, gretl ols --quiet:", "s", 1, k, gq, "gretl");
    peerrow("whole script, gretl printing each model:", "s", 1, k, gp, "gretl");
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    // Named before the move into the scratch folder, so a relative path still finds it.
    std::string kuvo = argc > 2 ? std::string(argv[2]) : besidethis("kuvo");
    if (char* full = kuvo.empty() ? nullptr : realpath(kuvo.c_str(), nullptr)) {
        kuvo = full;
        std::free(full);
    }
    constexpr int m = 1999, k = 20;
    char dir[] = "/tmp/kuvo-bench-regress-XXXXXX";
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

    // Series with a known linear relation plus a deterministic wobble.
    std::vector<std::string> names;
    std::vector<float> v(WORKLEN), y(WORKLEN, 1.0f);
    unsigned s = 2024;
    for (int j = 1; j <= k; ++j) {
        names.push_back("x" + std::to_string(j));
        for (int t = 0; t < m; ++t) {
            s = s * 1664525u + 1013904223u;
            v[t] = static_cast<float>((s >> 9) & 0xffff) / 65536.0f;
            y[t] += static_cast<float>(j) * 0.05f * v[t];
        }
        wssetfreq(1);
        wsaddser(names.back().c_str(), v.data());
    }
    for (int t = 0; t < m; ++t) y[t] += 0.01f * static_cast<float>(t % 7);
    wssetfreq(1);
    wsaddser("y", y.data());
    names.insert(names.begin(), "y");
    rdates[0] = 1900;
    rdates[1] = 1900 + m - 1;
    rdates[2] = 1900 + m - 1;

    // Fetching the 21 series.
    const int fetchreps = 200;
    std::vector<std::vector<float>> got(names.size(), std::vector<float>(WORKLEN));
    auto f0 = std::chrono::steady_clock::now();
    for (int r = 0; r < fetchreps; ++r)
        for (size_t i = 0; i < names.size(); ++i) getseries(names[i].c_str(), got[i].data(), nullptr, nullptr, 0);
    auto f1 = std::chrono::steady_clock::now();
    const double fetch = seconds(f0, f1) / fetchreps;

    // Whole r commands.
    std::string line = "r y = x1";
    for (int j = 2; j <= k; ++j) line += ", x" + std::to_string(j);
    const int reps = 100;
    auto r0 = std::chrono::steady_clock::now();
    for (int r = 0; r < reps; ++r) {
        runtoplevel(line);
        resetoutput();
    }
    auto r1 = std::chrono::steady_clock::now();
    const double whole = seconds(r0, r1) / reps;

    // The moments and the sweep alone on rows already in memory.
    DataRows data(k + 3, std::vector<float>(m + 1, 0.0f));
    place(data[0].data(), got[0].data(), 0, m - 1);
    std::fill(data[1].begin(), data[1].end(), 1.0f);
    for (int j = 1; j <= k; ++j) place(data[j + 1].data(), got[j].data(), 0, m - 1);
    NameTable nt(k + 2, "v");
    std::vector<double> means, pssr(k + 2);
    std::vector<float> sigma;
    Moments mm;
    predictflag = 'n';
    const int corereps = 2000;
    auto c0 = std::chrono::steady_clock::now();
    for (int r = 0; r < corereps; ++r) {
        xpx(data, mm, means, k + 1, 1, m, sigma);
        xpxinv(data, mm, means, k + 1, nt, m, m, 1, sigma, data[k + 2].data(), 1, pssr);
    }
    auto c1 = std::chrono::steady_clock::now();
    const double core = seconds(c0, c1) / corereps;
    predictflag = 'y';

    std::printf("regression of y on a constant and %d variables over %d observations\n", k, m);
    std::printf("fetch of the %zu series:        %9.1f us\n", names.size(), fetch * 1e6);
    std::printf("whole r command:               %9.1f us  (%8.0f regressions/s, %.1f x the fetch)\n", whole * 1e6,
                1.0 / whole, whole / fetch);
    std::printf("moments and sweep alone:       %9.1f us  (%8.0f regressions/s, %.2f x the fetch)\n", core * 1e6,
                1.0 / core, core / fetch);
    std::printf("coefficient of x20: %.6f (built as 1.0)\n", static_cast<double>(mm[k + 1][0]));

    deleteallbanks();
    setHost(nullptr);
    const int status = peers(dir, pairs, kuvo);
    std::string cmd = std::string("rm -rf '") + dir + "'";
    if (std::system(cmd.c_str()) != 0) return 1;
    return status;
}
