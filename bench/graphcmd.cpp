// Speed of the graph command with zip on: 1,000 commands of six named series
// and one expression over 1,999 observations (the series fetched, the
// expression evaluated into a temporary series and deleted again, the graph
// drawn into a picture), against the drawing of the same graph alone. Prints
// milliseconds per command and per drawing and their ratio. Runs in a fresh
// folder under /tmp, removed at the end.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "graphs/graphcmd.h"
#include "graphs/graphstate.h"
#include "graphs/kgraph.h"
#include "graphs/textmeasure.h"
#include "platform/host.h"
#include "regression/regress.h"
#include "series/kbank.h"
#include "series/workspace.h"

namespace {
using Clock = std::chrono::steady_clock;
double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }
}  // namespace

int main() {
    std::string dir = "/tmp/bench_graphcmd-XXXXXX";
    if (!mkdtemp(dir.data())) return 1;
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir);

    HeadlessHost quiet;
    quiet.setEcho(false);
    setHost(&quiet);
    resetoptions();
    initgraphstate();
    wsbaseyear = 1960;
    wsfirstmonth = 1;
    nobs = MAXOBS;
    wsstart = KDate(1960, 1, 1, 13);
    wsbank = new KBank("ws", "New", 1960, MAXOBS, 1, 1);
    std::vector<float> v(MAXOBS);
    const KDate first(1960, 1, 0, 1);
    std::vector<std::vector<float>> drawn;
    for (int k = 0; k < 7; ++k) {
        for (int i = 0; i < MAXOBS; ++i) v[static_cast<size_t>(i)] = static_cast<float>((i * (k + 3)) % 97 + 10 * k);
        if (k < 6) {
            wssetfreq(1);
            wsbank->addser(("s" + std::to_string(k)).c_str(), v.data(), 'y', -1);
        } else {
            for (int i = 0; i < MAXOBS; ++i)
                v[static_cast<size_t>(i)] = static_cast<float>((i * 3) % 97 + (i * 4) % 97 + 10);
        }
        drawn.push_back(v);
    }
    zipflag = 'y';

    const int n = 1000;
    std::string text;
    for (int i = 0; i < n; ++i) text += "s0 s1 s2 s3 s4 s5 (s0+s1) : 0 1998\n";
    FILE* fp = fmemopen(text.data(), text.size(), "r");
    CmdSource src{fp};
    boxinput = 'n';
    listmode = 'n';
    lastch = '\n';
    auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
        if (graphcmd(&src, 'n', 'n', 'n') != 0) {
            std::printf("graph command %d failed\n", i);
            return 1;
        }
        skipline(fp);  // as the command loop passes over the rest of the line
    }
    auto t1 = Clock::now();
    std::fclose(fp);

    auto t2 = Clock::now();
    size_t prims = 0;
    for (int i = 0; i < n; ++i) {
        // The graph as the command assembles it, then drawn.
        KGraph alone;
        alone.setoptions("", "", "", 'y', 'i', 'y', 0, 0, nullptr, nullptr);
        for (int k = 0; k < 7; ++k)
            alone.addseries("s" + std::to_string(k), first, drawn[static_cast<size_t>(k)].data(), MAXOBS);
        alone.setobsrange(0, 0, MAXOBS - 1);
        PictureCanvas cv(graphmeasurer());
        alone.draw(GRAPHFORM_COLOR, cv, 'n', 'n', 'n', 0);
        prims += cv.finish()->size();
    }
    auto t3 = Clock::now();

    const double cmd = ms(t0, t1) / n, draw = ms(t2, t3) / n;
    std::printf("graph commands %d, graphs counted %d, primitives per drawing %zu\n", n, graphnumber, prims / n);
    std::printf("graph command (fetch, temporary series, drawing) %8.3f ms\n", cmd);
    std::printf("drawing alone                                    %8.3f ms\n", draw);
    std::printf("ratio                                            %8.2f\n", cmd / draw);

    curgraph.reset();
    deleteallbanks();
    clearbankslots();
    setHost(nullptr);
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
    return 0;
}
