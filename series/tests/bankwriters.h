// A test-side writer of the read-only bank files: compressed (.cbk/.cin),
// hashed (.hbk/.hin) and the Vormik forecast, history, macro-name and
// description files, laid out field by field apart from the program's
// readers, so that a reader fault cannot hide in a shared helper.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace bankwriters {

// Integers go out low byte first by shifting, so the bytes do not depend on the host's byte order:
// u16(0x1234) gives 34 12. Values wider than their field keep only their low bits, and f32 sends
// the float's bit pattern through u32.
struct Bytes {
    std::vector<unsigned char> b;
    void u8(unsigned v) { b.push_back(static_cast<unsigned char>(v)); }
    void u16(unsigned v) {
        u8(v & 0xff);
        u8((v >> 8) & 0xff);
    }
    void i16(int v) { u16(static_cast<unsigned>(v) & 0xffff); }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) u8((v >> (8 * i)) & 0xff);
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void f32(float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        u32(u);
    }
    // Writes exactly n bytes whatever the length of s: a shorter text is filled with zero bytes, a
    // longer one is cut and then has no terminator. Callers that want a terminated name pass its
    // length plus one.
    void text(const std::string& s, size_t n) {
        for (size_t i = 0; i < n; ++i) u8(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
    }
    void append(const Bytes& o) { b.insert(b.end(), o.b.begin(), o.b.end()); }
    size_t size() const { return b.size(); }
    void save(const std::string& name) const {
        FILE* f = std::fopen(name.c_str(), "wb");
        if (!f) return;
        // An empty buffer still creates, or empties, the file; only the write is skipped.
        if (!b.empty()) std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
    }
};

// A record of plain floats (pack 255).
inline Bytes plainrecord(int year, int freq, int per, const std::vector<float>& v) {
    Bytes r;
    // One byte holds the year as an offset from 1900, so 1900 to 2155 can be told apart.
    r.u8(static_cast<unsigned>(year - 1900));
    // The frequency takes the high four bits and the period the low four: frequency 4, period 1
    // gives 0x41. Both must be below 16 or they spill out of their half.
    r.u8(static_cast<unsigned>(freq << 4 | per));
    r.u8(255);
    r.i16(static_cast<int>(v.size()));
    for (float f : v) r.f32(f);
    return r;
}

// A delta-coded record: base and deltas with the pack byte as given.
inline Bytes deltarecord(int year, int freq, int per, unsigned pack, int32_t base, const std::vector<int>& d) {
    // The head is the same five bytes as in a plain record, then a 32-bit base and 16-bit deltas,
    // 9 + 2n bytes in all. The count field is the number of deltas, which does not count the base.
    // Nothing is scaled or differenced here: the caller works out base and deltas to suit the pack
    // byte.
    Bytes r;
    r.u8(static_cast<unsigned>(year - 1900));
    r.u8(static_cast<unsigned>(freq << 4 | per));
    r.u8(pack);
    r.i16(static_cast<int>(d.size()));
    r.i32(base);
    for (int x : d) r.i16(x);
    return r;
}

using Series = std::vector<std::pair<std::string, Bytes>>;

// root.cbk and root.cin; cincount overrides the .cin count when not -1.
inline void compbank(const std::string& root, const std::string& title, const Series& s, int cincount = -1) {
    Bytes cbk;
    cbk.text(title, 80);
    cbk.u16(static_cast<unsigned>(s.size()));
    Bytes recs;
    std::vector<int32_t> pos;
    for (const auto& x : s) {
        // Positions count from the start of the file, and 86 is the head before the records: title
        // 80, count 2, table position 4. With two plain records of four values (21 bytes each)
        // they are 86 and 107.
        pos.push_back(static_cast<int32_t>(86 + recs.size()));
        recs.append(x.second);
    }
    // Where the position table starts, right after the last record: 86 + 42 = 128 in the same
    // example. It has to be known before the records are appended, hence the separate buffer for
    // them.
    cbk.i32(static_cast<int32_t>(86 + recs.size()));
    cbk.append(recs);
    for (int32_t p : pos) cbk.i32(p);
    cbk.save(root + ".cbk");
    Bytes cin, names;
    for (const auto& x : s) names.text(x.first, x.first.size() + 1);
    // An override of 0 counts as given. It changes this field alone: the .cbk count and the names
    // stay true, so a test can make the two files disagree.
    cin.i16(cincount >= 0 ? cincount : static_cast<int>(s.size()));
    cin.i16(static_cast<int>(names.size()));
    cin.append(names);
    cin.save(root + ".cin");
}

// The bucket of a name: h = 31 h + c over the signed bytes, 16 bits.
inline int bucketof(const std::string& name, int buckets) {
    unsigned h = 0;
    // Going through signed char makes bytes above 127 negative on every platform, whatever plain
    // char is; the mask then brings the sum back to 16 bits. For "ab", 31 * 97 + 98 = 3105, which
    // is bucket 5 of 10. The bucket count must not be zero.
    for (char c : name) h = (31 * h + static_cast<unsigned>(static_cast<signed char>(c))) & 0xffff;
    return static_cast<int>(h % static_cast<unsigned>(buckets));
}

// root.hbk and root.hin with the given bucket count; hbkcount overrides the
// .hbk count field and hincount the .hin one (-1: the number of series).
inline void hashbank(const std::string& root, const std::string& title, int buckets, const Series& s,
                     long long hbkcount = -1, long long hincount = -1) {
    Bytes hbk;
    hbk.text(title, 80);
    hbk.i32(static_cast<int32_t>(hbkcount >= 0 ? hbkcount : static_cast<long long>(s.size())));
    std::vector<std::vector<std::pair<std::string, int32_t>>> bk(static_cast<size_t>(buckets));
    for (const auto& x : s) {
        // The size before the append is the record's position in the file, so the title and count
        // must already be in hbk: the first record is at 84.
        bk[static_cast<size_t>(bucketof(x.first, buckets))].push_back({x.first, static_cast<int32_t>(hbk.size())});
        hbk.append(x.second);
    }
    hbk.save(root + ".hbk");
    Bytes hin;
    hin.i32(static_cast<int32_t>(hincount >= 0 ? hincount : static_cast<long long>(s.size())));
    hin.u16(static_cast<unsigned>(buckets));
    std::vector<unsigned> lens;
    // The .hin head is laid out by column, not by bucket: the series counts of all buckets, then
    // the byte lengths of their names, then the positions of their blocks.
    for (const auto& b : bk) hin.u16(static_cast<unsigned>(b.size()));
    for (const auto& b : bk) {
        unsigned l = 0;
        for (const auto& x : b) l += static_cast<unsigned>(x.first.size()) + 1;
        lens.push_back(l);
        hin.u16(l);
    }
    // The head takes 4 + 2 bytes and then 2 + 2 + 4 for each bucket, so with 3 buckets the first
    // block is at 30.
    size_t at = 6 + 8 * static_cast<size_t>(buckets);
    for (size_t k = 0; k < bk.size(); ++k) {
        hin.i32(static_cast<int32_t>(at));
        // A block is its names with their terminators and a 4-byte record position for each: "a"
        // and "b" take 4 + 8 = 12 bytes. An empty bucket takes no room and gets the same position
        // as the next one.
        at += lens[k] + 4 * bk[k].size();
    }
    for (const auto& b : bk) {
        // All names of a bucket come before its record positions, in the same order; the block
        // positions above rely on this layout.
        for (const auto& x : b) hin.text(x.first, x.first.size() + 1);
        for (const auto& x : b) hin.i32(x.second);
    }
    hin.save(root + ".hin");
}

// A Vormik description: lines with values at fixed columns.
inline std::string atcol(size_t col, const std::string& text) { return std::string(col, ' ') + text; }
inline std::string num3(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%3d", v);
    return b;
}

// A and names run in parallel: kind k has its figure in A[k-1] and its names in names[k-1], so
// names needs at least as many entries as A.
struct VormikSpec {
    int H = 25;
    int Y = 4;
    std::string history = "hist.dhs";  // empty: no history file named
    std::string macrofile = "macros.bin";
    std::vector<int> A;
    std::vector<std::vector<std::string>> names;  // per kind, kinds 1..K
};

inline std::string vormikdesc(const VormikSpec& v) {
    const int K = static_cast<int>(v.A.size());
    std::string s;
    s += "1 model\n";
    for (int i = 0; i < 3; ++i) s += "skipped\n";
    s += atcol(17, num3(v.H)) + "\n";
    s += "skipped\n";
    s += atcol(17, num3(v.Y)) + "\n";
    s += v.history + ", history\n";
    s += std::to_string(K) + "\n";
    // Two rows of 4-wide, left-aligned fields starting at column 16 (from 0): the A figures, then
    // the number of names of each kind. A = {10, 5} gives "10  5   " after the blanks.
    std::string a(16, ' '), b(16, ' ');
    for (int k = 0; k < K; ++k) {
        char f[8];
        std::snprintf(f, sizeof f, "%-4d", v.A[static_cast<size_t>(k)]);
        a += f;
        std::snprintf(f, sizeof f, "%-4d", static_cast<int>(v.names[static_cast<size_t>(k)].size()));
        b += f;
    }
    s += a + "\n" + b + "\n";
    for (int k = 1; k <= K; ++k) {
        s += atcol(7, std::to_string(k)) + "\n";
        const auto& nm = v.names[static_cast<size_t>(k - 1)];
        for (size_t i = 0; i < nm.size(); ++i) {
            std::string l = atcol(6, std::to_string(i + 1));
            // Padding to 31 puts every name at column 31 however many digits its number has.
            l.resize(31, ' ');
            s += l + nm[i] + "\n";
            s += "skipped\n";
        }
        s += "end of block\n";
    }
    // After the blocks of the kinds comes one numbered 6, whose third line names the macro file.
    s += atcol(7, "6") + "\n";
    s += "macro one\nmacro two\n" + v.macrofile + ", macro names\nend of block\n";
    return s;
}

// The forecast file: records of H floats; record 1 is the header.
inline Bytes vormikforecast(int H, int records, int baseyear, int F, const std::string& title,
                            float (*value)(int record, int j)) {
    Bytes f;
    for (int r = 0; r < records; ++r) {
        if (r == 1) {
            Bytes h;
            h.u16(static_cast<unsigned>(baseyear));
            h.u16(0);
            h.i16(F);
            h.text("", 50);
            h.text(title, 41);
            // Fills the header out to a full record of 4 * H bytes. The fields before it take 2 +
            // 2 + 2 + 50 + 41 = 97 bytes, so H must be at least 25; below that the unsigned
            // subtraction would wrap to a huge length.
            h.text("", static_cast<size_t>(4 * H) - h.size());
            f.append(h);
            continue;
        }
        // The callback sees the file's own record numbers, 0 and then 2 upward, since record 1 is
        // the header.
        for (int j = 0; j < H; ++j) f.f32(value(r, j));
    }
    return f;
}

inline Bytes vormikmacros(const std::vector<std::string>& names, bool shifted = false) {
    Bytes m;
    // The shifted form puts five bytes in front, so the count sits at offset 5 instead of 0 and
    // the names start at 9 instead of 4.
    if (shifted) {
        m.i16(-1);
        m.text("", 3);
    }
    m.i16(static_cast<int>(names.size()));
    m.text("", 2);
    for (const auto& n : names) {
        std::string t = n;
        // Names are blank-filled or cut to 8 characters and carry no terminator.
        t.resize(8, ' ');
        m.text(t, 8);
    }
    return m;
}

}  // namespace bankwriters
