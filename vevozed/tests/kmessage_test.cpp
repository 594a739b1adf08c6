// The catalogue's texts and shared lifetime, the allocators' failure paths,
// the text helpers and the gap bridging.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/console.h"
#include "series/missing.h"
#include "vevozed/kmessage.h"

using namespace vz;

namespace {
// Checks lookup of message texts, allocation over index ranges, in-place text editing, bridging of
// missing values and prompts that find no terminal. Tests that compare console text hold a
// Capture, whose constructor sends the console into its own string and forces non-interactive mode
// and whose destructor undoes both. Between steps such a test clears that string, so one message
// is compared at a time. Allocation failures are armed with failAllocation before the call that is
// to fail and disarmed with 0, which has to happen before a later allocation is expected to
// succeed.
struct Capture {
    std::string out;
    Capture() {
        conCapture(&out);
        conForceNonInteractive(true);
    }
    ~Capture() {
        conCapture(nullptr);
        conForceNonInteractive(false);
    }
};
}  // namespace

TEST(KMessage, TextsBySlot) {
    KMessage m;
    struct Case {
        const char* category;
        int number;
        const char* want;  // null: the slot is empty or not there
    } cases[] = {
        {"msgbk", 0, "\r\nFormat is \r\nbank <filename>\r\n"},
        {"msgbk", 2, "\r\n Cannot open index file %s\r\nNo bank now assigned\r\n"},
        {"msgbk", 20, "\r\nProvide k.cfg file\r\n"},
        {"msgbk", 24, "\r\nCannot open %s.\r\n"},
        {"msgbk", 25, nullptr},
        {"msgbk", 26, nullptr},
        {"msgbk", 67, "\r\nIllegal name: %s.\r\n"},
        {"msgbk", 68, nullptr},
        {"msgbk", 70, nullptr},
        {"msgk", 4, "\r\nTap any key to continue."},
        {"msgk", 14, nullptr},
        {"msgk", 34, "\nArithmetic error in last operation. Do not trust result.\n"},
        {"msglsc", 7,
         "\r\nThe format is \r\n listnames <ws | assigned | nbank> [wildcard]\r\nwhere the wildcard can be either "
         "'*' for any number of characters,\r\n or '^' for any single character."},
        {"msglsc", 46, "It will be written if you do \"q\" or \"wri y\".\r\n"},
        {"msglsc", 60, "\r\nFormat is \r\n catch <filename | off> \r\n"},
        {"msgrhs", 25, ":\t\t\t\t\tTap any key to continue."},
        {"msgrhs", 4, nullptr},
        {"msgutil", 0, "\r\nEnd of File on input.\r\n"},
        {"msgutil", 3, "Unable to allocate memory for row %d in %s.\r\n"},
        {"msgutil", 4, nullptr},
        {"nope", 1, nullptr},
        {"MSGBK", 20, nullptr},
        {"msgbk ", 20, nullptr},
        {"msgbk", -1, nullptr},
    };
    // The category must match exactly: upper case or a trailing blank gives null, just as an
    // unused slot, an unknown category or a negative number does.
    for (const auto& c : cases) {
        const char* got = m.text(c.category, c.number);
        if (!c.want)
            EXPECT_EQ(got, nullptr) << c.category << " " << c.number;
        else
            EXPECT_STREQ(got, c.want) << c.category << " " << c.number;
    }
}

TEST(KMessage, TablesLiveWhileAnyObjectDoes) {
    KMessage& global = catalogue();
    // Taken after catalogue() has been called, so the global object is already counted and the
    // reader below must add exactly one.
    const int before = KMessage::alive();
    ASSERT_TRUE(KMessage::built());
    {
        KMessage reader;
        EXPECT_EQ(KMessage::alive(), before + 1);
    }
    // A reader's object gone, the global one still serves every text.
    EXPECT_EQ(KMessage::alive(), before);
    EXPECT_TRUE(KMessage::built());
    EXPECT_STREQ(global.text("msgbk", 20), "\r\nProvide k.cfg file\r\n");
}

TEST(KMessage, MatrixRowsAndFailures) {
    Capture cap;
    float** m = vz::matrix(1, 3, 1, 4);
    ASSERT_NE(m, nullptr);
    // The value 10 * r + c differs in each cell, so rows that overlapped or were shifted would
    // show up as a wrong number.
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c) m[r][c] = static_cast<float>(10 * r + c);
    EXPECT_EQ(m[3][4], 34.0f);
    EXPECT_EQ(m[1][1], 11.0f);
    free_matrix(m, 1, 3, 1);

    // Allocation 1 is the row array, 2 the first row, 3 the second.
    failAllocation(3);
    EXPECT_EQ(vz::matrix(1, 3, 1, 4), nullptr);
    EXPECT_EQ(cap.out, "Unable to allocate memory for row 2 in matrix.\r\n");
    cap.out.clear();
    failAllocation(1);
    EXPECT_EQ(vz::matrix(1, 3, 1, 4), nullptr);
    EXPECT_EQ(cap.out, "Not enough space for matrix, 1,3,1,4.\n");
    cap.out.clear();
    failAllocation(1);
    EXPECT_EQ(vz::ivector(5, 9), nullptr);
    EXPECT_EQ(cap.out, "Not enough space for ivector, 5 to 9.\n");
    failAllocation(0);

    cap.out.clear();
    // No failure is armed here: the range itself is refused because its upper index is below its
    // lower one.
    EXPECT_EQ(vz::lvector(3, 2), nullptr);  // an empty range
    EXPECT_EQ(cap.out, "Not enough space for lvector, 3 to 2.\n");
    // The lower bound may be negative: -2 to 2 gives five elements, indexed directly. The same
    // lower bound goes back to free_vector, which also accepts a null pointer.
    float* v = vz::vector(-2, 2);
    ASSERT_NE(v, nullptr);
    v[-2] = 1;
    v[2] = 5;
    EXPECT_EQ(v[-2] + v[2], 6.0f);
    free_vector(v, -2);
    free_vector(nullptr, 0);
}

TEST(KMessage, TextHelpers) {
    struct Case {
        void (*fn)(char*);
        const char* in;
        const char* want;
    } cases[] = {
        {trimTrailingBlanks, "a   ", "a"},
        {trimTrailingBlanks, "    ", ""},
        {trimTrailingBlanks, "a b\t ", "a b\t"},
        {trimTrailingBlanks, "", ""},
        {cutAtBlank, "name rest", "name"},
        {cutAtBlank, "name\trest", "name"},
        {cutAtBlank, "name\r\n", "name"},
        {cutAtBlank, "name", "name"},
        {dropFirstWord, "first second third", "second third"},
        {dropFirstWord, "single", "single"},
        {dropFirstWord, "tab\tonly", "tab\tonly"},
    };
    // The helpers edit in place, so each literal is copied into a writable buffer first; an input
    // must stay under 64 characters. Trimming removes blanks but stops at a tab, while cutAtBlank
    // also ends at a tab or a carriage return. dropFirstWord needs a blank and otherwise leaves
    // the text whole.
    for (const auto& c : cases) {
        char buf[64];
        std::strcpy(buf, c.in);
        c.fn(buf);
        EXPECT_STREQ(buf, c.want) << "[" << c.in << "]";
    }
}

TEST(KMessage, InterpolateGaps) {
    const float M = MISSING;
    struct Case {
        std::vector<float> in;
        int from, to;
        std::vector<float> want;
        int stop;
    } cases[] = {
        {{1, M, M, 4}, 0, 4, {1, 2, 3, 4}, 3},
        {{1, M, M}, 0, 3, {1, M, M}, 3},          // a gap to the end stays
        {{M, M, 3, 4}, 0, 4, {M, M, 3, 4}, 2},    // nothing before the gap
        {{1, 2, 3}, 0, 3, {1, 2, 3}, 3},          // no gap
        {{2, M, 6, M, 10}, 0, 5, {2, 4, 6, M, 10}, 2},  // one gap a call
        {{2, M, 6, M, 10}, 2, 5, {2, M, 6, 8, 10}, 4},
        {{1, M, M, 4}, 0, 2, {1, M, M, 4}, 2},    // the gap runs past to
    };
    // The result is the index to go on from: the value that closes a bridged gap, the first value
    // after a leading gap, or the end of the range. For 2, M, 6, M, 10 from 0, index 1 becomes 4
    // and the result is 2; from 2, index 3 becomes 8 and the result is 4.
    for (const auto& c : cases) {
        std::vector<float> v = c.in;
        EXPECT_EQ(interpolateGaps(v.data(), c.from, c.to), c.stop);
        for (size_t i = 0; i < v.size(); ++i) {
            if (ismissing(c.want[i]))
                EXPECT_TRUE(ismissing(v[i])) << i;
            else
                EXPECT_FLOAT_EQ(v[i], c.want[i]) << i;
        }
    }
    // Bridging every inner gap, as @lshort does.
    std::vector<float> s = {0, 1, M, 3, M, M, 6, M};
    // The loop ends because each call returns an index beyond the one it got: from 1 it fills
    // index 2 and returns 3, from 3 it fills 4 and 5 and returns 6, and from 6 it meets the open
    // gap and returns 8.
    int i = 1;
    while (i < static_cast<int>(s.size())) i = interpolateGaps(s.data(), i, static_cast<int>(s.size()));
    EXPECT_FLOAT_EQ(s[2], 2);
    EXPECT_FLOAT_EQ(s[4], 4);
    EXPECT_FLOAT_EQ(s[5], 5);
    EXPECT_TRUE(ismissing(s[7]));
}

TEST(KMessage, QuestionsWithoutATerminal) {
    // Non-interactive mode is what keeps both prompts from waiting for a key. The 27 expected
    // below is the code of ESC.
    Capture cap;
    // No key can be had: the question cancels and the pause goes on.
    EXPECT_EQ(consoleQuestion("Overwrite the sheet?", "Excel"), 27);
    EXPECT_EQ(cap.out, "Excel\nOverwrite the sheet?\n");
    cap.out.clear();
    EXPECT_EQ(tapKey(), kNoKey);
    EXPECT_EQ(cap.out, "\nTap a key to continue.  ESC to exit.");
}

// The call runs in a child process, so ending the program there leaves the remaining tests
// running.
TEST(KMessageDeath, OutOfMemoryEndsTheProgram) {
    EXPECT_EXIT(outOfMemory("table rows"), ::testing::ExitedWithCode(1), "");
    EXPECT_EXIT(outOfMemory(""), ::testing::ExitedWithCode(1), "");
}
