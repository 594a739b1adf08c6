// Repainting a graph window: the graph of 7 series of 1,999 observations with
// the start-up marks, replayed stretched into an offscreen image of 1280 x
// 1024 as the window's paint does when the picture or the size is new, and
// the copy of that image the window paints on every later repaint. One frame
// at 60 Hz is 16.7 ms. Prints milliseconds, the best and the median of several.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "graphs/graphstate.h"
#include "graphs/kgraph.h"
#include "graphs/qt/qtgraph.h"
#include "graphs/textmeasure.h"
#include "series/workspace.h"

namespace {
using Clock = std::chrono::steady_clock;
double ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }
}  // namespace

int main() {
    ensureguiapp();
    wsstart = KDate(1960, 1, 1, 13);
    nobs = 1999;
    initgraphstate();
    const KDate first(1960, 1, 0, 1);
    std::vector<float> v(1999);
    KGraph g;
    g.setoptions("Seven series", "", "", 'y', 'i', 'y', 0, 0, nullptr, nullptr);
    for (int k = 0; k < 7; ++k) {
        for (int i = 0; i < 1999; ++i) v[static_cast<size_t>(i)] = static_cast<float>((i * (k + 3)) % 97 + 10 * k);
        g.addseries("s" + std::to_string(k), first, v.data(), 1999);
    }
    g.setobsrange(0, 0, 1998);
    PictureCanvas cv(graphmeasurer());
    g.draw(GRAPHFORM_COLOR, cv, 'n', 'n', 'n', 0);
    auto pic = cv.finish();

    // The window's backing store: a premultiplied 32-bit image.
    QImage img(1280, 1024, QImage::Format_ARGB32_Premultiplied);
    const int runs = 21;
    std::vector<double> t;
    for (int r = 0; r < runs; ++r) {
        auto t0 = Clock::now();
        img.fill(Qt::white);
        QPainter p(&img);
        replay(*pic, p, QRectF(0, 0, 1280, 1024));
        p.end();
        auto t1 = Clock::now();
        t.push_back(ms(t0, t1));
    }
    std::vector<double> c;
    QImage window(1280, 1024, QImage::Format_ARGB32_Premultiplied);
    for (int r = 0; r < runs; ++r) {
        auto t0 = Clock::now();
        QPainter p(&window);
        p.drawImage(0, 0, img);
        p.end();
        auto t1 = Clock::now();
        c.push_back(ms(t0, t1));
    }
    std::sort(t.begin(), t.end());
    std::sort(c.begin(), c.end());
    std::printf("primitives %zu, image 1280 x 1024 (%d repaints)\n", pic->size(), runs);
    std::printf("replay (new graph or size)  best %8.2f ms, median %8.2f ms\n", t.front(), t[t.size() / 2]);
    std::printf("repaint of the kept image   best %8.2f ms, median %8.2f ms\n", c.front(), c[c.size() / 2]);
    std::printf("one frame                        %8.2f ms\n", 1000.0 / 60.0);
    // Keeps the copies from being optimised away.
    return window.pixel(640, 512) == 0x12345678u ? 1 : 0;
}
