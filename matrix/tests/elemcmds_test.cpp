// The sums of the matrix template, the structure bits of pmatin and the
// gap filling of lint's element helpers.
#include <gtest/gtest.h>

#include <vector>

#include "matrix/elemcmds.h"
#include "matrix/tests/testhost.h"
#include "matrix/vorm.h"
#include "series/missing.h"

namespace {

// rl and cl number the first row and column; the values are taken row by row, and v must hold at
// least n * m of them.
Matrix<float> elemfrominit(int n, int m, std::initializer_list<float> v, int rl = 1, int cl = 1) {
    Matrix<float> a(n, m, 'n', rl, cl);
    auto it = v.begin();
    for (int i = rl; i < rl + n; ++i)
        for (int j = cl; j < cl + m; ++j) a[i][j] = *it++;
    return a;
}

// Writes through data, which counts from 0, so the members land in order whatever numbers the
// vector gives its elements.
Vector<int> group(std::initializer_list<int> v) {
    Vector<int> g(static_cast<int>(v.size()), 1);
    int k = 0;
    for (int x : v) g.data[k++] = x;
    return g;
}

// Drops the numbering of the vector; tests that care about it check rowlo separately.
std::vector<float> values(const Vector<float>& v) { return std::vector<float>(v.data, v.data + v.count); }

// A group for row sums names columns: {1, 3} gives 1 + 3 = 4 and 4 + 6 = 10. A group for column
// sums names rows, so {2} gives back row 2.
TEST(MatrixSums, WholeAndGroupSumsByHand) {
    HostScope host;
    const Matrix<float> m = elemfrominit(2, 3, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(values(m.rowsums()), (std::vector<float>{6, 15}));
    EXPECT_EQ(values(m.colsums()), (std::vector<float>{5, 7, 9}));
    EXPECT_EQ(values(m.grouprowsums(group({1, 3}))), (std::vector<float>{4, 10}));
    EXPECT_EQ(values(m.groupcolsums(group({2}))), (std::vector<float>{4, 5, 6}));
    // A member named twice counts twice.
    EXPECT_EQ(values(m.grouprowsums(group({2, 2}))), (std::vector<float>{4, 10}));
}

TEST(MatrixSums, TheSumsKeepTheMatrixBounds) {
    HostScope host;
    // Rows 0..1 and columns 5..6: the group names columns by their numbers.
    const Matrix<float> m = elemfrominit(2, 2, {1, 2, 3, 4}, 0, 5);
    // Column 6 is the second one, so the sums are 2 and 4, numbered from row 0 like the matrix.
    const Vector<float> r = m.grouprowsums(group({6}));
    EXPECT_EQ(r.rowlo, 0);
    EXPECT_EQ(values(r), (std::vector<float>{2, 4}));
    const Vector<float> c = m.colsums();
    EXPECT_EQ(c.rowlo, 5);
    EXPECT_EQ(values(c), (std::vector<float>{4, 6}));
}

// The -1e8 at the end removes the large part: a float sum would leave 0, the double sum leaves 2.
TEST(MatrixSums, WholeSumsAccumulateInDouble) {
    HostScope host;
    // In float, 1e8 + 1 + 1 stays 1e8; in double the two ones survive.
    const Matrix<float> m = elemfrominit(1, 4, {1e8f, 1, 1, -1e8f});
    EXPECT_EQ(values(m.rowsums()), (std::vector<float>{2}));
}

// In the last case member 1 is valid and 3 is not: one bad member voids the whole result. The
// expected text is the complete output, the cause followed by the place.
TEST(MatrixSums, EmptyGroupsAndMembersOutsideFailWithAnEmptyVector) {
    struct Case {
        bool rows;
        std::vector<int> members;
        const char* text;
    };
    const Case cases[] = {
        {true, {}, "Error:  empty group for Matrix row sum.Error:  in Matrix row sum.\n"},
        {false, {}, "Error:  empty group for Matrix column sum.Error:  in Matrix column sum.\n"},
        {true, {4}, "Error:  group element 4 out of bounds.Error:  in Matrix row sum.\n"},
        {false, {0}, "Error:  group element 0 out of bounds.Error:  in Matrix column sum.\n"},
        {false, {1, 3}, "Error:  group element 3 out of bounds.Error:  in Matrix column sum.\n"},
    };
    const Matrix<float> m = elemfrominit(2, 3, {1, 2, 3, 4, 5, 6});
    for (const Case& c : cases) {
        // A new host for each case, so that its text holds the messages of that case alone.
        HostScope host;
        Vector<int> g;
        // With no members g stays a default vector without storage, which is how an empty group
        // reaches the sums.
        if (!c.members.empty()) {
            g = Vector<int>(static_cast<int>(c.members.size()), 1, 'y');
            for (size_t k = 0; k < c.members.size(); ++k) g.data[k] = c.members[k];
        }
        const Vector<float> v = c.rows ? m.grouprowsums(g) : m.groupcolsums(g);
        EXPECT_EQ(v.data, nullptr) << c.text;
        EXPECT_EQ(host.text(), c.text);
    }
}

TEST(PmatinBits, OneBitPerPlaceHighBitFirst) {
    // Two rows of 10 columns: two bytes a row.
    std::vector<unsigned char> bits(4, 0);
    // The arguments are bytes per row, row and column. Column 9 of row 0 falls in byte 9 / 8 = 1
    // at bit 9 % 8 = 1 from the top, which is 0x40; column 7 of row 1 is the lowest bit of byte 2,
    // 0x01.
    setbit(bits, 2, 0, 0);
    setbit(bits, 2, 0, 9);
    setbit(bits, 2, 1, 7);
    EXPECT_EQ(bits, (std::vector<unsigned char>{0x80, 0x40, 0x01, 0x00}));
    EXPECT_TRUE(testbit(bits, 2, 0, 9));
    EXPECT_FALSE(testbit(bits, 2, 1, 8));
}

// Both 0 and MISSING count as gaps. A gap is filled on a straight line between its neighbours, as
// 5, 0, 0, 8 rises by 1 a step; without a value on both sides it stays as it is.
TEST(LintElement, FillsInnerGapsOnly) {
    struct Case {
        std::vector<float> in, out;
    };
    const Case cases[] = {
        {{5, 0, 0, 8}, {5, 6, 7, 8}},
        // A leading 0 and a trailing missing value stay.
        {{0, 5, 0, 0, 8, MISSING}, {0, 5, 6, 7, 8, MISSING}},
        {{MISSING, 2, MISSING, 4, 0, 0}, {MISSING, 2, 3, 4, 0, 0}},
        {{1, 0, 3, 0, 0, 0, 7}, {1, 2, 3, 4, 5, 6, 7}},
        {{0, 0, 0}, {0, 0, 0}},
        {{4}, {4}},
    };
    for (const Case& c : cases) {
        // The gaps are filled in place, so the table's input is copied first.
        std::vector<float> s = c.in;
        EXPECT_EQ(lintelement(nullptr, s.data(), static_cast<int>(s.size())), 0);
        ASSERT_EQ(s.size(), c.out.size());
        for (size_t k = 0; k < s.size(); ++k) EXPECT_FLOAT_EQ(s[k], c.out[k]) << "case of " << c.in.size() << " at " << k;
    }
}

// Column 1, counted from 0, is gathered as 2, 0, 8, the gap becomes 5, and scattering writes the
// column back without touching the others. Both moves return the number of rows.
TEST(LintElement, GatherAndScatterMoveOneColumnOfTheRows) {
    std::vector<float> a = {1, 2, 3}, b = {4, 0, 6}, c = {7, 8, 9};
    float* rows[] = {a.data(), b.data(), c.data()};
    std::vector<float> s(3);
    EXPECT_EQ(gatherelement(nullptr, s.data(), 1, 3, rows), 3);
    EXPECT_EQ(s, (std::vector<float>{2, 0, 8}));
    lintelement(nullptr, s.data(), 3);
    EXPECT_EQ(scatterelement(nullptr, s.data(), 1, 3, rows), 3);
    EXPECT_EQ(b, (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(a, (std::vector<float>{1, 2, 3}));
}

}  // namespace
