// The element loops of series arithmetic against the element-by-element rules
// written out here: the same bits in every observation and the same
// floating-point status afterwards, for values at the edges of the missing
// band and of the zero divisor, for NaN, infinities, subnormal values,
// overflow and underflow, and for every length of array up to a few vectors.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "platform/fpu.h"
#include "series/missing.h"
#include "series/serieskernels.h"

namespace {
bool missingref(float v) { return static_cast<double>(v) >= -1.1e-6 && static_cast<double>(v) <= -9e-7; }

void mulref(float* T, const float* V, int n) {
    for (int i = 0; i < n; ++i) {
        if (missingref(T[i])) continue;
        T[i] = missingref(V[i]) ? MISSING : static_cast<float>(static_cast<double>(T[i]) * static_cast<double>(V[i]));
    }
}
void divref(float* T, const float* V, int n) {
    for (int i = 0; i < n; ++i) {
        if (missingref(T[i])) continue;
        if (missingref(V[i])) {
            T[i] = MISSING;
            continue;
        }
        const double v = V[i];
        T[i] = (v > -1e-7 && v < 1e-7) ? 0.0f : static_cast<float>(static_cast<double>(T[i]) / v);
    }
}
void addref(float* R, const float* T, int n, double sign) {
    for (int i = 0; i < n; ++i) {
        if (missingref(T[i]))
            R[i] = MISSING;
        else if (!missingref(R[i]))
            R[i] = static_cast<float>(static_cast<double>(R[i]) + sign * static_cast<double>(T[i]));
    }
}

float below(float x) { return std::nextafter(x, -std::numeric_limits<float>::infinity()); }
float above(float x) { return std::nextafter(x, std::numeric_limits<float>::infinity()); }

// Ordinary values and the floats on either side of every limit.
std::vector<float> ordinary() {
    const float lo = static_cast<float>(-1.1e-6), hi = static_cast<float>(-9e-7);
    const float tl = static_cast<float>(-1e-7), th = static_cast<float>(1e-7);
    return {2.0f,     3.0f,      -4.5f,    0.0f,      -0.0f,     MISSING,   1.5e30f,   7.25f,  lo,     below(lo),
            above(lo), hi,       below(hi), above(hi), tl,        below(tl), above(tl), th,     below(th), above(th),
            1e-30f,   -2.5e-20f, 3e38f,    -3e38f,    1e20f,     0.125f,    100.0f,    -1e-3f, 8e-39f * 1e0f};
}

std::vector<float> unusual() {
    return {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
            -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min(), -1e-40f};
}

uint32_t kbits(float v) { return std::bit_cast<uint32_t>(v); }

enum class Op { Mul, Div, Add, Sub };

// Runs the kernel and the rule on the same arrays; the results and the
// status words must agree.
void compare(Op op, const std::vector<float>& a, const std::vector<float>& b) {
    const int n = static_cast<int>(a.size());
    std::vector<float> x = a, y = a;
    fpclear();
    switch (op) {
    case Op::Mul: mulref(x.data(), b.data(), n); break;
    case Op::Div: divref(x.data(), b.data(), n); break;
    case Op::Add: addref(x.data(), b.data(), n, 1.0); break;
    case Op::Sub: addref(x.data(), b.data(), n, -1.0); break;
    }
    const unsigned want = fpstatus();
    fpclear();
    switch (op) {
    case Op::Mul: seriesmul(y.data(), b.data(), n); break;
    case Op::Div: seriesdiv(y.data(), b.data(), n); break;
    case Op::Add: seriesadd(y.data(), b.data(), n, 1.0); break;
    case Op::Sub: seriesadd(y.data(), b.data(), n, -1.0); break;
    }
    const unsigned got = fpstatus();
    fpclear();
    for (int i = 0; i < n; ++i) ASSERT_EQ(kbits(x[i]), kbits(y[i])) << "op " << static_cast<int>(op) << " at " << i << ": " << a[i] << ", " << b[i];
    EXPECT_EQ(want, got) << "op " << static_cast<int>(op) << " over " << n << " values";
}
}  // namespace

TEST(SeriesKernels, HandValues) {
    // T op V for a few pairs, worked out by hand.
    struct Case {
        Op op;
        float t, v, want;
    } cases[] = {
        {Op::Mul, 2.0f, 3.0f, 6.0f},       {Op::Mul, MISSING, 5.0f, MISSING}, {Op::Mul, 5.0f, MISSING, MISSING},
        {Op::Div, 8.0f, 2.0f, 4.0f},       {Op::Div, 8.0f, 0.0f, 0.0f},       {Op::Div, 8.0f, 5e-8f, 0.0f},
        {Op::Div, 8.0f, -5e-8f, 0.0f},     {Op::Div, MISSING, 0.0f, MISSING}, {Op::Div, 1.0f, MISSING, MISSING},
        {Op::Add, 2.0f, 3.0f, 5.0f},       {Op::Add, MISSING, 3.0f, MISSING}, {Op::Add, 2.0f, MISSING, MISSING},
        {Op::Sub, 2.0f, 3.0f, -1.0f},      {Op::Sub, 0.1f, 0.2f, static_cast<float>(0.1 - 0.2)},
    };
    for (const Case& c : cases)
        for (int n : {1, 4, 7}) {
            std::vector<float> t(static_cast<size_t>(n), c.t), v(static_cast<size_t>(n), c.v);
            switch (c.op) {
            case Op::Mul: seriesmul(t.data(), v.data(), n); break;
            case Op::Div: seriesdiv(t.data(), v.data(), n); break;
            case Op::Add: seriesadd(t.data(), v.data(), n, 1.0); break;
            case Op::Sub: seriesadd(t.data(), v.data(), n, -1.0); break;
            }
            for (float x : t) EXPECT_EQ(kbits(x), kbits(c.want)) << c.t << " " << static_cast<int>(c.op) << " " << c.v;
        }
    // Exact arithmetic raises no flag at all, not even inexact.
    fpclear();
    std::vector<float> x(11, 2.0f), y(11, 0.5f);
    seriesadd(x.data(), y.data(), 11, 1.0);
    seriesmul(x.data(), y.data(), 11);
    seriesdiv(x.data(), y.data(), 11);
    EXPECT_EQ(fpstatus(), 0u);
    // Dividing by zero raises no flag.
    fpclear();
    std::vector<float> t(9, 3.0f), z(9, 0.0f);
    seriesdiv(t.data(), z.data(), 9);
    EXPECT_EQ(fpstatus() & FPE_REPORTED, 0u);
}

TEST(SeriesKernels, EveryPairOfEdgeValuesAsTheElementRuleGives) {
    const std::vector<float> vals = ordinary();
    const size_t k = vals.size();
    for (Op op : {Op::Mul, Op::Div, Op::Add, Op::Sub}) {
        // Every pair once, in arrays long enough for the vector loop and its tail.
        std::vector<float> a, b;
        for (size_t i = 0; i < k; ++i)
            for (size_t j = 0; j < k; ++j) {
                a.push_back(vals[i]);
                b.push_back(vals[j]);
            }
        compare(op, a, b);
        // Each length from 0 to 13, at shifted starts.
        for (int n = 0; n <= 13; ++n)
            for (size_t s = 0; s < k; s += 5) {
                std::vector<float> x, y;
                for (int i = 0; i < n; ++i) {
                    x.push_back(vals[(s + static_cast<size_t>(i)) % k]);
                    y.push_back(vals[(s + 3 * static_cast<size_t>(i) + 1) % k]);
                }
                compare(op, x, y);
            }
    }
}

TEST(SeriesKernels, UnusualValuesKeepTheStatusWordOfTheElementRule) {
    const std::vector<float> vals = ordinary();
    for (Op op : {Op::Mul, Op::Div, Op::Add, Op::Sub})
        for (float u : unusual())
            for (size_t at : {size_t{0}, size_t{3}, size_t{5}, size_t{10}})
                for (int side = 0; side < 2; ++side) {
                    // One odd value in either operand, where the other is missing or not.
                    std::vector<float> a(12, 2.0f), b(12, 3.0f);
                    a[3] = MISSING;
                    b[5] = MISSING;
                    a[7] = vals[static_cast<size_t>(at)];
                    (side ? b : a)[at] = u;
                    compare(op, a, b);
                }
}
