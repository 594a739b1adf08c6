// The matrix commands checked at the bytes of the VAM file they write: what
// each command changes, that nothing outside its block or period moves, the
// refusals that protect neighbouring entries, and the readers of the data
// lines that follow a command in a script.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "matrix/vamrouter.h"
#include "matrix/matcmds.h"
#include "matrix/matconv.h"
#include "matrix/tests/vamkit.h"
#include "matrix/vamfile.h"

using namespace vamkit;

namespace {
// 2000..2004: x (3), io (3 x 3), w (3 x 4), m23, m32, y (3 x 3), t (3),
// F = 48; every float starts as 1000 + 100 t + k, so that any float that
// moves shows.
float start(int t, long k) { return static_cast<float>(1000 + 100 * t + k); }
std::string fixture() {
    return RawVam::build(2000, 2004,
                         {RawEntry("x", 3, 1, 0, 'v'), RawEntry("io", 3, 3, 0, 'm'), RawEntry("w", 3, 4, 0, 'm'),
                          RawEntry("m23", 2, 3, 0, 'm'), RawEntry("m32", 3, 2, 0, 'm'), RawEntry("y", 3, 3, 0, 'm'),
                          RawEntry("t", 3, 1, 0, 'v')},
                         5, start);
}
constexpr long F = 48;
long offsetof_(const std::string& name) {
    static const std::pair<const char*, long> offs[] = {{"x", 0},   {"io", 3},  {"w", 12}, {"m23", 24},
                                                        {"m32", 30}, {"y", 36}, {"t", 45}};
    for (const auto& o : offs)
        if (name == o.first) return o.second;
    return -1;
}

// Values of an entry in one period, straight from the file's bytes.
std::vector<float> filevalues(const std::string& name, int t, int n) {
    const std::string b = readtext("t.vam");
    const long D = i32at(b, 12);
    std::vector<float> v;
    for (int k = 0; k < n; ++k) v.push_back(floatat(b, D + 4 * (F * t + offsetof_(name) + k)));
    return v;
}

// Sets an entry's values in one period (row-major).
void put(VamFile& v, const std::string& name, int t, const std::vector<float>& vals) {
    ASSERT_EQ(v.writefloats(v.floatpos(t, v.find(name.c_str())), vals.data(), vals.size()), vals.size());
}

// Every float of the file but those of name in period t keeps its start value.
void onlychanged(const std::string& name, int t, int n) {
    const std::string b = readtext("t.vam");
    const long D = i32at(b, 12);
    const long from = offsetof_(name);
    for (int p = 0; p < 5; ++p)
        for (long k = 0; k < F; ++k) {
            if (p == t && k >= from && k < from + n) continue;
            ASSERT_EQ(floatat(b, D + 4 * (F * p + k)), start(p, k)) << "period " << p << " float " << k;
        }
}

void startws() {
    wsstart = KDate(2000, 1, 1, 13);
    wsbaseyear = 2000;
    nobs = 10;
}

// A script whose reading starts at its first line, as after a command word:
// the handler reads its arguments and data lines from it.
class Script {
public:
    explicit Script(const std::string& text) {
        writetext("s.add", text);
        fp_ = std::fopen("s.add", "rb");
        src_.fp = fp_;
        boxinput = 'n';
        listmode = 'n';
        linebuf[0] = 0;
        linep = linebuf;
        lastch = '\n';
        addprintflag = 0;
    }
    ~Script() {
        std::fclose(fp_);
        resetinput();
    }
    int run(VamHandler h, VamFile& v) { return h(&v, &src_, 0); }
    // The next word the command loop would read.
    std::string nextword() {
        char b[80];
        int k;
        do {
            k = gettoken(b, fp_, 0, 78);
        } while (k == TK_EOL);
        return k == TK_EOF ? "<eof>" : b;
    }

private:
    FILE* fp_ = nullptr;
    CmdSource src_;
};

// Runs one argument line through a handler, as typed.
int typed(VamHandler h, VamFile& v, const std::string& line) {
    setboxline(line);
    return h(&v, nullptr, 0);
}

void makereadonly(VamFile& v, const char* file) {
    const int ro = ::open(file, O_RDONLY);
    ASSERT_GE(ro, 0);
    ASSERT_GE(::dup2(ro, fileno(v.getFile())), 0);
    ::close(ro);
}

void expectnear(const std::vector<float>& got, const std::vector<float>& want, float tol = 1e-5f) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << "element " << i;
}

struct MatFixture : ::testing::Test {
    TempFolder tmp;
    Captured cap;
    void SetUp() override {
        startws();
        writetext("t.vam", fixture());
        setfdate(0, 2000);
        setfdate(1, 2004);
    }
};
}  // namespace

// ---------------------------------------------------------------------------
// The text readers

TEST_F(MatFixture, MatinWritesItsBlockAndTheReaderGoesOnAfterTheData) {
    {
        VamFile v("t");
        ASSERT_TRUE(v.isopen());
        Script s("io 2001 2 3 1 2 0\n# a comment\n\n5 6\n7 8\nafter\n");
        EXPECT_EQ(s.run(matincmd, v), 0) << cap.text();
        EXPECT_EQ(s.nextword(), "after");
    }
    // Rows 2-3, columns 1-2 of io in 2001: floats 3, 4, 6, 7 of io.
    const std::vector<float> io = filevalues("io", 1, 9);
    const float base = 1100 + 3;
    EXPECT_EQ(io, (std::vector<float>{base, base + 1, base + 2, 5, 6, base + 5, 7, 8, base + 8}));
}

TEST_F(MatFixture, MatinFormatLineAndTwoDigitYear) {
    writetext("t.vam", RawVam::build(1995, 1999, {RawEntry("io", 2, 2, 0, 'm')}, 5, start));
    {
        VamFile v("t");
        // Only columns 3-6 and 9-12 are marked: the labels and the 99 between
        // the numbers are not read, so 1.5 and 99 do not run together.
        Script s("io 96 1 2 1 2\n  rrrr  rrrr\nab 1.599  -2\ncd   3994.25\n");
        EXPECT_EQ(s.run(matincmd, v), 0) << cap.text();
    }
    const std::string b = readtext("t.vam");
    const long D = i32at(b, 12);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(floatat(b, D + 4 * (4 + k)), (std::vector<float>{1.5f, -2, 3, 4.25f})[k]);
}

TEST_F(MatFixture, Matin5ReadsAFieldThatANumberFillsWhole) {
    const std::string before = readtext("t.vam");
    // The layout punch5 writes (name in columns 1-5, then rows and columns
    // of width 4 and values of width 9); the last line has fewer than five
    // entries and ends the data, so the line after it (a command) is not read.
    auto lines = [](const std::string& fifth) {
        return "io      1   112345.678   1   2   -2.000   0   1    5.000   3   3    7.500" + fifth +
               "\n"
               "io      2   2-1234.500\n"
               "after\n";
    };
    {
        // An entry outside the matrix loses its value: the command fails and
        // the period keeps what it held.
        VamFile v("t");
        Script s("io 2002 9 3 4\n" + lines("   4   1    1.000"));
        EXPECT_EQ(s.run(matin5cmd, v), -1) << cap.text();
        EXPECT_EQ(s.nextword(), "after");
        EXPECT_TRUE(cap.printed("Entry out of range in line 1.")) << cap.text();
    }
    EXPECT_EQ(readtext("t.vam"), before);
    {
        VamFile v("t");
        Script s("io 2002 9 3 4\n" + lines("   2   1    1.000"));
        EXPECT_EQ(s.run(matin5cmd, v), 0) << cap.text();
        EXPECT_EQ(s.nextword(), "after");
    }
    // The whole matrix of the period is replaced: unlisted cells become 0.
    EXPECT_EQ(filevalues("io", 2, 9), (std::vector<float>{12345.678f, -2, 0, 1, -1234.5f, 0, 0, 0, 7.5f}));
    onlychanged("io", 2, 9);
}

// matin5 takes each field at its place in the line; a line whose fields do
// not hold their numbers there is refused whole, never read as zeros.
TEST_F(MatFixture, Matin5RefusesALineItCannotRead) {
    const std::string before = readtext("t.vam");
    const std::string longline = "io   " + std::string(1000, '1') + "\n";
    struct Case {
        const char* why;
        std::string data;
        const char* message;
        const char* next = "after";  // the word the script goes on with
    } cases[] = {
        {"a number too wide for its field pushed the entries after it",
         "io      1   11234567.000   1   2    2.000   1   3    3.000   2   1    4.000   2   2    5.000\n",
         "cannot read entry 2 of line 1"},
        {"a value that is no number", "io      1   1    1.000   1   2    x.500\n", "cannot read entry 2 of line 1"},
        {"a number with a tail", "io      1   1    1.000   1   2   1.5abc\n", "cannot read entry 2 of line 1"},
        {"a column index that is not right-aligned", "io      1   1    1.000   1 2      2.000\n",
         "cannot read entry 2 of line 1"},
        {"an entry cut short", "io      1   1    1.000   2   2   3.\n", "entry 2 of line 1 is cut short", ";"},
        {"a line longer than matin5 reads", longline, "is longer than"},
    };
    for (const Case& c : cases) {
        cap.clear();
        {
            VamFile v("t");
            Script s("io 2002 9 3 4\n" + c.data + ";\nafter\n");
            EXPECT_EQ(s.run(matin5cmd, v), -1) << c.why << cap.text();
            EXPECT_TRUE(cap.printed(c.message)) << c.why << cap.text();
            // The data are passed over to their end all the same (a line
            // that ends inside an entry is their end).
            EXPECT_EQ(s.nextword(), c.next) << c.why;
        }
        EXPECT_EQ(readtext("t.vam"), before) << c.why;
    }
    // Blanks after the last entry of a line and a row of 0 hold no entry.
    {
        VamFile v("t");
        Script s("io 2002 9 3 4\nio      1   1    1.000   0   0      abc                              \n;\n");
        EXPECT_EQ(s.run(matin5cmd, v), 0) << cap.text();
    }
    EXPECT_EQ(filevalues("io", 2, 9), (std::vector<float>{1, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(MatFixture, FvreadAndVmatdataReadTheirRecords) {
    {
        VamFile v("t");
        Script s("x 2003 4\nlab 1.5 2.5\nlab 3.5\nnext\n");
        EXPECT_EQ(s.run(fvreadcmd, v), 0) << cap.text();
        EXPECT_EQ(s.nextword(), "next");
    }
    EXPECT_EQ(filevalues("x", 3, 3), (std::vector<float>{1.5f, 2.5f, 3.5f}));
    {
        VamFile v("t");
        // View c, one vector over two periods: a line per element; the second
        // record continues on the next line.
        Script s("c 1 2 2 3 4\nt 2000 2004\nab  7 8\nab  9\nab  10\nafter\n");
        EXPECT_EQ(s.run(vmatdatacmd, v), 0) << cap.text();
        EXPECT_EQ(s.nextword(), "after");
    }
    EXPECT_EQ(filevalues("t", 0, 3), (std::vector<float>{1000 + 45, 7, 9}));
    EXPECT_EQ(filevalues("t", 4, 3), (std::vector<float>{1400 + 45, 8, 10}));
    {
        VamFile v("t");
        // View r, two vectors in one period.
        Script s("r 2 1 1 2\n2001 x t\n1 2\n3 4\n");
        EXPECT_EQ(s.run(vmatdatacmd, v), 0) << cap.text();
    }
    EXPECT_EQ(filevalues("x", 1, 3), (std::vector<float>{1, 2, 1102}));
    EXPECT_EQ(filevalues("t", 1, 3), (std::vector<float>{3, 4, 1147}));
}

TEST_F(MatFixture, ShortDataAndBadNumbersWriteNothing) {
    const std::string before = readtext("t.vam");
    struct Case {
        VamHandler h;
        const char* script;
        const char* message;
        const char* next = "after";  // the word the script goes on with
    } cases[] = {
        {fvreadcmd, "x 2001\n1 2\n", "Out of data in fvread. Read 2 items."},
        {matincmd, "io 2001 1 3 1 3 0\n1 2 3\n4 5 6\n", "Ran out of data on line 3."},
        {vmatdatacmd, "r 1 1 1 3\n2001 x\n1 2.5.1 3\n", "more than one decimal points"},
        {vmatdatacmd, "r 101 1 1 3\n", "Too many rows. 50 is max."},
        {vmatdatacmd, "c 2 2 1 3\n", "cannot both be > 1"},
    };
    for (const Case& c : cases) {
        cap.clear();
        VamFile v("t");
        Script s(c.script);
        EXPECT_EQ(s.run(c.h, v), -1) << c.script;
        EXPECT_TRUE(cap.printed(c.message)) << c.script << cap.text();
    }
    // A typed command has no data lines to read.
    for (VamHandler h : {vmatdatacmd, matincmd, matin5cmd, fvreadcmd}) {
        cap.clear();
        VamFile v("t");
        EXPECT_EQ(typed(h, v, "io 2001 1 1 1 1 0"), -1);
        EXPECT_TRUE(cap.printed("reads its data from the lines that follow it in an add file.")) << cap.text();
    }
    EXPECT_EQ(readtext("t.vam"), before);
}

// The ranges that a reader writes to are checked before anything is written,
// so that a wrong argument cannot overwrite a neighbouring entry or period.
TEST_F(MatFixture, ReadersRefuseRangesOutsideTheEntryOrTheFile) {
    const std::string before = readtext("t.vam");
    const char* scripts[][2] = {
        {"io 2001 1 4 1 3 0\n1 2 3\n1 2 3\n1 2 3\n1 2 3\n", "m"},  // row 4 of a 3 x 3
        {"io 2001 0 1 1 3 0\n1 2 3\n1 2 3\n", "m"},
        {"io 2001 1 1 2 4 0\n1 2 3\n", "m"},                        // column 4
        {"io 2001 1 1 3 2 0\n1 2\n", "m"},
        {"io 2010 1 1 1 1 0\n1\n", "m"},                             // period beyond the file
        {"c 1 1 2 4\n2001 x\n1\n2\n3\n", "v"},                      // element 4 of a 3-vector
        {"c 1 1 0 1\n2001 x\n1\n2\n", "v"},
        {"c 1 1 1 3\n2010 x\n1\n2\n3\n", "v"},                      // period beyond the file
        {"c 1 2 1 3\nx 2001 2010\n1 1\n2 2\n3 3\n", "v"},
        {"x 2010\n1 2 3\n", "f"},
        {"io 2010 9 3 4\nio      1   1    1.000\n;\n", "5"},
    };
    for (const auto& sc : scripts) {
        VamFile v("t");
        Script s(sc[0]);
        const VamHandler h = sc[1][0] == 'm' ? matincmd : sc[1][0] == 'v' ? vmatdatacmd : sc[1][0] == 'f' ? fvreadcmd : matin5cmd;
        EXPECT_EQ(s.run(h, v), -1) << sc[0] << cap.text();
    }
    EXPECT_EQ(readtext("t.vam"), before);
}

TEST_F(MatFixture, WriteErrorsOfTheReadersAreReported) {
    struct Case {
        VamHandler h;
        const char* script;
    } cases[] = {
        {matincmd, "io 2001 1 1 1 3 0\n1 2 3\n"},
        {matin5cmd, "io 2001\nio      1   1    1.000\n;\n"},
        {fvreadcmd, "x 2001\n1 2 3\n"},
        {vmatdatacmd, "r 1 1 1 3\n2001 x\n1 2 3\n"},
    };
    for (const Case& c : cases) {
        cap.clear();
        VamFile v("t");
        makereadonly(v, "t.vam");
        Script s(c.script);
        EXPECT_EQ(s.run(c.h, v), -1) << c.script;
        EXPECT_TRUE(cap.printed("rror")) << c.script << cap.text();
    }
}

TEST(MatNumbers, TheThreeReadersSplitNumbersAsTheirCharacterSetsSay) {
    TempFolder tmp;
    Captured cap;
    writetext("more.txt", "# comment\nx\n  -4.5E-1 7\n");
    FILE* fp = std::fopen("more.txt", "rb");
    boxinput = 'n';
    // readfloatnum takes 1.2 of 1.2.3 and goes on after it; a '-' inside a
    // number ends it unless it follows an E; at the line end the next lines
    // come from the source (a comment and a line of at most skip characters
    // are passed over, reading goes on at column skip).
    std::string line = "a 1.2.3 5-6 2E-2\n";
    int16_t p = 0;
    float v = 0;
    const float want[] = {1.2f, 5, -6, 0.02f, -0.45f, 7};
    for (float w : want) {
        ASSERT_EQ(readfloatnum(line, fp, &p, 1, &v), 0);
        EXPECT_FLOAT_EQ(v, w);
    }
    EXPECT_EQ(readfloatnum(line, fp, &p, 1, &v), -1);
    std::fclose(fp);

    // readmaskednum refuses two points and reads only the marked places.
    line = "1.2.3\n";
    p = 0;
    EXPECT_EQ(readmaskednum(std::string(3500, 'r'), line, nullptr, &p, 0, &v), -1);
    EXPECT_EQ(v, 0.0f);
    EXPECT_TRUE(cap.printed("Error:  there are more than one decimal points in the data:\n1.2.3\n"));
    line = "12345 678\n";
    applymask("rr  rrrr", line, false);
    EXPECT_EQ(line, "12  5 67 \n");

    // readintnum keeps the digits after a sign and at most 15 of them.
    line = "x -42 1234567890123456789\n";
    p = 0;
    int n = 0;
    ASSERT_EQ(readintnum(line, nullptr, &p, &n), 0);
    EXPECT_EQ(n, 42);
    ASSERT_EQ(readintnum(line, nullptr, &p, &n), 0);
    EXPECT_EQ(line[static_cast<size_t>(p)], '6');  // the sixteenth digit is left
    resetinput();
}

TEST(MatNumbers, FloatReaderTakesAnExponentOfEitherCase) {
    // Each line and the numbers readfloatnum takes from it, in order: an
    // exponent in lower case is read as one in upper case, signed or not;
    // an 'e' that does not follow a digit or a point is no part of a number.
    const struct {
        const char* line;
        std::vector<float> want;
    } cases[] = {
        {"1e-11 6\n", {1e-11f, 6}},
        {"1E-11 6\n", {1e-11f, 6}},
        {"2.5e3 -4e+2 7.e1\n", {2500, -400, 70}},
        {"even3 e-2 5e\n", {3, -2, 5}},
        {"3-1e1\n", {3, -10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string line = c.line;
        int16_t p = 0;
        for (float w : c.want) {
            float v = 0;
            ASSERT_EQ(readfloatnum(line, nullptr, &p, 0, &v), 0);
            EXPECT_FLOAT_EQ(v, w);
        }
        float v = 0;
        EXPECT_EQ(readfloatnum(line, nullptr, &p, 0, &v), -1);  // nothing more on the line
    }
    resetinput();
}

TEST(MatNumbers, DataLinesEndAtCtrlZAndFoldCrLf) {
    TempFolder tmp;
    Captured cap;
    writetext("d.txt", "1 2\r\n\x1a rest\n3\n");
    FILE* fp = std::fopen("d.txt", "rb");
    boxinput = 'n';
    std::string line;
    ASSERT_EQ(readdataline(fp, line, 3499), 0);
    EXPECT_EQ(line, "1 2\n");
    EXPECT_EQ(readdataline(fp, line, 3499), -1);
    std::fclose(fp);
    // Typed input has no lines after the command.
    resetinput();
    EXPECT_EQ(readdataline(nullptr, line, 3499), -1);
    // In a block the lines come from its list, and the list goes on after them.
    LineList block{"matin io 2001 1 1 1 1 0", "7", "next"};
    listmode = 'y';
    linelist = &block;
    linepos = 1;
    ASSERT_EQ(readdataline(nullptr, line, 3499), 0);
    EXPECT_EQ(line, "7\n");
    EXPECT_EQ(linepos, 2u);
    resetinput();
}

// ---------------------------------------------------------------------------
// coef, flow, linv, minv, mtrans

TEST_F(MatFixture, CoefFlowAndTheirEdgeCases) {
    {
        VamFile v("t");
        put(v, "io", 1, {20, 30, 40, 40, 60, 80, 60, 90, 120});
        put(v, "x", 1, {200, 300, 400});
        EXPECT_EQ(typed(coefcmd, v, "io x 2001"), 0) << cap.text();
    }
    expectnear(filevalues("io", 1, 9), {.1f, .1f, .1f, .2f, .2f, .2f, .3f, .3f, .3f}, 1e-7f);
    {
        VamFile v("t");
        EXPECT_EQ(typed(flowcmd, v, "io x 2001"), 0) << cap.text();
    }
    expectnear(filevalues("io", 1, 9), {20, 30, 40, 40, 60, 80, 60, 90, 120}, 1e-4f);
    {
        // Rows by their totals; a zero total gives 0, a total of 1e-8 over a
        // positive flow the largest float and over a negative one 0; a
        // coefficient below 1e-37 becomes 0.
        VamFile v("t");
        put(v, "io", 2, {20, 30, 40, 5, -5, 0, 1e-30f, 2, 3});
        put(v, "t", 2, {90, 1e-8f, 1e10f});
        EXPECT_EQ(typed(coefcmd, v, "- r io t 2002"), 0) << cap.text();
        put(v, "io", 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        put(v, "x", 3, {0, 2, 4});
        EXPECT_EQ(typed(coefcmd, v, "io x 2003"), 0) << cap.text();
    }
    const std::vector<float> c2 = filevalues("io", 2, 9);
    expectnear({c2[0], c2[1], c2[2]}, {20.f / 90, 30.f / 90, 40.f / 90}, 1e-7f);
    EXPECT_EQ(c2[3], FLT_MAX);
    EXPECT_EQ(c2[4], 0.0f);
    EXPECT_EQ(c2[5], 0.0f);
    EXPECT_EQ(c2[6], 0.0f);  // 1e-40 is below the underflow threshold
    EXPECT_FLOAT_EQ(c2[7], 2e-10f);
    EXPECT_FLOAT_EQ(c2[8], 3e-10f);
    expectnear(filevalues("io", 3, 9), {0, 1, .75f, 0, 2.5f, 1.5f, 0, 4, 2.25f});
    {
        // flow leaves an element of a zero total unchanged.
        VamFile v("t");
        EXPECT_EQ(typed(flowcmd, v, "io x 2003"), 0) << cap.text();
    }
    expectnear(filevalues("io", 3, 9), {0, 2, 3, 0, 5, 6, 0, 8, 9});
    {
        VamFile v("t");
        EXPECT_EQ(typed(coefcmd, v, "- q io x 2003"), -1);
        EXPECT_EQ(typed(coefcmd, v, "io x abc"), -1);
        EXPECT_TRUE(cap.printed("Error:  in coef, error reading date or end of line.")) << cap.text();
        EXPECT_EQ(typed(coefcmd, v, "w x 2003"), -1);
        EXPECT_TRUE(cap.printed("Number of matrix columns does not equal vector length.")) << cap.text();
    }
}

TEST_F(MatFixture, LinvInvertsTheSquareBlockAndLeavesTheColumnsPastIt) {
    {
        VamFile v("t");
        put(v, "w", 0, {.1f, .1f, .1f, 7, .2f, .2f, .2f, 8, .3f, .3f, .3f, 9});
        EXPECT_EQ(typed(linvcmd, v, "w 2000"), 0) << cap.text();
    }
    expectnear(filevalues("w", 0, 12), {1.25f, .25f, .25f, 7, .5f, 1.5f, .5f, 8, .75f, .75f, 1.75f, 9});
    onlychanged("w", 0, 12);
    {
        VamFile v("t");
        EXPECT_EQ(typed(minvcmd, v, "w 2000"), 0) << cap.text();
    }
    expectnear(filevalues("w", 0, 12), {.9f, -.1f, -.1f, 7, -.2f, .8f, -.2f, 8, -.3f, -.3f, .7f, 9});
}

TEST_F(MatFixture, LinvStopsAtASingularPeriodAndLeavesIt) {
    const std::vector<float> ident{1, 0, 0, 0, 1, 0, 0, 0, 1};
    {
        VamFile v("t");
        for (int t = 0; t < 5; ++t) put(v, "io", t, t == 2 ? ident : std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0, 0});
        EXPECT_EQ(typed(linvcmd, v, "io"), -1);
        EXPECT_TRUE(cap.printed("Singular matrix in 2002.")) << cap.text();
        EXPECT_TRUE(cap.printed("Usage: linv <matrix>  [yr]")) << cap.text();
    }
    for (int t = 0; t < 2; ++t) EXPECT_EQ(filevalues("io", t, 9), ident) << t;  // (I - 0)^-1
    EXPECT_EQ(filevalues("io", 2, 9), ident);
    for (int t = 3; t < 5; ++t) EXPECT_EQ(filevalues("io", t, 9), std::vector<float>(9, 0.0f)) << t;
}

TEST_F(MatFixture, MtransTransposesAndRefusesWhatDoesNotFit) {
    {
        VamFile v("t");
        put(v, "m23", 4, {1, 2, 3, 4, 5, 6});
        EXPECT_EQ(typed(mtranscmd, v, "m32 m23 2004"), 0) << cap.text();
        // Into a larger destination: the cells outside the block keep theirs.
        EXPECT_EQ(typed(mtranscmd, v, "w m23 2004"), 0) << cap.text();
        // A square matrix into itself is transposed in place.
        put(v, "io", 4, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        EXPECT_EQ(typed(mtranscmd, v, "io io 2004"), 0) << cap.text();
        EXPECT_EQ(filevalues("io", 4, 9), (std::vector<float>{1, 4, 7, 2, 5, 8, 3, 6, 9}));
        EXPECT_EQ(typed(mtranscmd, v, "m23 m23 2004"), -1);
        EXPECT_TRUE(cap.printed("Destination not big enough for transpose of source.")) << cap.text();
    }
    EXPECT_EQ(filevalues("m32", 4, 6), (std::vector<float>{1, 4, 2, 5, 3, 6}));
    const float w0 = 1400 + 12;
    EXPECT_EQ(filevalues("w", 4, 12), (std::vector<float>{1, 4, w0 + 2, w0 + 3, 2, 5, w0 + 6, w0 + 7, 3, 6, w0 + 10, w0 + 11}));
}

TEST_F(MatFixture, BankPrefixesNameOtherVamFiles) {
    writetext("o.vam", RawVam::build(2000, 2004, {RawEntry("io", 3, 3, 0, 'm')}, 5, [](int, long) { return 0.0f; }));
    VamFile* other = new VamFile("o");
    ASSERT_TRUE(other->isopen());
    banks[1] = other;
    banktype[1] = 'v';
    VamFile v("t");
    EXPECT_EQ(typed(linvcmd, v, "b.io 2001"), 0) << cap.text();
    EXPECT_EQ(typed(linvcmd, v, "c.io 2001"), -1);
    EXPECT_TRUE(cap.printed("No such matrix as c.io")) << cap.text();
    std::vector<float> got(9);
    ASSERT_EQ(other->readfloats(other->floatpos(1, 0), got.data(), 9), 9u);
    EXPECT_EQ(got, (std::vector<float>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    std::vector<float> untouched(9);
    ASSERT_EQ(other->readfloats(other->floatpos(2, 0), untouched.data(), 9), 9u);
    EXPECT_EQ(untouched, std::vector<float>(9, 0.0f));
}

// ---------------------------------------------------------------------------
// madd and mmult

TEST_F(MatFixture, MaddAndMmultOperators) {
    {
        VamFile v("t");
        put(v, "io", 0, {1, 2, 3, 4, 5, 6, 7, 8, 9});
        put(v, "y", 0, {9, 8, 7, 6, 5, 4, 3, 2, 1});
        // The result may be an operand; the "=" may be left out.
        EXPECT_EQ(typed(maddcmd, v, "y y + io 2000"), 0) << cap.text();
        EXPECT_TRUE(cap.printed("No = in madd command. One supplied.")) << cap.text();
        EXPECT_EQ(filevalues("y", 0, 9), std::vector<float>(9, 10.0f));
        EXPECT_EQ(typed(maddcmd, v, "y = y - io 2000"), 0) << cap.text();
        EXPECT_EQ(filevalues("y", 0, 9), (std::vector<float>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
        EXPECT_EQ(typed(mmultcmd, v, "y = io * io 2000"), 0) << cap.text();
        EXPECT_EQ(filevalues("y", 0, 9), (std::vector<float>{30, 36, 42, 66, 81, 96, 102, 126, 150}));
        // io' io
        EXPECT_EQ(typed(mmultcmd, v, "y = io ' io 2000"), 0) << cap.text();
        EXPECT_EQ(filevalues("y", 0, 9), (std::vector<float>{66, 78, 90, 78, 93, 108, 90, 108, 126}));
        EXPECT_EQ(typed(mmultcmd, v, "y = io & io 2000"), 0) << cap.text();
        EXPECT_EQ(filevalues("y", 0, 9), (std::vector<float>{1, 4, 9, 16, 25, 36, 49, 64, 81}));
        put(v, "y", 0, {2, 0, 1e-8f, 8, 5, 3, 7, 8, 9});
        EXPECT_EQ(typed(mmultcmd, v, "y = io / y 2000"), 0) << cap.text();
        EXPECT_EQ(filevalues("y", 0, 9), (std::vector<float>{.5f, 2, 3, .5f, 1, 2, 1, 1, 1}));
        EXPECT_EQ(typed(mmultcmd, v, "y = io < 5 2000"), 0) << cap.text();
        EXPECT_EQ(filevalues("y", 0, 9), (std::vector<float>{1, 2, 3, 4, 5, 5, 5, 5, 5}));
        EXPECT_EQ(typed(mmultcmd, v, "y = 5 > io 2000"), 0) << cap.text();
        EXPECT_EQ(filevalues("y", 0, 9), (std::vector<float>{5, 5, 5, 5, 5, 6, 7, 8, 9}));
        // A number times a matrix: a full matrix of that number, so row i of
        // the result is the number times the column sums.
        EXPECT_EQ(typed(mmultcmd, v, "y = 2 * io 2000"), 0) << cap.text();
        EXPECT_EQ(filevalues("y", 0, 9), (std::vector<float>{24, 30, 36, 24, 30, 36, 24, 30, 36}));
        // io' io into the larger w: columns past the product keep theirs.
        EXPECT_EQ(typed(mmultcmd, v, "w = io ' io 2000"), 0) << cap.text();
    }
    const float w0 = 1000 + 12;
    EXPECT_EQ(filevalues("w", 0, 12), (std::vector<float>{66, 78, 90, w0 + 3, 78, 93, 108, w0 + 7, 90, 108, 126, w0 + 11}));
    for (int t = 1; t < 5; ++t) EXPECT_EQ(filevalues("y", t, 9)[0], start(t, 36)) << t;
}

TEST_F(MatFixture, MmultRefusals) {
    VamFile v("t");
    struct Case {
        const char* line;
        const char* message;
        const char* next = "after";  // the word the script goes on with
    } cases[] = {
        {"y = 2 * 3 2000", "both cannot be scalars"},
        {"y = io * io 2010", "Error:  in mmult, invalid date has been specified."},
        {"y = io * m23 2000", "The two right side matrices must have compatible dimensions."},
        {"m23 = io * io 2000", "The left side matrix must be big enough to hold the result."},
        {"y = io < m23 2000", "Error:  in mmult, the two right side matrices must have the same dimensions."},
        {"y = io % io 2000", "Usage: mmult <result> = <term1> * <term2> [yr]"},
        {"y = io * nosuch 2000", "No such matrix as nosuch"},
    };
    const std::string before = readtext("t.vam");
    for (const Case& c : cases) {
        cap.clear();
        EXPECT_EQ(typed(mmultcmd, v, c.line), -1) << c.line;
        EXPECT_TRUE(cap.printed(c.message)) << c.line << "\n" << cap.text();
    }
    setfdate(0, 2010);
    setfdate(1, 2012);
    cap.clear();
    EXPECT_EQ(typed(mmultcmd, v, "y = io * io"), -1);
    EXPECT_TRUE(cap.printed("Error:  in mmult, invalid date range.")) << cap.text();
    EXPECT_EQ(readtext("t.vam"), before);
}

// ---------------------------------------------------------------------------
// The two boxes

namespace {
class BoxHost : public HeadlessHost {
public:
    BoxHost() {
        setEcho(false);
        setCapture(true);
    }
    void okBox(const std::string& text, const std::string& caption) override { boxes.emplace_back(text, caption); }
    std::vector<std::pair<std::string, std::string>> boxes;
};
}  // namespace

TEST_F(MatFixture, LoadFailureAndMemfatalShowTheirBoxesAndMemfatalUnwinds) {
    BoxHost h;
    setHost(&h);
    EXPECT_THROW(memfatal("in pmcoef"), MemFatal);
    int status = 0;
    {
        // The periods are gone from the file: coef cannot load its totals.
        VamFile v("t");
        ASSERT_EQ(::ftruncate(fileno(v.getFile()), i32at(readtext("t.vam"), 12)), 0);
        status = typed(coefcmd, v, "io x 2001");
    }
    setHost(nullptr);
    EXPECT_EQ(status, -1);
    ASSERT_EQ(h.boxes.size(), 2u);
    EXPECT_EQ(h.boxes[0], (std::pair<std::string, std::string>("Ran out of memory in pmcoef.\n", "Fatal Error")));
    EXPECT_EQ(h.boxes[1], (std::pair<std::string, std::string>("Unable to load vector in  in coef.", "Load failure")));
}

// ---------------------------------------------------------------------------
// coef and flow of a packed matrix, in its own file

namespace {
// A packed 3 x 3 matrix of 2000..2004 storing (1,2), (1,3) and (3,1); place k
// of period t holds 10 (t + 1) + k + 1.
std::string packedfile() {
    RawVam r;
    r.fixed("pm", 72);
    r.bytes += std::string("n\0\1\0\1\1\0\1", 8);
    r.u16(2000);
    r.u16(2004);
    for (unsigned v : {0u, 3u, 3u, 1u, 1u, 3u, 3u}) r.u16(v);
    r.u32(3);
    r.u32(12);
    r.bytes += 'n';
    r.u32(0);
    r.u32(0);
    r.u32(119);
    for (unsigned v : {2u, 0u, 1u}) r.u16(v);
    for (unsigned v : {2u, 3u, 1u}) r.u16(v);
    for (int t = 0; t < 5; ++t)
        for (int k = 0; k < 3; ++k) r.f32(static_cast<float>(10 * (t + 1) + k + 1));
    return r.bytes;
}
constexpr long PMBODY = 119 + 2 * 3 + 2 * 3;

std::vector<float> pmvalues(int t) {
    const std::string b = readtext("pm.pmx");
    return {floatat(b, PMBODY + 12 * t), floatat(b, PMBODY + 12 * t + 4), floatat(b, PMBODY + 12 * t + 8)};
}
}  // namespace

TEST(MatPacked, CoefAndFlowWorkInThePackedFile) {
    TempFolder tmp;
    Captured cap;
    startws();
    std::string b = RawVam::build(2000, 2004, {RawEntry("tot", 3, 1, 0, 'v'), RawEntry("pm", 3, 3, 0, 'p')}, 5,
                                  [](int, long) { return 0.0f; }, 1);
    std::string nm = "pm.pmx";
    nm.resize(32, '\0');
    b.replace(102, 32, nm);
    writetext("t.vam", b);
    writetext("pm.pmx", packedfile());
    {
        VamFile v("t");
        ASSERT_TRUE(v.isopen());
        put(v, "tot", 1, {0, 4, 8});
        put(v, "tot", 2, {2, 0, 4});
        // A zero total leaves the stored value as it is.
        EXPECT_EQ(typed(coefcmd, v, "pm tot 2001"), 0) << cap.text();
        EXPECT_TRUE(cap.printed("Processing Period 2001\n")) << cap.text();
        EXPECT_EQ(pmvalues(1), (std::vector<float>{5.25f, 2.75f, 23}));
        EXPECT_EQ(typed(flowcmd, v, "pm tot 2001"), 0) << cap.text();
        EXPECT_EQ(pmvalues(1), (std::vector<float>{21, 22, 23}));
        EXPECT_EQ(typed(coefcmd, v, "- r pm tot 2002"), 0) << cap.text();
        EXPECT_EQ(pmvalues(2), (std::vector<float>{15.5f, 16, 8.25f}));
    }
    for (int t : {0, 3, 4}) EXPECT_EQ(pmvalues(t), (std::vector<float>{10.f * (t + 1) + 1, 10.f * (t + 1) + 2, 10.f * (t + 1) + 3}));
}

// A table that cannot be had ends the command, not the program: the child
// process runs matin and matin5 with too little address space for a
// 2000 x 2000 table and reports whether both refused with their messages.
TEST(MatMemory, ATableThatCannotBeAllocatedEndsTheCommandOnly) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#endif
#endif
    TempFolder tmp;
    Captured cap;
    startws();
    // The file is written and summed in small pieces, so that the allocator
    // keeps no large free block that the table could be taken from.
    writetext("t.vam", RawVam::build(2000, 2000, {RawEntry("big", 2000, 2000, 0, 'm')}, 0, [](int, long) { return 1.0f; }));
    {
        FILE* f = std::fopen("t.vam", "ab");
        ASSERT_TRUE(f);
        const std::vector<unsigned char> ones = [] {
            std::vector<unsigned char> b;
            for (int k = 0; k < 4000; ++k) b.insert(b.end(), {0, 0, 0x80, 0x3f});
            return b;
        }();
        for (int r = 0; r < 1000; ++r) ASSERT_EQ(std::fwrite(ones.data(), 1, ones.size(), f), ones.size());
        std::fclose(f);
    }
    auto sum = [] {
        unsigned long long h = 1469598103934665603ULL;
        FILE* f = std::fopen("t.vam", "rb");
        unsigned char b[4096];
        size_t n;
        while (f && (n = std::fread(b, 1, sizeof b, f)) > 0)
            for (size_t k = 0; k < n; ++k) h = (h ^ b[k]) * 1099511628211ULL;
        if (f) std::fclose(f);
        return h;
    };
    const unsigned long long before = sum();
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        VamFile v("t");
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        if (pages <= 0) _exit(5);
        struct rlimit rl;
        rl.rlim_cur = rl.rlim_max = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (1u << 20);
        if (::setrlimit(RLIMIT_AS, &rl) != 0) _exit(4);
        int bad = 0;
        {
            Script s("big 2000 1 2000 1 2000 0\n1\n");
            const int r = s.run(matincmd, v);
            if (r != -1 || !cap.printed("Error exit from matin with matrix big.")) bad |= r == -1 ? 8 : 1;
        }
        {
            Script s("big 2000\nbig     1   1    1.000\n;\n");
            if (s.run(matin5cmd, v) != -1 || !cap.printed("Error exit from matin5 with matrix big.")) bad |= 2;
        }
        _exit(bad);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(sum(), before);
}
