// The regression table's fixed-point numbers against snprintf's "%*.*f":
// every width and precision the table uses, over values of every magnitude
// and sign, exact half-way cases (which go to the even neighbour), negative
// values that round to zero, zeros of both signs, and the values handed to
// snprintf itself.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "regression/regformat.h"

namespace {
std::string viaprintf(double v, int w, int p) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%*.*f", w, p, v);
    return buf;
}
std::string viafixed(double v, int w, int p) {
    std::string s = "<";
    appendfixed(s, v, w, p);
    return s.substr(1);
}
}  // namespace

TEST(RegFormat, FixedPointTextIsPrintfsToTheLastDigit) {
    const int formats[][2] = {{10, 5}, {7, 1}, {6, 2}, {7, 2}, {9, 2}, {7, 3}, {8, 2}, {10, 2}, {6, 4}, {1, 6}};
    std::vector<double> values = {0.0,    -0.0,    0.5,     1.5,      2.5,     -2.5,   0.125,  0.375,   -0.625,
                                  1.0625, 0.05,    0.15,    0.25,     -0.0049, -1e-9,  1e-300, -4e-320, 999999.5,
                                  9.995,  9.9995,  99.995,  1e11,     -1e11,   999999999999.99,   1e12,
                                  -1e12,  3e15,    1e300,   std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(), std::nan("")};
    // Exact ties at every precision: k + 1/2 ulp of the last digit, where the
    // binary value holds it exactly (multiples of 1/64).
    for (int k = -200; k <= 200; ++k) values.push_back(k / 64.0);
    uint64_t s = 12345;
    for (int r = 0; r < 200000; ++r) {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        const double u = static_cast<double>(s >> 11) / static_cast<double>(1ULL << 53);
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        const double e = static_cast<double>(s >> 11) / static_cast<double>(1ULL << 53);
        const double v = (u - 0.5) * std::pow(10.0, 28 * e - 14);
        values.push_back(v);
        values.push_back(static_cast<float>(v));
    }
    for (const auto& f : formats)
        for (double v : values) ASSERT_EQ(viafixed(v, f[0], f[1]), viaprintf(v, f[0], f[1])) << v;
}
