// Shared by the graph tests: a host that records the results pane and the
// message boxes, a workspace of annual observations from 1960, and the
// building of a graph with fixed text metrics.
#pragma once

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "lang/options.h"
#include "graphs/annotations.h"
#include "graphs/graphstate.h"
#include "graphs/kgraph.h"
#include "graphs/textmeasure.h"
#include "platform/host.h"
#include "series/kdate.h"
#include "series/missing.h"
#include "series/workspace.h"

class RecordingHost : public HeadlessHost {
public:
    RecordingHost() {
        setEcho(false);
        setCapture(true);
        prev_ = &host();
        setHost(this);
    }
    ~RecordingHost() override { setHost(prev_); }
    void okBox(const std::string& text, const std::string& caption) override {
        boxes.push_back(caption + ": " + text);
    }
    std::string text() {
        std::string s;
        for (const std::string& l : lines()) s += l + "\n";
        return s;
    }
    std::vector<std::string> boxes;

private:
    Host* prev_;
};

// Every graph test starts from the start-up line styles and graph state, a
// workspace of 1999 annual observations from 1960, the graph font Courier and
// empty annotation tables.
struct GraphEnv {
    GraphEnv() {
        savedstart = wsstart;
        savednobs = nobs;
        wsstart = KDate(1960, 1, 1, 13);
        nobs = MAXOBS;
        initgraphstate();
        graphfont = GraphFont{};
        clearannotations();
    }
    ~GraphEnv() {
        wsstart = savedstart;
        nobs = savednobs;
        initgraphstate();
        clearannotations();
    }
    KDate savedstart;
    int savednobs;
};

// A series of 1999 values indexed from 1960, missing outside [from, from + v.size()).
inline std::vector<float> annualseries(int from, const std::vector<float>& v) {
    std::vector<float> s(MAXOBS, MISSING);
    for (size_t i = 0; i < v.size(); ++i) s[static_cast<size_t>(from - 1960) + i] = v[i];
    return s;
}

inline KDate year(int y) { return KDate(static_cast<short>(y), 1, 0, 1); }

// Options of a graph, as the graph command copies them from the option globals.
struct GraphSpec {
    std::string title, subtitle, vaxtitle;
    char legend = 'y', vaxlab = 'i', datelabels = 'y';
    std::vector<float> vr, hr;
    int first = 1971, middle = 0, last = 2000;  // annual graph dates (middle 0: same as last)
    std::vector<std::pair<std::string, std::vector<float>>> series;
    char m = 'n', l = 'n', s = 'n';
    int forecast = 0;
};

struct Drawn {
    int16_t status;
    std::unique_ptr<Picture> pic;
    std::string dump;
    std::string leftfmt, rightfmt;
    bool has(const std::string& line) const {
        std::istringstream in(dump);
        for (std::string l; std::getline(in, l);)
            if (l == line) return true;
        return false;
    }
    size_t count(const std::string& prefix) const {
        std::istringstream in(dump);
        size_t n = 0;
        for (std::string l; std::getline(in, l);)
            if (l.rfind(prefix, 0) == 0) ++n;
        return n;
    }
};

inline Drawn drawgraph(const GraphSpec& g, const TextMeasurer& m = FixedMeasurer()) {
    KGraph k;
    k.clear();
    float vr[KGRAPH_MAXRANGE] = {}, hr[KGRAPH_MAXRANGE] = {};
    std::copy(g.vr.begin(), g.vr.end(), vr);
    std::copy(g.hr.begin(), g.hr.end(), hr);
    k.setoptions(g.title, g.subtitle, g.vaxtitle, g.legend, g.vaxlab, g.datelabels, static_cast<int>(g.vr.size()),
                 static_cast<int>(g.hr.size()), vr, hr);
    for (const auto& [name, values] : g.series)
        k.addseries(name, year(1960), values.data(), static_cast<int16_t>(values.size()));
    if (!g.series.empty())
        k.setdates(year(1960), year(g.first), year(g.middle ? g.middle : g.last), year(g.last), '4');
    PictureCanvas cv(m);
    Drawn d;
    d.status = k.draw(GRAPHFORM_COLOR, cv, g.m, g.l, g.s, g.forecast);
    d.pic = cv.finish();
    d.dump = d.pic->dump();
    d.leftfmt = k.leftformat();
    d.rightfmt = k.rightformat();
    return d;
}

// A text of a picture with its extent under a measurer; head marks the texts
// written before anything else is drawn (the titles above the box) in an
// upright font.
struct TextBox {
    std::string text;
    int left, top, right, bottom;
    uint32_t align;
    int32_t height;  // the font's height as recorded
    bool head;
};

inline std::vector<TextBox> textboxes(const Picture& pic, const TextMeasurer& m = FixedMeasurer()) {
    std::vector<TextBox> out;
    FontSpec font;
    uint32_t align = ALIGN_LEFT | ALIGN_TOP;
    bool drawn = false;
    for (const Prim& p : pic.prims()) {
        if (p.op == Op::Font) font = pic.fonts()[static_cast<size_t>(p.a)];
        if (p.op == Op::TextAlign) align = static_cast<uint32_t>(p.a);
        if (p.op == Op::Line || p.op == Op::Pixel || p.op == Op::Rect) drawn = true;
        if (p.op != Op::Text) continue;
        const std::string t(pic.text(p));
        const int w = m.width(font, t), h = m.height(font, t);
        const int l = (align & 6) == ALIGN_CENTER ? p.a - w / 2 : (align & 6) == ALIGN_RIGHT ? p.a - w : p.a;
        const int top = (align & ALIGN_BOTTOM) ? p.b - h : p.b;
        out.push_back({t, l, top, l + w, top + h, align, font.height, !drawn && font.escapement == 0});
    }
    return out;
}

// The value label at the top of the left axis: the highest of the texts
// written bottom-left (the value labels; the legend is written top-left).
inline TextBox toplabel(const std::vector<TextBox>& boxes) {
    TextBox best{};
    bool found = false;
    for (const TextBox& b : boxes)
        if (!b.head && b.align == (ALIGN_BOTTOM | ALIGN_LEFT) && (!found || b.top < best.top)) best = b, found = true;
    return best;
}
