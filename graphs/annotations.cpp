// The annotation tables, their three commands and their drawing.
#include "graphs/annotations.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "lang/output.h"
#include "lang/tokens.h"
#include "graphs/kgraph.h"
#include "lang/savefiles.h"

// Each table is filled from the front, and its count is both the number of pending entries and the
// index of the next free slot. The commands append and the drawing functions read below the count,
// so a count must never pass its table's size.
AnnText anntexts[MAXANNTEXTS];
int nanntexts = 0;
AnnLine annlines[MAXANNLINES];
int nannlines = 0;

namespace {

bool endofread(int c) { return c == '\n' || c == -1 || c == 18 || c == 27; }

// A token that ended the line or the input: nothing more of this command is on
// the line, and reading on would take the next command's words.
bool lineended(int kind) { return kind == TK_EOL || kind == TK_EOF || kind == TK_ABORT; }

const char kTooMany[] = "\nToo many annotations.\n";

// One coordinate: a number with its sign (a word reads as 0, as strtod gives).
// False when the line ended first.
bool readcoord(char* tok, FILE* in, float& out) {
    bool negative = false;
    const int k = getsignedtoken(tok, in, 78, negative);
    if (lineended(k)) return false;
    const double v = std::strtod(tok, nullptr);
    out = static_cast<float>(negative ? -v : v);
    return true;
}
}  // namespace

CmdStatus anntextcmd(CmdSource* src, const CmdEntry&) {
    if (nanntexts >= MAXANNTEXTS) {
        rprintf("%s", kTooMany);
        return CMD_ERR;
    }
    FILE* in = fpof(src);
    AnnText& a = anntexts[nanntexts];
    // The slot is reset first, because a line that ends early leaves the remaining fields as they
    // are and the entry is still counted.
    a = AnnText{};
    char tok[LINEBUF_SIZE];
    bool ended = !readcoord(tok, in, a.x);
    // Once a coordinate has met the line end, neither the next number nor the text may be read,
    // since both would come from the following line.
    if (!ended) ended = !readcoord(tok, in, a.y);
    // The text is everything after the second number, its separating blank included.
    if (!ended)
        for (int c = chop(in); !endofread(c); c = chop(in)) a.text.push_back(static_cast<char>(c));
    // The saved copy keeps three decimals, so 0.12345 is written as 0.123 while the pending entry
    // keeps the value as read.
    if (annsaveflag == 'y' && annsavefp)
        std::fprintf(annsavefp, "anntext %5.3f %5.3f %s\n", static_cast<double>(a.x), static_cast<double>(a.y),
                     a.text.c_str());
    ++nanntexts;
    return CMD_OK;
}

CmdStatus annlinecmd(CmdSource* src, const CmdEntry&) {
    if (nannlines >= MAXANNLINES) {
        rprintf("%s", kTooMany);
        return CMD_ERR;
    }
    FILE* in = fpof(src);
    AnnLine& a = annlines[nannlines];
    a = AnnLine{};
    float* v[4] = {&a.x1, &a.y1, &a.x2, &a.y2};
    char tok[LINEBUF_SIZE];
    bool ended = false;
    for (float* p : v) {
        if (!readcoord(tok, in, *p)) {
            ended = true;
            break;
        }
    }
    if (!ended) {
        // Only a lone > sets the arrowhead; another token here is consumed and the line stays
        // plain.
        int k = gettoken(tok, in, 0, 78);
        if (!lineended(k) && std::strcmp(tok, ">") == 0) a.arrow = 1;
    }
    if (annsaveflag == 'y' && annsavefp) {
        std::fprintf(annsavefp, "annline %5.3f %5.3f %5.3f %5.3f ", static_cast<double>(a.x1),
                     static_cast<double>(a.y1), static_cast<double>(a.x2), static_cast<double>(a.y2));
        std::fputs(a.arrow ? " >\n" : "\n", annsavefp);
    }
    ++nannlines;
    return CMD_OK;
}

CmdStatus smfcmd(CmdSource* src, const CmdEntry&) {
    FILE* in = fpof(src);
    // The name is read off up to the line end and dropped, so that it is not taken for a command.
    for (int c = chop(in); !endofread(c); c = chop(in)) {
    }
    return CMD_OK;
}

void drawanntexts(double right, double left, double bottom, double top, Canvas& cv) {
    for (int i = 0; i < nanntexts; ++i) {
        AnnText& a = anntexts[i];
        // With left 100, right 500 and a.x 0.25, x is 100 + 400 * 0.25 = 200. In y, 0 is the top
        // edge and 1 the bottom.
        int x = tocoord(left + (right - left) * a.x);
        int y = tocoord(top + (bottom - top) * a.y);
        // The point is the lower left corner of the text, which therefore stands above it.
        cv.settextalign(ALIGN_BOTTOM | ALIGN_LEFT);
        cv.textout(x, y, a.text);
        a = AnnText{};
    }
    nanntexts = 0;
}

void drawannlines(double right, double left, double bottom, double top, Canvas& cv) {
    // Only the width is saved and put back; the pen colour is 0 afterwards, whatever it was
    // before.
    int32_t width = cv.penwidth();
    cv.setpencolor(0);
    cv.setpenwidth(2);
    for (int i = 0; i < nannlines; ++i) {
        AnnLine& a = annlines[i];
        int x1 = tocoord(left + (right - left) * a.x1);
        int y1 = tocoord(top + (bottom - top) * a.y1);
        int x2 = tocoord(left + (right - left) * a.x2);
        int y2 = tocoord(top + (bottom - top) * a.y2);
        cv.moveto(x1, y1);
        cv.lineto(x2, y2);
        if (a.arrow) drawarrowhead(x1, y1, x2, y2, bottom, right, cv);
        a = AnnLine{};
    }
    cv.setpencolor(0);
    cv.setpenwidth(width);
    nannlines = 0;
}

// The edges arrive as bottom, right but drawbarbs takes right first, as the horizontal size.
void drawarrowhead(int x1, int y1, int x2, int y2, double bottom, double right, Canvas& cv) {
    drawbarbs(cv, x1, y1, x2, y2, right, bottom);
}

void clearannotations() {
    for (AnnText& a : anntexts) a = AnnText{};
    for (AnnLine& a : annlines) a = AnnLine{};
    nanntexts = nannlines = 0;
}
