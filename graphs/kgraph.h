// KGraph: one graph as the graph command assembles it (texts and options,
// up to seven series with legends and start dates, graph dates or an
// observation range, fixed axis values) and its drawing onto a canvas of
// 1500 x 1125 units. A KGraph lives for one graph command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphs/picture.h"
#include "series/kdate.h"

constexpr int KGRAPH_MAXSERIES = 7;
constexpr size_t KGRAPH_MAXTITLE = 89;
constexpr int KGRAPH_MAXRANGE = 10;
// Status of a graph that can be drawn.
constexpr int16_t KGRAPH_READY = 32;

class KGraph {
public:
    KGraph();
    ~KGraph() = default;
    KGraph(const KGraph&) = delete;
    KGraph& operator=(const KGraph&) = delete;

    int setoptions(const std::string& title, const std::string& subtitle, const std::string& vaxtitle,
                   char legend, char vaxlab, char datelabels, int vcount, int hcount, const float* vrange,
                   const float* hrange);
    int clear();
    int setdates(KDate seriesstart, KDate first, KDate middle, KDate last, char style);
    int setobsrange(int16_t first, int16_t middle, int16_t last);
    // 1 added; -2 when seven series are held already (nothing stored); -1 out of memory.
    int addseries(const std::string& name, KDate start, const float* values, int16_t n);
    int setlegend(const std::string& text, int16_t i);
    KDate startdate(int i) const { return starts_[i]; }

    // Draws the graph; returns -1 when nothing could be drawn, else the status (32).
    // formcolor is the graph window's colour, which becomes the background.
    int16_t draw(int32_t formcolor, Canvas& canvas, char m, char l, char s, int forecast);

    // What the tests and the graph command look at.
    int16_t status() const { return status_; }
    int nseries() const { return lastseries_ + 1; }
    const std::string& legendtext(int i) const { return legends_[i]; }
    const std::vector<float>& series(int i) const { return series_[i]; }
    const std::string& leftformat() const { return leftfmt_; }
    const std::string& rightformat() const { return rightfmt_; }
    bool obsrangeflag() const { return obsrange_ != 0; }

private:
    void drawbar(Canvas& cv, int k, double width, double x, double y, double base);
    void drawmark(Canvas& cv, int k, int y, int x, double hx, double hy);
    float value(int k, int t) const;

    int16_t status_ = KGRAPH_READY;
    char datestyle_ = '4';
    std::string title_, subtitle_, vaxtitle_;
    std::string leftfmt_, rightfmt_;
    int16_t seriesadded_ = 0, datesset_ = 0;
    std::string legends_[KGRAPH_MAXSERIES];
    KDate starts_[KGRAPH_MAXSERIES];
    std::vector<float> series_[KGRAPH_MAXSERIES];
    int16_t lastseries_ = -1;
    KDate seriesstart_, first_, middle_, last_;
    int16_t obsrange_ = 0;
    int16_t firstobs_ = 0, middleobs_ = 0, lastobs_ = 0;
    int8_t vcount_ = 0, hcount_ = 0;
    float vr_[KGRAPH_MAXRANGE] = {}, hr_[KGRAPH_MAXRANGE] = {};
    char legend_ = 'y', datelabels_ = 'y', vaxlab_ = 'i';
};

// The drawing helpers that need no graph.
void drawarrowmark(Canvas& cv, int x1, int y1, int x2, int y2, double w, double h);
void drawgridcross(Canvas& cv, int x, int y, int hx, int hy);
void drawlabel(Canvas& cv, const std::string& text, int x, int y);
void rotatedtext(Canvas& cv, int x, int y, const std::string& text, int height, const std::string& face,
                 uint32_t align);
// The two barbs of an arrowhead at (x2, y2) for the segment from (x1, y1) in a
// frame fw x fh, drawn from each barb end to the tip.
void drawbarbs(Canvas& cv, int x1, int y1, int x2, int y2, double fw, double fh);

// A floating canvas position as an integer coordinate: truncated toward zero,
// and kept within reach of the canvas so that no value (a scale gone huge, a
// value far outside a fixed range) can overflow the conversion.
int tocoord(double v);
