// Little-endian fields of the binary files: encoded and decoded byte by byte
// whatever the host, and whole-buffer transfers at a file position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

inline uint16_t getu16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline int16_t geti16(const unsigned char* p) { return static_cast<int16_t>(getu16(p)); }
inline uint32_t getu32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t geti32(const unsigned char* p) { return static_cast<int32_t>(getu32(p)); }
inline float getf32(const unsigned char* p) {
    uint32_t u = getu32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

inline void putu16(unsigned char* p, uint16_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void puti16(unsigned char* p, int16_t v) { putu16(p, static_cast<uint16_t>(v)); }
inline void putu32(unsigned char* p, uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}
inline void putf32(unsigned char* p, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    putu32(p, u);
}

// Reads exactly n bytes at offset of fp's descriptor (no stdio buffering is
// involved, so reads and writes at positions never see stale buffers): true
// when all n bytes were read.
bool readat(FILE* fp, long offset, void* buf, size_t n);
// Writes exactly n bytes at offset: true on success.
bool writeat(FILE* fp, long offset, const void* buf, size_t n);
// Size of the open file, or -1.
long filesize(FILE* fp);
