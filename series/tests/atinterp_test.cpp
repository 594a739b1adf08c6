// The table files of @interp and the four-point interpolation through them.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "series/atinterp.h"
#include "series/tests/atexpr.h"

namespace {
// Binary mode writes the line ends exactly as the caller gives them, so a table with CR LF reaches
// the reader with its CR.
void atwritetext(const char* name, const std::string& text) {
    FILE* fp = std::fopen(name, "wb");
    std::fputs(text.c_str(), fp);
    std::fclose(fp);
}

// Runs readtable on text held in memory. The stream reads from the local copy t, so t has to live
// until fclose. The result is the number of pairs, or -1 with the reason left in why.
int readtext(const std::string& text, float* xt, float* yt, std::string& why) {
    std::string t = text;
    FILE* fp = fmemopen(t.data(), t.size(), "r");
    const int n = readtable(fp, xt, yt, why);
    std::fclose(fp);
    return n;
}
}  // namespace

TEST(Interp, SquaresThroughFourPoints) {
    // The knots lie on y = x * x, which a cubic through four points reproduces exactly, so 2.5
    // must give 6.25. Outside the table the nearest end value holds: -1 gives 0 and 9 gives 16.
    const float xt[] = {0, 1, 2, 3, 4}, yt[] = {0, 1, 4, 9, 16};
    struct Case {
        double x, y;
    } cases[] = {
        {2.5, 6.25}, {0.5, 0.25}, {3.9, 15.21}, {1, 1}, {0, 0}, {-1, 0}, {9, 16}, {4, 16}, {-0.000001, 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(tabinterp(c.x, xt, yt, 5), c.y, 1e-9) << c.x;
    // A cubic through uneven points is met exactly between them.
    const float ux[] = {-2, 0.5f, 1, 4, 7, 7.5f}, uy[] = {-8, 0.125f, 1, 64, 343, 421.875f};
    // These points fall in the first, middle and last intervals, so the choice of the four knots
    // is tried at both ends of the table as well as inside it.
    for (double x : {-1.0, 0.75, 2.0, 5.5, 7.25}) EXPECT_NEAR(tabinterp(x, ux, uy, 6), x * x * x, 1e-4) << x;
}

TEST(Interp, TableFiles) {
    float xt[TABPAIRS], yt[TABPAIRS];
    std::string why;
    EXPECT_EQ(readtext("0 0\n1 1\n2 4\n3 9\n", xt, yt, why), 4);
    EXPECT_EQ(readtext("0 0\r\n1 1\r\n2\t4\r\n3 9\r\n", xt, yt, why), 4);
    EXPECT_EQ(yt[3], 9.0f);
    EXPECT_EQ(readtext("0 0 1 1 2 4 3 9 4 16", xt, yt, why), 5);

    // Of 150 pairs the first 99 are used; the rest is not read.
    std::string big;
    // The line of words added after the pairs would make the table fail with -1 if reading went on
    // that far, so a count of TABPAIRS also shows that reading stops.
    for (int i = 0; i < 150; ++i) big += std::to_string(i) + " " + std::to_string(i * i) + "\n";
    big += "not a number\n";
    EXPECT_EQ(readtext(big, xt, yt, why), TABPAIRS);
    // The last pair kept is (98, 9604), so 120 lies past the table and gives 9604. Had the later
    // pairs been kept, the answer would be 14400.
    EXPECT_EQ(tabinterp(120, xt, yt, TABPAIRS), 98.0 * 98.0);

    struct Bad {
        const char* text;
        const char* why;
    } bad[] = {
        {"0 0\n1 1\n2 4\n", "holds fewer than four pairs"},
        {"", "holds fewer than four pairs"},
        {"0 0\n1 1\n1 4\n3 9\n", "has x values that do not rise"},
        {"0 0\n2 1\n1 4\n3 9\n", "has x values that do not rise"},
        {"0 0\n1 1\n2 4\n3\n", "is not a list of pairs of numbers"},
        {"x y\n0 0\n1 1\n2 4\n3 9\n", "is not a list of pairs of numbers"},
        {"0 0\n1 1,\n2 4\n3 9\n", "is not a list of pairs of numbers"},
        {"0 0\n1 nan\n2 4\n3 9\n", "is not a list of pairs of numbers"},
    };
    for (const auto& b : bad) {
        // Cleared so that a reason left by the previous case cannot pass for this one.
        why.clear();
        EXPECT_EQ(readtext(b.text, xt, yt, why), -1) << b.text;
        EXPECT_EQ(why, b.why) << b.text;
    }
}

TEST(Interp, ThroughTheFunction) {
    AtFixture f(5);
    // One value between knots, one below the table, one above it, one missing and one in the first
    // interval.
    f.put("a", 1, {2.5f, -1, 9, MISSING, 0.5f});
    atwritetext("sq.dat", "0 0\r\n1 1\r\n2 4\r\n3 9\r\n4 16\r\n");
    atwritetext("short.dat", "0 0\n1 1\n2 4\n");
    AtEval r = f.eval("@interp(sq.dat, a)");
    EXPECT_EQ(r.code, RHS_EOL) << r.out;
    EXPECT_EQ(r.text, "@interp(sq.dat,a)");
    EXPECT_EQ(r.freq, 1);
    // A missing value is a number here: below the first x it maps to 0.
    EXPECT_EQ(r.v, (std::vector<float>{6.25f, 0, 16, 0, 0.25f}));

    struct Case {
        const char* expr;
        const char* message;
    } cases[] = {
        {"@interp(none.dat, a)", "\nCannot open none.dat\n\nError in @interp function.\n"},
        {"@interp(short.dat, a)",
         "\nError:  the table file short.dat holds fewer than four pairs.\n\nError in @interp function.\n"},
        {"@interp(sq.dat a)", "\nError in @interp function.\n"},
        {"@interp(1, a)", "\nError in @interp function.\n"},
        {"@interp(sq.dat, a", "\nError in @interp function.\n"},
    };
    for (const auto& c : cases) {
        AtEval e = f.eval(c.expr);
        // Neither a normal end of line nor 0, which means that an operand followed the expression,
        // may come back from a failed function.
        EXPECT_NE(e.code, RHS_EOL) << c.expr;
        EXPECT_NE(e.code, 0) << c.expr;
        // Only the start of the output is compared, so whatever is printed after the function's
        // own message does not matter.
        EXPECT_EQ(e.out.substr(0, std::string(c.message).size()), c.message) << c.expr << "\n" << e.out;
    }
}
