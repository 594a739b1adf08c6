// Field-by-field writing and checked reading of .wk1 records.
#include "spreadsheet/wk1records.h"

#include <cstring>

#include "platform/binio.h"

namespace wk1 {

namespace {

bool writef64(FILE* f, double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(u >> (8 * i));
    return writebytes(f, b, 8);
}

double getf64(const unsigned char* p) {
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = (u << 8) | p[i];
    double v;
    std::memcpy(&v, &u, 8);
    return v;
}

}  // namespace

bool RecordWriter::head(uint16_t opcode, uint16_t length) {
    return f_ && writeu16(f_, opcode) && writeu16(f_, length);
}

bool RecordWriter::bof() { return head(kBof, 2) && writeu16(f_, kVersion); }

bool RecordWriter::eof() { return head(kEof, 0); }

bool RecordWriter::dimensions(int16_t firstColumn, int16_t firstRow, int16_t lastColumn, int16_t lastRow) {
    return head(kDimensions, 8) && writei16(f_, firstColumn) && writei16(f_, firstRow) &&
           writei16(f_, lastColumn) && writei16(f_, lastRow);
}

bool RecordWriter::colWidth(int16_t column, uint8_t width) {
    return head(kColWidth, 3) && writei16(f_, column) && writeu8(f_, width);
}

bool RecordWriter::integer(int16_t column, int16_t row, int16_t value) {
    return head(kInteger, 7) && writeu8(f_, kFixedFormat) && writei16(f_, column) && writei16(f_, row) &&
           writei16(f_, value);
}

bool RecordWriter::number(uint8_t format, int16_t column, int16_t row, double value) {
    return head(kNumber, 13) && writeu8(f_, format) && writei16(f_, column) && writei16(f_, row) &&
           writef64(f_, value);
}

bool RecordWriter::label(int16_t column, int16_t row, char prefix, const std::string& text) {
    if (text.size() > static_cast<size_t>(kMaxLabel)) return false;
    const uint16_t length = static_cast<uint16_t>(text.size() + 7);
    return head(kLabel, length) && writeu8(f_, kFixedFormat) && writei16(f_, column) && writei16(f_, row) &&
           writeu8(f_, static_cast<uint8_t>(prefix)) && writebytes(f_, text.data(), text.size()) &&
           writeu8(f_, 0);
}

bool readRecords(const unsigned char* data, size_t size, std::vector<Record>& out, std::string* error) {
    auto fail = [&](const char* why, size_t at) {
        if (error) *error = std::string(why) + " at byte " + std::to_string(at);
        return false;
    };
    size_t at = 0;
    while (at < size) {
        if (size - at < 4) return fail("record header cut short", at);
        Record r;
        r.opcode = getu16(data + at);
        const uint16_t length = getu16(data + at + 2);
        if (size - at - 4 < length) return fail("record body runs past the end", at);
        const unsigned char* b = data + at + 4;
        r.body.assign(b, b + length);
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
                if (b[length - 1] != 0) return fail("LABEL without its terminator", at);
                r.text.assign(reinterpret_cast<const char*>(b + 6), length - 7);
                if (r.text.find('\0') != std::string::npos) return fail("LABEL with a NUL inside", at);
            }
            break;
        default:
            break;  // other records are kept whole in body
        }
        at += 4 + length;
        out.push_back(std::move(r));
        if (out.back().opcode == kEof) {
            if (at != size) return fail("data after EOF", at);
            return true;
        }
    }
    return fail("no EOF record", at);
}

}  // namespace wk1
