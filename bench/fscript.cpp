// f-command benchmark: a generated add file of 100,000 f commands of three to
// five terms over a workspace of annual series of 200 observations. Prints
// commands per second for workspaces of 500, 2,000 and 8,000 series; the rate
// should not fall as the workspace grows. The mixed commands (all four
// operators at random) soon overflow, so most of them also report arithmetic
// exceptions; the analyst's form f s12 = s7 * 0.5 + s903 * 0.25 + 1, whose
// values stay finite, is timed on its own (the rate to compare with the
// peer benchmark, bench/peer_fscript.sh).
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/cmdkit.h"
#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/session.h"
#include "lang/tokens.h"
#include "series/kbank.h"
#include "series/workspace.h"

namespace {
void makeworkspace(const std::string& dir, int nseries) {
    deleteallbanks();
    clearbankslots();
    wsbaseyear = 1990;
    wsfirstmonth = 1;
    nobs = 200;
    wsstart = KDate(1990, 1, 1, 13);
    setfdate(0, -1);
    setfdate(1, -1);
    wsbank = new KBank((dir + "/ws").c_str(), "New", 1990, nobs, 1, 1);
    wsbank->setfreq(1);
    std::vector<float> v(MAXOBS);
    for (int i = 0; i < nseries; ++i) {
        for (int k = 0; k < nobs; ++k) v[k] = 1.0f + 0.001f * static_cast<float>(i + k);
        wsbank->addser(("v" + std::to_string(i)).c_str(), v.data());
    }
}

// The commands name series v0 .. v(names-1).
void writescript(const std::string& path, int ncommands, int names) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> pick(0, names - 1);
    std::uniform_int_distribution<int> terms(3, 5);
    const char ops[] = {'+', '-', '*', '/'};
    std::fprintf(f, "addprint n\n");
    for (int c = 0; c < ncommands; ++c) {
        std::fprintf(f, "f v%d = v%d", pick(rng), pick(rng));
        int n = terms(rng);
        for (int t = 1; t < n; ++t) std::fprintf(f, " %c v%d", ops[rng() % 4], pick(rng));
        std::fprintf(f, "\n");
    }
    std::fclose(f);
}
// The analyst's form: f a = b * 0.5 + c * 0.25 + 1 over v0 .. v(names-1).
void writeplainscript(const std::string& path, int ncommands, int names) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::mt19937 rng(31);
    std::uniform_int_distribution<int> pick(0, names - 1);
    std::fprintf(f, "addprint n\n");
    for (int c = 0; c < ncommands; ++c) {
        const int a = pick(rng), b = pick(rng), d = pick(rng);
        std::fprintf(f, "f v%d = v%d * 0.5 + v%d * 0.25 + 1\n", a, b, d);
    }
    std::fclose(f);
}

double runscript(const std::string& script, CmdStatus& s) {
    auto a = BenchClock::now();
    s = runtoplevel("add \"" + script + "\"");
    return seconds(a, BenchClock::now());
}
}  // namespace

int main() {
    quiethost();
    char t[] = "/tmp/kuvo-bench-fscript-XXXXXX";
    const std::string dir = mkdtemp(t);
    const int ncommands = 100000;
    std::printf("%d f commands of 3 to 5 terms, 200 annual observations\n", ncommands);
    for (int names : {500, 2000}) {
        const std::string script = dir + "/bench" + std::to_string(names) + ".add";
        writescript(script, ncommands, names);
        for (int nseries : {500, 2000, 8000}) {
            if (nseries < names) continue;
            makeworkspace(dir, nseries);
            CmdStatus s;
            double sec = runscript(script, s);
            std::printf("script over %4d names, workspace of %5d series: %7.3f s, %9.0f commands/s%s\n", names,
                        nseries, sec, ncommands / sec, s == CMD_ERR || s == CMD_ESC ? " (script failed)" : "");
        }
    }
    std::printf("%d f commands of the form f v12 = v7 * 0.5 + v903 * 0.25 + 1\n", ncommands);
    const std::string plain = dir + "/plain.add";
    writeplainscript(plain, ncommands, 2000);
    for (int nseries : {2000, 8000}) {
        makeworkspace(dir, nseries);
        CmdStatus s;
        double sec = runscript(plain, s);
        std::printf("script over 2000 names, workspace of %5d series: %7.3f s, %9.0f commands/s%s\n", nseries, sec,
                    ncommands / sec, s == CMD_ERR || s == CMD_ESC ? " (script failed)" : "");
    }
    deleteallbanks();
    std::string cmd = "rm -rf " + dir;
    return std::system(cmd.c_str()) == 0 ? 0 : 0;
}
