// The metafile writer: one record a state change or drawing primitive, every
// field little-endian and written one by one, so that the same picture always
// gives the same bytes.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "lang/output.h"
#include "graphs/textmeasure.h"
#include "graphs/wmf.h"
#include "platform/atomicfile.h"
#include "platform/binio.h"
#include "platform/host.h"

namespace {
// Lays a picture out as metafile bytes and saves graphs to disk. wmfbytes() feeds the primitives
// in order to one Writer, which appends a record or more for each, and finish() then fills in the
// header, whose length and record count are known only at the end. The Writer remembers the
// selected objects, the font and the text alignment, because later records depend on them.
// savegraph() chooses by extension between the installed exporter and writewmf(), which builds the
// bytes before it opens the file.
constexpr size_t HEADER_SIZE = 108;

int32_t clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }
// Object slots: two for pens, two for brushes and two for fonts, so that a new
// object is selected before the one it replaces is deleted.
constexpr uint32_t PEN_SLOT = 1, BRUSH_SLOT = 3, FONT_SLOT = 5, NHANDLES = 7;

// Builds one metafile. The header's place is reserved as zero bytes at the start, so records can
// be appended at once and out_.size() is at each moment the length of the file so far.
class Writer {
public:
    explicit Writer(const TextMeasurer& m) : measure_(m) { out_.assign(HEADER_SIZE, '\0'); }

    void u32(uint32_t v) {
        unsigned char b[4];
        putu32(b, v);
        out_.append(reinterpret_cast<const char*>(b), 4);
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    // The size is stated before the fields are written, so the caller must append exactly size - 8
    // bytes after this, and size must be a multiple of 4; the reader finds the next record by it.
    void begin(uint32_t type, uint32_t size) {
        u32(type);
        u32(size);
        ++records_;
    }
    void simple(uint32_t type, uint32_t value) {
        begin(type, 12);
        u32(value);
    }
    void point(uint32_t type, int32_t x, int32_t y) {
        begin(type, 16);
        i32(x);
        i32(y);
    }
    void rect(int32_t l, int32_t t, int32_t r, int32_t b) {
        begin(EMR_RECTANGLE, 24);
        i32(l), i32(t), i32(r), i32(b);
    }

    // A new object goes into the other slot of its pair; select() then
    // deletes the one it replaces.
    static uint32_t freeslot(uint32_t base, uint32_t current) { return current == base ? base + 1 : base; }
    // Call it after the create record for slot. The new object is selected first, so the one
    // deleted is no longer in use; 0 means that none was selected yet. Pens thus go through slots
    // 1, 2, 1, 2.
    void select(uint32_t slot, uint32_t& current) {
        simple(EMR_SELECTOBJECT, slot);
        if (current != 0) simple(EMR_DELETEOBJECT, current);
        current = slot;
    }

    void pen(const Prim& p) {
        uint32_t slot = freeslot(PEN_SLOT, pen_);
        // A style outside 0 to 5 is written as 0, since the reader refuses a file with an unknown
        // one.
        int32_t style = p.c >= 0 && p.c <= 5 ? p.c : 0;
        // Thin or unstyled pens take the shorter record below. A pen of width 3 with PEN_DASH
        // comes here and gets the style word 0x00010201.
        if (p.b > 1 && style >= PEN_DASH && style <= PEN_DASHDOTDOT) {
            // A wide styled pen as a geometric pen: a cosmetic wide pen
            // would lose its dashes in most programs that read the file.
            begin(EMR_EXTCREATEPEN, 52);
            u32(slot);
            u32(0), u32(0), u32(0), u32(0);  // no bitmap
            u32(0x00010000u | 0x00000200u | static_cast<uint32_t>(style));  // geometric, flat ends
            i32(p.b);
            u32(0);  // solid brush
            i32(p.a);
            u32(0);  // hatch
            u32(0);  // no style entries
        } else {
            begin(EMR_CREATEPEN, 28);
            u32(slot);
            u32(static_cast<uint32_t>(style));
            i32(p.b), i32(0);
            i32(p.a);
        }
        select(slot, pen_);
    }

    void brush(const Prim& p) {
        uint32_t slot = freeslot(BRUSH_SLOT, brush_);
        // The defaults make a solid brush, which is also what an unknown value of p.b becomes.
        uint32_t style = 0, hatch = 0;
        if (p.b == BRUSH_CLEAR) {
            style = 1;
        } else if (p.b >= BRUSH_HORIZONTAL && p.b <= BRUSH_DIAGCROSS) {
            style = 2;
            hatch = static_cast<uint32_t>(p.b - BRUSH_HORIZONTAL);
        }
        begin(EMR_CREATEBRUSHINDIRECT, 24);
        u32(slot);
        u32(style);
        i32(p.a);
        u32(hatch);
        select(slot, brush_);
    }

    void font(const FontSpec& f) {
        // Kept for text(), which measures its characters with the font selected last.
        font_spec_ = f;
        uint32_t slot = freeslot(FONT_SLOT, font_);
        // 104 bytes: 12 for type, size and slot, 20 for the five numbers, 8 for the flags and 64
        // for the face.
        begin(EMR_EXTCREATEFONTINDIRECTW, 104);
        u32(slot);
        i32(f.height), i32(0), i32(f.escapement), i32(0), i32(f.weight);
        unsigned char flags[8] = {static_cast<unsigned char>(f.italic), static_cast<unsigned char>(f.underline),
                                  static_cast<unsigned char>(f.strikeout), f.charset, 0, 0, 0, 0};
        out_.append(reinterpret_cast<const char*>(flags), 8);
        utf8to16(f.face, u16_);
        // The name always fills 32 units: at most 31 of the face, then zeros, so it is always
        // terminated.
        for (size_t i = 0; i < 32; ++i) {
            char16_t c = i < 31 && i < u16_.size() ? u16_[i] : 0;
            unsigned char b[2];
            putu16(b, c);
            out_.append(reinterpret_cast<const char*>(b), 2);
        }
        select(slot, font_);
    }

    void text(int32_t x, int32_t y, std::string_view s) {
        utf8to16(s, u16_);
        const uint32_t nchars = static_cast<uint32_t>(u16_.size());
        // Rounded up to a multiple of 4, so that the advances and the next record stay aligned: 1
        // or 2 units take 4 bytes, 3 take 8. "Ab" gives 76 + 4 + 2 x 4 = 88 for the whole record.
        const uint32_t strbytes = (nchars * 2 + 3) & ~3u;
        const uint32_t offstring = 76, offdx = offstring + strbytes;
        const uint32_t size = offdx + nchars * 4;
        // Character advances, and the text's box at the alignment.
        dx_.clear();
        int64_t w = 0;
        // Puts one advance into dx_ for each UTF-16 unit, not each character, so that the array
        // has the nchars entries the record announces.
        for (size_t i = 0; i < u16_.size(); ++i) {
            char32_t c = u16_[i];
            int32_t a = 0;
            if (c >= 0xDC00 && c <= 0xDFFF && i > 0) {
                a = 0;  // second half of a pair: the first carried the advance
            } else {
                // The measurer wants the whole code point: D83D DE00 becomes 0x10000 + 0xF400 +
                // 0x200 = 0x1F600.
                if (c >= 0xD800 && c <= 0xDBFF && i + 1 < u16_.size())
                    c = 0x10000 + ((c - 0xD800) << 10) + (u16_[i + 1] - 0xDC00);
                a = measure_.advance(font_spec_, c);
            }
            dx_.push_back(a);
            w += a;
        }
        const int64_t h = measure_.height(font_spec_, s);
        // The box only fills the bounds field; the reference point is written as given. A text 16
        // wide, centred at x = 100, gets bounds from 92 to 108. The sums are in 64 bits and
        // clamped when written.
        int64_t l = x, t = y;
        if ((align_ & 6) == ALIGN_CENTER) l -= w / 2;
        else if ((align_ & 6) == ALIGN_RIGHT) l -= w;
        if (align_ & ALIGN_BOTTOM) t -= h;
        begin(EMR_EXTTEXTOUTW, size);
        i32(clamp32(l)), i32(clamp32(t)), i32(clamp32(l + w)), i32(clamp32(t + h));  // bounds
        u32(1);                                  // compatible graphics mode
        u32(0), u32(0);                          // scales (unused in that mode)
        i32(x), i32(y);
        u32(nchars);
        u32(offstring);
        u32(0);                          // no options
        i32(0), i32(0), i32(-1), i32(-1);  // no clipping rectangle
        u32(offdx);
        for (char16_t c : u16_) {
            unsigned char b[2];
            putu16(b, c);
            out_.append(reinterpret_cast<const char*>(b), 2);
        }
        out_.append(strbytes - nchars * 2, '\0');
        for (int32_t a : dx_) i32(a);
    }

    void prim(const Picture& pic, const Prim& p) {
        switch (p.op) {
        case Op::Pen:
            pen(p);
            break;
        case Op::Brush:
            brush(p);
            break;
        case Op::BkMode:
            simple(EMR_SETBKMODE, static_cast<uint32_t>(p.a));
            break;
        case Op::Font:
            // A font primitive carries an index into the picture's font list, not the font itself.
            font(pic.fonts()[static_cast<size_t>(p.a)]);
            break;
        case Op::TextColor:
            simple(EMR_SETTEXTCOLOR, static_cast<uint32_t>(p.a));
            break;
        case Op::TextAlign:
            // Remembered because text() needs it to place the bounds.
            align_ = static_cast<uint32_t>(p.a);
            simple(EMR_SETTEXTALIGN, align_);
            break;
        case Op::Fill:
            // The brush alone: no pen, and the rectangle one larger, since a
            // rectangle without a pen leaves out its right and bottom edges.
            simple(EMR_SELECTOBJECT, STOCK_NULL_PEN);
            // Added as unsigned, so the largest coordinate wraps instead of overflowing; the
            // reader subtracts 1 the same way and gets the old value back.
            rect(p.a, p.b, static_cast<int32_t>(static_cast<uint32_t>(p.c) + 1u),
                 static_cast<int32_t>(static_cast<uint32_t>(p.d) + 1u));
            // Puts the picture's pen back for the outlines that follow. Before the first pen pen_
            // is 0, which is no handle, so the stock black pen ends the null pen instead.
            simple(EMR_SELECTOBJECT, pen_ ? pen_ : STOCK_BLACK_PEN);
            break;
        case Op::Line:
            // Each line carries its own starting point, so it does not depend on where the one
            // before it ended.
            point(EMR_MOVETOEX, p.a, p.b);
            point(EMR_LINETO, p.c, p.d);
            break;
        case Op::Rect:
            rect(p.a, p.b, p.c, p.d);
            break;
        case Op::Pixel:
            begin(EMR_SETPIXELV, 20);
            i32(p.a), i32(p.b), i32(p.c);
            break;
        case Op::Text:
            text(p.a, p.b, pic.text(p));
            break;
        }
    }

    std::string finish(int W, int H) {
        // The end record comes first because the header holds the total length and the record
        // count, and both include it.
        begin(EMR_EOF, 20);
        u32(0), u32(16), u32(20);
        // Taken after the last append, since growing the string could move its bytes.
        unsigned char* h = reinterpret_cast<unsigned char*>(out_.data());
        // Fourteen fields for offsets 0 to 55. begin() never counted the header, hence records_ +
        // 1. Divisions round down: a width of 1500 gives a frame of 39687.
        const int32_t hdr[] = {
            1, static_cast<int32_t>(HEADER_SIZE),
            0, 0, W - 1, H - 1,                                              // bounds, device units
            0, 0, W * 2540 / 96, H * 2540 / 96,                              // frame, 0.01 mm at 96 dpi
            0x464D4520, 0x10000,                                             // " EMF", version
            static_cast<int32_t>(out_.size()), static_cast<int32_t>(records_ + 1),
        };
        for (size_t i = 0; i < std::size(hdr); ++i) puti32(h + 4 * i, hdr[i]);
        putu16(h + 56, NHANDLES);
        putu16(h + 58, 0);
        // Twelve fields from offset 60 that end exactly at HEADER_SIZE, 60 + 48 = 108. A width of
        // 1500 gives 397 millimetres and 396875 micrometres.
        const int32_t tail[] = {0, 0, 0,                                       // description, palette
                                W, H,                                          // device, pixels
                                W * 254 / 960 + 1, H * 254 / 960 + 1,          // millimetres
                                0, 0, 0,                                       // pixel format, OpenGL
                                W * 25400 / 96, H * 25400 / 96};               // micrometres
        for (size_t i = 0; i < std::size(tail); ++i) puti32(h + 60 + 4 * i, tail[i]);
        // Moves the bytes out, so a Writer can be finished only once.
        return std::move(out_);
    }

private:
    const TextMeasurer& measure_;
    std::string out_;
    uint32_t records_ = 0;
    uint32_t pen_ = 0, brush_ = 0, font_ = 0;
    uint32_t align_ = 0;
    FontSpec font_spec_;
    std::u16string u16_;
    std::vector<int32_t> dx_;
};
}  // namespace

std::string wmfbytes(const Picture& pic, const TextMeasurer& m) {
    Writer w(m);
    // The order must be kept: a pen, font or alignment applies to the primitives after it.
    for (const Prim& p : pic.prims()) w.prim(pic, p);
    return w.finish(pic.width(), pic.height());
}

int writewmf(const Picture& pic, const std::string& path, const TextMeasurer& m) {
    const std::string bytes = wmfbytes(pic, m);
    // Beside the old file, and in its place only when whole.
    AtomicFile file(path);
    FILE* f = file.open();
    if (!f) {
        rprintf("Error:  cannot open %s for writing.\n", path.c_str());
        return -1;
    }
    writebytes(f, bytes.data(), bytes.size());
    if (!file.commit()) {
        rprintf("Error:  cannot write the graph file %s.\n", path.c_str());
        return -1;
    }
    return 0;
}

namespace {
GraphExporter exporter = nullptr;
}  // namespace

std::string lowerext(const std::string& path) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a directory: "a.d/plot" has no extension, while
    // "a.d/plot.PNG" gives "png".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string e = path.substr(dot + 1);
    for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return e;
}

void setgraphexporter(GraphExporter e) { exporter = e; }

int savegraph(const Picture& pic, const std::string& path) {
    const std::string ext = lowerext(path);
    if (ext == "png" || ext == "svg" || ext == "pdf" || ext == "jpg" || ext == "jpeg") {
        if (!exporter) loadlateparts();
        // Asked again because loading the late parts may have installed an exporter. Without one
        // the save fails with a message rather than writing a metafile under a .png name.
        if (!exporter) {
            rprintf("Error:  this kuvo cannot write %s files; save the graph as .wmf.\n", ext.c_str());
            return -1;
        }
        return exporter(pic, path);
    }
    return writewmf(pic, path, graphmeasurer());
}
