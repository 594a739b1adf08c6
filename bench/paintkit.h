// Shared by the graph painting benchmarks: their clock, their start and the
// graph they paint.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphs/graphstate.h"
#include "graphs/kgraph.h"
#include "graphs/qt/qtgraph.h"
#include "graphs/textmeasure.h"
#include "series/workspace.h"

using Clock = std::chrono::steady_clock;
inline double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A GUI application for the offscreen images and a workspace long enough for
// the longest graph, 1,999 observations from 1960.
inline void startpaintbench() {
    ensureguiapp();
    wsstart = KDate(1960, 1, 1, 13);
    nobs = 1999;
    initgraphstate();
}

// The graph of 7 series of n observations from 1960, drawn into a picture.
inline std::unique_ptr<Picture> sevenseries(const std::string& title, int n) {
    const KDate first(1960, 1, 0, 1);
    std::vector<float> v(static_cast<size_t>(n));
    KGraph g;
    g.setoptions(title, "", "", 'y', 'i', 'y', 0, 0, nullptr, nullptr);
    for (int k = 0; k < 7; ++k) {
        for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<float>((i * (k + 3)) % 97 + 10 * k);
        g.addseries("s" + std::to_string(k), first, v.data(), static_cast<int16_t>(n));
    }
    g.setobsrange(0, 0, static_cast<int16_t>(n - 1));
    PictureCanvas cv(graphmeasurer());
    g.draw(GRAPHFORM_COLOR, cv, 'n', 'n', 'n', 0);
    return cv.finish();
}
