// The output channel: line finishing, early hand-off thresholds, catch copy.
#include <gtest/gtest.h>

#include <cstdio>

#include "command/tests/testkit.h"
#include "platform/fpu.h"

namespace {

TEST(OutputChannel, BuildsLinesFromPieces) {
    CaptureHost cap;
    rprintf("abc");
    rprintf("def\n");
    rprintf("abc\r\n");
    rprintf("abc\n\n");
    rprintf("\n");
    rprintf("x\r");
    std::vector<std::string> want = {"abcdef", "abc", "abc\n", "", "x"};
    EXPECT_EQ(cap.lines(), want);
    EXPECT_TRUE(pendingoutput().empty());
}

TEST(OutputChannel, HandsOnEarlyAtThresholds) {
    {
        // 500 characters with nothing pending: an empty line first, the text stays pending.
        CaptureHost cap;
        rprintf("%s", std::string(500, 'a').c_str());
        ASSERT_EQ(cap.lines().size(), 1u);
        EXPECT_EQ(cap.lines()[0], "");
        EXPECT_EQ(pendingoutput().size(), 500u);
    }
    {
        CaptureHost cap;
        rprintf("%s", std::string(300, 'a').c_str());
        rprintf("%s", std::string(250, 'b').c_str());
        ASSERT_EQ(cap.lines().size(), 1u);
        EXPECT_EQ(cap.lines()[0], std::string(300, 'a'));
        EXPECT_EQ(pendingoutput(), std::string(250, 'b'));
    }
    {
        // Long lines of up to 2998 characters reach the pane whole.
        CaptureHost cap;
        rprintflong("%s", std::string(1500, 'a').c_str());
        rprintflong("%s\n", std::string(1497, 'b').c_str());
        ASSERT_EQ(cap.lines().size(), 1u);
        EXPECT_EQ(cap.lines()[0].size(), 2997u);
        rprintflong("%s", std::string(2000, 'a').c_str());
        rprintflong("%s", std::string(999, 'b').c_str());
        EXPECT_EQ(cap.lines().size(), 2u);
    }
    {
        // Formatting is not bounded by the old 3000-byte buffer.
        CaptureHost cap;
        rprintflong("%s\n", std::string(10000, 'z').c_str());
        EXPECT_EQ(cap.lines().back().size(), 10000u);
    }
}

TEST(OutputChannel, CatchFileGetsEveryLineThePaneGets) {
    CaptureHost cap;
    FILE* f = std::tmpfile();
    catchflag = 'y';
    catchfp = f;
    rprintf("one\n");
    rprintf("%s", std::string(300, 'a').c_str());
    rprintf("%s", std::string(250, 'b').c_str());  // the 300 are handed on early, to both
    rprintf("\n");
    rprintf("%s\n", std::string(600, 'c').c_str());  // nothing pending: an empty pane line first
    catchflag = 'n';
    catchfp = nullptr;
    std::rewind(f);
    char buf[1024];
    std::string got;
    while (std::fgets(buf, sizeof buf, f)) got += buf;
    std::fclose(f);
    EXPECT_EQ(got, "one\n" + std::string(300, 'a') + "\n" + std::string(250, 'b') + "\n" + std::string(600, 'c') + "\n");
    const std::vector<std::string> pane = {"one", std::string(300, 'a'), std::string(250, 'b'), "",
                                           std::string(600, 'c')};
    EXPECT_EQ(cap.lines(), pane);
}

TEST(OutputChannel, FloatingPointCheck) {
    CaptureHost cap;
    fpclear();
    EXPECT_EQ(fpecheck("in rhs", -1), 0);
    volatile double zero = 0.0;
    volatile double r = 1.0 / zero;
    (void)r;
    EXPECT_EQ(fpecheck("in rhs", -1), -1);
    EXPECT_EQ(fpstatus() & FPE_REPORTED, 0u);
    std::vector<std::string> want = {"\nAn arithmetic exception 4 has occured in rhs.", "Do not trust answers."};
    EXPECT_EQ(cap.lines(), want);
    cap.lines().clear();
    volatile double big = 1e308;
    r = big * 10.0;
    cap.h.setAnswer(HeadlessHost::Answer::Cancel);
    EXPECT_EQ(fpecheck("before varcov", 0), 27);
    ASSERT_FALSE(cap.lines().empty());
    // Overflow raises the precision flag too; the whole word is reported.
    EXPECT_EQ(cap.lines()[0], "\nAn arithmetic exception 40 has occured before varcov at 0.");
    EXPECT_EQ(okbox("x"), 0);
}

}  // namespace

TEST(OutputChannel, WithoutATerminalAPauseShowsNothingAndAQuestionTakesTheAnswer) {
    // The console program without a terminal, as kuvo --batch runs: a pause
    // ("Hit a key") has nobody to wait for and prints nothing anywhere; a
    // question that decides something still says so and takes --answer.
    HeadlessHost h;
    h.setInteractive(false);
    h.setAnswer(HeadlessHost::Answer::Cancel);
    setHost(&h);
    resetoutput();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    pausebox("Hit a key", "");
    pausebox("Tap any key to continue.", "");
    const int answer = okcancel("Paused: Hit a key to continue, ESC to cancel add file.", "Pause");
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    setHost(nullptr);
    EXPECT_EQ(answer, 27);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "[Pause] Paused: Hit a key to continue, ESC to cancel add file.\n");
}
