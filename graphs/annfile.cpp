// The records of annotation files: reading, writing and drawing.
#include "graphs/annfile.h"

#include <charconv>

#include "lang/output.h"
#include "graphs/kgraph.h"
#include "graphs/picture.h"
#include "graphs/textmeasure.h"

namespace {
bool isblank_(char c) { return c == ' '; }

// A decimal number at the start of s, as strtod reads it in the C locale
// (an optional sign, then digits, point and exponent); 0 when there is none.
// used: the characters the number took.
double number(std::string_view s, size_t& used) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    size_t start = i;
    if (i < s.size() && s[i] == '+') ++i;
    double v = 0;
    const char* b = s.data() + i;
    auto r = std::from_chars(b, s.data() + s.size(), v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the sign's infinity or zero, as strtod gives.
        used = static_cast<size_t>(r.ptr - s.data());
        return 0;
    }
    if (r.ec != std::errc() || (start < i && *b == '-')) {
        used = 0;
        return 0;
    }
    used = static_cast<size_t>(r.ptr - s.data());
    return v;
}

double number(std::string_view s) {
    size_t used = 0;
    return number(s, used);
}

// Characters up to (not including) one of stops, or the end; pos moves past
// the stop character, which is given back (-1 at the end).
int readuntil(std::string_view in, size_t& pos, std::string_view stops, std::string& out) {
    out.clear();
    while (pos < in.size()) {
        const char c = in[pos++];
        if (stops.find(c) != std::string_view::npos) return static_cast<unsigned char>(c);
        out.push_back(c);
    }
    return -1;
}

// Truncated toward zero, as the window's points are; the fraction written
// from a whole pixel can read back a hair short of it (775 / 777 gives
// 774.9999999999997), and truncating that would move a line one pixel at
// every repaint.
int pixel(double f, int size) {
    const double v = f * size;
    return tocoord(v < 0 ? v - 1e-7 : v + 1e-7);
}
}  // namespace

std::string stripTabs(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (c != '\t' && c != '\r') s.push_back(c);
    return s;
}

std::string fileBaseName(std::string_view path, bool keepext) {
    // The last character is never taken for a separator, so "dir/" keeps its name.
    if (path.size() > 1) {
        const size_t slash = path.substr(0, path.size() - 1).find_last_of("/\\");
        if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    }
    if (!keepext && path.size() > 1) {
        const size_t dot = path.substr(0, path.size() - 1).find_last_of('.');
        if (dot != std::string_view::npos) path = path.substr(0, dot);
    }
    return std::string(path);
}

void addPictureRecord(std::string& doc, std::string_view name) {
    doc = stripTabs("smf " + fileBaseName(name, true) + "\n");
}

void addTextRecord(std::string& doc, std::string_view text, float x, float y) {
    doc += kformat("anntext %.15g %.15g ", static_cast<double>(x), static_cast<double>(y));
    doc += stripTabs(text);
    doc += '\n';
}

void addLineRecord(std::string& doc, int x1, int y1, int x2, int y2, bool arrow, int w, int h) {
    const double fw = w > 0 ? w : 1, fh = h > 0 ? h : 1;
    doc += kformat("annline %.15g %.15g %.15g %.15g%s\n", x1 / fw, y1 / fh, x2 / fw, y2 / fh, arrow ? ">" : "");
}

AnnRead readAnnotationRecord(std::string_view in, size_t& pos, AnnRecord& rec) {
    while (pos < in.size() && (in[pos] == ' ' || in[pos] == '\t' || in[pos] == '\r' || in[pos] == '\n')) ++pos;
    if (pos >= in.size()) return AnnRead::End;
    std::string word;
    readuntil(in, pos, " ", word);
    word = stripTabs(word);
    while (pos < in.size() && (in[pos] == ' ' || in[pos] == '\t' || in[pos] == '\r')) ++pos;
    rec = AnnRecord{};
    std::string field;
    if (word == "smf") {
        readuntil(in, pos, "\n", field);
        rec.kind = AnnRecord::Picture;
        rec.text = stripTabs(field);
        return AnnRead::Record;
    }
    if (word == "annline") {
        rec.kind = AnnRecord::Line;
        double* v[3] = {&rec.x1, &rec.y1, &rec.x2};
        for (double* p : v) {
            readuntil(in, pos, " ", field);
            *p = number(field);
        }
        const int stop = readuntil(in, pos, " \r\n>", field);
        rec.y2 = number(field);
        if (stop == '>') {
            rec.arrow = true;
            if (pos < in.size()) ++pos;  // the line end after it
        }
        return AnnRead::Record;
    }
    if (word == "anntext") {
        rec.kind = AnnRecord::Text;
        size_t used = 0;
        rec.x1 = number(in.substr(pos), used);
        pos += used;
        rec.y1 = number(in.substr(pos), used);
        pos += used;
        // The writer puts one blank between y and the text: it is not part of
        // the text, or every replay would add one more.
        if (pos < in.size() && isblank_(in[pos])) ++pos;
        readuntil(in, pos, "\n", field);
        rec.text = stripTabs(field);
        return AnnRead::Record;
    }
    return AnnRead::Unknown;
}

void editorArrowhead(Canvas& cv, int x1, int y1, int x2, int y2, int w, int h) {
    drawbarbs(cv, x1, y1, x2, y2, w > 0 ? w : 1, h > 0 ? h : 1);
}

int readAnnotationRecords(std::string_view in, int w, int h, Canvas* cv, std::string& doc,
                          const std::function<void(const std::string&)>& picture) {
    size_t pos = 0;
    AnnRecord rec;
    int n = 0;
    while (readAnnotationRecord(in, pos, rec) == AnnRead::Record) {
        ++n;
        switch (rec.kind) {
        case AnnRecord::Picture:
            addPictureRecord(doc, rec.text);
            if (picture) picture(rec.text);
            break;
        case AnnRecord::Line: {
            const int x1 = pixel(rec.x1, w), y1 = pixel(rec.y1, h), x2 = pixel(rec.x2, w), y2 = pixel(rec.y2, h);
            if (cv) {
                cv->setpen(ANN_PEN_COLOR, ANN_PEN_WIDTH, PEN_SOLID);
                if (rec.arrow) editorArrowhead(*cv, x1, y1, x2, y2, w, h);
                cv->moveto(x1, y1);
                cv->lineto(x2, y2);
            }
            addLineRecord(doc, x1, y1, x2, y2, rec.arrow, w, h);
            break;
        }
        case AnnRecord::Text:
            if (cv) {
                cv->createfont(ANN_FONT_HEIGHT, "Arial", 0);
                cv->settextalign(ALIGN_LEFT | ALIGN_TOP);
                cv->textout(pixel(rec.x1, w), pixel(rec.y1, h), rec.text);
            }
            addTextRecord(doc, rec.text, static_cast<float>(rec.x1), static_cast<float>(rec.y1));
            break;
        }
    }
    return n;
}

std::unique_ptr<Picture> annotationOverlay(std::string_view doc, const std::string& picname, int w, int h,
                                           std::string& rebuilt, bool& shown) {
    PictureCanvas overlay(graphmeasurer());
    overlay.setsize(w, h);
    shown = false;
    rebuilt.clear();
    readAnnotationRecords(doc, w, h, &overlay, rebuilt, [&](const std::string& name) { shown = name == picname; });
    return overlay.finish();
}

std::unique_ptr<Picture> annotatedPicture(std::string_view doc, const Picture* pic, const std::string& picname,
                                          int w, int h) {
    PictureBuilder out;
    out.setsize(w, h);
    out.brush(0xFFFFFF, BRUSH_SOLID);
    out.fill(0, 0, w - 1, h - 1);
    std::string rebuilt;
    bool shown = false;
    const std::unique_ptr<Picture> overlay = annotationOverlay(doc, picname, w, h, rebuilt, shown);
    if (shown && pic) appendpicture(out, *pic, w, h);
    appendpicture(out, *overlay, w, h);
    return out.finish();
}
