// The display list, its recording canvas, its text dump and the text
// conversions shared with the metafile writer and reader.
#include "graphs/picture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphs/textmeasure.h"

// Turns canvas calls into a list of primitives, and dumps, scales and converts what such a list
// holds. The setters of PictureCanvas change only the wanted state; a drawing call first has the
// need functions record whatever differs from the state last recorded, then adds its own
// primitive. PictureBuilder keeps fonts and text bytes in side tables and puts indexes or offsets
// into the primitives, so a Font or Text primitive makes sense only with its own picture. finish
// gives the picture away, after which nothing more may be recorded.
int pointstounits(int points) {
    // 96 units to the inch and 72 points: round half away from zero.
    long v = static_cast<long>(points) * 96;
    // 8 points give 768, and 804 / 72 is 11 (from 10.67). Integer division truncates toward zero,
    // so a negative value is negated, rounded and negated back.
    return static_cast<int>(v >= 0 ? (v + 36) / 72 : -((-v + 36) / 72));
}

// ---- text conversions

namespace {
// The length of the UTF-8 sequence at s[i], or 0 when it is not one.
size_t utf8len(std::string_view s, size_t i, char32_t& cp) {
    // i must be below s.size(). cp counts only when the result is not 0, since a sequence that
    // fails late has already written part of a value to it.
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    size_t n;
    char32_t min;
    if ((c & 0xE0) == 0xC0) {
        // min is the smallest code point that needs n bytes; the last test uses it to refuse
        // overlong forms.
        n = 2, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        unsigned char d = static_cast<unsigned char>(s[i + k]);
        if ((d & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // C0 AF, for example, decodes to 0x2F, which is below 0x80 and so overlong. Surrogates are not
    // characters in UTF-8 either.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

// Does no checking, so cp must be at most 0x10FFFF and no surrogate. 0xE9 takes the second branch
// and becomes C3 A9.
void put8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}
}  // namespace

std::string toutf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp;
        size_t n = utf8len(bytes, i, cp);
        if (n == 0) {
            // The cast keeps a byte above 0x7F from turning negative. Only this one byte is
            // consumed, so decoding resumes at the very next one.
            put8(out, static_cast<unsigned char>(bytes[i]));
            ++i;
        } else {
            out.append(bytes.substr(i, n));
            i += n;
        }
    }
    return out;
}

void utf8to16(std::string_view s, std::u16string& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        char32_t cp;
        size_t n = utf8len(s, i, cp);
        if (n == 0) {
            // The same Latin-1 fallback as in toutf8, which also makes sure that the loop moves
            // on.
            cp = static_cast<unsigned char>(s[i]);
            n = 1;
        }
        i += n;
        if (cp >= 0x10000) {
            // 0x1F600 less 0x10000 is 0xF600; its upper ten bits give D83D and its lower ten DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
}

std::string utf16to8(const char16_t* s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            // The reverse step: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The low half
            // is then skipped so that it is not read as a lone surrogate.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // a lone surrogate
        }
        put8(out, cp);
    }
    return out;
}

// ---- building

void PictureBuilder::font(const FontSpec& f) {
    auto& fonts = pic_->fonts_;
    size_t i = 0;
    while (i < fonts.size() && !(fonts[i] == f)) ++i;
    // An equal font is stored once. Fonts are only ever appended, so indexes already recorded stay
    // valid.
    if (i == fonts.size()) fonts.push_back(f);
    add({Op::Font, static_cast<int32_t>(i), 0, 0, 0});
}

void PictureBuilder::text(int x, int y, std::string_view s) {
    auto& pool = pic_->pool_;
    // Must come before the append, because the pool's size at this moment is the offset where the
    // text will begin.
    add({Op::Text, x, y, static_cast<int32_t>(pool.size()), static_cast<int32_t>(s.size())});
    pool.append(s);
}

// ---- dump

namespace {
const char* penname(int s) {
    // The order follows the PEN_ values, as the list in brushname follows the BRUSH_ values; a new
    // style needs its name at the same position.
    static const char* const n[] = {"solid", "dash", "dot", "dashdot", "dashdotdot", "clear"};
    return s >= 0 && s <= 5 ? n[s] : "?";
}
const char* brushname(int s) {
    static const char* const n[] = {"solid", "clear", "horiz", "vert", "fdiag", "bdiag", "cross", "dcross"};
    return s >= 0 && s <= 7 ? n[s] : "?";
}
void appendf(std::string& out, const char* fmt, auto... args) {
    char buf[160];
    int n = std::snprintf(buf, sizeof buf, fmt, args...);
    // snprintf returns the length it wanted, not what it wrote, so a longer line is cut to the 159
    // characters in buf. Texts and font names go through quoted instead and have no such limit.
    if (n > 0) out.append(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}
void quoted(std::string& out, std::string_view s) {
    out.push_back('"');
    for (char c : s) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
}
}  // namespace

std::string Picture::dump() const {
    std::string out;
    out.reserve(prims_.size() * 24);
    // Written only for a size other than a graph's, so ordinary dumps begin with their first
    // primitive.
    if (w_ != GRAPH_W || h_ != GRAPH_H) appendf(out, "size %d %d\n", w_, h_);
    for (const Prim& p : prims_) {
        switch (p.op) {
        case Op::Pen:
            // Red is the low byte, so pure red prints as 0000ff.
            appendf(out, "pen %06x %d %s\n", static_cast<unsigned>(p.a), p.b, penname(p.c));
            break;
        case Op::Brush:
            appendf(out, "brush %06x %s\n", static_cast<unsigned>(p.a), brushname(p.b));
            break;
        case Op::BkMode:
            out += p.a == BK_TRANSPARENT ? "bkmode transparent\n" : "bkmode opaque\n";
            break;
        case Op::Font: {
            const FontSpec& f = fonts_[static_cast<size_t>(p.a)];
            out += "font ";
            quoted(out, f.face);
            appendf(out, " %d weight %d esc %d set %d", f.height, f.weight, f.escapement, f.charset);
            if (f.italic) out += " italic";
            if (f.underline) out += " underline";
            if (f.strikeout) out += " strikeout";
            out.push_back('\n');
            break;
        }
        case Op::TextColor:
            appendf(out, "textcolor %06x\n", static_cast<unsigned>(p.a));
            break;
        case Op::TextAlign: {
            uint32_t f = static_cast<uint32_t>(p.a);
            out += "align ";
            out += (f & ALIGN_BOTTOM) ? "bottom" : "top";
            // Both bits are compared together because ALIGN_CENTER (6) contains the bit of
            // ALIGN_RIGHT (2); testing that bit alone would report centred text as right-aligned.
            out += (f & 6) == ALIGN_CENTER ? " center\n" : (f & 6) == ALIGN_RIGHT ? " right\n" : " left\n";
            break;
        }
        case Op::Fill:
            appendf(out, "fill %d %d %d %d\n", p.a, p.b, p.c, p.d);
            break;
        case Op::Line:
            appendf(out, "line %d %d %d %d\n", p.a, p.b, p.c, p.d);
            break;
        case Op::Rect:
            appendf(out, "rect %d %d %d %d\n", p.a, p.b, p.c, p.d);
            break;
        case Op::Pixel:
            appendf(out, "pixel %d %d %06x\n", p.a, p.b, static_cast<unsigned>(p.c));
            break;
        case Op::Text:
            appendf(out, "text %d %d ", p.a, p.b);
            quoted(out, text(p));
            out.push_back('\n');
            break;
        }
    }
    return out;
}

// ---- the recording canvas

PictureCanvas::PictureCanvas(const TextMeasurer& m) : measure_(m) {}

void PictureCanvas::needpen() {
    // haspen_ forces the first record even if the wanted pen happens to equal the initial penout_.
    // Pens set but never drawn with leave no trace.
    if (!haspen_ || penout_.a != pen_.a || penout_.b != pen_.b || penout_.c != pen_.c) {
        out_.add(pen_);
        penout_ = pen_;
        haspen_ = true;
    }
}

void PictureCanvas::needbrush() {
    if (!hasbrush_ || brushout_.a != brush_.a || brushout_.b != brush_.b) {
        out_.add(brush_);
        brushout_ = brush_;
        hasbrush_ = true;
    }
}

// A solid brush leaves the gaps of styled lines and the cells of texts in the
// background colour; any other brush leaves them transparent.
void PictureCanvas::needbk() {
    int32_t want = brush_.b == BRUSH_SOLID ? BK_OPAQUE : BK_TRANSPARENT;
    // bkout_ starts at 0, which is neither mode, so the first call records one.
    if (bkout_ != want) {
        out_.bkmode(want);
        bkout_ = want;
    }
}

void PictureCanvas::needtext() {
    if (!hasfont_ || !(fontout_ == font_)) {
        out_.font(font_);
        fontout_ = font_;
        hasfont_ = true;
    }
    // The starting values of textcolorout_ (-1) and alignout_ (all bits set) match no ordinary
    // colour or alignment, so the first text records both.
    if (textcolorout_ != textcolor_) {
        out_.textcolor(textcolor_);
        textcolorout_ = textcolor_;
    }
    if (alignout_ != align_) {
        out_.textalign(align_);
        alignout_ = align_;
    }
    needbk();
}

void PictureCanvas::fillrect(int l, int t, int r, int b) {
    needbrush();
    out_.fill(l, t, r, b);
}

void PictureCanvas::moveto(int x, int y) {
    // Nothing is recorded for a move, since each line primitive carries both of its ends.
    curx_ = x;
    cury_ = y;
}

void PictureCanvas::lineto(int x, int y) {
    needpen();
    needbk();
    out_.line(curx_, cury_, x, y);
    // The end becomes the next start, so successive calls draw a connected line.
    curx_ = x;
    cury_ = y;
}

void PictureCanvas::rectangle(int l, int t, int r, int b) {
    needpen();
    needbrush();
    needbk();
    out_.rect(l, t, r, b);
}

// The pixel carries its own colour and needs no pen or brush recorded.
void PictureCanvas::setpixel(int x, int y, int32_t color) { out_.pixel(x, y, color); }

void PictureCanvas::textout(int x, int y, std::string_view text) {
    if (text.empty()) return;  // nothing to see, and nothing to measure
    needtext();
    // The builder takes only UTF-8, so the conversion happens here; scratch_ is a member shared
    // with the measuring methods and is overwritten by each of them.
    scratch_ = toutf8(text);
    out_.text(x, y, scratch_);
}

int PictureCanvas::textwidth(std::string_view text) {
    scratch_ = toutf8(text);
    // Measures in the wanted font, which may not be recorded yet; measuring adds nothing to the
    // picture.
    return measure_.width(font_, scratch_);
}

int PictureCanvas::textheight(std::string_view text) {
    scratch_ = toutf8(text);
    return measure_.height(font_, scratch_);
}

void PictureCanvas::setfont(const std::string& name, int points, bool bold, bool italic, bool underline,
                            bool strikeout, int32_t color, uint8_t charset) {
    // The height is negative to mean the character height: 8 points become -11.
    font_ = FontSpec{name, -pointstounits(points), 0, bold ? 700 : 400, italic, underline, strikeout, charset};
    textcolor_ = color;
}

void PictureCanvas::createfont(int height, const std::string& face, int escapement) {
    // Unlike setfont, this leaves the text colour as it was.
    font_ = FontSpec{face, height, escapement, 400, false, false, false, 0};
}

void PictureCanvas::setpen(int32_t color, int32_t width, uint8_t style) {
    pen_.a = color;
    pen_.b = width;
    pen_.c = style;
}

void PictureCanvas::setbrush(int32_t color, uint8_t style) {
    brush_.a = color;
    brush_.b = style;
}

void appendpicture(PictureBuilder& out, const Picture& pic, int w, int h) {
    // The picture's width and height must not be 0. From 1500 x 1125 to 750 x 900 the factors are
    // 0.5 and 0.8.
    const double sx = static_cast<double>(w) / pic.width(), sy = static_cast<double>(h) / pic.height();
    // Rounded and kept within 32 bits whatever a file held.
    auto scale = [](double v) { return static_cast<int32_t>(std::clamp(std::round(v), -2e9, 2e9)); };
    auto X = [&](int32_t v) { return scale(v * sx); };
    auto Y = [&](int32_t v) { return scale(v * sy); };
    for (const Prim& p : pic.prims()) {
        switch (p.op) {
        case Op::Pen: {
            // A pen of width 0 or 1 stays one pixel; a wider one keeps its share.
            const int32_t width = p.b > 1 ? std::max<int32_t>(1, scale(p.b * std::min(sx, sy))) : p.b;
            // With factors 0.5 and 0.8 a width of 3 becomes 2: the smaller factor gives 1.5, which
            // rounds up.
            out.pen(p.a, width, p.c);
            break;
        }
        case Op::Font: {
            // A copy, because the source picture must not change. out.font then finds or adds it
            // in the target's own table, where the old index would mean nothing.
            FontSpec f = pic.fonts()[static_cast<size_t>(p.a)];
            const int32_t h2 = scale(f.height * sy);
            // A height that rounds to 0 becomes 1 or -1, keeping the sign that tells cell height
            // from character height.
            f.height = h2 != 0 ? h2 : (f.height < 0 ? -1 : 1);
            out.font(f);
            break;
        }
        case Op::Fill:
        case Op::Rect:
        case Op::Line:
            // Both corners are scaled as positions, not as a corner and a size, so shapes that
            // shared an edge still share it after rounding.
            out.add({p.op, X(p.a), Y(p.b), X(p.c), Y(p.d)});
            break;
        case Op::Pixel:
            out.pixel(X(p.a), Y(p.b), p.c);
            break;
        case Op::Text:
            // The text is copied into the target's pool, since the offset in p holds only for pic.
            out.text(X(p.a), Y(p.b), pic.text(p));
            break;
        default:
            // Brush, background mode, text colour and alignment hold no coordinates or indexes and
            // pass unchanged.
            out.add(p);
            break;
        }
    }
}
