// vmake, vplus and vminus at the bytes of the VAM file: the bounds of the
// line records and of the source list, a source line that is also the
// target line, and a refused command that neither writes nor reads into the
// next line of the script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "matrix/tests/vamkit.h"
#include "matrix/vamfile.h"
#include "matrix/vmake.h"

using namespace vamkit;

namespace {
// 2000..2001 (t = 0, 1): tall (3501 x 1), tall[i] = i + 10000t; s (1) = 5 + t;
// io (3 x 3), io[i][j] = 100t + 10i + j.
constexpr int TALL = 3501;
float vmakestart(int t, long k) {
    if (k < TALL) return static_cast<float>(k + 1 + 10000 * t);
    if (k == TALL) return static_cast<float>(5 + t);
    const long x = k - TALL - 1;
    return static_cast<float>(100 * t + 10 * (x / 3 + 1) + x % 3 + 1);
}

struct VmakeFixture : ::testing::Test {
    TempFolder tmp;
    Captured cap;
    void SetUp() override {
        writetext("t.vam", RawVam::build(2000, 2001,
                                         {RawEntry("tall", TALL, 1, 0, 'm'), RawEntry("s", 1, 1, 0, 'v'),
                                          RawEntry("io", 3, 3, 0, 'm')},
                                         2, vmakestart));
        addprintflag = 0;
    }
    // Runs one argument line as typed: 0 vmake, 1 vplus, 2 vminus.
    int typed(VamFile& v, const std::string& line, int mode = 0) {
        setboxline(line);
        return vmakecmd(&v, nullptr, mode);
    }
    static std::vector<float> values(VamFile& v, const char* name, int t, int first, int n) {
        std::vector<float> got(static_cast<size_t>(n));
        EXPECT_EQ(v.readfloats(v.floatpos(t, v.find(name), first), got.data(), got.size()), got.size());
        return got;
    }
};

std::string repeat(const char* word, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) (s += ' ') += word;
    return s;
}
}  // namespace

TEST_F(VmakeFixture, SourcesAndTargetLinesUpToTheirBounds) {
    {
        VamFile v("t");
        ASSERT_TRUE(v.isopen());
        // 200 sources each fill one row; the 201st row keeps its value.
        ASSERT_EQ(typed(v, "tall (r 1-200)" + repeat("s", VMAKE_MAXSOURCES)), 0) << cap.text();
        EXPECT_EQ(values(v, "tall", 0, 198, 3), (std::vector<float>{5, 5, 201}));
        EXPECT_EQ(values(v, "tall", 1, 0, 2), (std::vector<float>{6, 6}));
        // 3500 target lines: every row takes the one below it.
        ASSERT_EQ(typed(v, "tall (r 1-3500) tall (r 2-3501)"), 0) << cap.text();
        EXPECT_EQ(values(v, "tall", 0, 0, 1), (std::vector<float>{5}));
        EXPECT_EQ(values(v, "tall", 0, 198, 4), (std::vector<float>{5, 201, 202, 203}));
        EXPECT_EQ(values(v, "tall", 1, 3498, 3), (std::vector<float>{13500, 13501, 13501}));
    }
    const std::string before = readtext("t.vam");
    struct Case {
        std::string line;
        const char* message;
    };
    const Case refused[] = {
        {"tall (r 1-201)" + repeat("s", VMAKE_MAXSOURCES + 1), "\nError:  In vmake, at most 200 sources may be given.\n"},
        {"tall (r) s", "\nError:  In vmake, at most 3500 target lines may be selected; 3501 were.\n"},
        {"tall (r 1-3501) tall (r 1-3501)", "\nError:  In vmake, at most 3500 target lines may be selected; 3501 were.\n"},
        // Only a..z name bank slots; anything else is refused before it is used.
        {"io (r 1) (c 1) A.s", "\nError:  In vmake, A is not a bank letter; banks are a to z.\n"},
    };
    for (const Case& c : refused) {
        VamFile v("t");
        cap.clear();
        EXPECT_EQ(typed(v, c.line), -1) << c.line;
        EXPECT_EQ(cap.text().rfind(c.message, 0), 0u) << c.line << cap.text();
        EXPECT_TRUE(cap.printed("Up to 200 sources may be taken from any assigned vam file")) << c.line;
    }
    EXPECT_EQ(readtext("t.vam"), before);
}

TEST_F(VmakeFixture, ASourceLineThatIsTheTargetLineIsReadBeforeItIsWritten) {
    VamFile v("t");
    // Row 1 plus itself, then column 3 minus row 2 read through the same view
    // letters of one matrix: each source line is copied aside first.
    ASSERT_EQ(typed(v, "io (r 1) io (r 1)", 1), 0) << cap.text();
    EXPECT_EQ(values(v, "io", 0, 0, 9), (std::vector<float>{22, 24, 26, 21, 22, 23, 31, 32, 33}));
    ASSERT_EQ(typed(v, "2001 io (c 3) io (r 2)", 2), 0) << cap.text();
    // 2001: row 1 doubled to (222, 224, 226), then column 3 = (226, 123, 133)
    // minus row 2 = (121, 122, 123).
    EXPECT_EQ(values(v, "io", 1, 0, 9), (std::vector<float>{222, 224, 105, 121, 122, 1, 131, 132, 10}));
    EXPECT_EQ(values(v, "io", 0, 0, 9), (std::vector<float>{22, 24, 26, 21, 22, 23, 31, 32, 33}));
    EXPECT_FALSE(v.loaded());
}

TEST_F(VmakeFixture, ARefusalReadsNothingOfTheNextLine) {
    writetext("s.add", "io (r 1\nnext\n");
    FILE* fp = std::fopen("s.add", "rb");
    ASSERT_NE(fp, nullptr);
    CmdSource src{fp};
    boxinput = 'n';
    listmode = 'n';
    linebuf[0] = 0;
    linep = linebuf;
    lastch = '\n';
    VamFile v("t");
    // The group runs to the end of the line: no source, so the target line
    // is not covered; the word on the next line is still the loop's.
    EXPECT_EQ(vmakecmd(&v, &src, 0), -1);
    EXPECT_TRUE(cap.printed("\nThe total number of source lines selected(0) must\n")) << cap.text();
    char b[80];
    int k;
    do k = gettoken(b, fp, 0, 78);
    while (k == TK_EOL);
    EXPECT_EQ(std::string(b), "next");
    std::fclose(fp);
    resetinput();
}
