// The graph state that outlives one graph: the three graph colours, the graph
// font, the current graph and the two graphs moved aside into the shift
// windows, and the name and counter of saved graphs. The line-style records
// themselves (LineStyle, linestyles, initLineStyles) belong to the option
// globals of the command language, which the line command sets.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lang/options.h"
#include "graphs/picture.h"

// Colours, red + 256 * green + 65536 * blue.
extern int32_t graphbackcolor;   // canvas background; the graph window's colour at each drawing
extern int32_t graphaxiscolor;   // pen colour while the titles are written
extern int32_t graphannotcolor;  // pen colour of the annotations

// The colour of the graph window, which each drawing takes as its background.
constexpr int32_t GRAPHFORM_COLOR = 0xFFFFFF;

// The graph font the user chose (the window's font dialog sets it): name,
// size in points, colour, character set and styles.
struct GraphFont {
    std::string name = "Courier";
    int size = 8;
    int32_t color = 0;
    uint8_t charset = 1;
    bool bold = false, italic = false, underline = false, strikeout = false;
};
extern GraphFont graphfont;

// The current graph and the graphs in Graph Form 1 and 2 (owned; null when none).
extern std::unique_ptr<Picture> curgraph;
extern char graphshift;  // 'y' while curgraph holds a graph the next graph command replaces
extern std::unique_ptr<Picture> shiftgraph1;
extern std::unique_ptr<Picture> shiftgraph2;

constexpr size_t MAXGRAPHNAME = 31;
extern std::string graphname;  // root of saved graph names, at most 31 characters
extern int graphnumber;

// The graph colours at their start values; the line styles to theirs.
void initgraphstate();

// A canvas pen takes the colour, width and pen style of a line style.
void applyLineStyle(Canvas& canvas, const LineStyle& style);

// The file name of a saved graph: "%s.wmf" with graphname when graphnumber is
// 0, else "%s%d.wmf" with graphname and graphnumber.
std::string savedgraphname();
