// The graph object and its drawing with fixed text metrics (every character
// em / 2 wide, a line em high). With the graph font at its default and no
// subtitle or axis title the numbers below follow by hand:
//   title font 45 pt = 60 units: th 60, ytop = 60 x 1.7 = 102
//   label font 25 pt = 33 units: tp 33, half 16.5, bottom = 1125 - 99 = 1026
//   vx 5, a = 1495; N observations: dx = 1494 / N, off = (1495 - dx N) / 2
// Expected lines were worked out from those and the drawing's rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "graphs/tests/graphkit.h"
#include "graphs/wmf.h"

namespace {

std::string readfile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string textline(int x, int y, const std::string& t) {
    return "text " + std::to_string(x) + " " + std::to_string(y) + " \"" + t + "\"";
}

TEST(KGraph, NewGraphDrawsNothing) {
    RecordingHost h;
    GraphEnv env;
    KGraph k;
    const FixedMeasurer fixed;
    PictureCanvas cv(fixed);
    EXPECT_EQ(k.draw(GRAPHFORM_COLOR, cv, 'n', 'n', 'n', 0), -1);
    EXPECT_EQ(k.status(), -1);
    EXPECT_TRUE(cv.finish()->empty());
}

TEST(KGraph, SeriesAndLegends) {
    KGraph k;
    std::vector<float> v(MAXOBS, 1.0f);
    for (int i = 0; i < 7; ++i) {
        v[0] = static_cast<float>(i);
        EXPECT_EQ(k.addseries("s" + std::to_string(i), year(1960), v.data(), MAXOBS), 1);
    }
    v[0] = 99;
    EXPECT_EQ(k.addseries("eighth", year(1960), v.data(), MAXOBS), -2);
    ASSERT_EQ(k.nseries(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(k.series(i)[0], static_cast<float>(i));
        EXPECT_EQ(k.legendtext(i), "s" + std::to_string(i));
    }
    EXPECT_EQ(k.setlegend("second", 1), 6);
    EXPECT_EQ(k.legendtext(0), "s0");
    EXPECT_EQ(k.legendtext(1), "second");
    EXPECT_EQ(k.legendtext(2), "s2");
}

TEST(LineStyles, StartValues) {
    GraphEnv env;
    linestyles[2] = LineStyle{1, 7, 0, 3, 'b', 0.3f, 0.4f};
    initgraphstate();
    const LineStyle& s = linestyles[2];
    EXPECT_EQ(s.color, 0xFF0000);
    EXPECT_EQ(s.penstyle, PEN_DASH);
    EXPECT_EQ(s.mark, 's');
    EXPECT_EQ(s.width, 2);
    EXPECT_EQ(s.left, 0.0f);
    EXPECT_EQ(s.right, 1.0f);
    EXPECT_EQ(graphbackcolor, 0xFFFFFF);
}

// The whole picture of one graph, checked line by line against the rules:
// vrange 0 50 100 over 1971-2000 (dx 49.8, x0 5.5, scale 9.24), one series
// 10, 20, 30 from 1971.
TEST(KGraph, GoldenDumpOfAFixedRangeGraph) {
    RecordingHost h;
    GraphEnv env;
    GraphSpec g;
    g.title = "T";
    g.vr = {0, 50, 100};
    g.series.push_back({"x", annualseries(1971, {10, 20, 30})});
    Drawn d = drawgraph(g);
    EXPECT_EQ(d.status, KGRAPH_READY);
    EXPECT_EQ(d.dump, readfile(KUVO_SOURCE_DIR "/graphs/tests/golden/vrange3.dump"));
}

bool hastext(const Drawn& d, const std::string& t) { return d.dump.find(" \"" + t + "\"\n") != std::string::npos; }

struct EdgeCase {
    const char* name;
    GraphSpec spec;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    const char* leftfmt = nullptr;
    const char* rightfmt = nullptr;
};

GraphSpec twoseries(char m, std::vector<float> second) {
    GraphSpec g;
    g.title = "T";
    g.m = m;
    g.series.push_back({"a", annualseries(1971, {1, 2, 3, 4, 5})});
    g.series.push_back({"b", annualseries(1971, second)});
    return g;
}

GraphSpec years(int first, int last) {
    GraphSpec g;
    g.title = "T";
    g.first = first;
    g.last = last;
    g.series.push_back({"x", annualseries(1960, {1, 2, 3})});
    return g;
}

GraphSpec legendsetting(char c) {
    GraphSpec g = years(1971, 2000);
    g.legend = c;
    return g;
}

// 1971-1988: 18 observations, dx 83, x0 5.5, points at 47 + 83 k; vrange 0
// 924 gives scale 1, so a value v stands at 1026 - v.
GraphSpec exact(std::vector<float> v) {
    GraphSpec g;
    g.title = "T";
    g.first = 1971;
    g.last = 1988;
    g.vr = {0, 924};
    g.series.push_back({"x", annualseries(1971, v)});
    return g;
}

GraphSpec scatter(std::vector<float> horizontal) {
    GraphSpec g = years(1971, 2000);
    g.s = 'y';
    g.series[0].second = annualseries(1971, {1, 2, 3});
    g.series.push_back({"h", annualseries(1971, horizontal)});
    return g;
}

std::vector<float> withgaps() {
    std::vector<float> v(18, 462.0f);
    v[1975 - 1971] = MISSING;
    v[1984 - 1971] = MISSING;
    return v;
}

std::vector<EdgeCase> edgecases() {
    std::vector<EdgeCase> c;
    // One common scale 1..90: labels at ytop + half + 1, ym and bottom - 1 - half - tl.
    c.push_back({"one scale", twoseries('n', {20, 40, 60, 80, 90}),
                 {textline(29, 119, " 90.0"), textline(29, 564, " 45.5"), textline(29, 981, "  1.0")},
                 {},
                 "%5.1f",
                 "%5.1f"});
    // Own scales: left 1..5, right 20..90 right-aligned at xr - 64 - 18 - 1.
    c.push_back({"multi-axis",
                 twoseries('y', {20, 40, 60, 80, 90}),
                 {textline(29, 119, " 5.00"), textline(29, 564, " 3.00"), textline(29, 981, " 1.00"),
                  textline(1416, 119, "90.0"), textline(1416, 564, "55.0"), textline(1416, 981, "20.0")},
                 {},
                 "%5.2f",
                 "%4.1f"});
    c.push_back({"multi-axis narrow right", twoseries('y', {20, 21, 22, 23, 25}), {}, {}, "%5.2f", "%4.2f"});
    // 30 years tick by 5, 41 by 10.
    c.push_back({"30 years", years(1970, 2000), {}, {}});
    for (int y = 1970; y <= 2000; y += 5) c.back().present.push_back(std::to_string(y));
    c.back().absent = {"1972", "1971"};
    c.push_back({"41 years", years(1960, 2001), {}, {}});
    for (int y = 1960; y <= 2000; y += 10) c.back().present.push_back(std::to_string(y));
    c.back().absent = {"1965", "1985"};
    // Legend 'n': the box reaches 1125 - 49.5; another letter: no legend, bottom 1026.
    c.push_back({"legend n", legendsetting('n'), {"line 5 1075 5 102"}, {" x                "}});
    c.push_back({"legend other", legendsetting('q'), {"line 5 1026 5 102"}, {" x                "}});
    c.push_back({"legend y", legendsetting('y'), {"line 5 1026 5 102", textline(16, 1083, " x                ")}, {}});
    // Forecast mode: the gap after 1980 is bridged (1985 back to 1983); the
    // one before it breaks the line (1976 does not reach back to 1974).
    {
        GraphSpec g = exact(withgaps());
        g.middle = 1980;
        g.forecast = 1;
        c.push_back({"forecast", g, {"line 1209 564 1043 564", "line 130 564 47 564"}, {"line 462 564 296 564"}});
        g.forecast = 0;
        c.push_back({"test mode", g, {"line 130 564 47 564"}, {"line 1209 564 1043 564", "line 462 564 296 564"}});
    }
    // Equal bounds: scale 0, the series runs along the bottom.
    {
        GraphSpec g = years(1971, 2000);
        g.series[0].second = annualseries(1971, {5, 5, 5});
        c.push_back({"flat series", g, {"line 80 1026 30 1026", "pixel 30 1026 0000ff"}, {}, "%5.2f"});
    }
    // A series with no value in the graph draws no line and no mark.
    {
        GraphSpec g = years(1971, 2000);
        g.legend = 'n';
        g.series.push_back({"none", annualseries(1960, {})});
        c.push_back({"all missing", g, {}, {"pen ff0000", " ff0000\n"}});
    }
    // Logarithmic: the labels show levels (exp of the bounds), the middle one
    // at 0.58 ytop + 0.42 bottom = 490.
    {
        GraphSpec g = years(1971, 2000);
        g.l = 'y';
        g.series[0].second = annualseries(1971, {std::log(10.0f), std::log(100.0f)});
        c.push_back({"log levels",
                     g,
                     {textline(29, 119, "100.00"), textline(29, 490, "55.00"), textline(29, 981, "10.00")},
                     {},
                     "%5.2f"});
    }
    // Scatter: x0 = 5 + 12 = 17, xr = 1488; a horizontal variable over -10..10
    // (scale 1471 / 20) gets a zero line at 17 + 10 x 73.55 = 752.5.
    c.push_back({"scatter across zero", scatter({-10, 0, 10}), {"line 752 102 752 1026"}, {}, "%5.2f", "%.1f"});
    // A title of exactly 89 characters stands whole; a longer one is cut there.
    // Too wide for the picture even in the subtitle's 32 pt (43 units, 21 a
    // character, 70 in the room of 1500 - 12), the word is broken after 70
    // characters; the lines stack from the full-size title's top, 76 - 60.
    {
        GraphSpec g = years(1971, 2000);
        g.title = std::string(89, 'a');
        g.subtitle = "sub";
        c.push_back({"title of 89",
                     g,
                     {textline(750, 59, std::string(70, 'a')), textline(750, 102, std::string(19, 'a')),
                      textline(750, 145, "sub")},
                     {}});
        g.title = std::string(89, 'b') + "cut";
        c.push_back(
            {"title of 92", g, {textline(750, 59, std::string(70, 'b')), textline(750, 102, std::string(19, 'b'))}, {}});
    }
    return c;
}

TEST(KGraph, EdgeCasesOfTheDrawing) {
    for (const EdgeCase& e : edgecases()) {
        SCOPED_TRACE(e.name);
        RecordingHost h;
        GraphEnv env;
        Drawn d = drawgraph(e.spec);
        EXPECT_EQ(d.status, KGRAPH_READY);
        for (const std::string& p : e.present) {
            if (p.find(' ') == std::string::npos) {
                EXPECT_TRUE(hastext(d, p)) << "missing text " << p;
            } else {
                EXPECT_TRUE(d.has(p)) << "missing " << p;
            }
        }
        for (const std::string& a : e.absent) {
            if (a.find(' ') == std::string::npos) {
                EXPECT_FALSE(hastext(d, a)) << "unwanted text " << a;
            } else {
                EXPECT_EQ(d.dump.find(a), std::string::npos) << "unwanted " << a;
            }
        }
        if (e.leftfmt) {
            EXPECT_EQ(d.leftfmt, e.leftfmt);
        }
        if (e.rightfmt) {
            EXPECT_EQ(d.rightfmt, e.rightfmt);
        }
        EXPECT_EQ(h.text(), "");
    }
}

// Lines that run from the top of the box to its bottom (or back).
std::vector<int> verticals(const Drawn& d) {
    std::vector<int> xs;
    std::istringstream in(d.dump);
    for (std::string l; std::getline(in, l);) {
        int x1, y1, x2, y2;
        if (std::sscanf(l.c_str(), "line %d %d %d %d", &x1, &y1, &x2, &y2) == 4 && x1 == x2 &&
            std::min(y1, y2) == 102 && std::max(y1, y2) == 1026)
            xs.push_back(x1);
    }
    std::sort(xs.begin(), xs.end());
    return xs;
}

TEST(KGraph, ScatterZeroLineOnlyWhenTheHorizontalValuesSpanZero) {
    RecordingHost h;
    GraphEnv env;
    EXPECT_EQ(verticals(drawgraph(scatter({-10, 0, 10}))), (std::vector<int>{17, 752, 1488}));
    EXPECT_EQ(verticals(drawgraph(scatter({-20, -15, -10}))), (std::vector<int>{17, 1488}));
}

TEST(KGraph, MarksAndLineWidths) {
    RecordingHost h;
    GraphEnv env;
    // Width 0 with squares: squares of 6 x 9 round each point, no joining line.
    linestyles[1] = LineStyle{0x0000FF, 0, PEN_SOLID, 0, 's', 0, 1};
    Drawn sq = drawgraph(exact({462, 462, 462}));
    for (const char* l : {"line 41 555 53 555", "line 53 555 53 573", "line 53 573 41 573", "line 41 573 41 555",
                          "line 124 555 136 555"})
        EXPECT_TRUE(sq.has(l)) << l;
    EXPECT_FALSE(sq.has("line 130 564 47 564"));
    // Width 3 enlarges the marks by half: a plus of 9 x 13.5 at (47, 564).
    linestyles[1] = LineStyle{0x0000FF, 3, PEN_SOLID, 0, '+', 0, 1};
    Drawn plus = drawgraph(exact({462, 462}));
    EXPECT_TRUE(plus.has("line 56 564 38 564"));
    EXPECT_TRUE(plus.has("line 47 577 47 550"));
    EXPECT_TRUE(plus.has("line 130 564 47 564"));
    // Bars over the middle half of each slot (slot 1971 from 5.5, 83 wide) down
    // to the bottom; long time marks reach 13 below it; the legend shows a bar
    // of the slot width at x = 6 + 5.5 and moves its text 55 right.
    linestyles[1] = LineStyle{0x0000FF, 2, PEN_SOLID, BRUSH_CROSS, 'b', 0.25f, 0.75f};
    Drawn bars = drawgraph(exact({462, 462}));
    EXPECT_TRUE(bars.has("brush 0000ff cross"));
    EXPECT_TRUE(bars.has("rect 26 564 67 1026"));
    EXPECT_TRUE(bars.has("rect 109 564 150 1026"));
    EXPECT_TRUE(bars.has("line 337 1039 337 999"));
    EXPECT_TRUE(bars.has("rect 32 1092 73 1125"));
    EXPECT_TRUE(bars.has(textline(66, 1083, " x                ")));
}

TEST(KGraph, ArrowMarksAtEveryPointAfterTheFirst) {
    RecordingHost h;
    GraphEnv env;
    linestyles[1] = LineStyle{0x0000FF, 2, PEN_SOLID, 0, '>', 0, 1};
    std::vector<float> v(18, 462.0f);
    v[2] = MISSING;  // 1973
    Drawn d = drawgraph(exact(v));
    // Barbs end on each tip: 17 arrows (1972 to 1988), the one at 1973 at its
    // clamped place on the bottom.
    size_t barbs = 0;
    std::istringstream in(d.dump);
    for (std::string l; std::getline(in, l);) {
        int x1, y1, x2, y2;
        if (std::sscanf(l.c_str(), "line %d %d %d %d", &x1, &y1, &x2, &y2) == 4 && (x2 - 47) % 83 == 0 &&
            (y2 == 564 || y2 == 1026) && !(x1 == x2 && y1 == y2) && std::abs(x1 - x2) <= 31 &&
            std::abs(y1 - y2) <= 41)
            ++barbs;
    }
    EXPECT_EQ(barbs, 34u);
    // The horizontal arrow from 1971 to 1972, by hand: u = (-1, 0), barbs at
    // +-22.5 degrees, 0.08 of a 4 x 3 frame: (130 - 27.71 + 0.5, 564 +- 11.49 + 0.5).
    EXPECT_TRUE(d.has("line 102 575 130 564"));
    EXPECT_TRUE(d.has("line 102 553 130 564"));
    // The clamped missing point gets its arrow too, from the point before it.
    EXPECT_NE(d.dump.find(" 213 1026\n"), std::string::npos);
}

TEST(KGraph, LogarithmicRangeTooLow) {
    RecordingHost h;
    GraphEnv env;
    GraphSpec g = years(1971, 2000);
    g.l = 'y';
    g.vr = {1e-40f, 5};
    Drawn d = drawgraph(g);
    EXPECT_EQ(d.status, -1);
    EXPECT_EQ(h.text(), "Value in vertical range is too low (0.000000).\n");
    ASSERT_EQ(h.boxes.size(), 1u);
    EXPECT_EQ(h.boxes[0], "K Message: Value in vertical range is too low.");
    EXPECT_TRUE(d.pic->empty());
}

TEST(KGraph, FirstObservationBeforeTheWorkspace) {
    RecordingHost h;
    GraphEnv env;
    Drawn d = drawgraph(years(1950, 2000));
    EXPECT_EQ(d.status, -1);
    EXPECT_EQ(h.text(), "Error:  first observation preceeds start of workspace bank.\n");
    EXPECT_TRUE(d.pic->empty());
}

// Graph dates or a range beyond the 1999 values of a series stop at the last
// value; a series shorter than the range reads as missing beyond its end.
TEST(KGraph, DatesBeyondTheSeriesStopAtTheLastValue) {
    RecordingHost h;
    GraphEnv env;
    GraphSpec g = years(1971, 4000);
    Drawn d = drawgraph(g);
    EXPECT_EQ(d.status, KGRAPH_READY);
    EXPECT_EQ(h.text(), "");

    KGraph k;
    std::vector<float> shortseries = {1, 2, 3};
    k.addseries("s", year(1960), shortseries.data(), 3);
    k.setobsrange(0, 0, 2500);
    const FixedMeasurer fixed;
    PictureCanvas cv(fixed);
    EXPECT_EQ(k.draw(GRAPHFORM_COLOR, cv, 'n', 'n', 'n', 0), KGRAPH_READY);
    EXPECT_FALSE(k.obsrangeflag());
    // The range runs 0 to 1998: 1999 slots, and the index labels stop at 1998's step.
    std::string dump = cv.finish()->dump();
    EXPECT_NE(dump.find("\"1950\""), std::string::npos);
    EXPECT_EQ(dump.find("\"2000\""), std::string::npos);
}

TEST(KGraph, Annotations) {
    RecordingHost h;
    GraphEnv env;
    anntexts[0] = AnnText{" Peak", 0, 0};
    annlines[0] = AnnLine{0, 1, 1, 0, 0};
    nanntexts = nannlines = 1;
    // Box of the exact graph: x0 5.5, xr 1499.5, ytop 102, bottom 1026.
    Drawn d = drawgraph(exact({462}));
    EXPECT_TRUE(d.has(textline(5, 102, " Peak")));
    EXPECT_TRUE(d.has("line 5 1026 1499 102"));
    EXPECT_EQ(nanntexts, 0);
    EXPECT_EQ(nannlines, 0);
    Drawn again = drawgraph(exact({462}));
    EXPECT_FALSE(hastext(again, " Peak"));
    EXPECT_FALSE(again.has("line 5 1026 1499 102"));
}

// Titles too wide for the picture: smaller type first, then wrapped lines,
// all inside the picture and clear of the value labels at the top of the axes.
struct LongTitle {
    const char* name;
    GraphSpec spec;
    size_t lines;  // title and subtitle lines written
    bool smaller;  // the title is set below its 45 pt (60 units)
};

std::vector<LongTitle> longtitles() {
    std::vector<LongTitle> c;
    const std::string t55 = "Real gross domestic product and consumption, 1990-2010";
    const std::string t89 = "Real gross domestic product, private consumption and investment of the United States 1990";
    const std::string s80 = "Annual data in billions of chained 2017 dollars, seasonally adjusted, annual rates";
    {
        GraphSpec g = years(1971, 2000);
        g.title = t55;  // 1650 units at 45 pt; 41 pt (55 units) makes 55 x 27 = 1485
        c.push_back({"one line in smaller type", g, 1, true});
        g.vaxlab = 'o';
        g.vr = {0, 50, 100};
        c.push_back({"outside labels above the box", g, 1, true});
        g.title = t89;
        g.subtitle = s80.substr(0, 80);
        c.push_back({"both wrapped", g, 3, true});  // the subtitle fits in 25 pt
        g.vaxtitle = "Billions";
        g.title = std::string(89, 'w');
        c.push_back({"one long word and an axis title", g, 3, true});
    }
    {
        GraphSpec g = years(1971, 2000);
        g.title = "Short";
        g.subtitle = s80.substr(0, 80);
        c.push_back({"subtitle alone too wide", g, 2, false});
        // 68 characters of 21 units fit, but reach over the label above the box.
        g.subtitle = s80.substr(0, 68);
        g.vaxlab = 'o';
        g.vr = {0, 50, 100};
        c.push_back({"wide subtitle over the outside label", g, 2, false});
    }
    {
        GraphSpec g = twoseries('y', {20, 40, 60, 90, 70});
        g.title = t89;
        g.vaxlab = 'o';
        c.push_back({"multi-axis", g, 2, true});
    }
    return c;
}

void checkheads(const std::vector<TextBox>& boxes, const GraphSpec& g, size_t lines, bool smaller) {
    std::string words, want = g.title + g.subtitle;
    size_t heads = 0;
    const TextBox top = toplabel(boxes);
    ASSERT_FALSE(top.text.empty());
    for (const TextBox& b : boxes) {
        if (!b.head || b.text.empty()) continue;
        ++heads;
        words += b.text;
        EXPECT_GE(b.left, 0) << b.text;
        EXPECT_LE(b.right, GRAPH_W) << b.text;
        EXPECT_GE(b.top, 0) << b.text;
        // Clear of the top value label: apart sideways, or above it.
        EXPECT_TRUE(b.right <= top.left || top.right <= b.left || b.bottom <= top.top)
            << b.text << " meets the label " << top.text;
        for (const TextBox& o : boxes) {
            if (!o.head && o.align == (ALIGN_BOTTOM | ALIGN_LEFT) && o.top < b.bottom) {
                EXPECT_TRUE(b.right <= o.left || o.right <= b.left) << b.text << " meets " << o.text;
            }
        }
    }
    EXPECT_EQ(heads, lines);
    // Nothing is lost: the lines hold the titles' characters in order.
    std::erase(words, ' ');
    std::erase(want, ' ');
    EXPECT_EQ(words, want);
    const auto first = std::find_if(boxes.begin(), boxes.end(), [](const TextBox& b) { return b.head; });
    ASSERT_NE(first, boxes.end());
    if (smaller) {
        EXPECT_LT(-first->height, 60);
        EXPECT_GE(-first->height, 43);
    } else {
        EXPECT_EQ(first->height, -60);
    }
}

TEST(KGraph, LongTitlesFitInsideThePictureClearOfTheTopLabel) {
    for (const LongTitle& c : longtitles()) {
        SCOPED_TRACE(c.name);
        RecordingHost h;
        GraphEnv env;
        Drawn d = drawgraph(c.spec);
        ASSERT_EQ(d.status, KGRAPH_READY);
        checkheads(textboxes(*d.pic), c.spec, c.lines, c.smaller);
        // The same picture back from its metafile.
        FixedMeasurer m;
        const std::string bytes = wmfbytes(*d.pic, m);
        std::string err;
        auto back = wmfpicture(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), err);
        ASSERT_TRUE(back) << err;
        checkheads(textboxes(*back), c.spec, c.lines, c.smaller);
        EXPECT_EQ(h.text(), "");
    }
}

// Every picture above goes through the metafile and comes back the same.
TEST(KGraph, MetafileRoundTripOfEveryCase) {
    RecordingHost h;
    GraphEnv env;
    std::vector<GraphSpec> specs;
    for (const EdgeCase& e : edgecases()) specs.push_back(e.spec);
    GraphSpec g;
    g.title = "Title";
    g.subtitle = "Sub";
    g.vaxtitle = "Axis";
    g.vaxlab = 'o';
    g.vr = {0, 50, 100};
    g.series.push_back({"x", annualseries(1971, {10, 20, 30})});
    specs.push_back(g);
    FixedMeasurer m;
    for (const GraphSpec& s : specs) {
        Drawn d = drawgraph(s);
        std::string bytes = wmfbytes(*d.pic, m);
        EXPECT_EQ(bytes, wmfbytes(*d.pic, m));  // deterministic
        std::string err;
        auto back = wmfpicture(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), err);
        ASSERT_TRUE(back) << err;
        EXPECT_EQ(back->dump(), d.dump);
    }
}

}  // namespace
