// Drawing speed of a full graph: 7 series of 1,999 observations, each point
// with a mark of the start-up line styles (about 52,000 primitives), drawn into a picture, written as a
// metafile, read back and (with the Qt library) rendered and saved as a PNG
// (1500 x 1125) in the current folder, then removed. Prints the
// milliseconds of each step; the best of several runs.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "graphs/graphstate.h"
#include "graphs/kgraph.h"
#include "graphs/textmeasure.h"
#include "graphs/wmf.h"
#include "series/workspace.h"
#ifdef KUVO_HAVE_GRAPHS_QT
#include "graphs/qt/qtgraph.h"
#endif

namespace {
using Clock = std::chrono::steady_clock;
double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }
}  // namespace

int main() {
    wsstart = KDate(1960, 1, 1, 13);
    nobs = 1999;
    initgraphstate();
    const KDate first(1960, 1, 0, 1);
    std::vector<float> v(1999);
    const FixedMeasurer fixed;
    const int runs = 7;
    double best[4] = {1e9, 1e9, 1e9, 1e9};
    size_t prims = 0, bytes = 0;
    for (int r = 0; r < runs; ++r) {
        KGraph g;
        g.setoptions("Seven series", "", "", 'y', 'i', 'y', 0, 0, nullptr, nullptr);
        for (int k = 0; k < 7; ++k) {
            for (int i = 0; i < 1999; ++i) v[static_cast<size_t>(i)] = static_cast<float>((i * (k + 3)) % 97 + 10 * k);
            g.addseries("s" + std::to_string(k), first, v.data(), 1999);
        }
        g.setobsrange(0, 0, 1998);
        auto t0 = Clock::now();
        PictureCanvas cv(fixed);
        g.draw(GRAPHFORM_COLOR, cv, 'n', 'n', 'n', 0);
        auto pic = cv.finish();
        auto t1 = Clock::now();
        std::string file = wmfbytes(*pic, fixed);
        auto t2 = Clock::now();
        std::string err;
        auto back = wmfpicture(reinterpret_cast<const unsigned char*>(file.data()), file.size(), err);
        auto t3 = Clock::now();
        if (!back || back->size() != pic->size()) {
            std::printf("read back failed: %s\n", err.c_str());
            return 1;
        }
        prims = pic->size();
        bytes = file.size();
        best[0] = std::min(best[0], ms(t0, t1));
        best[1] = std::min(best[1], ms(t1, t2));
        best[2] = std::min(best[2], ms(t2, t3));
#ifdef KUVO_HAVE_GRAPHS_QT
        ensureguiapp();
        const std::string png = "bench_graphdraw.png";
        auto t4 = Clock::now();
        if (exportgraph(*pic, png) != 0) return 1;
        auto t5 = Clock::now();
        std::remove(png.c_str());
        best[3] = std::min(best[3], ms(t4, t5));
#endif
    }
    std::printf("primitives %zu, metafile %zu bytes (best of %d runs)\n", prims, bytes, runs);
    std::printf("draw into a picture  %8.2f ms\n", best[0]);
    std::printf("write the metafile   %8.2f ms\n", best[1]);
    std::printf("read it back         %8.2f ms\n", best[2]);
#ifdef KUVO_HAVE_GRAPHS_QT
    std::printf("render and save a PNG %8.2f ms\n", best[3]);
#else
    std::printf("render the PNG image   (built without Qt)\n");
#endif
    return 0;
}
