// Field-by-field writing and checked reading of .wk1 records.
#include "spreadsheet/wk1records.h"

#include <cstring>

#include "platform/binio.h"

namespace wk1 {

namespace {

// Shifting the bit pattern puts the low byte first on any host: 1.0, or 0x3FF0000000000000, is
// stored as six zero bytes, then F0 and 3F.
void putf64(unsigned char* p, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    for (int i = 0; i < 8; ++i) p[i] = static_cast<unsigned char>(u >> (8 * i));
}

double getf64(const unsigned char* p) {
    uint64_t u = 0;
    // Starts at the last byte, the most significant one, so each shift makes room for the next
    // lower byte; this undoes putf64.
    for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}

}  // namespace

// A record is put together field by field in a small buffer and handed to the
// stream in one piece: a sheet of half a million cells then costs half a
// million stream calls rather than three million. A writer's stream belongs
// to one thread, so the calls skip the stream lock, which cost three times
// the copying of a record.
unsigned char* RecordWriter::head(unsigned char* p, uint16_t opcode, uint16_t length) {
    putu16(p, opcode);
    putu16(p + 2, length);
    // The returned pointer is where the body starts. Callers place fields relative to it and pass
    // the end of the body to put.
    return p + 4;
}

bool RecordWriter::put(const unsigned char* record, const unsigned char* end) {
    const size_t n = static_cast<size_t>(end - record);
    // A null stream or a short write gives false. With an element size of 1, the result of
    // fwrite_unlocked is a byte count and can be compared with n directly.
    return f_ && fwrite_unlocked(record, 1, n, f_) == n;
}

bool RecordWriter::bof() {
    unsigned char r[6];
    unsigned char* p = head(r, kBof, 2);
    putu16(p, kVersion);
    return put(r, p + 2);
}

bool RecordWriter::eof() {
    unsigned char r[4];
    // With no body, the pointer head returns is also the end of the record, so four bytes are
    // written.
    return put(r, head(r, kEof, 0));
}

bool RecordWriter::dimensions(int16_t firstColumn, int16_t firstRow, int16_t lastColumn, int16_t lastRow) {
    unsigned char r[12];
    unsigned char* p = head(r, kDimensions, 8);
    puti16(p, firstColumn);
    puti16(p + 2, firstRow);
    puti16(p + 4, lastColumn);
    puti16(p + 6, lastRow);
    return put(r, p + 8);
}

bool RecordWriter::colWidth(int16_t column, uint8_t width) {
    unsigned char r[7];
    unsigned char* p = head(r, kColWidth, 3);
    puti16(p, column);
    p[2] = width;
    return put(r, p + 3);
}

bool RecordWriter::integer(int16_t column, int16_t row, int16_t value) {
    unsigned char r[11];
    // The body is 7 bytes: format at 0, column at 1, row at 3 and value at 5. The int16 fields
    // fall on odd offsets, so they are stored through byte pointers rather than a struct.
    unsigned char* p = head(r, kInteger, 7);
    p[0] = kFixedFormat;
    puti16(p + 1, column);
    puti16(p + 3, row);
    puti16(p + 5, value);
    return put(r, p + 7);
}

bool RecordWriter::number(uint8_t format, int16_t column, int16_t row, double value) {
    unsigned char r[17];
    unsigned char* p = head(r, kNumber, 13);
    p[0] = format;
    puti16(p + 1, column);
    puti16(p + 3, row);
    putf64(p + 5, value);
    return put(r, p + 13);
}

bool RecordWriter::label(int16_t column, int16_t row, char prefix, const std::string& text) {
    // This check keeps the copy below inside r, which has room for exactly kMaxLabel characters,
    // and must stay ahead of it.
    if (text.size() > static_cast<size_t>(kMaxLabel)) return false;
    // The 7 extra bytes are format (1), column (2), row (2), prefix (1) and the closing NUL (1),
    // so "abc" gives a length of 10.
    const uint16_t length = static_cast<uint16_t>(text.size() + 7);
    unsigned char r[4 + 7 + kMaxLabel];
    unsigned char* p = head(r, kLabel, length);
    p[0] = kFixedFormat;
    puti16(p + 1, column);
    puti16(p + 3, row);
    p[5] = static_cast<unsigned char>(prefix);
    if (!text.empty()) std::memcpy(p + 6, text.data(), text.size());
    p[6 + text.size()] = 0;
    return put(r, p + length);
}

// Records are appended to out, which is not cleared first. On failure it still holds those read
// before the bad one. error may be null.
bool readRecords(const unsigned char* data, size_t size, std::vector<Record>& out, std::string* error) {
    auto fail = [&](const char* why, size_t at) {
        if (error) *error = std::string(why) + " at byte " + std::to_string(at);
        return false;
    };
    size_t at = 0;
    while (at < size) {
        // Comparing what is left, rather than at + 4 with size, cannot overflow, because at < size
        // holds here. It also makes the subtraction of 4 in the body check below safe from
        // wrapping.
        if (size - at < 4) return fail("record header cut short", at);
        Record r;
        r.opcode = getu16(data + at);
        const uint16_t length = getu16(data + at + 2);
        if (size - at - 4 < length) return fail("record body runs past the end", at);
        const unsigned char* b = data + at + 4;
        r.body.assign(b, b + length);
        // The lengths asked for are minimums: a longer body is accepted, and its extra bytes stay
        // in body.
        auto need = [&](size_t n) { return length >= n; };
        switch (r.opcode) {
        case kBof:
            if (!need(2)) return fail("BOF too short", at);
            r.integer = geti16(b);
            break;
        case kEof:
            break;
        case kDimensions:
            if (!need(8)) return fail("DIMENSIONS too short", at);
            for (int i = 0; i < 4; ++i) r.dims[i] = geti16(b + 2 * i);
            break;
        case kColWidth:
            if (!need(3)) return fail("COLW1 too short", at);
            r.column = geti16(b);
            r.width = b[2];
            break;
        case kInteger:
        case kNumber:
        case kLabel:
            // For a label, 7 is the empty one: the fixed fields and the NUL. This minimum also
            // keeps length - 7 below from going negative.
            if (!need(r.opcode == kInteger ? 7 : r.opcode == kNumber ? 13 : 7)) return fail("cell record too short", at);
            r.format = b[0];
            r.column = geti16(b + 1);
            r.row = geti16(b + 3);
            if (r.opcode == kInteger) {
                r.integer = geti16(b + 5);
            } else if (r.opcode == kNumber) {
                r.number = getf64(b + 5);
            } else {
                r.prefix = static_cast<char>(b[5]);
                // The NUL must be the last byte of the body. With length 10 it is b[9], and the
                // text is the three characters b[6] to b[8].
                if (b[length - 1] != 0) return fail("LABEL without its terminator", at);
                r.text.assign(reinterpret_cast<const char*>(b + 6), length - 7);
                if (r.text.find('\0') != std::string::npos) return fail("LABEL with a NUL inside", at);
            }
            break;
        default:
            break;  // other records are kept whole in body
        }
        // The sum is worked out in int, so a length of 65535 does not wrap in 16 bits.
        at += 4 + length;
        out.push_back(std::move(r));
        // r has been moved from, so the opcode is read from the stored record.
        if (out.back().opcode == kEof) {
            if (at != size) return fail("data after EOF", at);
            return true;
        }
    }
    // Empty input also ends here, with the position given as byte 0.
    return fail("no EOF record", at);
}

}  // namespace wk1
