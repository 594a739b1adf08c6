// Fixed-point text of a double: the value's exact binary fraction times a
// power of ten, rounded once to the nearest integer (ties to even), as the C
// library rounds in its default mode.
#include "regression/regformat.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

void appendfixed(std::string& out, double v, int width, int prec) {
    const double a = std::fabs(v);
    if (prec < 1 || prec > 6 || !(a < 1e12)) {
        char buf[400];
        const int k = std::snprintf(buf, sizeof buf, "%*.*f", width, prec, v);
        if (k > 0) out.append(buf, static_cast<size_t>(k) < sizeof buf ? static_cast<size_t>(k) : sizeof buf - 1);
        return;
    }
    static const uint64_t pow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    const uint64_t P = pow10[prec];
    uint64_t N = 0;
    if (a != 0) {
        // a = m 2^-s exactly, m below 2^53, s at least 1 since a < 2^52.
        // A normal number's fields give m and s at once; a subnormal one
        // takes the long way.
        uint64_t bits;
        std::memcpy(&bits, &a, sizeof bits);
        const int be = static_cast<int>((bits >> 52) & 0x7FF);
        int ex = 0;
        uint64_t m;
        if (be != 0) {
            m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
            ex = be - 1022;
        } else {
            const double fr = std::frexp(a, &ex);
            m = static_cast<uint64_t>(std::ldexp(fr, 53));
        }
        const int s = 53 - ex;
        const unsigned __int128 prod = static_cast<unsigned __int128>(m) * P;
        if (s < 127) {
            N = static_cast<uint64_t>(prod >> s);
            const unsigned __int128 rem = prod & ((static_cast<unsigned __int128>(1) << s) - 1);
            const unsigned __int128 half = static_cast<unsigned __int128>(1) << (s - 1);
            if (rem > half || (rem == half && (N & 1) != 0)) ++N;
        }
    }
    // The text is formed from its end backwards, then appended in one piece.
    char text[48];
    char* p = text + sizeof text;
    uint64_t frac = N % P, whole = N / P;
    for (int k = 0; k < prec; ++k) {
        *--p = static_cast<char>('0' + frac % 10);
        frac /= 10;
    }
    *--p = '.';
    do {
        *--p = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    if (std::signbit(v)) *--p = '-';
    const int len = static_cast<int>(text + sizeof text - p);
    if (len < width) out.append(static_cast<size_t>(width - len), ' ');
    out.append(p, static_cast<size_t>(len));
}
