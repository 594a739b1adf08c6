// Annotations: texts and lines (with or without an arrowhead) placed on the
// next graph at fractions of its plot box. The anntext and annline commands
// fill two pending tables; the next drawing draws and empties them, so each
// annotation lands on one graph only. smf skips the picture line with which an
// annotation file begins.
#pragma once

#include <string>

#include "lang/cmdtable.h"
#include "graphs/picture.h"

constexpr int MAXANNTEXTS = 10;
constexpr int MAXANNLINES = 80;

struct AnnText {
    std::string text;
    float x = 0, y = 0;  // fractions of the box width and height from its top-left corner
};
struct AnnLine {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    char arrow = 0;  // 1: the line ends in an arrowhead
};

extern AnnText anntexts[MAXANNTEXTS];
extern int nanntexts;
extern AnnLine annlines[MAXANNLINES];
extern int nannlines;

CmdStatus anntextcmd(CmdSource* src, const CmdEntry& e);
CmdStatus annlinecmd(CmdSource* src, const CmdEntry& e);
CmdStatus smfcmd(CmdSource* src, const CmdEntry& e);

// Draw and empty the pending texts and lines inside the box of the given edges.
void drawanntexts(double right, double left, double bottom, double top, Canvas& cv);
void drawannlines(double right, double left, double bottom, double top, Canvas& cv);
void drawarrowhead(int x1, int y1, int x2, int y2, double bottom, double right, Canvas& cv);

// Empties both tables without drawing.
void clearannotations();
