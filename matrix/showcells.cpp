// The show grid's cell texts, the copy and paste texts of the grid windows,
// the reading of typed numbers and the save of the grid into its VAM file.
#include "matrix/showcells.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "lang/output.h"
#include "matrix/vamfile.h"
#include "matrix/vamshow.h"
#include "series/workspace.h"

namespace {
constexpr size_t kTitleMax = 50;

std::string celldate(const KDate& d) { return d.text('4'); }

// Titles are numbered from 1 while the vector counts from 0. An index outside the list gives null,
// which titletext turns into an empty cell, so a list shorter than the grid is harmless.
const std::string* titleat(const std::vector<std::string>& list, int i) {
    return i >= 1 && i <= static_cast<int>(list.size()) ? &list[static_cast<size_t>(i - 1)] : nullptr;
}

std::string titletext(const std::vector<std::string>& list, int i, bool islong) {
    const std::string* t = titleat(list, i);
    if (!t) return {};
    return islong ? longtitle(*t) : shorttitle(*t);
}
}  // namespace

// Takes what stands before the first semicolon, cut to 50 characters: "GDP;Gross product" gives
// "GDP". Without a semicolon find returns npos, so the minimum is the 50-character limit.
std::string shorttitle(const std::string& title) {
    const size_t semi = title.find(';');
    return title.substr(0, std::min(semi, kTitleMax));
}

// Takes what follows the first semicolon, and falls back to the short form's text when there is
// none. A title ending in its only semicolon gives an empty string.
std::string longtitle(const std::string& title) {
    const size_t semi = title.find(';');
    if (semi == std::string::npos) return title.substr(0, kTitleMax);
    return title.substr(semi + 1, kTitleMax);
}

// Maps a grid cell to line t and column c of the values, both from 1. View 'y' runs lines
// downwards below two heading rows; the other views are transposed, with lines running to the
// right. Row 5, column 4 is t = 4, c = 3 in view 'y' but t = 3, c = 5 otherwise. On false, t and c
// may already have been overwritten, so use them only after true.
bool showvaluecell(const ShowGrid& g, int row, int col, int& t, int& c) {
    if (col < 2 || row < g.fixedrows) return false;
    if (g.view == 'y') {
        t = row - 1;
        c = col - 1;
    } else {
        t = col - 1;
        c = row;
    }
    return t >= 1 && t <= g.lines && c >= 1 && c <= g.width;
}

std::string showcelltext(const ShowGrid& g, int row, int col, int decimals, bool islong) {
    if (row < 0 || col < 0 || row >= g.rowcount || col >= g.colcount) return {};
    if (g.view == 'y') {
        if (col == 0) return row >= 2 ? std::to_string(row - 1) : std::string();
        if (col == 1) {
            if (row == 0) return g.entry;
            if (row == 1) return celldate(g.linedate);
            return titletext(g.rowtitles, row - 1, islong);
        }
        if (row == 0) return std::to_string(col - 1);
        if (row == 1) return titletext(g.coltitles, col - 1, islong);
    } else {
        if (row == 0) {
            if (col == 0) return {};
            if (col == 1) {
                if (g.view == 'r') return kformat("%s r%d", g.entry.c_str(), static_cast<int>(g.line));
                if (g.view == 'c') return kformat("%s c%d", g.entry.c_str(), static_cast<int>(g.line));
                return g.entry;
            }
            // Columns 0 and 1 hold the number and the title, so column 2 carries the bank's first
            // date.
            return g.bank ? celldate(g.bank->firstkdate() + (col - 2)) : std::string();
        }
        if (col == 0) return std::to_string(row);
        if (col == 1) return titletext(g.rowtitles, row, islong);
    }
    int t = 0, c = 0;
    if (!showvaluecell(g, row, col, t, c)) return {};
    return kformat("%10.*f", decimals, static_cast<double>(g.value(t, c)));
}

// Pads the exponent to four digits whatever number of them the C library prints: 1234.5 is
// formatted as 1.234500E+03 and becomes 1.234500E+0003.
std::string scientific7(double v) {
    std::string s = kformat("%.6E", v);
    const size_t e = s.find('E');
    if (e == std::string::npos || e + 2 > s.size()) return s;  // INF, NAN
    const std::string digits = s.substr(e + 2);
    if (digits.size() < 4) s.replace(e + 2, digits.size(), std::string(4 - digits.size(), '0') + digits);
    return s;
}

std::string_view trimblanks(std::string_view s) {
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Accepts the text only if the whole of it, blanks trimmed, is a number: "5.", ".5" and "-1e3"
// pass, while ".", "1e" and "12x" fail. v is written only on success.
bool readnumber(std::string_view text, double& v) {
    const std::string_view t = trimblanks(text);
    // Digits, at most one point, an optional sign and exponent: the words
    // "inf" and "nan" that the C reader also takes are not numbers here.
    size_t i = 0, n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
    size_t digits = 0;
    while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) ++i;
        size_t ed = 0;
        while (i < n && t[i] >= '0' && t[i] <= '9') ++i, ++ed;
        if (ed == 0) return false;
    }
    if (i != n) return false;
    // strtod needs a terminating null, which a string_view does not guarantee, hence the copy.
    const std::string s(t);
    v = std::strtod(s.c_str(), nullptr);
    return true;
}

std::string copiedtext(const std::string& caption, int top, int left, int bottom, int right, const CopyOptions& o,
                       const std::function<std::string(int, int, bool)>& cell) {
    std::string out;
    if (o.title) out += caption + "\n";
    // The option fixedrows widens the block to the left, taking in the heading columns; fixedcols
    // widens it upwards to the heading rows.
    if (o.fixedrows) left = 0;
    if (o.fixedcols) top = 0;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            out += trimblanks(cell(r, c, o.scientific));
            out += '\t';
        }
        // The tab after the row's last cell becomes the carriage return of the line end.
        if (!out.empty() && out.back() == '\t') out.back() = '\r';
        out += '\n';
    }
    // The last line end is dropped, so copying a single cell gives just its text.
    if (out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0) out.resize(out.size() - 2);
    return out;
}

// Splits pasted text into lines and fields: "a, b,,c" gives a, b, an empty field and c. A blank
// line gives an entry without fields, so line positions are kept.
std::vector<std::vector<std::string>> pastefields(std::string_view text) {
    std::vector<std::vector<std::string>> lines;
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        size_t end = i;
        while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
        const std::string_view line = text.substr(i, end - i);
        std::vector<std::string> fields;
        size_t p = 0;
        const auto blank = [&](size_t k) { return k < line.size() && (line[k] == ' ' || line[k] == '\t'); };
        while (blank(p)) ++p;
        while (p < line.size()) {
            std::string f;
            // Quotes protect blanks and commas. A missing closing quote takes the rest of the
            // line, and characters directly after a closing quote join the same field.
            if (line[p] == '"') {
                ++p;
                while (p < line.size() && line[p] != '"') f += line[p++];
                if (p < line.size()) ++p;
            }
            while (p < line.size() && line[p] != ',' && !blank(p)) f += line[p++];
            fields.push_back(std::move(f));
            // One separator: a run of blanks and tabs with at most one comma
            // in it; a second comma starts an empty field.
            while (blank(p)) ++p;
            if (p < line.size() && line[p] == ',') {
                ++p;
                while (blank(p)) ++p;
                // A comma at the end of the line announces one more, empty field, which the loop
                // would not reach: "1," gives two fields.
                if (p == line.size()) fields.emplace_back();
            }
        }
        lines.push_back(std::move(fields));
        // CR LF counts as one line end; otherwise each pair would add an empty line.
        if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ++end;
        i = end + 1;
    }
    return lines;
}

// Returns 0 when saved or when nothing had changed, else -1. A failure leaves changed set, so the
// edits still count as unsaved.
int showsave(ShowGrid& g) {
    if (!g.changed) return 0;
    const char letter = static_cast<char>('a' + g.slot);
    // The range tests must come first, since they guard the index into banktype.
    if (g.slot < 0 || g.slot >= NBANKSLOTS || banktype[g.slot] == ' ') {
        rprintf("Bank %c no longer assigned.  Cannot save changes.\n", letter);
        return -1;
    }
    auto* vam = dynamic_cast<VamFile*>(banks[g.slot]);
    const bool same = banktype[g.slot] == 'v' && vam && vam == g.bank;
    // The bank must still be the very object the grid was filled from. Only then is the view
    // loaded again, and its size is compared after that load, so the copy below stays within both.
    if (!same || vam->loadcmd(g.entry.c_str(), g.view, g.line) != 0 || vam->viewlines() != g.lines ||
        vam->viewwidth() != g.width) {
        rprintf("The bank assigned as %c has changed.  Cannot save changes.\n", letter);
        return -1;
    }
    for (int t = 1; t <= g.lines; ++t)
        for (int c = 1; c <= g.width; ++c) vam->viewat(t, c) = g.value(t, c);
    if (vam->store() != 0) return -1;
    g.changed = false;
    return 0;
}
