// Owner of the graph colours, the graph font and the graphs kept between commands.
#include "graphs/graphstate.h"

#include "lang/output.h"

// Keeps the graph settings and pictures as globals that last from one command to the next;
// initgraphstate resets the colours and line styles and leaves the font, pictures and file name
// alone.
int32_t graphbackcolor = 0xFFFFFF;
int32_t graphaxiscolor = 0x000000;
int32_t graphannotcolor = 0x000000;
GraphFont graphfont;
std::unique_ptr<Picture> curgraph;
char graphshift = 'n';
std::unique_ptr<Picture> shiftgraph1;
std::unique_ptr<Picture> shiftgraph2;
std::string graphname;
int graphnumber = 0;

void initgraphstate() {
    graphbackcolor = 0xFFFFFF;
    graphaxiscolor = 0x000000;
    graphannotcolor = 0x000000;
    initLineStyles();
}

void applyLineStyle(Canvas& canvas, const LineStyle& style) {
    canvas.setpen(style.color, style.width, style.penstyle);
}

std::string savedgraphname() {
    // With the root "us", counter 0 gives us.wmf and counter 3 gives us3.wmf.
    if (graphnumber == 0) return kformat("%s.wmf", graphname.c_str());
    return kformat("%s%d.wmf", graphname.c_str(), graphnumber);
}
