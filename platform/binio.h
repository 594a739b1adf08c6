// Little-endian fields of the binary files (banks, VAM files, the workspace
// bank): decoded and encoded byte by byte whatever the host, in memory buffers
// or one field at a time on a stdio stream, plus whole-buffer transfers at a
// file position. The byte order lives in the buffer forms alone; the stream
// forms go through them, so a rule mended here holds for every reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

// ---- fields in a memory buffer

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
inline void puti32(unsigned char* p, int32_t v) { putu32(p, static_cast<uint32_t>(v)); }
inline void putf32(unsigned char* p, float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    putu32(p, u);
}

// Text of a fixed field of n bytes: up to its first zero byte, all n bytes
// when there is none.
inline std::string fixedtext(const void* p, size_t n) {
    const char* s = static_cast<const char*>(p);
    const void* z = std::memchr(s, 0, n);
    return std::string(s, z ? static_cast<size_t>(static_cast<const char*>(z) - s) : n);
}

// ---- fields on a stdio stream, at its current position
// Each is true when the whole field was transferred; a short read leaves the
// value as it was.

inline bool readbytes(FILE* f, void* buf, size_t n) { return n == 0 || std::fread(buf, 1, n, f) == n; }
inline bool writebytes(FILE* f, const void* buf, size_t n) { return n == 0 || std::fwrite(buf, 1, n, f) == n; }

// One field of type T through its buffer form.
template <typename T, T (*get)(const unsigned char*)>
inline bool readfield(FILE* f, T& v) {
    unsigned char b[sizeof(T)];
    if (!readbytes(f, b, sizeof b)) return false;
    v = get(b);
    return true;
}
template <typename T, void (*put)(unsigned char*, T)>
inline bool writefield(FILE* f, T v) {
    unsigned char b[sizeof(T)];
    put(b, v);
    return writebytes(f, b, sizeof b);
}

inline bool readu8(FILE* f, uint8_t& v) { return readbytes(f, &v, 1); }
inline bool readu16(FILE* f, uint16_t& v) { return readfield<uint16_t, getu16>(f, v); }
inline bool readi16(FILE* f, int16_t& v) { return readfield<int16_t, geti16>(f, v); }
inline bool readi32(FILE* f, int32_t& v) { return readfield<int32_t, geti32>(f, v); }
inline bool readf32(FILE* f, float& v) { return readfield<float, getf32>(f, v); }

inline bool writeu8(FILE* f, uint8_t v) { return writebytes(f, &v, 1); }
inline bool writeu16(FILE* f, uint16_t v) { return writefield<uint16_t, putu16>(f, v); }
inline bool writei16(FILE* f, int16_t v) { return writefield<int16_t, puti16>(f, v); }
inline bool writei32(FILE* f, int32_t v) { return writefield<int32_t, puti32>(f, v); }
inline bool writef32(FILE* f, float v) { return writefield<float, putf32>(f, v); }

// Moves the stream to pos; false for a position a long cannot hold portably
// (the formats never go past 2 GiB) or a stream that cannot seek.
bool seekto(FILE* f, long long pos);

// ---- whole buffers at a file position, on the descriptor of an open file
// No stdio buffering is involved, so reads and writes at positions never see
// stale buffers.

// Reads exactly n bytes at offset: true when all n bytes were read.
bool readat(FILE* fp, long offset, void* buf, size_t n);
// The same on a file descriptor.
bool readatfd(int fd, long long offset, void* buf, size_t n);
bool writeatfd(int fd, long long offset, const void* buf, size_t n);
// Writes exactly n bytes at offset: true on success.
bool writeat(FILE* fp, long offset, const void* buf, size_t n);
// Size of the open file, or -1.
long filesize(FILE* fp);
