// Borders of a block: which edge, its weight, its line style, its colour, or
// cleared. The words are the xl border command's; the numbers are the
// spreadsheet's border index, weight and line-style constants.
#include <strings.h>

#include <cstring>
#include <iterator>

#include "lang/output.h"
#include "spreadsheet/excel.h"

namespace {

struct Word {
    const char* word;
    int value;
};

constexpr Word edges[] = {
    {"diagonaldown", 5}, {"diagonald", 5}, {"diagonalup", 6}, {"diagonalu", 6},
    {"left", 7}, {"top", 8}, {"bottom", 9}, {"right", 10},
    {"insidevertical", 11}, {"insidev", 11}, {"insidehorizontal", 12}, {"insideh", 12},
    {"border", 0},
};
constexpr Word weights[] = {{"hairline", 1}, {"thin", 2}, {"medium", -4138}, {"thick", 4}};
constexpr Word styles[] = {
    {"continuous", 1}, {"dash", -4115}, {"dashdot", 4}, {"dashdotdot", 5}, {"dot", -4118},
    {"double", -4119}, {"slantdashdot", 13}, {"linestylenone", -4142}, {"none", -4142},
};

// The value of a whole word in any letter case, or false.
template <size_t N>
bool lookup(const Word (&table)[N], const std::string& w, int& value) {
    for (const Word& t : table)
        if (strcasecmp(w.c_str(), t.word) == 0) {
            value = t.value;
            return true;
        }
    return false;
}

bool startsWith(const std::string& w, const char* head) { return w.compare(0, std::strlen(head), head) == 0; }

}  // namespace

bool Excel::isBorderEdge(const std::string& w) {
    return startsWith(w, "diagonald") || startsWith(w, "diagonalu") || startsWith(w, "insideh") ||
           startsWith(w, "insidev") || w == "bottom" || w == "top" || w == "left" || w == "right" || w == "border";
}

bool Excel::isBorderWeight(const std::string& w) {
    return startsWith(w, "hair") || w == "thick" || w == "thin" || w == "medium";
}

bool Excel::isBorderLineStyle(const std::string& w) {
    for (const char* s : {"continuous", "dash", "dot", "double", "slantdashdot", "linestylenone", "dashdot", "dashdotdot"})
        if (w == s) return true;
    return false;
}

int Excel::CellBorder(const std::string& c1, int r1, const std::string& c2, int r2, const XLBorderSetting& s) {
    if (!hasWorksheet || worksheet == 0) return -1;
    try {
        CellBlock b;
        range(c1, r1, c2, r2, b);
        int edge = 0;
        if (!s.edge.empty() && !lookup(edges, s.edge, edge)) return -1;
        SheetBackend& app = *application;
        int v = 0;
        if (!s.weight.empty()) {
            if (!lookup(weights, s.weight, v)) return -1;
            app.setBorder(b, edge, SheetBackend::BorderWeight, v);
        }
        if (!s.lineStyle.empty()) {
            if (!lookup(styles, s.lineStyle, v)) return -1;
            app.setBorder(b, edge, SheetBackend::BorderStyle, v);
        }
        if (s.hasColor()) app.setBorder(b, edge, SheetBackend::BorderColor, s.color);
        if (!s.clear.empty()) {
            if (strcasecmp(s.clear.c_str(), "clear") != 0) return -1;
            app.setBorder(b, edge, SheetBackend::BorderStyle, -4142);
        }
        // An edge named with nothing to put on it asks for a line there: a
        // thin one, the office's own line, rather than none and no word.
        if (!s.edge.empty() && s.weight.empty() && s.lineStyle.empty() && !s.hasColor() && s.clear.empty())
            app.setBorder(b, edge, SheetBackend::BorderWeight, 2);
        return 0;
    } catch (const std::exception&) {
        rprintf("Error:  in Excel::CellBorder().\n");
        return -1;
    }
}
