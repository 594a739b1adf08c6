// Repainting a graph window: the graph of 7 series of 1,999 observations with
// the start-up marks, painted stretched onto an offscreen window image of
// 1280 x 1024 as the window's paint does: replayed when the picture or the
// size is new, the kept image copied on every later repaint. One frame at
// 60 Hz is 16.7 ms. Prints milliseconds, the best and the median of several.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/paintkit.h"
#include "graphs/qt/picturecache.h"

int main() {
    startpaintbench();
    PictureCache cache;
    const int runs = 21;
    std::vector<double> fresh, kept;
    for (int r = 0; r < runs; ++r) {
        // A new picture each run: the first paint replays it.
        auto pic = sevenseries("Seven series " + std::to_string(r), 1999);
        auto t0 = Clock::now();
        paintoffscreen(cache, *pic, 1280, 1024);
        auto t1 = Clock::now();
        if (!cache.replayed()) {
            std::printf("not replayed (%zu primitives)\n", pic->size());
            return 1;
        }
        paintoffscreen(cache, *pic, 1280, 1024);
        auto t2 = Clock::now();
        if (cache.replayed()) {
            std::printf("replayed twice\n");
            return 1;
        }
        fresh.push_back(ms(t0, t1));
        kept.push_back(ms(t1, t2));
        if (r == runs - 1) std::printf("primitives %zu, window 1280 x 1024 (%d runs)\n", pic->size(), runs);
    }
    std::sort(fresh.begin(), fresh.end());
    std::sort(kept.begin(), kept.end());
    std::printf("new graph or size (replay)  best %8.2f ms, median %8.2f ms\n", fresh.front(), fresh[runs / 2]);
    std::printf("repaint (kept image)        best %8.2f ms, median %8.2f ms\n", kept.front(), kept[runs / 2]);
    std::printf("one frame                        %8.2f ms\n", 1000.0 / 60.0);
    return 0;
}
