// The evaluator's text within its caller's buffer, its return codes, and the
// limits of the guarded logarithm and exponential.
#include <cmath>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "series/datecmds.h"
#include "series/rhs.h"
#include "series/safemath.h"
#include "series/tests/serieskit.h"

// Feeds literal expressions to rhs through an Expr source and checks the return code, the value
// and the text written back, first with a buffer far too small and then with one case per
// terminator. The last test calls the guarded math functions directly, at and beyond their limits.
TEST(Rhs, TextStaysInsideTheCallersBuffer) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(1990, 1, 5);
    setfdate(0, -1);
    setfdate(1, -1);
    // A long expression continued over many lines.
    std::string e = "1";
    // Each newline follows a +, so the expression is still open there; only the final newline ends
    // it.
    for (int i = 0; i < 400; ++i) e += " +\n 1";
    e += "\n";
    Expr x(e);
    std::vector<float> v(WORKLEN);
    char buf[64 + 16];
    std::memset(buf, 'Z', sizeof buf);
    char* cur = buf;
    EXPECT_EQ(rhs(v.data(), &x.src, cur, buf + 64), RHS_EOL);
    EXPECT_EQ(v[0], 401.0f);
    EXPECT_LE(cur, buf + 64);
    // The full text would be 801 characters; 63 and the terminating NUL fill the 64 allowed, while
    // the sum stays complete.
    EXPECT_EQ(std::strlen(buf), 63u);
    EXPECT_EQ(std::string(buf, 6), "1+1+1+");
    for (int i = 64; i < 80; ++i) EXPECT_EQ(buf[i], 'Z') << i;
}

TEST(Rhs, ReturnCodesAndTexts) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(1990, 1, 5);
    struct Case {
        const char* in;
        int code;
        const char* text;
        float value;
    } cases[] = {
        {"2 + 3 * 4\n", RHS_EOL, "2+3*4", 14},   {"(2 + 3) * 4,\n", RHS_COMMA, "(2+3)*4", 20},
        {"8 / 2 / 2)\n", RHS_RPAREN, "8/2/2)", 2}, {"- 3;\n", RHS_SEMI, "-3", -3},
        {"1 < 2\n", RHS_LESS, "1", 1},           {"7 = 1\n", RHS_EQUALS, "7", 7},
        {"5 > 1\n", RHS_GREATER, "5", 5},        {"2 3\n", 0, "2", 2},
    };
    for (const auto& c : cases) {
        Expr x(c.in);
        std::vector<float> v(WORKLEN);
        char buf[256];
        char* cur = buf;
        EXPECT_EQ(rhs(v.data(), &x.src, cur, buf + sizeof buf), c.code) << c.in;
        EXPECT_STREQ(buf, c.text) << c.in;
        // The cursor ends one past the NUL.
        EXPECT_EQ(cur, buf + std::strlen(buf) + 1) << c.in;
        EXPECT_EQ(v[4], c.value) << c.in;
        EXPECT_EQ(curfreq, 0) << c.in;
    }
}

TEST(SafeMath, LimitsAndMissingValues) {
    const double lowlog = -37 * std::log(10.0), tiny = std::exp(1 - 37 * std::log(10.0));
    EXPECT_EQ(static_cast<float>(safelog(0)), MISSING);
    EXPECT_EQ(static_cast<float>(safelog(-1)), MISSING);
    EXPECT_EQ(static_cast<float>(safelog(MISSING)), MISSING);
    // The true logarithm is about -84.5, but so small an argument already gets the floor, about
    // -85.2.
    EXPECT_NEAR(safelog(2e-37), lowlog, 1e-4);
    EXPECT_NEAR(safelog(INFINITY), std::log(3.4028234663852886e38), 1e-4);
    EXPECT_NEAR(safelog(std::exp(1.0)), 1.0, 1e-12);
    EXPECT_NEAR(safeexp(100) / 1e38, 1.0, 1e-6);
    // Dividing by the expected value makes the tolerance relative; an absolute one would accept 0
    // here.
    EXPECT_NEAR(safeexp(-100) / tiny, 1.0, 1e-6);
    // MISSING is a tiny negative number, so a plain exponential would give almost 1.
    EXPECT_EQ(static_cast<float>(safeexp(MISSING)), MISSING);
    EXPECT_EQ(static_cast<float>(safesqrt(-4)), MISSING);
    EXPECT_EQ(safesqrt(16), 4.0);
}
