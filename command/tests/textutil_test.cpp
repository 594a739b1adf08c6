// Name and text utilities and the one-based allocators.
#include <gtest/gtest.h>

#include "lang/alloc.h"
#include "command/tests/testkit.h"
#include "lang/textutil.h"

namespace {

TEST(TextUtil, NamesWithNumbers) {
    char buf[64];
    // Number 0 means no number: the stem is written alone, while 12 is appended as digits.
    numname(buf, "x", 0);
    EXPECT_STREQ(buf, "x");
    numname(buf, "x", 12);
    EXPECT_STREQ(buf, "x12");
    // Only the digits at the very end count, so "a5b10" gives stem "a5b" and 10. A name without
    // them gives 1, and "42" leaves an empty stem.
    struct {
        const char* name;
        const char* stem;
        int n;
    } nums[] = {{"x12", "x", 12}, {"x", "x", 1}, {"abc", "abc", 1}, {"a5b10", "a5b", 10}, {"42", "", 42}};
    for (const auto& c : nums) {
        EXPECT_EQ(splitnum(c.name, buf), c.n) << c.name;
        EXPECT_STREQ(buf, c.stem) << c.name;
    }
    struct {
        const char* name;
        const char* stem;
        int row;
        int result;
    } elems[] = {{"a12.3", "a", 12, 3}, {"a.3", "a", -1, 3}, {"a12", "a", 99, 12}, {"m3.14", "m", 3, 14}, {"m", "m", 99, 0}};
    for (const auto& c : elems) {
        // The row starts at 99 to show when it is left alone: "a12" returns 12 and keeps 99, while
        // "a.3" sets it to -1.
        int row = 99;
        EXPECT_EQ(splitelem(c.name, buf, &row), c.result) << c.name;
        EXPECT_STREQ(buf, c.stem) << c.name;
        EXPECT_EQ(row, c.row) << c.name;
    }
    char packed[32];
    char* p = strcpyend(packed, "ab");
    p = strcpyend(p, "c");
    // The pointer returned is past the terminating NUL: "ab" takes 3 bytes and "c" takes 2, hence
    // 5.
    EXPECT_EQ(p - packed, 5);
    EXPECT_STREQ(packed + 3, "c");
}

TEST(TextUtil, TrimAndWildcards) {
    char t[] = "abc\t  ";
    rtrim(t);
    EXPECT_STREQ(t, "abc");
    char blank[] = " \t ";
    rtrim(blank);
    EXPECT_STREQ(blank, "");
    // A pattern with two wildcards gives -1, not a plain mismatch. "^" needs exactly one
    // character, and "a*b" fails on "axbxb", where a "b" comes before the last one.
    struct {
        const char* name;
        const char* pattern;
        int want;
    } cases[] = {
        {"anything", "", 1}, {"", "a*", 0},    {"a", "ab*", 0},     {"abc", "a**", -1},  {"abc", "a*^", -1},
        {"ab", "a*b", 1},    {"axxb", "a*b", 1}, {"axbxb", "a*b", 0}, {"xa1", "x^1", 1},  {"x1", "x^1", 0},
        {"gdp", "gdp", 1},   {"gdp2", "gdp", 0}, {"gdp2", "gdp*", 1}, {"abc", "*", 1},    {"abc", "*c", 1},
    };
    for (const auto& c : cases) EXPECT_EQ(wildmatch(c.name, c.pattern), c.want) << c.name << " ~ " << c.pattern;
}

TEST(TextUtil, Conversions) {
    EXPECT_EQ(texttoint("12abc"), 12);
    EXPECT_EQ(texttoint("  -7"), -7);
    EXPECT_EQ(texttoint("abc"), 0);
    EXPECT_DOUBLE_EQ(texttodouble("2.5e1x"), 25.0);
    EXPECT_EQ(numtotext(3), "3");
    EXPECT_EQ(numtotext(0.1234567), "0.123457");
    EXPECT_EQ(numtotext(1e7), "1e+07");
}

TEST(Allocators, BoundsAndFree) {
    CaptureHost cap;
    float* v = fvector(1, 1999);
    ASSERT_NE(v, nullptr);
    v[1] = 1.0f;
    v[1999] = 2.0f;
    free_fvector(v, 1);
    // Both bounds are inclusive: rows 0 to 2, columns 1 to 3. The free call needs the same lower
    // bounds.
    double** m = dmatrix(0, 2, 1, 3);
    ASSERT_NE(m, nullptr);
    m[0][1] = 1;
    m[2][3] = 5;
    EXPECT_EQ(m[2][3], 5);
    free_dmatrix(m, 0, 2, 1);
    // Freeing null does nothing and reports nothing, as the empty pane below confirms.
    free_fvector(nullptr, 1);
    free_fmatrix(nullptr, 1, 2, 1);
    EXPECT_EQ(imax(3, -2), 3);
    EXPECT_EQ(imin(3, -2), -2);
    EXPECT_TRUE(cap.lines().empty());
    // A request that cannot be met reports once and gives null.
    EXPECT_EQ(dvector(1, 0), nullptr);
    EXPECT_EQ(cap.lines(), std::vector<std::string>{"allocation failure in dvector()\nNot enough space."});
}

}  // namespace
