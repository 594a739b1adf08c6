// The numeric templates.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "matrix/tests/testhost.h"
#include "matrix/vorm.h"

TEST(Errors, ComposesText) {
    FpScope fp;
    Errors e("Error in Matrix[]");
    EXPECT_STREQ(e.text(), "Error:  type Error in Matrix[].\n");
    // Exceptions are copied on throwing and on catching by value, so the copy must carry the same
    // text.
    Errors copy = e;
    EXPECT_STREQ(copy.text(), e.text());
    std::string longwhat(800, 'x');
    Errors big(longwhat.c_str());
    // A text that is too long is cut, not refused: of 800 letters and the lead-in, 499 characters
    // remain.
    EXPECT_EQ(std::strlen(big.text()), 499u);
}

TEST(Vector, ColumnShape) {
    HostScope hs;
    // The arguments are rows, columns, the temporary mark, the lowest row and the lowest column.
    // For a column vector the single index runs over the rows, here 1 to 5.
    Vector<double> v(5, 1, 'n', 1, 1);
    EXPECT_EQ(v.count, 5);
    EXPECT_EQ(v.first, 1);
    EXPECT_EQ(v.size(), 5);
    for (int i = 1; i <= 5; ++i) v[i] = i;
    EXPECT_EQ(v[5], 5.0);
    EXPECT_EQ(v.rowhi, 5);
    EXPECT_EQ(v.colhi, 1);
}

TEST(Vector, RowShapeAndBadIndex) {
    HostScope hs;
    // For a row vector the index starts at the lowest column, so five elements from 3 take the
    // indexes 3 to 7, and 8 is the first one outside.
    Vector<double> v(1, 5, 'n', 1, 3);
    EXPECT_EQ(v.first, 3);
    EXPECT_EQ(v.count, 5);
    for (int i = 3; i <= 7; ++i) v[i] = i;
    // indexerr is a global that outlives the test. It is cleared before the bad access so that 1
    // can be expected, and again afterwards so that later tests start from 0.
    indexerr = 0;
    try {
        v[8] = 1;
        FAIL() << "no throw";
    } catch (const Errors& e) {
        // The exception's text leaves out the offending index; the number 8 appears in the printed
        // message alone.
        EXPECT_STREQ(e.text(), "Error:  type \nError:  illegal vector index: .\n");
    }
    EXPECT_EQ(indexerr, 1);
    EXPECT_TRUE(hs.printed("\nError:  illegal vector index: 8\n"));
    indexerr = 0;
}

TEST(Vector, OneByOneAtFive) {
    HostScope hs;
    // A 1 by 1 vector could be read as a row or a column. The lowest row, 5, decides, so the index
    // 1 taken from the lowest column is outside.
    Vector<int> v(1, 1, 'n', 5, 1);
    EXPECT_EQ(v.first, 5);
    v[5] = 3;
    EXPECT_THROW(v[1], Errors);
    EXPECT_THROW(v[6], Errors);
    indexerr = 0;
}

// A shape with neither dimension 1 does not throw: it warns, asks, and leaves an empty vector
// without storage. Code that builds one from computed dimensions has to look at count or data
// before using it.
TEST(Vector, NeitherDimensionOne) {
    HostScope hs;
    Vector<float> v(2, 3, 'n', 1, 1);
    EXPECT_TRUE(hs.printed("\nWarning:  Either the number of rows or the number of columns must be 1.\n"));
    EXPECT_TRUE(hs.asked("Error in Vector constructor."));
    EXPECT_EQ(v.count, 0);
    EXPECT_EQ(v.rows, 0);
    EXPECT_EQ(v.data, nullptr);
    EXPECT_EQ(v.temp, 'n');
}

TEST(Vector, NegativeCount) {
    HostScope hs;
    Vector<double> v(1, -3, 'n', 1, 1);
    EXPECT_TRUE(hs.printed("\n-3 is an illegal number of elements for a vector.\n"));
    EXPECT_EQ(v.data, nullptr);
}

// A default vector has no storage, and indexing it gives its own message rather than the one for
// an index out of range.
TEST(Vector, DeletedVectorAccess) {
    HostScope hs;
    Vector<double> v;
    EXPECT_THROW(v[0], Errors);
    EXPECT_TRUE(hs.printed("\nError:  Reference to a deleted vector.\n"));
    indexerr = 0;
}

TEST(Vector, ResizeUsesLargerDimension) {
    HostScope hs;
    Vector<double> v;
    // The count is the larger of the two dimensions, so 1 by 0 makes one element, not none.
    v.resize(1, 0, 1, 1);
    EXPECT_EQ(v.count, 1);
    EXPECT_NE(v.data, nullptr);
    EXPECT_EQ(v.temp, 'n');
    // Resizing a vector that has content warns and asks, but then goes on: the new count is 4.
    v.resize(4, 1, 1, 1);
    EXPECT_TRUE(hs.printed("\nWarning:  resizing vector with content.\n"));
    EXPECT_TRUE(hs.asked("Error in Vector.resize()."));
    EXPECT_EQ(v.count, 4);
}

TEST(Vector, ResizeBothDimensionsThrows) {
    HostScope hs;
    Vector<double> v;
    try {
        v.resize(2, 2, 1, 1);
        FAIL();
    } catch (const Errors& e) {
        EXPECT_STREQ(e.text(), "Error:  type in Vector resize function.\n");
    }
    // The new dimensions are already set when the throw comes, so after the failure the vector
    // reads 2 by 2 while data is still null. Rows and columns alone do not prove that there is
    // storage.
    EXPECT_EQ(v.rows, 2);
    EXPECT_EQ(v.cols, 2);
    EXPECT_EQ(v.data, nullptr);
    EXPECT_TRUE(hs.printed("\nError:  Rows and columns both not equal to one in resize().\n"));
}

TEST(Vector, AssignmentWarnings) {
    HostScope hs;
    Vector<double> three(3, 1, 'n', 1, 1);
    three.fill(2.0);
    Vector<double> empty;
    // Filling an empty vector is no size conflict and gives no warning. Between two filled vectors
    // of different length the warning comes, and the target then takes the source's size, from 4
    // down to 3.
    empty = three;
    EXPECT_FALSE(hs.printed("unequal"));
    EXPECT_EQ(empty.count, 3);
    EXPECT_EQ(empty[3], 2.0);
    Vector<double> four(4, 1, 'n', 1, 1);
    four = three;
    EXPECT_TRUE(hs.printed("\nWarning:  Assigning vectors of unequal size.\n"));
    EXPECT_EQ(four.count, 3);
    EXPECT_EQ(three.count, 3);  // an ordinary source is not freed
    EXPECT_NE(three.data, nullptr);
}

TEST(Vector, AssignFromEmptySource) {
    HostScope hs;
    Vector<double> v(3, 1, 'n', 1, 1);
    Vector<double> none;
    // Assigning an empty vector empties the target as well, and its temp mark becomes 0 rather
    // than 'n'.
    v = none;
    EXPECT_EQ(v.count, 0);
    EXPECT_EQ(v.rows, 0);
    EXPECT_EQ(v.data, nullptr);
    EXPECT_EQ(v.temp, 0);
}

TEST(Vector, TransposeTemporaryIsFreedByAssignment) {
    HostScope hs;
    Vector<double> v(1, 3, 'n', 1, 1);
    for (int i = 1; i <= 3; ++i) v[i] = i;
    Vector<double> w;
    // The transpose turns 1 by 3 into 3 by 1 and is marked 'y' as a temporary. Assignment copies
    // such a source and then frees it, so t must not be read after w = t; w itself stays an
    // ordinary vector.
    Vector<double> t = v.transpose();
    EXPECT_EQ(t.temp, 'y');
    EXPECT_EQ(t.rows, 3);
    EXPECT_EQ(t.cols, 1);
    w = t;
    EXPECT_EQ(w.temp, 'n');
    EXPECT_EQ(w[2], 2.0);
    EXPECT_EQ(t.data, nullptr);  // freed
    EXPECT_EQ(t.count, 0);
    EXPECT_NE(v.data, nullptr);
}

// The mark travels with the copy: s is a named variable but still counts as a temporary, so the
// next operation uses it up. The values run 1 * 2 = 2, then 2 * 3 = 6.
TEST(Vector, CopyOfTemporaryIsTemporaryAndFreedAsOperand) {
    HostScope hs;
    Vector<double> a(3, 1, 'n', 1, 1);
    a.fill(1.0);
    Vector<double> s = a * 2.0;  // copy of a temporary
    EXPECT_EQ(s.temp, 'y');
    ASSERT_NE(s.data, nullptr);
    Vector<double> r;
    r = s * 3.0;
    EXPECT_EQ(r[1], 6.0);
    EXPECT_EQ(s.data, nullptr);  // used once as an operand: freed
    EXPECT_NE(a.data, nullptr);  // an ordinary operand stays
}

TEST(Vector, LengthAndFirst) {
    HostScope hs;
    Vector<double> v(1, 4, 'n', 1, 2);
    EXPECT_EQ(v.length(), 4);
    Vector<double> w(3, 1, 'n', 1, 1);
    w.freeh();
    w.count = 3;  // a vector without storage whose count is not 0
    // length() goes by the storage and not by count, so it gives 0 although count says 3.
    EXPECT_EQ(w.length(), 0);
}

TEST(Vector, AssignValue) {
    HostScope hs;
    Vector<double> v;
    // A single value assigned to an empty vector makes one element with index 1; assigned to a
    // vector with a size, it fills all the elements and keeps that size.
    v = 4.5;
    EXPECT_EQ(v.count, 1);
    EXPECT_EQ(v.rowlo, 1);
    EXPECT_EQ(v.first, 1);
    EXPECT_EQ(v[1], 4.5);
    Vector<double> w(3, 1, 'n', 1, 1);
    w = 2.0;
    EXPECT_EQ(w[3], 2.0);
}

TEST(Vector, PrintLayout) {
    HostScope hs;
    Vector<double> v(10, 1, 'n', 1, 1);
    for (int i = 1; i <= 10; ++i) v[i] = i;
    // Width 9 and 2 decimals: with a blank in front each number takes 10 characters, which is the
    // divisor in the line count below.
    v.print("title", 9, 2);
    std::string t = hs.text();
    EXPECT_NE(t.find("title"), std::string::npos);
    // 76 / 10 = 7 numbers a line, lines labelled 1 and 8.
    EXPECT_NE(t.find("\n  1      1.00      2.00      3.00      4.00      5.00      6.00      7.00"), std::string::npos);
    EXPECT_NE(t.find("\n  8      8.00      9.00     10.00"), std::string::npos);
}

TEST(Matrix, PrintLayout) {
    HostScope hs;
    Matrix<double> m(2, 12, 'n', 1, 1);
    m.fill(1.0);
    m.print("M", 5, 1);
    std::string t = hs.text();
    EXPECT_NE(t.find("\nM\n"), std::string::npos);
    // Width 5 and a blank make 6 characters a number, so all 12 columns, 72 characters, stand on
    // one line. The numbers in front are the row and the first column of the line.
    EXPECT_NE(t.find("  1   1    1.0   1.0   1.0   1.0   1.0   1.0   1.0   1.0   1.0   1.0   1.0   1.0\n"),
              std::string::npos);
    EXPECT_NE(t.find("  2   1 "), std::string::npos);
}

TEST(Matrix, ShapeAndAccess) {
    HostScope hs;
    Matrix<double> m(3, 4, 'n', 1, 1);
    EXPECT_EQ(m.rowhi, 3);
    EXPECT_EQ(m.colhi, 4);
    m.fill(0.0);
    // Both forms of access reach the same element, so a value written through one is read back
    // through the other.
    m[2][3] = 7.0;
    EXPECT_EQ(m(2, 3), 7.0);
    m(3, 4) = 1.5;
    EXPECT_EQ(m[3][4], 1.5);
    // The lowest indexes are free: with 0 and 5 this matrix has rows 0 and 1 and columns 5 and 6.
    Matrix<float> f(2, 2, 'n', 0, 5);
    f[0][5] = 1.f;
    f[1][6] = 2.f;
    EXPECT_EQ(f(1, 6), 2.f);
}

// Fault mended: a bad row index printed its message and returned the first
// row, so a write landed in row 1. It now throws after the message.
TEST(Matrix, BadRowIndexThrowsAndWritesNothing) {
    HostScope hs;
    Matrix<float> m(3, 3, 'n', 1, 1);
    m.fill(0.f);
    try {
        m[4][1] = 9.f;
        FAIL() << "no throw";
    } catch (const Errors& e) {
        EXPECT_STREQ(e.text(), "Error:  type Error in Matrix[].\n");
    }
    EXPECT_TRUE(hs.printed("\nillegal matrix row index: 4.\n"));
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j) EXPECT_EQ(m[i][j], 0.f);
    // The lower bound is checked as well, and the form with parentheses throws for the same bad
    // row but asks with a text of its own.
    Matrix<int> mi(2, 2, 'n', 1, 1);
    EXPECT_THROW(mi[0], Errors);
    EXPECT_THROW(m(4, 1), Errors);
    EXPECT_TRUE(hs.asked("Error:  in Matrix() operator"));
}

TEST(Matrix, ElementAccessMessages) {
    HostScope hs;
    Matrix<double> m(2, 2, 'n', 1, 1);
    EXPECT_THROW(m(1, 3), Errors);
    EXPECT_TRUE(hs.printed("\nError:  illegal matrix column index: 3.\n"));
    EXPECT_TRUE(hs.printed("matix id number 0.\n"));
    // printed() searches everything recorded so far, so the record is cleared to keep an earlier
    // message from satisfying the next check.
    hs.clear();
    EXPECT_THROW(m(0, 1), Errors);
    EXPECT_TRUE(hs.printed("\nError:  illegal matrix row index: 0.\n"));
    Matrix<double> none;
    hs.clear();
    try {
        // The operator throws while it is looking for the element, so the assignment to its right
        // never gets a place to write to.
        none(1, 1) = 1;
        FAIL();
    } catch (const Errors& e) {
        EXPECT_STREQ(e.text(), "Error:  type Error:  in Matrix() operator.\n");
    }
    EXPECT_TRUE(hs.printed("\nError: Reference to a deleted matrix.\n"));
    hs.clear();
    EXPECT_THROW(none[1], Errors);
    EXPECT_TRUE(hs.asked("Error in Matrix[]."));
}

TEST(Row, ColumnViolation) {
    HostScope hs;
    Matrix<int> m(2, 3, 'n', 1, 1);
    // The row carries its own column bounds, 1 to 3 here, and checks them itself. A row built on a
    // null pointer throws even for a column within its bounds.
    Row<int> r = m[1];
    r[3] = 4;
    try {
        r[4] = 1;
        FAIL();
    } catch (const Errors& e) {
        EXPECT_STREQ(e.text(), "Error:  type Column index violation..\n");
    }
    EXPECT_TRUE(hs.printed("\nIllegal row index: 4\n"));
    EXPECT_TRUE(hs.asked("Column index violation."));
    Row<int> dead(nullptr, 1, 3);
    EXPECT_THROW(dead[1], Errors);
    EXPECT_TRUE(hs.asked("Row index violation."));
}

TEST(Matrix, CopyTakesTemporaryRows) {
    HostScope hs;
    Matrix<float> a(2, 3, 'n', 1, 1);
    a.fill(1.f);
    a[1][2] = 5.f;
    Matrix<float> t = a.transpose();
    EXPECT_EQ(t.temp, 'y');
    EXPECT_EQ(t.rows, 3);
    EXPECT_EQ(t[2][1], 5.f);
    // Copying a temporary moves its storage instead of duplicating it. The source is left with its
    // dimensions but no rows, so hasstorage() is the test to use, not rows; the new matrix is a
    // temporary in its turn.
    Matrix<float> c(t);  // takes the rows over
    EXPECT_FALSE(t.hasstorage());
    EXPECT_EQ(t.rows, 3);  // the source keeps its shape
    EXPECT_EQ(c.temp, 'y');
    EXPECT_EQ(c[2][1], 5.f);
    Matrix<float> d(a);  // ordinary: copied
    EXPECT_TRUE(a.hasstorage());
    EXPECT_EQ(d.temp, 'n');
    EXPECT_EQ(d[1][2], 5.f);
}

TEST(Matrix, AssignmentKeepsTempAndFreesTemporary) {
    HostScope hs;
    Matrix<float> a(2, 2, 'n', 1, 1);
    a.fill(3.f);
    Matrix<float> b(3, 3, 'n', 1, 1);
    b.setname("ENTRY");
    // The target takes the source's 2 by 2 shape after the warning and keeps its own mark 'n', but
    // the name set before is gone.
    b = a.transpose();
    EXPECT_TRUE(hs.printed("\nWarning:  Assigning matrices of unequal size.\n"));
    EXPECT_EQ(b.rows, 2);
    EXPECT_EQ(b.temp, 'n');
    EXPECT_EQ(b.getname(), nullptr);
    EXPECT_EQ(b[2][2], 3.f);
    Matrix<float> e;
    e = a;
    EXPECT_TRUE(a.hasstorage());
    EXPECT_EQ(e[1][1], 3.f);
}

TEST(Matrix, IntResize) {
    HostScope hs;
    Matrix<int> m;
    EXPECT_EQ(m.rows, 0);
    EXPECT_EQ(m.temp, 'n');
    // The first resize meets an empty matrix and is silent. The second meets content: it warns and
    // asks, yet still carries the new shape through.
    m.resize(3, 2, 1, 1);
    EXPECT_FALSE(hs.printed("resizing"));
    m[3][2] = 1;
    m.resize(2, 2, 1, 1);
    EXPECT_TRUE(hs.printed("\nWarning:  resizing a matrix with content.\n"));
    EXPECT_TRUE(hs.printed("If this operation is desired, first call freeh to aviod this warning."));
    EXPECT_TRUE(hs.asked("Error in Matrix.resize()."));
    EXPECT_EQ(m.rows, 2);
    EXPECT_EQ(m.temp, 'n');
}

TEST(Matrix, FreehTwiceAndWithoutStorage) {
    HostScope hs;
    Matrix<double> m(2, 2, 'n', 1, 1);
    m.setname("X");
    m.freeh();
    EXPECT_EQ(m.rows, 0);
    EXPECT_EQ(m.temp, 0);
    EXPECT_EQ(m.getname(), nullptr);
    // Freeing again must do nothing, since the same object may be freed by hand and later by its
    // destructor.
    m.freeh();
    Vector<double> v(3, 1, 'n', 1, 1);
    v.freeh();
    v.freeh();
    EXPECT_EQ(v.count, 0);
}

TEST(Free, DminDmax) {
    FpScope fp;
    EXPECT_EQ(dmin(2, 2), 2);
    EXPECT_EQ(dmax(2, 2), 2);
    EXPECT_EQ(dmin(1, 3), 1);
    EXPECT_EQ(dmax(1, 3), 3);
    // With NaN as the first argument dmin gives NaN but dmax gives 1, so callers cannot count on a
    // NaN passing through both.
    EXPECT_TRUE(std::isnan(dmin(NAN, 1)));
    EXPECT_EQ(dmax(NAN, 1), 1);
}
