// vf benchmark: scripts of 10,000 vf commands on the default VAM file (40
// annual periods; a vector of 50 elements and a 50 x 50 matrix, beside a
// 400 x 400 matrix that makes the file 25 MB): one period of a vector
// element, every period of one, and every period of a matrix element, each
// command naming another element than the one before. Every vf puts the cells
// it changed into the file before it returns, so the figure to watch is the
// rate against the size of the file: a command must cost the cells it
// changes, never a rewrite of the file or of the view.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/cmdkit.h"
#include "lang/session.h"
#include "matrix/vamrouter.h"
#include "matrix/vamfile.h"
#include "series/datecmds.h"
#include "series/kbank.h"
#include "series/workspace.h"

namespace {
void makeworkspace(const std::string& dir) {
    deleteallbanks();
    clearbankslots();
    wsbaseyear = 2000;
    wsfirstmonth = 1;
    nobs = 40;
    wsstart = KDate(2000, 1, 1, 13);
    setfdate(0, -1);
    setfdate(1, -1);
    wsbank = new KBank((dir + "/ws").c_str(), "New", 2000, nobs, 1, 1);
    wsbank->setfreq(1);
}

void writescript(const std::string& path, int n, const char* form) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    std::fprintf(f, "addprint n\nfdates 2000 2039\n");
    for (int i = 0; i < n; ++i) {
        const std::string which = form[0] == 'm' ? std::to_string(i % 50 + 1) + "." + std::to_string(i / 50 % 50 + 1)
                                                 : std::to_string(i % 50 + 1);
        if (form[0] == 'p')
            std::fprintf(f, "vf out%s {2010} = %d\n", which.c_str(), i);
        else if (form[0] == 'a')
            std::fprintf(f, "vf out%s = %d\n", which.c_str(), i);
        else
            std::fprintf(f, "vf io%s = %d\n", which.c_str(), i);
    }
    std::fclose(f);
}
}  // namespace

int main() {
    quiethost();
    char t[] = "/tmp/kuvo-bench-vamvf-XXXXXX";
    if (!intotempfolder(t)) return 1;
    const std::string dir = t;
    std::FILE* f = std::fopen("bench.cfg", "w");
    if (!f) return 1;
    std::fputs("2000 2039\nout 50 1 0 s.ttl\nio 50 50 0 s.ttl s.ttl\nbig 400 400 0 s.ttl s.ttl\n", f);
    std::fclose(f);
    { VamFile created("bench", "bench.cfg"); }
    makeworkspace(dir);
    if (runtoplevel("vam bench b") == CMD_ERR || runtoplevel("dvam b") == CMD_ERR) {
        std::fprintf(stderr, "cannot assign bench.vam\n");
        return 1;
    }
    const int n = 10000;
    struct Form {
        const char* key;
        const char* what;
    } forms[] = {{"p", "vf outK {2010} = i   (one period)"},
                 {"a", "vf outK = i          (40 periods)"},
                 {"m", "vf ioR.C = i         (40 periods)"}};
    std::printf("%d vf commands on a VAM file of 40 periods, %.1f MB\n", n,
                static_cast<double>(defaultvam()->getDataStart() + 4LL * defaultvam()->getYearLength() * 40) / 1e6);
    for (const Form& fm : forms) {
        const std::string script = dir + "/vf" + fm.key + ".add";
        writescript(script, n, fm.key);
        double best = 1e30;
        for (int r = 0; r < 3; ++r) {
            auto a = BenchClock::now();
            const CmdStatus s = runtoplevel("add \"" + script + "\"");
            const double sec = seconds(a, BenchClock::now());
            if (s == CMD_ERR || s == CMD_ESC) std::printf("  (script failed)\n");
            best = std::min(best, sec);
        }
        std::printf("%s: %7.3f s, %9.0f commands/s, %6.1f us a command\n", fm.what, best, n / best, 1e6 * best / n);
    }
    deleteallbanks();
    std::string cmd = "rm -rf " + dir;
    return std::system(cmd.c_str()) == 0 ? 0 : 0;
}
