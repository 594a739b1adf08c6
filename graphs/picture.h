// The graph picture: an immutable display list of drawing primitives in the
// units of the 1500 x 1125 graph canvas, made by recording a drawing through
// the Canvas interface (PictureCanvas). It is what the graph windows replay,
// what the graph files hold and what the tests compare, through its text dump.
//
// State changes (pen, brush, font, text colour, alignment, background mode)
// are primitives of their own, recorded only when a drawing primitive needs a
// state that differs from the last one recorded, so that a picture replays in
// one pass and writes to a metafile record for record.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TextMeasurer;

// The canvas size of every graph.
constexpr int GRAPH_W = 1500;
constexpr int GRAPH_H = 1125;

// Text alignment flags, as the metafile records hold them.
enum : uint32_t {
    ALIGN_LEFT = 0,
    ALIGN_RIGHT = 2,
    ALIGN_CENTER = 6,
    ALIGN_TOP = 0,
    ALIGN_BOTTOM = 8,
};

// Pen styles (LineStyle::penstyle) and brush styles (LineStyle::barfill).
enum : uint8_t { PEN_SOLID = 0, PEN_DASH, PEN_DOT, PEN_DASHDOT, PEN_DASHDOTDOT, PEN_CLEAR };
enum : uint8_t {
    BRUSH_SOLID = 0,
    BRUSH_CLEAR,
    BRUSH_HORIZONTAL,
    BRUSH_VERTICAL,
    BRUSH_FDIAGONAL,
    BRUSH_BDIAGONAL,
    BRUSH_CROSS,
    BRUSH_DIAGCROSS
};
enum : uint8_t { BK_TRANSPARENT = 1, BK_OPAQUE = 2 };

// A logical font: height in canvas units as a metafile font holds it (negative:
// the character height, the em; positive: the cell height), escapement in
// tenths of a degree.
struct FontSpec {
    std::string face;
    int32_t height = 0;
    int32_t escapement = 0;
    int32_t weight = 400;
    bool italic = false, underline = false, strikeout = false;
    uint8_t charset = 0;
    bool operator==(const FontSpec&) const = default;
};

// Point size to canvas units: one point is 96/72 units, rounded.
int pointstounits(int points);

enum class Op : uint8_t { Pen, Brush, BkMode, Font, TextColor, TextAlign, Fill, Line, Rect, Pixel, Text };

// One primitive. Meaning of a..d by kind:
//   Pen: colour, width, style     Brush: colour, style     BkMode: mode
//   Font: index into fonts()      TextColor: colour        TextAlign: flags
//   Fill, Rect: left, top, right, bottom     Line: x1, y1 to x2, y2
//   Pixel: x, y, colour           Text: x, y, offset and length in the text pool
// Colours are red + 256 * green + 65536 * blue.
struct Prim {
    Op op;
    int32_t a = 0, b = 0, c = 0, d = 0;
};

class Picture {
public:
    const std::vector<Prim>& prims() const { return prims_; }
    const std::vector<FontSpec>& fonts() const { return fonts_; }
    std::string_view text(const Prim& p) const {
        return std::string_view(pool_).substr(static_cast<size_t>(p.c), static_cast<size_t>(p.d));
    }
    size_t size() const { return prims_.size(); }
    bool empty() const { return prims_.empty(); }
    // The canvas the coordinates are in: a graph's 1500 x 1125 units, or the
    // size a metafile's header gives (the annotation editor saves 800 x 600).
    int width() const { return w_; }
    int height() const { return h_; }

    // One line per primitive, in the golden format of the tests.
    std::string dump() const;

private:
    friend class PictureBuilder;
    std::vector<Prim> prims_;
    std::vector<FontSpec> fonts_;
    std::string pool_;
    int w_ = GRAPH_W, h_ = GRAPH_H;
};

// Appends primitives to a picture under construction; used by the recording
// canvas and by the metafile reader. Texts are kept as UTF-8: bytes that are
// not UTF-8 are taken as Latin-1 characters.
class PictureBuilder {
public:
    PictureBuilder() : pic_(std::make_unique<Picture>()) {}
    void reserve(size_t n) { pic_->prims_.reserve(n); }
    // The canvas size (both above 0).
    void setsize(int w, int h) {
        pic_->w_ = w;
        pic_->h_ = h;
    }
    void add(const Prim& p) { pic_->prims_.push_back(p); }
    void pen(int32_t color, int32_t width, int32_t style) { add({Op::Pen, color, width, style, 0}); }
    void brush(int32_t color, int32_t style) { add({Op::Brush, color, style, 0, 0}); }
    void bkmode(int32_t mode) { add({Op::BkMode, mode, 0, 0, 0}); }
    void font(const FontSpec& f);
    void textcolor(int32_t color) { add({Op::TextColor, color, 0, 0, 0}); }
    void textalign(uint32_t flags) { add({Op::TextAlign, static_cast<int32_t>(flags), 0, 0, 0}); }
    void fill(int l, int t, int r, int b) { add({Op::Fill, l, t, r, b}); }
    void line(int x1, int y1, int x2, int y2) { add({Op::Line, x1, y1, x2, y2}); }
    void rect(int l, int t, int r, int b) { add({Op::Rect, l, t, r, b}); }
    void pixel(int x, int y, int32_t color) { add({Op::Pixel, x, y, color, 0}); }
    void text(int x, int y, std::string_view s);  // s must be UTF-8 already
    size_t size() const { return pic_->prims_.size(); }
    std::unique_ptr<Picture> finish() { return std::move(pic_); }

private:
    std::unique_ptr<Picture> pic_;
};

// Appends the primitives of pic, scaled from its canvas to w x h, to out
// (pen widths and font heights scaled with them).
void appendpicture(PictureBuilder& out, const Picture& pic, int w, int h);

// Text as UTF-8: valid UTF-8 stays, any other byte is a Latin-1 character.
std::string toutf8(std::string_view bytes);
// UTF-8 (as toutf8 leaves it) to UTF-16 code units, and back.
void utf8to16(std::string_view s, std::u16string& out);
std::string utf16to8(const char16_t* s, size_t n);

// The drawing surface of the graph code: the canvas operations a graph needs.
// Coordinates are canvas units; colours red + 256 * green + 65536 * blue.
class Canvas {
public:
    virtual ~Canvas() = default;
    virtual void fillrect(int l, int t, int r, int b) = 0;  // with the brush, no outline
    virtual void moveto(int x, int y) = 0;
    virtual void lineto(int x, int y) = 0;                  // with the pen
    virtual void rectangle(int l, int t, int r, int b) = 0; // pen outline, brush inside
    virtual void setpixel(int x, int y, int32_t color) = 0;
    virtual void textout(int x, int y, std::string_view text) = 0;  // at the text alignment
    virtual void settextalign(uint32_t flags) = 0;
    virtual int textwidth(std::string_view text) = 0;   // in the current font
    virtual int textheight(std::string_view text) = 0;
    // The canvas font: name, size in points, styles, colour and character set.
    virtual void setfont(const std::string& name, int points, bool bold, bool italic, bool underline,
                         bool strikeout, int32_t color, uint8_t charset) = 0;
    // A font made by hand and selected: height in canvas units, weight 400,
    // the given escapement. The next setfont replaces it.
    virtual void createfont(int height, const std::string& face, int escapement) = 0;
    virtual void setpen(int32_t color, int32_t width, uint8_t style) = 0;
    virtual void setpencolor(int32_t color) = 0;
    virtual void setpenwidth(int32_t width) = 0;
    virtual int32_t penwidth() const = 0;
    virtual void setbrush(int32_t color, uint8_t style) = 0;
    virtual void setbrushcolor(int32_t color) = 0;
};

// The canvas that records into a new Picture. Texts are measured with the
// measurer it is given.
class PictureCanvas final : public Canvas {
public:
    explicit PictureCanvas(const TextMeasurer& m);
    PictureCanvas(const TextMeasurer&&) = delete;  // the measurer must outlive the canvas
    void fillrect(int l, int t, int r, int b) override;
    void moveto(int x, int y) override;
    void lineto(int x, int y) override;
    void rectangle(int l, int t, int r, int b) override;
    void setpixel(int x, int y, int32_t color) override;
    void textout(int x, int y, std::string_view text) override;
    void settextalign(uint32_t flags) override { align_ = flags; }
    int textwidth(std::string_view text) override;
    int textheight(std::string_view text) override;
    void setfont(const std::string& name, int points, bool bold, bool italic, bool underline, bool strikeout,
                 int32_t color, uint8_t charset) override;
    void createfont(int height, const std::string& face, int escapement) override;
    void setpen(int32_t color, int32_t width, uint8_t style) override;
    void setpencolor(int32_t color) override { pen_.a = color; }
    void setpenwidth(int32_t width) override { pen_.b = width; }
    int32_t penwidth() const override { return pen_.b; }
    void setbrush(int32_t color, uint8_t style) override;
    void setbrushcolor(int32_t color) override { brush_.a = color; }

    size_t size() const { return out_.size(); }
    // A canvas of another size than a graph's (both above 0).
    void setsize(int w, int h) { out_.setsize(w, h); }
    // Ends the recording and hands the picture over.
    std::unique_ptr<Picture> finish() { return out_.finish(); }

private:
    void needpen();
    void needbrush();
    void needbk();
    void needtext();

    const TextMeasurer& measure_;
    PictureBuilder out_;
    int curx_ = 0, cury_ = 0;
    // Wanted state, and the state last recorded (has_ false: none yet).
    Prim pen_{Op::Pen, 0, 1, PEN_SOLID, 0}, brush_{Op::Brush, 0xFFFFFF, BRUSH_SOLID, 0, 0};
    Prim penout_{Op::Pen}, brushout_{Op::Brush};
    bool haspen_ = false, hasbrush_ = false;
    int32_t bkout_ = 0;
    FontSpec font_, fontout_;
    bool hasfont_ = false;
    int32_t textcolor_ = 0, textcolorout_ = -1;
    uint32_t align_ = ALIGN_LEFT | ALIGN_TOP, alignout_ = 0xFFFFFFFF;
    std::string scratch_;
};
