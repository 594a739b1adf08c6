// The metafile reader: the records the writer makes, back into a picture.
// Every count, size and offset is checked against the record and the file
// before it is used; a record of another kind, an object handle that was never
// made or a record that does not fit refuses the whole file.
#include <cstdio>
#include <string>
#include <vector>

#include "lang/output.h"
#include "graphs/wmf.h"
#include "platform/binio.h"
#include "platform/paths.h"

namespace {
// Turns the bytes of a metafile back into a picture, or into a sentence saying why they are
// refused. loadwmf() brings the file into memory and hands it to wmfpicture(), which runs one
// Reader over it; readwmf() adds the printing. The Reader checks the header, then walks the
// records in order: object records fill a table of handles, selecting a handle passes its pen,
// brush or font to the picture builder, and drawing records add to the same builder. The current
// position, the null-pen flag and the last pen handle carry over from record to record.
constexpr uint32_t MAXHANDLES = 1024;
constexpr size_t MAXFILE = 256u << 20;  // far above any graph
constexpr int32_t MAXCANVAS = 1 << 16;

// A slot of the handle table. Kind None marks it free; a pen or brush keeps the primitive ready to
// add, a font its FontSpec. Nothing reaches the picture until the slot is selected.
struct Object {
    enum Kind : uint8_t { None, Pen, Brush, Font } kind = None;
    Prim prim{Op::Pen};
    FontSpec font;
};

// One pass over one metafile. It holds the data pointer and a reference to the caller's err, so
// both must outlive it, and err must come in empty because run() tests it.
class Reader {
public:
    Reader(const unsigned char* d, size_t n, std::string& err) : d_(d), n_(n), err_(err) {}

    std::unique_ptr<Picture> run() {
        // 88 bytes cover the header fields read below, so this test has to come before the first
        // of them.
        if (n_ < 88) return fail("it is too short for a metafile header");
        if (getu32(d_) != EMR_HEADER) return fail("it does not begin with a metafile header");
        const uint32_t hsize = getu32(d_ + 4);
        if (getu32(d_ + 40) != 0x464D4520) return fail("it has no metafile signature");
        const uint32_t nbytes = getu32(d_ + 48);
        if (hsize < 88 || hsize % 4 != 0 || hsize > n_) return fail("its header has a wrong size");
        // With the test above this gives hsize <= nbytes <= n_, which keeps the record walk inside
        // the data.
        if (nbytes < hsize || nbytes > n_) return fail("its length does not match the file");
        // The canvas: the bounds from the origin, as the writer gives them
        // (a graph's 1500 x 1125, or the annotation editor's 800 x 600).
        const int32_t bl = geti32(d_ + 8), bt = geti32(d_ + 12), br = geti32(d_ + 16), bb = geti32(d_ + 20);
        // The bounds name the last pixel, so 1499 and 1124 give a canvas of 1500 x 1125. The upper
        // limit also keeps the + 1 from overflowing.
        if (bl != 0 || bt != 0 || br < 0 || bb < 0 || br >= MAXCANVAS || bb >= MAXCANVAS)
            return fail("its header has wrong bounds");
        out_.setsize(br + 1, bb + 1);
        const uint32_t nhandles = getu16(d_ + 56);
        if (nhandles == 0 || nhandles > MAXHANDLES) return fail("it has a wrong number of object handles");
        // Slot 0 exists but handle() refuses it, so a count of 7 gives the usable handles 1 to 6.
        objects_.assign(nhandles, Object{});
        end_ = nbytes;
        size_t pos = hsize;
        size_t index = 2;  // the header is the first record
        for (;;) {
            // A size is accepted only if it fits in what is left, so pos never passes end_ and
            // this unsigned difference cannot wrap. The eight bytes are the type and size read
            // next.
            if (end_ - pos < 8) return fail("it ends before its last record");
            const unsigned char* r = d_ + pos;
            cur_ = r;
            const uint32_t type = getu32(r), size = getu32(r + 4);
            // A size of 0 would leave pos where it is and the loop would never end.
            if (size < 8 || size % 4 != 0 || size > end_ - pos) return fail(recordmsg(index, "has a wrong size"));
            if (type == EMR_EOF) break;
            if (!record(type, r, size)) {
                if (err_.empty()) err_ = recordmsg(index, "is not one that kuvo writes");
                return nullptr;
            }
            pos += size;
            ++index;
        }
        return out_.finish();
    }

private:
    std::nullptr_t fail(const std::string& why) {
        err_ = why;
        return nullptr;
    }
    // Reads the type through cur_, which run() sets before it tests the size, so a bad size can
    // still be reported with its type: "record 2 (type 95) has a wrong size".
    std::string recordmsg(size_t index, const char* what) {
        return kformat("record %zu (type %u) %s", index, index ? getu32(cur_) : 0u, what);
    }

    bool need(uint32_t size, uint32_t least) { return size >= least; }

    // May return a free slot: callers that need a made object must test its kind as well.
    Object* handle(uint32_t ih) {
        if (ih == 0 || ih >= objects_.size()) return nullptr;
        return &objects_[ih];
    }
    // A handle for a new object: in range and not in use.
    Object* fresh(uint32_t ih) {
        Object* o = handle(ih);
        return o && o->kind == Object::None ? o : nullptr;
    }

    bool record(uint32_t type, const unsigned char* r, uint32_t size) {
        cur_ = r;
        // Offsets count from the start of the record, so the fields begin at 8. Each case calls
        // need() first with a length that covers its highest offset.
        auto i32at = [&](size_t off) { return geti32(r + off); };
        auto u32at = [&](size_t off) { return getu32(r + off); };
        switch (type) {
        case EMR_SETPIXELV:
            if (!need(size, 20)) return false;
            out_.pixel(i32at(8), i32at(12), i32at(16));
            return true;
        case EMR_SETBKMODE:
            if (!need(size, 12)) return false;
            if (u32at(8) != BK_TRANSPARENT && u32at(8) != BK_OPAQUE) return false;
            out_.bkmode(i32at(8));
            return true;
        case EMR_SETTEXTALIGN:
            if (!need(size, 12)) return false;
            out_.textalign(u32at(8));
            return true;
        case EMR_SETTEXTCOLOR:
            if (!need(size, 12)) return false;
            out_.textcolor(i32at(8));
            return true;
        case EMR_MOVETOEX:
            if (!need(size, 16)) return false;
            // Adds nothing to the picture; the point waits for the LINETO that draws from it.
            curx_ = i32at(8), cury_ = i32at(12);
            return true;
        case EMR_LINETO:
            if (!need(size, 16)) return false;
            out_.line(curx_, cury_, i32at(8), i32at(12));
            curx_ = i32at(8), cury_ = i32at(12);
            return true;
        case EMR_RECTANGLE:
            if (!need(size, 24)) return false;
            // Undoes the writer's enlargement of a fill: a right edge of 99 is stored as 100 and
            // comes back as 99. The subtraction is unsigned so that an extreme value wraps instead
            // of overflowing a signed integer.
            if (nullpen_)
                out_.fill(i32at(8), i32at(12), static_cast<int32_t>(u32at(16) - 1u), static_cast<int32_t>(u32at(20) - 1u));
            else
                out_.rect(i32at(8), i32at(12), i32at(16), i32at(20));
            return true;
        case EMR_CREATEPEN: {
            if (!need(size, 28)) return false;
            Object* o = fresh(u32at(8));
            // The style is compared unsigned, so a negative one is refused too.
            if (!o || u32at(12) > PEN_CLEAR) return false;
            o->kind = Object::Pen;
            o->prim = Prim{Op::Pen, i32at(24), i32at(16), i32at(12), 0};
            return true;
        }
        case EMR_EXTCREATEPEN: {
            if (!need(size, 52)) return false;
            Object* o = fresh(u32at(8));
            // The low four bits hold the dash style, the rest the pen's type and ends: 0x00010201
            // gives 1.
            const uint32_t style = u32at(28) & 0xF;
            if (!o || style > PEN_CLEAR) return false;
            o->kind = Object::Pen;
            o->prim = Prim{Op::Pen, i32at(40), i32at(32), static_cast<int32_t>(style), 0};
            return true;
        }
        case EMR_CREATEBRUSHINDIRECT: {
            if (!need(size, 24)) return false;
            Object* o = fresh(u32at(8));
            const uint32_t style = u32at(12), hatch = u32at(20);
            int32_t b;
            // The inverse of the writer's brush(): hatches 0 to 5 count up from BRUSH_HORIZONTAL.
            if (style == 0) b = BRUSH_SOLID;
            else if (style == 1) b = BRUSH_CLEAR;
            else if (style == 2 && hatch <= 5) b = BRUSH_HORIZONTAL + static_cast<int32_t>(hatch);
            else return false;
            if (!o) return false;
            o->kind = Object::Brush;
            o->prim = Prim{Op::Brush, i32at(16), b, 0, 0};
            return true;
        }
        case EMR_EXTCREATEFONTINDIRECTW: {
            if (!need(size, 104)) return false;
            Object* o = fresh(u32at(8));
            if (!o) return false;
            FontSpec f;
            f.height = i32at(12);
            f.escapement = i32at(20);
            f.weight = i32at(28);
            f.italic = r[32] != 0;
            f.underline = r[33] != 0;
            f.strikeout = r[34] != 0;
            f.charset = r[35];
            char16_t face[32];
            size_t len = 0;
            // 31 characters and the terminating zero: the writer's limit.
            while (len < 31 && (face[len] = static_cast<char16_t>(getu16(r + 40 + 2 * len))) != 0) ++len;
            f.face = utf16to8(face, len);
            o->kind = Object::Font;
            o->font = std::move(f);
            return true;
        }
        case EMR_SELECTOBJECT: {
            if (!need(size, 12)) return false;
            const uint32_t ih = u32at(8);
            // The null pen comes before a fill and turns the next rectangle into one. Stock
            // handles lie outside the table, so they are handled before handle() would refuse
            // them.
            if (ih == STOCK_NULL_PEN) {
                nullpen_ = true;
                return true;
            }
            if (ih == STOCK_BLACK_PEN) {
                nullpen_ = false;
                return true;
            }
            Object* o = handle(ih);
            if (!o || o->kind == Object::None) return false;
            switch (o->kind) {
            // The writer brackets a fill with the null pen and then the same pen again. Adding
            // that pen a second time would put a primitive into the picture that the original did
            // not have.
            case Object::Pen:
                // Selecting the pen again after a fill changes nothing.
                if (!(nullpen_ && ih == penh_)) out_.add(o->prim);
                nullpen_ = false;
                penh_ = ih;
                break;
            case Object::Brush:
                out_.add(o->prim);
                break;
            case Object::Font:
                out_.font(o->font);
                font_ = o->font;
                break;
            case Object::None:
                break;
            }
            return true;
        }
        case EMR_DELETEOBJECT: {
            if (!need(size, 12)) return false;
            // Frees the slot for fresh(). Primitives already added stay in the picture, and the
            // writer needs the slot back because it alternates between two for each kind of
            // object.
            Object* o = handle(u32at(8));
            if (!o || o->kind == Object::None) return false;
            *o = Object{};
            return true;
        }
        case EMR_EXTTEXTOUTW: {
            if (!need(size, 76)) return false;
            const uint32_t nchars = u32at(44), offstring = u32at(48), offdx = u32at(72);
            // Each offset is compared with size before it is subtracted, so nothing wraps, and
            // dividing the room avoids overflow in a multiplied count. "Ab" takes 88 bytes: the
            // string at 76 has room for 6 units, and 2 are needed.
            if (nchars > (size - 76) / 2 || offstring < 76 || offstring > size ||
                (size - offstring) / 2 < nchars)
                return false;
            // An offset of 0 means no advances. The array must fit, but its values are not used:
            // the picture gets only the text and its reference point.
            if (offdx != 0 && (offdx < 76 || offdx > size || (size - offdx) / 4 < nchars)) return false;
            u16_.resize(nchars);
            for (uint32_t i = 0; i < nchars; ++i) u16_[i] = static_cast<char16_t>(getu16(r + offstring + 2 * i));
            out_.text(i32at(36), i32at(40), utf16to8(u16_.data(), u16_.size()));
            return true;
        }
        default:
            return false;
        }
    }

    const unsigned char* d_;
    size_t n_;
    std::string& err_;
    size_t end_ = 0;
    const unsigned char* cur_ = nullptr;
    std::vector<Object> objects_;
    PictureBuilder out_;
    int32_t curx_ = 0, cury_ = 0;
    bool nullpen_ = false;
    // Handle of the pen last selected; a fill leaves it alone, so the reselection after the fill
    // can be recognized.
    uint32_t penh_ = 0;
    FontSpec font_;
    std::u16string u16_;
};
}  // namespace

std::unique_ptr<Picture> wmfpicture(const unsigned char* data, size_t size, std::string& err) {
    // run() adds its general message only when err is empty, so an old text left here would be
    // reported instead.
    err.clear();
    Reader r(data, size, err);
    return r.run();
}

std::unique_ptr<Picture> loadwmf(const std::string& path, std::string& msg) {
    const std::string host = hostpath(path);
    FILE* f = std::fopen(host.c_str(), "rb");
    if (!f) {
        msg = kformat("Error:  cannot open graph file %s.\n", path.c_str());
        return nullptr;
    }
    std::vector<unsigned char> bytes;
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    long len = ok ? std::ftell(f) : -1;
    // Tested before the resize, so a failed ftell or a huge file never sets the size of the
    // buffer.
    if (len < 0 || static_cast<size_t>(len) > MAXFILE) ok = false;
    if (ok) {
        bytes.resize(static_cast<size_t>(len));
        ok = std::fseek(f, 0, SEEK_SET) == 0 && readbytes(f, bytes.data(), bytes.size());
    }
    std::fclose(f);
    if (!ok) {
        msg = kformat("Error:  cannot read graph file %s.\n", path.c_str());
        return nullptr;
    }
    std::string err;
    std::unique_ptr<Picture> pic = wmfpicture(bytes.data(), bytes.size(), err);
    if (!pic) msg = kformat("Error:  %s is not a graph file kuvo can read: %s.\n", path.c_str(), err.c_str());
    return pic;
}

std::unique_ptr<Picture> readwmf(const std::string& path) {
    std::string msg;
    std::unique_ptr<Picture> pic = loadwmf(path, msg);
    if (!pic) rprintf("%s", msg.c_str());
    return pic;
}
