// Field-by-field little-endian I/O for the bank formats.
#include "codegen/binio.h"

#include <cstring>

namespace vq {

// Moves single fields between a file and memory, low byte first whatever the byte order of the
// machine. The transfers pass through getBytes and putBytes, which demand the full count and
// accept a length of zero; signed integers and floats reuse the unsigned or 32-bit forms.
bool getBytes(FILE* f, void* buf, size_t n) { return n == 0 || fread(buf, 1, n, f) == n; }

bool getU8(FILE* f, uint8_t& v) { return getBytes(f, &v, 1); }

bool getU16(FILE* f, uint16_t& v) {
    unsigned char b[2];
    if (!getBytes(f, b, 2)) return false;
    v = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return true;
}

bool getI16(FILE* f, int16_t& v) {
    uint16_t u;
    if (!getU16(f, u)) return false;
    v = static_cast<int16_t>(u);
    return true;
}

bool getI32(FILE* f, int32_t& v) {
    unsigned char b[4];
    if (!getBytes(f, b, 4)) return false;
    // Widened before shifting, since a high byte shifted by 24 could overflow an int.
    uint32_t u = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                 (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    v = static_cast<int32_t>(u);
    return true;
}

bool getF32(FILE* f, float& v) {
    int32_t i;
    if (!getI32(f, i)) return false;
    uint32_t u = static_cast<uint32_t>(i);
    // Copies the bit pattern; a cast would convert the number instead. 0x3f800000 becomes 1.0.
    std::memcpy(&v, &u, 4);
    return true;
}

bool putBytes(FILE* f, const void* buf, size_t n) { return n == 0 || fwrite(buf, 1, n, f) == n; }

bool putU8(FILE* f, uint8_t v) { return putBytes(f, &v, 1); }

bool putU16(FILE* f, uint16_t v) {
    unsigned char b[2] = {static_cast<unsigned char>(v & 0xff), static_cast<unsigned char>(v >> 8)};
    return putBytes(f, b, 2);
}

bool putI16(FILE* f, int16_t v) { return putU16(f, static_cast<uint16_t>(v)); }

bool putI32(FILE* f, int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    unsigned char b[4] = {static_cast<unsigned char>(u & 0xff), static_cast<unsigned char>((u >> 8) & 0xff),
                          static_cast<unsigned char>((u >> 16) & 0xff), static_cast<unsigned char>(u >> 24)};
    return putBytes(f, b, 4);
}

bool putF32(FILE* f, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    return putI32(f, static_cast<int32_t>(u));
}

long long fileSize(FILE* f) {
    long here = ftell(f);
    if (here < 0) return -1;
    if (fseek(f, 0, SEEK_END) != 0) return -1;
    long end = ftell(f);
    // Puts the caller's position back, so asking for the size does not disturb sequential reading.
    if (fseek(f, here, SEEK_SET) != 0) return -1;
    return end;
}

bool seekTo(FILE* f, long long pos) {
    // The upper limit fits a 32-bit long, so the cast below loses nothing.
    if (pos < 0 || pos > 0x7fffffffLL) return false;
    return fseek(f, static_cast<long>(pos), SEEK_SET) == 0;
}

std::string fixedText(const char* buf, size_t n) {
    // Text that fills all n bytes has no closing zero.
    size_t len = 0;
    while (len < n && buf[len] != 0) ++len;
    return std::string(buf, len);
}

}  // namespace vq
