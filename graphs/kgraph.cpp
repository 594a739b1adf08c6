// KGraph's assembly: options, series, dates and ranges (the drawing is in graphdraw.cpp).
#include "graphs/kgraph.h"

#include <algorithm>
#include <new>

#include "series/missing.h"

// Collects what a graph needs before it is drawn. The setters copy texts, options, dates and
// values into the object, so the caller's buffers may go afterwards. Series fill the slots from 0
// upward, lastseries_ being the index of the newest and -1 when there is none.
KGraph::KGraph() = default;

int KGraph::setoptions(const std::string& title, const std::string& subtitle, const std::string& vaxtitle,
                       char legend, char vaxlab, char datelabels, int vcount, int hcount, const float* vrange,
                       const float* hrange) {
    title_ = title.substr(0, KGRAPH_MAXTITLE);
    subtitle_ = subtitle;
    vaxtitle_ = vaxtitle;
    legend_ = legend;
    vaxlab_ = vaxlab;
    datelabels_ = datelabels;
    // Clamped before the narrowing: a count of 300 would otherwise wrap in int8_t, and more than
    // 10 would pass the end of vr_.
    vcount_ = static_cast<int8_t>(std::clamp(vcount, 0, KGRAPH_MAXRANGE));
    hcount_ = static_cast<int8_t>(std::clamp(hcount, 0, KGRAPH_MAXRANGE));
    // All ten values are read whatever the counts say, so an array that is not null must hold
    // KGRAPH_MAXRANGE floats.
    for (int i = 0; i < KGRAPH_MAXRANGE; ++i) {
        vr_[i] = vrange ? vrange[i] : 0.0f;
        hr_[i] = hrange ? hrange[i] : 0.0f;
    }
    return 0;
}

int KGraph::clear() {
    for (int i = 0; i < KGRAPH_MAXSERIES; ++i) {
        series_[i].clear();
        // clear alone keeps the vector's capacity; this asks for the memory back.
        series_[i].shrink_to_fit();
        legends_[i].clear();
    }
    lastseries_ = -1;
    return 0;
}

int KGraph::setdates(KDate seriesstart, KDate first, KDate middle, KDate last, char style) {
    seriesstart_ = seriesstart;
    first_ = first;
    middle_ = middle;
    last_ = last;
    datestyle_ = style;
    datesset_ = 1;
    return 1;
}

int KGraph::setobsrange(int16_t first, int16_t middle, int16_t last) {
    firstobs_ = first;
    middleobs_ = middle;
    lastobs_ = last;
    obsrange_ = 1;
    datesset_ = 1;
    return 0;
}

int KGraph::addseries(const std::string& name, KDate start, const float* values, int16_t n) {
    if (lastseries_ >= KGRAPH_MAXSERIES - 1) return -2;
    const int i = lastseries_ + 1;
    try {
        std::vector<float> v;
        // A null pointer or a count below 1 gives an empty series, which still takes a slot.
        if (n > 0 && values) v.assign(values, values + n);
        series_[i] = std::move(v);
        legends_[i] = name;
    } catch (const std::bad_alloc&) {
        return -1;
    }
    starts_[i] = start;
    // Advanced only once values and legend are stored, so after a failed allocation the count is
    // unchanged and the next call uses the same slot.
    lastseries_ = static_cast<int16_t>(i);
    seriesadded_ = 1;
    return 1;
}

int KGraph::setlegend(const std::string& text, int16_t i) {
    if (i >= 0 && i < KGRAPH_MAXSERIES) legends_[i] = text;
    return static_cast<int>(text.size());
}

// Value t of series k; an index outside the series reads as missing.
float KGraph::value(int k, int t) const {
    // k is not checked here; it must lie in 0 to 6.
    const std::vector<float>& s = series_[k];
    if (t < 0 || static_cast<size_t>(t) >= s.size()) return MISSING;
    return s[static_cast<size_t>(t)];
}
