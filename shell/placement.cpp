// The placement rules of the shell's windows.
#include "shell/placement.h"

#include <algorithm>

// Limits the size first, because the position tests need the final width and height. The window
// may hang over an edge, but 10 units of it stay on the screen: with W 1920, a left of 1950
// becomes 1910.
Rect keepOnScreen(Rect r, int W, int H) {
    if (r.height <= 10)
        r.height = 10;
    else if (r.height > H)
        r.height = H;
    if (r.width <= 10)
        r.width = 10;
    else if (r.width > W)
        r.width = W;
    if (r.top > H - 10) r.top = H - 10;
    // A negative top is allowed as long as the lower edge shows: height 400 at top -500 moves to
    // -390, which leaves the last 10 rows visible.
    if (r.top + r.height < 10) r.top = 10 - r.height;
    if (r.left + r.width < 10) r.left = 10 - r.width;
    if (r.left > W - 10) r.left = W - 10;
    return r;
}

// Stricter than keepOnScreen: the whole rectangle ends up within area. The size must be cut first,
// since std::clamp requires its upper bound not to be below its lower one.
Rect keepInside(Rect r, const Rect& area) {
    r.width = std::min(r.width, area.width);
    r.height = std::min(r.height, area.height);
    r.left = std::clamp(r.left, area.left, area.left + area.width - r.width);
    r.top = std::clamp(r.top, area.top, area.top + area.height - r.height);
    return r;
}

// A rectangle larger than area would get a start before it; the two max calls pin it to the area's
// left and top, so it runs over at the right and bottom instead. Width 1000 in an area of 800 from
// 0 gives 0, not -100.
Rect centredIn(int width, int height, const Rect& area) {
    Rect r{area.left + (area.width - width) / 2, area.top + (area.height - height) / 2, width, height};
    r.left = std::max(r.left, area.left);
    r.top = std::max(r.top, area.top);
    return r;
}

namespace {
// The comparisons are strict, so rectangles that merely share an edge don't overlap and a bar
// flush against the graph is left alone.
bool overlaps(const Rect& a, const Rect& b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height &&
           b.top < a.top + a.height;
}
bool inside(const Rect& r, const Rect& area) {
    return r.left >= area.left && r.top >= area.top && r.left + r.width <= area.left + area.width &&
           r.top + r.height <= area.top + area.height;
}
}  // namespace

Rect pauseOffGraph(const Rect& pause, const Rect& graph, const Rect& area) {
    const Rect p = keepInside(pause, area);
    if (!overlaps(p, graph)) return p;
    // Below and above keep the bar's left (moved in where the screen ends);
    // beside the graph it keeps its top.
    Rect below = p, above = p, right = p, left = p;
    below.top = graph.top + graph.height;
    above.top = graph.top - p.height;
    right.left = graph.left + graph.width;
    left.left = graph.left - p.width;
    // The order is the preference, and the first place wholly in area wins. On a 1920 by 1080 area
    // with the graph at top 540 and height 540, a bar 60 high would end at 1140 below, so it goes
    // above at 480.
    for (const Rect& c : {below, above, right, left}) {
        if (inside(c, area)) return c;
    }
    // No side has room, so the bar stays over the graph but within the area.
    return p;
}

Rect mainSizeFromScreen(int screenWidth) {
    // The factor is worked out in double and kept as a float; the products
    // are worked out in double again (in float, 1920 would give 1367).
    const float f = static_cast<float>(screenWidth * 0.00125);
    Rect r;
    // The casts cut off the fraction: a screen 1920 wide gives a factor of about 2.4, so height
    // 1368 and width 1089.
    r.height = static_cast<int>(static_cast<double>(f) * 570.0);
    r.width = static_cast<int>(static_cast<double>(f) * 454.0);
    return r;
}

// Each limit belongs to the larger size: 599 gives 7 and 600 gives 8.
int autoFontSize(int clientWidth) {
    if (clientWidth < 600) return 7;
    if (clientWidth < 700) return 8;
    if (clientWidth < 780) return 10;
    return 12;
}

// A bad size or position resets its whole axis and leaves the other alone. With W 1920, left -5
// and width 800 become 0 and 960, while top and height stay.
Rect placeMain(Rect r, int W, int H) {
    if (r.width < 1 || r.width > W) r.left = 0, r.width = W / 2;
    if (r.height < 1 || r.height > H) r.top = 0, r.height = H;
    if (r.left < 0 || r.left >= W) r.left = 0, r.width = W / 2;
    if (r.top < 0 || r.top > H) r.top = 0, r.height = H;
    return r;
}

// Works axis by axis like placeMain, but falls back to the lower right quarter and refuses sizes
// under 10.
Rect placeGraph(Rect r, int W, int H) {
    if (r.width < 10 || r.width > W) r.left = W / 2, r.width = W / 2;
    if (r.height < 10 || r.height > H) r.top = H / 2, r.height = H / 2;
    if (r.left < 0 || r.left >= W) r.left = W / 2, r.width = W / 2;
    if (r.top < 0 || r.top > H) r.top = H / 2, r.height = H / 2;
    return r;
}

PausePlace placePause(const Rect& graph, int pauseHeight, bool hasTop, int top, bool hasLeft, int left, int H) {
    PausePlace p;
    p.top = hasTop ? top : std::max(0, graph.top + graph.height - pauseHeight);
    p.left = hasLeft ? left : std::max(0, graph.left);
    // Comes last so that it overrides even a given top: when the graph runs past the screen's
    // bottom, the bar sits on that bottom edge, at 1020 for H 1080 and a height of 60.
    if (graph.top + graph.height > H) p.top = H - pauseHeight;
    return p;
}

EditorPlace placeEditor(EditorPlace e, const Rect& m, int W, int H) {
    // Compared as unsigned, a negative left or top counts as a huge number, so the two last tests
    // catch it too.
    const unsigned uW = static_cast<unsigned>(W), uH = static_cast<unsigned>(H);
    // A width under 10 counts as not set, and the editor then takes the strip to the right of the
    // main window: left 0 and width 1089 on a 1920 screen give left 1089 and width 831.
    if (e.width >= 10) {
        if (e.width > uW) e.width = uW, e.left = 0;
    } else if (m.left + m.width > W) {
        e.left = e.width = uW / 2;
    } else {
        e.left = static_cast<unsigned>(m.left + m.width);
        e.width = static_cast<unsigned>(W - (m.left + m.width));
    }
    if (e.height >= 10) {
        if (e.height > uH) e.height = uH, e.top = 0;
    } else if (m.height > H) {
        e.top = 0, e.height = uH;
    } else {
        e.top = static_cast<unsigned>(m.top), e.height = static_cast<unsigned>(m.height);
    }
    // Also catches a main window that ends exactly at the screen's edge, where the strip above
    // came out with width 0; the editor gets the right half.
    if (e.left >= uW) e.width = e.left = uW / 2;
    if (e.top >= uH) e.top = 0, e.height = static_cast<unsigned>(std::min(H, m.height));
    return e;
}

// The eighths add up, so the graph reaches the right edge: 1920 gives left 1200 and width 720. The
// pause bar gets the same corner as the graph.
GraphExitPlace graphPlaceNotNormal(int SW, int SH) {
    GraphExitPlace g;
    g.graph.width = SW * 3 / 8;
    g.graph.height = SH / 2;
    g.graph.top = SH / 2 - 20;
    g.graph.left = SW * 5 / 8;
    g.pauseTop = SH / 2 - 20;
    g.pauseLeft = SW * 5 / 8;
    return g;
}
