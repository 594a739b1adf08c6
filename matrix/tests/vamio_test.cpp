// Vectors and matrices of VAM entries: declaring them from the directory,
// round trips by period on annual, quarterly and monthly files (checked at the
// byte positions of the layout), refused dates and shapes, short transfers.
#include <limits>

#include <gtest/gtest.h>

#include "matrix/tests/vamkit.h"
#include "matrix/vamfile.h"
#include "matrix/vamio.h"

using namespace vamkit;

namespace {
// The value encodes its place: period t counted from 0 and entry k counted from 0 across the
// period's block, so a wrong offset shows up in the number read. Period 2, entry 11 gives 2011.
float ioval(int t, long k) { return static_cast<float>(1000 * t + k); }
// Drops carriage returns, so that the expected messages below can be written with plain newlines.
std::string ionocr(std::string s) {
    std::string out;
    for (char c : s)
        if (c != '\r') out += c;
    return out;
}
}  // namespace

// One period holds 5 floats of pad and 12 of am, so am begins at entry 5 of its block. The test
// reads one year, writes another, then checks the raw bytes as well as a read through a second
// matrix.
TEST(VamIo, MatrixWrittenForAYearReadsBackBitExact) {
    TempFolder tmp;
    Captured cap;
    writetext("hist.vam", RawVam::build(1990, 1995, {{"pad", 5, 1, 0, 'v'}, {"am", 3, 4, 0, 'm', "t", "t"}}, 6, ioval));
    VamFile v("hist", 1);
    Matrix<float> a;
    ASSERT_EQ(vamdeclare(a, &v, "am"), 0);
    EXPECT_EQ(a.rows, 3);
    EXPECT_EQ(a.cols, 4);
    EXPECT_EQ(a.rowlo, 1);
    EXPECT_EQ(a.colhi, 4);
    EXPECT_EQ(a.temp, 'n');
    EXPECT_STREQ(a.getname(), "am");
    ASSERT_EQ(vamread(a, &v, "am", 1992), 0);
    // 1992 is period 2, and the matrix lies row by row: row 2, column 3 is entry 5 + 4 + 2 = 11,
    // hence 2011.
    EXPECT_EQ(a(2, 3), ioval(2, 5 + 4 + 2));
    // Values that a detour through text or rounding would spoil, among them a negative zero and a
    // very small number. The largest product formed below is 3.4e37 * 6, still within the range of
    // a float.
    const float odd[] = {1.0f / 3, -0.0f, 1e-30f, 3.4e37f, -0.000001f, 12345.678f};
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 4; ++j) a(i, j) = odd[(i * 4 + j) % 6] * static_cast<float>(i + j);
    ASSERT_EQ(vamwrite(a, &v, "am", 1993), 0);
    const std::string b = readtext("hist.vam");
    const long F = 17;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 4; ++j) {
            // 1993 is period 3. For a(2, 3) the float index is 17 * 3 + 5 + 4 + 2 = 62, which is
            // 248 bytes past the start of the data.
            const long pos = v.getDataStart() + 4 * (F * 3 + 5 + (i - 1) * 4 + (j - 1));
            EXPECT_EQ(floatat(b, pos), a(i, j));
        }
    EXPECT_EQ(floatat(b, v.getDataStart() + 4 * (F * 3 + 4)), ioval(3, 4));  // the entry before is untouched
    Matrix<float> back;
    ASSERT_EQ(vamdeclare(back, &v, "am"), 0);
    ASSERT_EQ(vamread(back, &v, "am", 1993), 0);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 4; ++j) {
            uint32_t x, y;
            // The bits are compared because == on floats takes -0.0 and 0.0 as equal and would
            // miss a lost sign.
            std::memcpy(&x, &a(i, j), 4);
            std::memcpy(&y, &back(i, j), 4);
            EXPECT_EQ(x, y) << i << " " << j;
        }
}

// The digits after the point name the period: one digit for a quarter, three for a month. Thus
// 1991.3 in a file from 1990.1 is block 4 + 2 = 6, and 1990.011 in a file from 1990.001 is block
// 10.
TEST(VamIo, QuarterlyAndMonthlyPeriodsKeepTheirOwnBlocks) {
    TempFolder tmp;
    Captured cap;
    struct Case {
        const char* file;
        float first, last;
        int periods;
        std::vector<float> dates;
        std::vector<int> index;
    } cases[] = {
        {"q", 1990.1f, 1991.4f, 8, {1990.1f, 1990.2f, 1990.3f, 1990.4f, 1991.3f}, {0, 1, 2, 3, 6}},
        {"mo", 1990.001f, 1990.012f, 12, {1990.001f, 1990.002f, 1990.011f, 1990.012f}, {0, 1, 10, 11}},
        {"yr", 1990, 1999, 10, {1990, 1995, 1999}, {0, 5, 9}},
    };
    for (const Case& c : cases) {
        writetext(std::string(c.file) + ".vam",
                  RawVam::build(c.first, c.last, {{"v", 2, 1, 0, 'v'}, {"m", 2, 2, 0, 'm', "t", "t"}}, c.periods,
                                [](int, long) { return 0.0f; }));
        VamFile f(c.file, 1);
        ASSERT_TRUE(f.isopen()) << c.file;
        Vector<float> v;
        Matrix<float> m;
        ASSERT_EQ(vamdeclare(v, &f, "v"), 0);
        ASSERT_EQ(vamdeclare(m, &f, "m"), 0);
        // The writes for the listed dates are finished before anything is checked, so two dates
        // that landed on the same block would leave the earlier one with wrong values.
        for (size_t k = 0; k < c.dates.size(); ++k) {
            v[1] = static_cast<float>(k + 1);
            v[2] = static_cast<float>(-static_cast<int>(k) - 1);
            m.fill(static_cast<float>(100 + k));
            ASSERT_EQ(vamwrite(v, &f, "v", c.dates[k]), 0);
            ASSERT_EQ(vamwrite(m, &f, "m", c.dates[k]), 0);
        }
        // The file is read here while f is still open, so the writes must have reached it by the
        // time vamwrite returned.
        const std::string b = readtext(std::string(c.file) + ".vam");
        for (size_t k = 0; k < c.dates.size(); ++k) {
            // A period has 6 floats, v at 0 and 1 and m at 2 to 5, so at + 4 * 5 is the last entry
            // of m. Block 6 starts 4 * 6 * 6 = 144 bytes into the data.
            const long at = f.getDataStart() + 4L * 6 * c.index[k];
            EXPECT_EQ(floatat(b, at), static_cast<float>(k + 1)) << c.file << k;
            EXPECT_EQ(floatat(b, at + 4 * 5), static_cast<float>(100 + k)) << c.file << k;
            ASSERT_EQ(vamread(v, &f, "v", c.dates[k]), 0);
            ASSERT_EQ(vamread(m, &f, "m", c.dates[k]), 0);
            EXPECT_EQ(v[2], static_cast<float>(-static_cast<int>(k) - 1));
            EXPECT_EQ(m(2, 1), static_cast<float>(100 + k));
        }
    }
}

// Besides the quarters just before and after the file, this tries dates of the wrong kind for a
// quarterly file: 1990.0 names no quarter, and 1990.012 has the form of a month.
TEST(VamIo, DatesOutsideTheFileAreRefused) {
    TempFolder tmp;
    Captured cap;
    writetext("q.vam", RawVam::build(1990.1f, 1990.4f, {{"v", 2, 1, 0, 'v'}, {"m", 2, 2, 0, 'm', "t", "t"}}, 4, ioval));
    const std::string before = readtext("q.vam");
    VamFile f("q", 1);
    Vector<float> v;
    Matrix<float> m;
    ASSERT_EQ(vamdeclare(v, &f, "v"), 0);
    ASSERT_EQ(vamdeclare(m, &f, "m"), 0);
    // 9 occurs nowhere in the data that ioval gave this file, so a write that slipped through
    // would alter the bytes compared at the end.
    v.fill(9);
    m.fill(9);
    // Also numbers that are no date at all: NaN, the infinities, years beyond 16 bits.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float d : {1989.4f, 1991.1f, 1990.0f, 1991.0f, 1990.012f, nan, inf, -inf, 1e30f, -1e30f, 40000.0f}) {
        cap.clear();
        EXPECT_EQ(vamwrite(v, &f, "v", d), -1) << d;
        EXPECT_EQ(vamwrite(m, &f, "m", d), -1) << d;
        EXPECT_EQ(vamread(v, &f, "v", d), -1) << d;
        EXPECT_EQ(vamread(m, &f, "m", d), -1) << d;
        EXPECT_TRUE(cap.printed(" is not a period of q.vam.\n")) << cap.text();
    }
    EXPECT_EQ(readtext("q.vam"), before);
}

TEST(VamIo, DeclaringFromTheDirectory) {
    TempFolder tmp;
    Captured cap;
    writetext("hist.vam",
              RawVam::build(1990, 1990,
                            {{"col", 20, 1, 0, 'v'},
                             {"row", 1, 20, 0, 'v', "t", "t"},
                             {"am", 2, 2, 0, 'm', "t", "t"},
                             {"lagged", 5, 1, 2, 'l'},
                             {"big", 16000, 1, 0, 'v'},
                             {"toobig", 16001, 1, 0, 'v'},
                             {"pm", 3, 3, 0, 'p', "t", "t"},
                             {"pv", 4, 1, 1, 'p'}},
                            1, ioval, 2));
    VamFile f("hist", 1);
    ASSERT_TRUE(f.isopen());
    Vector<float> c, r;
    // The shape comes from the directory: the arguments 7, 7 give way to 20 rows, 1 column and a
    // first index of 1.
    ASSERT_EQ(vamdeclare(c, &f, "col", 7, 7), 0);
    EXPECT_EQ(c.count, 20);
    EXPECT_EQ(c.rows, 20);
    EXPECT_EQ(c.cols, 1);
    EXPECT_EQ(c.first, 1);
    ASSERT_EQ(vamdeclare(r, &f, "row"), 0);
    EXPECT_EQ(r.count, 20);
    EXPECT_EQ(r.rows, 1);
    EXPECT_EQ(r.cols, 20);
    ASSERT_EQ(vamread(r, &f, "row", 1990), 0);
    // row follows the 20 entries of col, so its element 20 is entry 39 of the period.
    EXPECT_EQ(r[20], ioval(0, 20 + 19));
    cap.clear();
    // Both vectors have 20 elements, yet the read is refused: rows and columns must match one by
    // one, not just their product.
    EXPECT_EQ(vamread(c, &f, "row", 1990), -1);
    EXPECT_EQ(cap.text(), "Vector row has wrong dimensions!\nRows = 1.  Columns = 20.  Declared (20,1).\n");

    // 16000 elements are still accepted and 16001 are refused, the latter with status -1 and no
    // message. The two packed entries get different answers: pm, 3 by 3, is reported as a matrix,
    // while pv, with one column, is reported as packed.
    struct Case {
        const char* name;
        int status;
        const char* message;
    } vcases[] = {{"big", 0, ""},
                  {"toobig", -1, ""},
                  {"am", -1, "am must be declared to be a matrix, not a vector.\n"},
                  {"nosuch", -1, "No such vector as nosuch.\n"},
                  {"pm", -1, "pm must be declared to be a matrix, not a vector.\n"},
                  {"pv", -1, "Error: You are trying to declare a vector: pv.\n  In the Vam file it is a packed matrix!\n"}};
    for (const Case& k : vcases) {
        cap.clear();
        Vector<float> v;
        EXPECT_EQ(vamdeclare(v, &f, k.name), k.status) << k.name;
        EXPECT_EQ(ionocr(cap.text()), k.message) << k.name;
    }
    // An entry of kind 'v' without lags cannot become a matrix, while lagged, which has 2 lags,
    // can. asks tells whether the refusal also raises a question, which an unknown name does not.
    struct MCase {
        const char* name;
        int status;
        const char* message;
        bool asks;
    } mcases[] = {{"am", 0, "", false},
                  {"lagged", 0, "", false},
                  {"col", -1,
                   "The vector col does not have any lags!  Cannot be declared as a matrix.\n"
                   "Change the value in the lags column and then remake your HIST.VAM file.\n",
                   true},
                  {"pm", -1, "Error: You are trying to declare a matrix: pm.\n  In the Vam file it is a packed matrix!\n",
                   true},
                  {"nosuch", -1, "No such matrix as nosuch.\n", false}};
    for (const MCase& k : mcases) {
        cap.clear();
        Matrix<float> m;
        EXPECT_EQ(vamdeclare(m, &f, k.name), k.status) << k.name;
        EXPECT_EQ(ionocr(cap.text()), k.message) << k.name;
        EXPECT_EQ(!cap.questions().empty(), k.asks) << k.name;
        if (k.asks) {
            EXPECT_EQ(cap.questions()[0], (std::pair<std::string, std::string>{"Error:  trying to load matrix", "Error"}));
        }
    }
    // The lags add no columns: an entry of 5 rows and 1 column with 2 lags is declared as 5 by 1.
    Matrix<float> m;
    ASSERT_EQ(vamdeclare(m, &f, "lagged"), 0);
    EXPECT_EQ(m.rows, 5);
    EXPECT_EQ(m.cols, 1);
    cap.clear();
    // A 2 by 2 matrix offered to the 5 by 1 entry lagged must be refused, with both shapes in the
    // message.
    Matrix<float> wrong;
    ASSERT_EQ(vamdeclare(wrong, &f, "am"), 0);
    EXPECT_EQ(vamwrite(wrong, &f, "lagged", 1990), -1);
    EXPECT_EQ(cap.text(), "\nError writing matrix:  Matrix lagged has wrong dimensions!\nRows = 5.  Columns = 1.  Declared (2,2).\n");
    cap.clear();
    EXPECT_EQ(vamwrite(wrong, &f, "nosuch", 1990), -1);
    EXPECT_EQ(cap.text(), "\nError writing matrix:  No such matrix as nosuch.\n");

    // There is no nosuch.vam in the folder, so this object exists without an open file, and
    // declaring from it must fail with a message.
    VamFile closed("nosuch", 1);
    cap.clear();
    EXPECT_EQ(vamdeclare(m, &closed, "am"), -1);
    EXPECT_EQ(ionocr(cap.text()), "VamFile not opened in Vector initialization.\n");
}

// A period has 10 floats, 4 of v and then 6 of m, so the block of 1991 starts at float 10 of the
// data. Cutting the open file at chosen points makes first the matrix and then the vector come up
// short.
TEST(VamIo, ShortTransfersAreReported) {
    TempFolder tmp;
    Captured cap;
    writetext("hist.vam", RawVam::build(1990, 1991, {{"v", 4, 1, 0, 'v'}, {"m", 3, 2, 0, 'm', "t", "t"}}, 2, ioval));
    VamFile f("hist", 1);
    Vector<float> v;
    Matrix<float> m;
    ASSERT_EQ(vamdeclare(v, &f, "v"), 0);
    ASSERT_EQ(vamdeclare(m, &f, "m"), 0);
    cap.clear();
    // The file loses its last block and a half after it was opened.
    ASSERT_EQ(truncate("hist.vam", f.getDataStart() + 4 * (10 + 4 + 2)), 0);
    // The 16 floats left hold v of 1991 whole, floats 10 to 13, and only the first row of m,
    // floats 14 and 15. So the vector still reads and the matrix fails.
    EXPECT_EQ(vamread(v, &f, "v", 1991), 0);
    EXPECT_EQ(vamread(m, &f, "m", 1991), -1);
    EXPECT_EQ(cap.text(), "Error reading matrix 2.\n");
    cap.clear();
    // Now only 2 bytes of the block of 1991 remain, half of the first float of v, so not one
    // element can be read whole.
    ASSERT_EQ(truncate("hist.vam", f.getDataStart() + 4 * 10 + 2), 0);
    EXPECT_EQ(vamread(v, &f, "v", 1991), -1);
    EXPECT_EQ(cap.text(), "Error reading vector.\n");
}
