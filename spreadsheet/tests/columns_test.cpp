// Column letters: the five converters and their messages.
#include <gtest/gtest.h>

#include <string>

#include "command/tests/testkit.h"
#include "lang/groupspec.h"
#include "spreadsheet/excel.h"

namespace {

// Checks the conversions between column letters and numbers, and the steps from one column to
// another, against tables of inputs, results and exact messages. Failures show as "-1" or -1, with
// or without a message depending on the converter, so the tables pin down the silent refusals too.
// The limit at IV, column 256, holds for some converters and not for others.
const std::string beyondAorIV = "\nError:  cannot have columns before \"A\" or beyond \"IV\".\n";

// Joins the captured lines and adds the output still pending, so text not yet ended by a newline
// is compared as well.
std::string said(CaptureHost& cap) {
    std::string all;
    for (const auto& l : cap.lines()) all += l + "\n";
    return all + pendingoutput();
}

}  // namespace

// Results come back in upper case whatever the input. The lower limit is tested from both sides:
// IU is 255, so -255 lands on 0 and fails, while IV lands on 1, "A". "A1" is refused without a
// message.
TEST(Columns, Offsets) {
    struct Case {
        const char* letters;
        int k;
        const char* result;
        std::string message;
    } cases[] = {
        {"A", 25, "Z", ""}, {"Z", 1, "AA", ""}, {"iv", 0, "IV", ""}, {"az", 1, "BA", ""},
        {"IV", 1, "-1", beyondAorIV}, {"A", -1, "-1", beyondAorIV}, {"A1", 0, "-1", ""},
        {"IU", -255, "-1", beyondAorIV}, {"IV", -255, "A", ""},
    };
    for (const auto& c : cases) {
        CaptureHost cap;
        EXPECT_EQ(Excel::ColOffset(c.letters, c.k), c.result) << c.letters << " " << c.k;
        EXPECT_EQ(said(cap), c.message) << c.letters << " " << c.k;
    }
}

// Stepping keeps the case of a letter that merely moves, but one that wraps becomes a capital:
// "az" gives "bA", and "ba" gives "aZ" going back. There is no stop at IV here, so its next is
// "IW".
TEST(Columns, NextAndPrevious) {
    struct Case {
        const char* letters;
        const char* next;
        const char* previous;
    } cases[] = {
        {"A", "B", "-1"}, {"Z", "AA", "Y"}, {"AZ", "BA", "AY"}, {"az", "bA", "ay"}, {"IV", "IW", "IU"},
        {"AA", "AB", "Z"}, {"BA", "BB", "AZ"}, {"ba", "bb", "aZ"}, {"A1", "-1", "-1"},
    };
    for (const auto& c : cases) {
        CaptureHost cap;
        EXPECT_EQ(Excel::colmath(c.letters), c.next) << c.letters;
        EXPECT_EQ(Excel::ColMinusOne(c.letters), c.previous) << c.letters;
    }
    // The loop above compares results alone; the messages are checked here, each with a fresh
    // capture.
    CaptureHost cap;
    Excel::ColMinusOne("A");
    EXPECT_EQ(said(cap), "\nError:  in Excel::ColMinusOne().\n\nCannot access column before 'A'.\n");
    CaptureHost cap2;
    EXPECT_EQ(Excel::colmath("ABC"), "-1");
    EXPECT_EQ(said(cap2), "\nError:  in Excel::colmath().\n");
}

// Numbers 257 and 259 get a different message from 260 and up, so both sides of that boundary are
// in the table.
TEST(Columns, NumbersAndLetters) {
    struct Case {
        int n;
        const char* letters;
        std::string message;
    } cases[] = {
        {1, "A", ""}, {26, "Z", ""}, {27, "AA", ""}, {52, "AZ", ""}, {53, "BA", ""}, {256, "IV", ""},
        {257, "-1", "\nError:  cannot have columns beyond \"IV\".\n"},
        {259, "-1", "\nError:  cannot have columns beyond \"IV\".\n"},
        {260, "-1", beyondAorIV}, {0, "-1", beyondAorIV}, {-5, "-1", beyondAorIV},
    };
    for (const auto& c : cases) {
        CaptureHost cap;
        EXPECT_EQ(Excel::ColNumToLetters(c.n), c.letters) << c.n;
        EXPECT_EQ(said(cap), c.message) << c.n;
    }
    // Every column there is comes back to its number.
    for (int n = 1; n <= 256; ++n) ASSERT_EQ(Excel::ColLettersToNum(Excel::ColNumToLetters(n)), n);

    // Letters to number ignores case and has no limit at IV: "ZZ" is 26 * 26 + 26 = 702. A digit
    // or sign anywhere gives -1, as does empty text.
    const std::pair<const char*, int> toNum[] = {
        {"a", 1}, {"AB", 28}, {"ab", 28}, {"aBc", 28}, {"IV", 256}, {"ZZ", 702},
        {"", -1}, {"1A", -1}, {"A1", -1}, {"-", -1},
    };
    for (const auto& [t, n] : toNum) {
        EXPECT_EQ(Excel::ColLettersToNum(t), n) << t;
        EXPECT_EQ(collettersnum(t), n) << t;  // the group parser reads columns the same way
    }
}
