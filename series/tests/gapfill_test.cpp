// The zero test and the filling of one run of gaps by linear interpolation.
#include <gtest/gtest.h>

#include <vector>

#include "series/gapfill.h"
#include "series/missing.h"

TEST(GapFill, ZeroToleranceIncludesItsBound) {
    struct Case {
        float v;
        int zero;
    } cases[] = {
        {0.0f, 1},        {0.0000001f, 1},  {-0.0000001f, 1}, {0.00000005f, 1},
        {0.00000011f, 0}, {-0.00000011f, 0}, {1.0f, 0},       {MISSING, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(iszero(c.v), c.zero) << c.v;
}

TEST(GapFill, FillsOneInteriorRun) {
    const float M = MISSING;
    std::vector<float> a = {1, M, M, 4};
    EXPECT_EQ(lintfill(a.data(), 0, 4, 1), 3);
    EXPECT_FLOAT_EQ(a[1], 2.0f);
    EXPECT_FLOAT_EQ(a[2], 3.0f);

    // A run that reaches the end stays as it is.
    std::vector<float> b = {1, M, M};
    EXPECT_EQ(lintfill(b.data(), 0, 3, 1), 3);
    EXPECT_EQ(b[1], M);
    EXPECT_EQ(b[2], M);

    // Mode 0 takes zeros as gaps, the bound of the tolerance included; mode 2 either kind.
    std::vector<float> c = {2, 0.0000001f, 0, 8};
    EXPECT_EQ(lintfill(c.data(), 0, 4, 0), 3);
    EXPECT_FLOAT_EQ(c[1], 4.0f);
    EXPECT_FLOAT_EQ(c[2], 6.0f);
    std::vector<float> d = {2, 0, M, 8};
    EXPECT_EQ(lintfill(d.data(), 0, 4, 2), 3);
    EXPECT_FLOAT_EQ(d[1], 4.0f);
    EXPECT_FLOAT_EQ(d[2], 6.0f);
}
