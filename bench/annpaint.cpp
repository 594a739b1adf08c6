// Repainting the annotation editor on resize: the graph of 7 series (of 60
// observations, a usual graph, and of 1,999, the most a graph holds) with
// 80 annotation lines (every fourth with an arrowhead) and 10 texts, painted
// onto an offscreen window image whose size changes at every run: while the
// window is being resized (the graph's kept image stretched, the lines and
// texts drawn exactly), once it has settled (the graph replayed at the new
// size), and again at an unchanged size. The document is replayed from
// memory at each paint; nothing is read from or written to a file. One frame
// at 60 Hz is 16.7 ms. Prints milliseconds, the best and the median of several.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/paintkit.h"
#include "graphs/annfile.h"
#include "graphs/qt/annpaint.h"
#include "graphs/qt/picturecache.h"

int main() {
    startpaintbench();

    std::string doc;
    addPictureRecord(doc, "seven.wmf");
    for (int i = 0; i < 80; ++i)
        addLineRecord(doc, 10 + 9 * i, 20 + 5 * i, 700 - 4 * i, 500 - 3 * i, i % 4 == 0, 800, 600);
    for (int i = 0; i < 10; ++i)
        addTextRecord(doc, "Peak number " + std::to_string(i), static_cast<float>(0.05 + 0.09 * i), 0.1f);
    size_t lines = 0, texts = 0;
    for (size_t at = doc.find("annline"); at != std::string::npos; at = doc.find("annline", at + 1)) ++lines;
    for (size_t at = doc.find("anntext"); at != std::string::npos; at = doc.find("anntext", at + 1)) ++texts;
    std::printf("annotation lines %zu, texts %zu, window about 1280 x 1024\n", lines, texts);

    for (int n : {60, 1999}) {
        const auto pic = sevenseries("Seven series", n);
        PictureCache cache;
        const int runs = 21;
        std::vector<double> during, settled, same;
        paintannotationsoffscreen(cache, pic.get(), "seven.wmf", doc, 1200, 900);
        for (int r = 0; r < runs; ++r) {
            const int w = 1280 - (r % 2), h = 1024 - (r % 2);
            // While the window is being resized: the kept image stretched.
            auto t0 = Clock::now();
            paintannotationsoffscreen(cache, pic.get(), "seven.wmf", doc, w, h, true);
            auto t1 = Clock::now();
            // Settled at the new size: the picture replayed.
            paintannotationsoffscreen(cache, pic.get(), "seven.wmf", doc, w, h);
            auto t2 = Clock::now();
            if (!cache.replayed()) {
                std::printf("picture not replayed at a new size\n");
                return 1;
            }
            paintannotationsoffscreen(cache, pic.get(), "seven.wmf", doc, w, h);
            auto t3 = Clock::now();
            during.push_back(ms(t0, t1));
            settled.push_back(ms(t1, t2));
            same.push_back(ms(t2, t3));
        }
        std::sort(during.begin(), during.end());
        std::sort(settled.begin(), settled.end());
        std::sort(same.begin(), same.end());
        std::printf("7 series of %4d observations (%zu graph primitives, %d runs)\n", n, pic->size(), runs);
        std::printf("  repaint while resizing   best %8.2f ms, median %8.2f ms\n", during.front(), during[runs / 2]);
        std::printf("  repaint once settled     best %8.2f ms, median %8.2f ms\n", settled.front(), settled[runs / 2]);
        std::printf("  repaint, same size       best %8.2f ms, median %8.2f ms\n", same.front(), same[runs / 2]);
    }
    std::printf("one frame                       %8.2f ms\n", 1000.0 / 60.0);
    return 0;
}
