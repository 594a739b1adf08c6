// Shared by the fuzz targets whose input is a packed-matrix file: a VAM file
// for 1990 to 1994 whose packed entry coef (3 x 3) lives in z.pmx, so that the
// input is that file and a crash reproduces from it alone.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/binio.h"

// A VAM file for 1990..1994 with the vector gdp (2) and the packed coef,
// written field by field.
inline void writevam(const std::string& name) {
    std::vector<unsigned char> b(102 + 32 + 2 * 3 + 4 * 2 + 2 * 2 + 2 * 2 + 2 * 2 + 2 + 9 + 60 * 2);
    unsigned char* p = b.data();
    putf32(p, 1990), putf32(p + 4, 1994), puti32(p + 8, 2);
    puti32(p + 12, static_cast<int32_t>(b.size()));
    puti16(p + 16, 2), puti16(p + 18, 9), puti16(p + 20, 1);
    p += 102;
    std::memcpy(p, "z.pmx", 5);
    p += 32;
    putu16(p, 0), putu16(p + 2, 4), putu16(p + 4, 9);
    p += 6;
    putu32(p, 2), putu32(p + 4, 9);
    p += 8;
    putu16(p, 2), putu16(p + 2, 3);
    p += 4;
    putu16(p, 1), putu16(p + 2, 3);
    p += 4;
    puti16(p, 0), puti16(p + 2, 0);
    p += 4;
    p[0] = 'v', p[1] = 'p';
    p += 2;
    std::memcpy(p, "gdp\0coef\0", 9);
    for (int t = 0; t < 5 * 2; ++t) {
        unsigned char f[4];
        putf32(f, static_cast<float>(t));
        b.insert(b.end(), f, f + 4);
    }
    FILE* fp = std::fopen(name.c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), fp);
    std::fclose(fp);
}

// The fuzz input as the packed-matrix file z.pmx; false when it cannot be written.
inline bool writefuzzedpmx(const uint8_t* data, size_t size) {
    FILE* f = std::fopen("z.pmx", "wb");
    if (!f) return false;
    const bool whole = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && whole;
}
