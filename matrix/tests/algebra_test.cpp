// The matrix algebra.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "matrix/lukernels.h"
#include "matrix/tests/testhost.h"
#include "matrix/croutref.h"
#include "matrix/vorm.h"

namespace {

// Values go in row by row, so {4, 3, 6, 3} with n = m = 2 gives the rows 4 3 and 6 3. The iterator
// is not checked against the end of the list: v must hold at least n * m values.
Matrix<double> frominit(int n, int m, std::initializer_list<double> v) {
    Matrix<double> a(n, m, 'n', 1, 1);
    auto it = v.begin();
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= m; ++j) a[i][j] = *it++;
    return a;
}

// The plain, unblocked Crout method (the reference) on a square matrix.
CroutResult crout(const Matrix<double>& m) { return croutref(m.block(), m.rows); }

// The inverse through lubacksub, column by column, the plain way.
std::vector<double> referenceinverse(const CroutResult& f, int n) {
    std::vector<double> inv(static_cast<size_t>(n) * n);
    // The factors are stored row by row from 0 while the solve counts from 1: with n = 3, a(2, 3)
    // reads f.a[1 * 3 + 2] = f.a[5].
    auto a = [&](int i, int j) { return f.a[static_cast<size_t>(i - 1) * n + (j - 1)]; };
    std::vector<double> b(static_cast<size_t>(n) + 1);
    for (int col = 1; col <= n; ++col) {
        // b still holds the solution of the previous column, so it must be cleared before the next
        // unit vector is set.
        std::fill(b.begin(), b.end(), 0.0);
        b[col] = 1.0;
        // ii stays 0 until the first nonzero element is met and then keeps its row: the forward
        // sums can start there, since the elements of b above it are zero.
        int ii = 0;
        for (int i = 1; i <= n; ++i) {
            // The row interchanges are replayed on the way down. b[ip] is taken out first and b[i]
            // moved into its place, because b[i] is overwritten at the end of the step.
            int ip = f.indx[i - 1];
            double sum = b[ip];
            b[ip] = b[i];
            if (ii)
                for (int j = ii; j <= i - 1; ++j) sum -= a(i, j) * b[j];
            else if (sum != 0)
                ii = i;
            // No division here: the lower factor has an implied unit diagonal, and the stored
            // diagonal belongs to the upper factor.
            b[i] = sum;
        }
        // Back substitution runs upwards, as row i needs the finished values b[i + 1..n].
        for (int i = n; i >= 1; --i) {
            double sum = b[i];
            for (int j = i + 1; j <= n; ++j) sum -= a(i, j) * b[j];
            b[i] = sum / a(i, i);
        }
        for (int i = 1; i <= n; ++i) inv[static_cast<size_t>(i - 1) * n + (col - 1)] = b[i];
    }
    return inv;
}

// What each kind puts the factorisation through: Dense ordinary pivoting, Dominant pivots far from
// zero, SmallInts many equal pivot candidates, Rank and Repeated rows that depend on others, where
// exact elimination would meet a zero pivot.
enum class Kind { Dense, Dominant, SmallInts, Rank, Repeated };

// The generator is seeded anew on each call, so the same n, kind and seed give the same matrix.
// The Ludcmp test relies on this to put both kernels through equal input.
Matrix<double> randommatrix(int n, Kind kind, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::uniform_int_distribution<int> si(-2, 2);
    Matrix<double> a(n, n, 'n', 1, 1);
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            switch (kind) {
                case Kind::SmallInts: a[i][j] = si(gen); break;
                // Dominant, Rank and Repeated start as dense matrices too; the steps after the
                // loop reshape them.
                default: a[i][j] = u(gen); break;
            }
        }
    // Each diagonal element ends between n - 1 and n + 1 while the other elements of its row add
    // up to at most n - 1 in size. For n = 5 that is a diagonal of 4 to 6 against at most 4.
    if (kind == Kind::Dominant)
        for (int i = 1; i <= n; ++i) a[i][i] += n;
    if (kind == Kind::SmallInts)
        for (int i = 1; i <= n; ++i) a[i][1] = 1;  // no zero row; many ties
    // With n = 2, row n - 1 would be row 1 itself, so smaller matrices of this kind stay dense.
    if (kind == Kind::Rank && n >= 3) {
        // Rank n - 2: the last two rows are combinations of the others.
        for (int j = 1; j <= n; ++j) {
            a[n][j] = a[1][j] + a[2][j];
            a[n - 1][j] = 2 * a[1][j];
        }
    }
    if (kind == Kind::Repeated && n >= 2)
        for (int j = 1; j <= n; ++j) a[n][j] = a[1][j];
    return a;
}

// Largest absolute difference between inv * a and the identity. Both must be square, of the same
// order and numbered from 1, since a.rows bounds every loop.
double identityerror(const Matrix<double>& a, const Matrix<double>& inv) {
    int n = a.rows;
    double err = 0;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            double s = 0;
            for (int k = 1; k <= n; ++k) s += inv(i, k) * a(k, j);
            err = std::max(err, std::fabs(s - (i == j ? 1.0 : 0.0)));
        }
    return err;
}

}  // namespace

// By hand: the determinant is 4 * 3 - 3 * 6 = -6, and the inverse is {3, -3, -6, 4} / -6. The
// matrix is inverted in place and must keep its row numbering.
TEST(Invert, TwoByTwo) {
    HostScope hs;
    Matrix<double> a = frominit(2, 2, {4, 3, 6, 3});
    double det = a.invert();
    EXPECT_DOUBLE_EQ(det, -6.0);
    EXPECT_NEAR(a[1][1], -0.5, 1e-15);
    EXPECT_NEAR(a[1][2], 0.5, 1e-15);
    EXPECT_NEAR(a[2][1], 1.0, 1e-15);
    EXPECT_NEAR(a[2][2], -0.6667, 1e-4);
    EXPECT_FALSE(hs.printed("Warning"));
    EXPECT_EQ(a.temp, 'n');
    EXPECT_EQ(a.rowlo, 1);
}

// A zero row is reported three ways: a printed line, a question to the host and a thrown Errors.
// The comparison with keep shows that no element changed before the throw.
TEST(Invert, ZeroRowThrowsAndLeavesMatrix) {
    HostScope hs;
    Matrix<double> a = frominit(3, 3, {1, 2, 3, 0, 0, 0, 4, 5, 7});
    Matrix<double> keep(a);
    try {
        a.invert();
        FAIL();
    } catch (const Errors& e) {
        EXPECT_STREQ(e.text(), "Error:  type Error in Matrix.ludcmp().\n");
    }
    EXPECT_TRUE(hs.printed("\nError:  singular matrix in routine ludcmp.\n"));
    EXPECT_TRUE(hs.asked("Error in Matrix.ludcmp()."));
    EXPECT_EQ(std::memcmp(a.block(), keep.block(), 9 * sizeof(double)), 0);
}

// Row 2 is twice row 1. With row 2 as the first pivot row, the second pivot is 2 - 0.5 * 4 = 0 and
// 1e-20 stands in for it; one interchange flips the sign, so the determinant is -(2 * 1e-20). A
// dependent row therefore gives a warning, where a zero row throws.
TEST(Invert, SingularWithoutZeroRow) {
    HostScope hs;
    Matrix<double> a = frominit(2, 2, {1, 2, 2, 4});
    double det = a.invert();
    EXPECT_NEAR(det, -2e-20, 1e-30);
    EXPECT_TRUE(hs.printed("\nWarning:  matrix is singular or nearly singular in invert().\n"));
}

// The true determinant is (1e10)^20 = 1e200. The returned value stops at 9.99e100 with a warning,
// while the inverse itself must stay exact enough to give 1e-10 on the diagonal.
TEST(Invert, DeterminantCeiling) {
    HostScope hs;
    Matrix<double> a(20, 20, 'n', 1, 1);
    a.fill(0);
    for (int i = 1; i <= 20; ++i) a[i][i] = 1e10;
    double det = a.invert();
    EXPECT_EQ(det, 9.99e100);
    EXPECT_TRUE(hs.printed("\nWarning:  determinant is not accurate.\n"));
    for (int i = 1; i <= 20; ++i) EXPECT_DOUBLE_EQ(a[i][i], 1e-10);
    EXPECT_EQ(a[1][2], 0.0);
}

// The shape is tested before any work: the printed line names both sizes, the thrown text does
// not, and the elements keep their values.
TEST(Invert, NotSquare) {
    HostScope hs;
    Matrix<double> a(2, 3, 'n', 1, 1);
    a.fill(1);
    try {
        a.invert();
        FAIL();
    } catch (const Errors& e) {
        EXPECT_STREQ(e.text(), "Error:  type Error:  matrix is not square in invert().\n");
    }
    EXPECT_TRUE(hs.printed("Error:  matrix is not square in invert():  2 rows and 3 columns.\n"));
    EXPECT_TRUE(hs.asked("Error in Matrix.invert()."));
    EXPECT_EQ(a[2][3], 1.0);
}

// With no pivots the product keeps its starting value, so the determinant of a 0 x 0 matrix is 1
// and nothing is thrown.
TEST(Invert, EmptyMatrix) {
    HostScope hs;
    Matrix<double> a(0, 0, 'n', 1, 1);
    EXPECT_EQ(a.invert(), 1.0);
}

// The blocked factorisation is the plain Crout method bit for bit: same
// factors, same interchanges, same sign, on matrices that pivot a lot, tie,
// are singular, and cross every block boundary.
TEST(Ludcmp, BitIdenticalToCrout) {
    HostScope hs;
    for (bool baseline : {false, true}) {
    lk::usebaseline(baseline);  // both product kernels, where the processor has AVX2
    // Set inside the kernel loop, so both passes count through the same seeds and factor the same
    // matrices.
    unsigned seed = 1;
    // The sizes sit on and beside multiples of 16 and 64, such as 15, 16, 17 and 64, 65, so that
    // full blocks, short remainders and single leftover rows all occur.
    std::vector<int> sizes = {1, 2, 3, 5, 8, 15, 16, 17, 31, 33, 47, 64, 65, 100, 129, 200, 257, 300};
    for (int n : sizes) {
        for (Kind kind : {Kind::Dense, Kind::Dominant, Kind::SmallInts, Kind::Rank, Kind::Repeated}) {
            Matrix<double> a = randommatrix(n, kind, seed++);
            CroutResult ref = crout(a);
            // A reference that gave up would leave no factors to compare with. The kinds are built
            // to avoid a zero row, the case that ends the factorisation.
            ASSERT_FALSE(ref.singular);
            Vector<double> indx(n, 1, 'n', 1, 1);
            double d = 0;
            a.ludcmp(indx, d);
            // Comparing bytes is stricter than ==: it also tells 0.0 from -0.0, so a changed order
            // of operations shows even where the values compare equal.
            ASSERT_EQ(std::memcmp(a.block(), ref.a.data(), ref.a.size() * sizeof(double)), 0)
                << "n=" << n << " kind=" << static_cast<int>(kind);
            EXPECT_EQ(d, ref.d);
            for (int j = 1; j <= n; ++j) ASSERT_EQ(indx[j], ref.indx[j - 1]);
        }
    }
    }
    // The kernel choice outlives the test, so it is put back for the tests that run after this
    // one.
    lk::usebaseline(false);
}

// Carries the bit-for-bit demand from the factors on to the inverse and the determinant. invert
// works in place, hence one copy for each kernel; the baseline runs first so that the setting ends
// at false.
TEST(Invert, KernelsGiveIdenticalResults) {
    HostScope hs;
    for (int n : {70, 200}) {
        Matrix<double> a = randommatrix(n, Kind::Dense, 31u + n);
        Matrix<double> p(a), q(a);
        lk::usebaseline(true);
        double dp = p.invert();
        lk::usebaseline(false);
        double dq = q.invert();
        EXPECT_EQ(dp, dq);
        EXPECT_EQ(std::memcmp(p.block(), q.block(), static_cast<size_t>(n) * n * sizeof(double)), 0);
    }
}

// No row is wholly zero, so the factorisation goes on instead of throwing. The zero pivot found in
// column 1 is replaced by 1e-20, which is what a[1][1] holds afterwards.
TEST(Ludcmp, AllZeroColumnTiesToLastRow) {
    HostScope hs;
    // Column 1 is zero below nothing: every row ties at 0, the last row wins.
    Matrix<double> a = frominit(3, 3, {0, 1, 0, 0, 0, 1, 0, 1, 1});
    CroutResult ref = crout(a);
    Vector<double> indx(3, 1, 'n', 1, 1);
    // Left unset on purpose of the call: ludcmp must write d itself, starting from no given value.
    double d;
    a.ludcmp(indx, d);
    EXPECT_EQ(indx[1], 3.0);
    EXPECT_EQ(std::memcmp(a.block(), ref.a.data(), 9 * sizeof(double)), 0);
    EXPECT_EQ(a[1][1], 1e-20);
}

// Starts from a known x, forms b = a * x with the untouched matrix and expects the solve to give x
// back.
TEST(Lubacksub, SolvesSystem) {
    HostScope hs;
    for (int n : {1, 4, 37, 120}) {
        Matrix<double> a = randommatrix(n, Kind::Dense, 77u + n);
        Matrix<double> lu(a);
        Vector<double> indx(n, 1, 'n', 1, 1);
        double d;
        lu.ludcmp(indx, d);
        Vector<double> b(n, 1, 'n', 1, 1), x(n, 1, 'n', 1, 1);
        for (int i = 1; i <= n; ++i) x[i] = std::sin(i);
        for (int i = 1; i <= n; ++i) {
            double s = 0;
            for (int j = 1; j <= n; ++j) s += a[i][j] * x[j];
            b[i] = s;
        }
        // The solution replaces the right side in b, and indx must be the one filled by the ludcmp
        // call that made these factors.
        lu.lubacksub(indx, b);
        for (int i = 1; i <= n; ++i) EXPECT_NEAR(b[i], x[i], 1e-9) << n;
    }
}

// The inverse agrees with the plain column-by-column lubacksub inverse up to
// the order of the sums.
TEST(Invert, AgreesWithColumnSolves) {
    HostScope hs;
    for (int n : {3, 40, 64, 65, 130}) {
        Matrix<double> a = randommatrix(n, Kind::Dense, 900u + n);
        CroutResult ref = crout(a);
        std::vector<double> refinv = referenceinverse(ref, n);
        Matrix<double> inv(a);
        inv.invert();
        // The allowed difference grows with the largest element of the reference: if that is 50,
        // elements may differ by 5e-10. A fixed limit would be too tight for a badly conditioned
        // random matrix.
        double scale = 0;
        for (double v : refinv) scale = std::max(scale, std::fabs(v));
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                ASSERT_NEAR(inv[i][j], refinv[static_cast<size_t>(i - 1) * n + (j - 1)], 1e-11 * scale) << n;
    }
}

// Checks the inverse by multiplying back rather than against another method, so an error common to
// two methods would still show.
TEST(Invert, RandomUpTo300) {
    HostScope hs;
    unsigned seed = 4242;
    for (int n : {1, 2, 7, 50, 99, 128, 181, 250, 300}) {
        for (Kind kind : {Kind::Dense, Kind::Dominant}) {
            Matrix<double> a = randommatrix(n, kind, seed++);
            Matrix<double> inv(a);
            double det = inv.invert();
            // A Dominant matrix of order 300 has a determinant near 300^300, far beyond the range
            // of a double, so this holds through the ceiling that invert puts on its result.
            EXPECT_TRUE(std::isfinite(det));
            EXPECT_LT(identityerror(a, inv), 1e-9) << "n=" << n << " kind=" << static_cast<int>(kind);
        }
    }
    EXPECT_FALSE(hs.printed("singular"));
}

// Unlike ludcmp, ludecomp does not throw: the failure comes back in err, here 2 for the zero
// second row, and the matrix is left as it was.
TEST(Ludecomp, SecondRowZero) {
    HostScope hs;
    Matrix<double> a = frominit(3, 3, {1, 2, 3, 0, 0, 0, 1, 1, 1});
    Matrix<double> keep(a);
    Vector<int> perm(3, 1, 'n', 1, 1);
    int err = 0;
    ludecomp(a, perm, err);
    EXPECT_EQ(err, 2);
    EXPECT_TRUE(hs.printed("\nError: Singular matrix in ludecomp.\n"));
    EXPECT_TRUE(hs.asked("Error in LU decomposition"));
    EXPECT_EQ(std::memcmp(a.block(), keep.block(), 9 * sizeof(double)), 0);
}

// Both functions give -1 for shapes that do not fit: first a matrix of 2 x 3, then a right side of
// 3 elements for a matrix of 2 x 2.
TEST(Ludecomp, NotSquare) {
    HostScope hs;
    Matrix<double> a(2, 3, 'n', 1, 1);
    Vector<int> perm(2, 1, 'n', 1, 1);
    int err = 0;
    ludecomp(a, perm, err);
    EXPECT_EQ(err, -1);
    EXPECT_TRUE(hs.printed("\nError: A is not nxn in ludecomp.\n"));
    Vector<double> b(3, 1, 'n', 1, 1);
    Matrix<double> sq(2, 2, 'n', 1, 1);
    // Cleared so that the -1 expected next can come from lusolver alone.
    err = 0;
    lusolver(sq, b, perm, err, 0);
    EXPECT_EQ(err, -1);
    EXPECT_TRUE(hs.printed("Error in dimensions in lusolver\n"));
}

// One factorisation serves both forms, so the first solve must leave lu and perm intact for the
// second.
TEST(Lusolver, BothFormsRandomUpTo300) {
    HostScope hs;
    unsigned seed = 99;
    for (int n : {1, 2, 5, 33, 100, 201, 300}) {
        for (Kind kind : {Kind::Dense, Kind::Dominant}) {
            Matrix<double> a = randommatrix(n, kind, seed++);
            Matrix<double> lu(a);
            Vector<int> perm(n, 1, 'n', 1, 1);
            int err = 0;
            ludecomp(lu, perm, err);
            ASSERT_EQ(err, 0);
            // The flag is the number 0 or 1, not a digit character: 0 solves A x = b, 1 solves A'
            // x = b.
            for (char tr : {char(0), char(1)}) {
                Vector<double> x(n, 1, 'n', 1, 1), b(n, 1, 'n', 1, 1);
                for (int i = 1; i <= n; ++i) x[i] = std::cos(3.0 * i) + 0.5;
                for (int i = 1; i <= n; ++i) {
                    double s = 0;
                    // The right side comes from the original a, with row and column swapped for
                    // the transposed form, since lu no longer holds the matrix.
                    for (int j = 1; j <= n; ++j) s += (tr ? a[j][i] : a[i][j]) * x[j];
                    b[i] = s;
                }
                lusolver(lu, b, perm, err, tr);
                ASSERT_EQ(err, 0);
                double e = 0;
                for (int i = 1; i <= n; ++i) e = std::max(e, std::fabs(b[i] - x[i]));
                EXPECT_LT(e, 1e-9) << "n=" << n << " transposed=" << int(tr);
            }
        }
    }
}

// The two routines give the same factors but describe the pivoting differently: indx[j] is the row
// exchanged at step j, perm the order that results from all the steps.
TEST(Ludecomp, PivotsMatchLudcmp) {
    HostScope hs;
    Matrix<double> a = randommatrix(70, Kind::Dense, 5);
    Matrix<double> b(a);
    Vector<double> indx(70, 1, 'n', 1, 1);
    double d;
    a.ludcmp(indx, d);
    Vector<int> perm(70, 1, 'n', 1, 1);
    int err = 0;
    ludecomp(b, perm, err);
    EXPECT_EQ(std::memcmp(a.block(), b.block(), 70 * 70 * sizeof(double)), 0);
    // perm from the interchange sequence.
    std::vector<int> p(71);
    for (int i = 1; i <= 70; ++i) p[i] = i;
    // The exchanges must be applied in the order of the steps. For three rows with indx = 3, 3, 3,
    // p goes from 1 2 3 to 3 2 1, then to 3 1 2, and the last step changes nothing.
    for (int j = 1; j <= 70; ++j) std::swap(p[j], p[static_cast<int>(indx[j])]);
    for (int i = 1; i <= 70; ++i) EXPECT_EQ(perm[i], p[i]);
}

TEST(Partinv, InvertsPositiveDefinite) {
    HostScope hs;
    for (int n : {3, 40, 100}) {
        std::mt19937 gen(n);
        std::uniform_real_distribution<double> u(-1, 1);
        Matrix<double> r(n, n, 'n', 1, 1);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) r[i][j] = u(gen) / std::sqrt(n);
        Matrix<double> a(n, n, 'n', 1, 1);  // R'R + I
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) {
                // Starting the sum at the identity keeps all eigenvalues at 1 or more, so the
                // sweeps need no row exchanges and meet no pivot near zero.
                double s = i == j ? 1.0 : 0.0;
                for (int k = 1; k <= n; ++k) s += r[k][i] * r[k][j];
                a[i][j] = s;
            }
        Matrix<double> p(a), q(a);
        Vector<double> piv(n, 1, 'n', 1, 1);
        // The range 0, 0 covers the whole matrix here: p has to come out as the full inverse, and
        // the product of its pivots as the determinant.
        double prod = p.partinv(0, 0, piv);
        double det = q.invert();
        EXPECT_NEAR(prod / det, 1.0, 1e-9);
        EXPECT_LT(identityerror(a, p), 1e-9);
        EXPECT_FALSE(hs.printed("Near-zero"));
    }
}

// The first sweep turns 2 into 0.5 and the product into 2; the second pivot, 5e-7, is refused.
// What follows is untouched: the matrix is partly inverted and the product covers the finished
// pivot alone.
TEST(Partinv, StopsAtNearZeroPivot) {
    HostScope hs;
    Matrix<double> a = frominit(3, 3, {2, 0, 0, 0, 5e-7, 0, 0, 0, 4});
    Vector<double> piv(3, 1, 'n', 1, 1);
    // A value no pivot here can have, so that piv[2] still being -1 shows that the refused pivot
    // was not recorded.
    piv.fill(-1);
    double prod = a.partinv(0, 0, piv);
    EXPECT_EQ(prod, 2.0);
    EXPECT_TRUE(hs.printed("\nNear-zero diagonal; matrix probably singular. Returning partly inverted matrix.\n"));
    EXPECT_EQ(a[1][1], 0.5);
    EXPECT_EQ(a[2][2], 5e-7);
    EXPECT_EQ(a[3][3], 4.0);
    EXPECT_EQ(piv[1], 2.0);
    EXPECT_EQ(piv[2], -1.0);
}

// Plain sequential Gauss-Jordan sweeps (the reference for
// the blocked version), on a rectangular matrix and a partial range.
TEST(Partinv, MatchesSequentialSweeps) {
    HostScope hs;
    for (int n : {5, 37, 90}) {
        int cols = n + 1;
        std::mt19937 gen(7 * n);
        std::uniform_real_distribution<double> u(-1, 1);
        Matrix<double> a(n, cols, 'n', 1, 1);
        // Adding n to the diagonal keeps the pivots away from zero, as neither method exchanges
        // rows.
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= cols; ++j) a[i][j] = u(gen) + (i == j ? n : 0);
        Matrix<double> ref(a);
        // Rows 1 and n are not pivot rows but still change: each sweep clears its column in them
        // too.
        int first = 2, last = n - 1;
        double refprod = 1;
        for (int k = first; k <= last; ++k) {
            double p = ref[k][k];
            refprod *= p;
            // The pivot becomes 1 before the row is divided, so that 1 / p, an element of the
            // inverse, ends up in its place. With p = 4 the place holds 0.25.
            ref[k][k] = 1;
            for (int j = 1; j <= cols; ++j) ref[k][j] /= p;
            for (int i = 1; i <= n; ++i) {
                if (i == k) continue;
                // The multiplier is saved and its place cleared first, so the subtraction leaves
                // -uu / p there. With uu = 2 and p = 4 that is 0 - 2 * 0.25 = -0.5.
                double uu = ref[i][k];
                ref[i][k] = 0;
                for (int j = 1; j <= cols; ++j) ref[i][j] -= uu * ref[k][j];
            }
        }
        Vector<double> piv(n, 1, 'n', 1, 1);
        double prod = a.partinv(first, last, piv);
        // A ratio is compared because the product is huge: for n = 90 it has 88 factors of about
        // 90, near 1e172. It also shows that partinv does not apply the ceiling of invert.
        EXPECT_NEAR(prod / refprod, 1.0, 1e-12);
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= cols; ++j) ASSERT_NEAR(a[i][j], ref[i][j], 1e-12) << n << " " << i << " " << j;
    }
}

// Two refusals: a range that ends past the last row, and a pivot vector of 2 elements for 3
// sweeps. Both must come before the matrix is changed.
TEST(Partinv, BadRangeThrows) {
    HostScope hs;
    Matrix<double> a(3, 3, 'n', 1, 1);
    a.fill(1);
    Vector<double> piv(3, 1, 'n', 1, 1);
    EXPECT_THROW(a.partinv(1, 4, piv), Errors);
    Vector<double> shortpiv(2, 1, 'n', 1, 1);
    EXPECT_THROW(a.partinv(0, 0, shortpiv), Errors);
    EXPECT_EQ(a[3][3], 1.0);
    // indexerr lives outside the test and is set back so that the errors provoked here do not
    // carry over.
    indexerr = 0;
}

// The left operand sets the range: a.dot(b) is 2 * (1 + 4 + 9) = 28, a.dot(c) fails as c has no
// element 3, and c.dot(a) adds 1 + 2 = 3. Swapping the operands can thus turn an error into a
// result.
TEST(Dot, UnequalLengths) {
    HostScope hs;
    Vector<double> a(3, 1, 'n', 1, 1), b(3, 1, 'n', 1, 1), c(2, 1, 'n', 1, 1);
    for (int i = 1; i <= 3; ++i) a[i] = i, b[i] = 2 * i;
    EXPECT_EQ(a.dot(b), 28.0);
    c.fill(1);
    EXPECT_THROW(a.dot(c), Errors);
    EXPECT_TRUE(hs.printed("Error:  vectors of unequal length in dot.\n"));
    EXPECT_TRUE(hs.asked("Error in Vector.dot()."));
    EXPECT_EQ(c.dot(a), 3.0);  // c's indices exist in a
    indexerr = 0;
}

// Elements are paired by row number, not by position: a has rows 1 to 3 and b rows 2 to 4, so rows
// 2 and 3 are added, 1 + 10 = 11. The result takes the bounds of a, and b's row 4 is dropped.
TEST(Operators, MatrixSumWithShiftedRows) {
    HostScope hs;
    Matrix<double> a(3, 3, 'n', 1, 1), b(3, 3, 'n', 2, 1);
    a.fill(1);
    b.fill(10);
    Matrix<double> s = a + b;
    EXPECT_TRUE(hs.printed("\nWarning:  matrix dimensions do not match in + operator.\n"));
    EXPECT_TRUE(hs.printed("adding overlapping areas into a matrix with dimensions of the left one.\n"));
    EXPECT_EQ(s.rowlo, 1);
    EXPECT_EQ(s.rowhi, 3);
    EXPECT_EQ(s[2][1], 11.0);
    EXPECT_EQ(s[3][3], 11.0);
    EXPECT_EQ(s[1][1], 1.0);  // outside the overlap: the left operand's element
    EXPECT_EQ(a.rowlo, 1);
    EXPECT_EQ(b.rowlo, 2);
    EXPECT_EQ(b.rowhi, 4);
}

// The shapes decide the product: column times row gives 2 * 30 = 60 at [2][3], row times column
// gives 10 + 40 + 90 = 140. Two rows of unequal length give zeros, shaped by the rows of the left
// and the columns of the right operand.
TEST(Operators, OuterInnerAndMismatch) {
    HostScope hs;
    Vector<double> col(3, 1, 'n', 1, 1), row(1, 3, 'n', 1, 1);
    for (int i = 1; i <= 3; ++i) col[i] = i, row[i] = 10 * i;
    Matrix<double> outer = col * row;
    EXPECT_EQ(outer.rows, 3);
    EXPECT_EQ(outer.cols, 3);
    EXPECT_EQ(outer[2][3], 60.0);
    Matrix<double> inner = row * col;
    EXPECT_EQ(inner.rows, 1);
    EXPECT_EQ(inner.cols, 1);
    EXPECT_EQ(inner[1][1], 140.0);
    EXPECT_FALSE(hs.printed("match"));
    Vector<double> r3(1, 3, 'n', 1, 1), r2(1, 2, 'n', 1, 1);
    r3.fill(1);
    r2.fill(1);
    Matrix<double> z = r3 * r2;
    EXPECT_EQ(z.rows, 1);
    EXPECT_EQ(z.cols, 2);
    EXPECT_EQ(z[1][1], 0.0);
    EXPECT_EQ(z[1][2], 0.0);
    EXPECT_TRUE(hs.printed("\n\nWarning:  vector*vector dimensions do not match.\n"));
    EXPECT_TRUE(hs.printed("returning a zero matrix.\n"));
}

// The operand is numbered 5 to 7 but the quotient 1 to 3, so h[3] is v[7] / 2. Dividing by zero
// gives zeros and a message instead of infinities.
TEST(Operators, DivideVectorRebases) {
    HostScope hs;
    Vector<double> v(3, 1, 'n', 5, 1);
    v[5] = 2;
    v[6] = 4;
    v[7] = 6;
    Vector<double> h = v / 2.0;
    EXPECT_EQ(h.rowlo, 1);
    EXPECT_EQ(h.rowhi, 3);
    EXPECT_EQ(h[3], 3.0);
    Vector<double> z = v / 0.0;
    EXPECT_TRUE(hs.printed("Division by zero in Vector operator /.\n"));
    EXPECT_EQ(z[1], 0.0);
    Matrix<double> m(2, 2, 'n', 1, 1);
    m.fill(3);
    Matrix<double> mz = m / 0.0;
    EXPECT_TRUE(hs.printed("Warning:  dividing a matrix by 0. Result is 0.\n"));
    EXPECT_TRUE(hs.asked("Error in Matrix/."));
    EXPECT_EQ(mz[2][2], 0.0);
    Matrix<double> mh = m / 2.0;
    EXPECT_EQ(mh[1][2], 1.5);
}

TEST(Operators, ProductsAndScalars) {
    HostScope hs;
    Matrix<double> m = frominit(2, 3, {1, 2, 3, 4, 5, 6});
    Vector<double> v(3, 1, 'n', 1, 1);
    v[1] = 1, v[2] = 0, v[3] = -1;
    Vector<double> mv = m * v;
    EXPECT_EQ(mv.count, 2);
    EXPECT_EQ(mv[1], -2.0);
    EXPECT_EQ(mv[2], -2.0);
    Vector<double> r(1, 2, 'n', 1, 1);
    r[1] = 1, r[2] = 1;
    Vector<double> vm = r * m;
    EXPECT_EQ(vm.count, 3);
    EXPECT_EQ(vm[3], 9.0);
    // The transpose is a temporary whose storage the product frees, so mt must not be read after
    // the next statement.
    Matrix<double> mt = m.transpose();
    Matrix<double> mm = m * mt;
    EXPECT_EQ(mm.rows, 2);
    EXPECT_EQ(mm[1][1], 14.0);
    EXPECT_EQ(mm[1][2], 32.0);
    EXPECT_EQ(mm[2][2], 77.0);
    EXPECT_FALSE(mt.hasstorage());  // the temporary operand was freed
    Vector<double> s = 2.0 * v;
    EXPECT_EQ(s[3], -2.0);
    Vector<double> d = v - v * 2.0;
    EXPECT_EQ(d[1], -1.0);
    Vector<double> a = v + v;
    EXPECT_EQ(a[3], -2.0);
}

// Samples every seventh row and fifth column. Exact equality is asked for, so a product that adds
// its terms in another order fails even if it is just as accurate.
TEST(Operators, LargeProductMatchesLoop) {
    HostScope hs;
    Matrix<double> a = randommatrix(150, Kind::Dense, 3), b = randommatrix(150, Kind::Dense, 4);
    Matrix<double> c = a * b;
    for (int i = 1; i <= 150; i += 7)
        for (int k = 1; k <= 150; k += 5) {
            double s = 0;
            for (int j = 1; j <= 150; ++j) s += a[i][j] * b[j][k];
            ASSERT_EQ(c[i][k], s);  // the same sums in the same order
        }
}

// Fault mended: mismatched shapes never read or write outside an operand
// (the sanitizer build checks the memory side).
TEST(Operators, MismatchedShapesStayInside) {
    HostScope hs;
    Matrix<double> m(3, 2, 'n', 1, 1);
    m.fill(1);
    Vector<double> v4(4, 1, 'n', 1, 1), v2(2, 1, 'n', 1, 1), r5(1, 5, 'n', 1, 1), r2(1, 2, 'n', 1, 1);
    v4.fill(2);
    v2.fill(2);
    r5.fill(3);
    r2.fill(3);
    // The matrix has 2 columns and the vector 4 elements: the result keeps the 3 rows of the
    // matrix and stays zero.
    Vector<double> a = m * v4;
    EXPECT_TRUE(hs.printed("\nmatrix*vector dimensions do not match.\n"));
    EXPECT_EQ(a[3], 0.0);
    Vector<double> b = r5 * m;
    EXPECT_TRUE(hs.printed("\nWarning:  vector*matrix dimensions do not match.\n"));
    EXPECT_EQ(b.count, 2);
    // Shapes that pass the test but whose result is wider than the operands.
    Matrix<double> one(1, 1, 'n', 1, 1);
    one.fill(2);
    Vector<double> c = one * r5;
    EXPECT_EQ(c.count, 5);
    EXPECT_EQ(c[1], 6.0);
    Vector<double> col3(3, 1, 'n', 1, 1);
    col3.fill(4);
    Vector<double> tall = col3 * one;  // 3 elements from a 1 x 1 matrix
    EXPECT_EQ(tall.count, 3);
    EXPECT_EQ(tall[1], 8.0);
    EXPECT_EQ(tall[3], 0.0);
    // Sums and differences with a shorter right operand.
    Vector<double> s = r5 + r2;
    EXPECT_EQ(s[1], 6.0);
    EXPECT_EQ(s[5], 3.0);
    Vector<double> d = r5 - r2;  // row vectors: only the row bounds are compared
    EXPECT_FALSE(hs.asked("Error: vector dimensions do not match."));
    EXPECT_EQ(d[2], 0.0);
    EXPECT_EQ(d[4], 3.0);
    // For column vectors the row bounds do differ, so this one reports. The common elements are
    // subtracted, and elements 3 and 4 keep the left values.
    Vector<double> dc = v4 - v2;
    EXPECT_TRUE(hs.printed("\nError:  vector dimensions do not match in - operator.\n"));
    EXPECT_TRUE(hs.asked("Error: vector dimensions do not match."));
    EXPECT_EQ(dc[2], 0.0);
    EXPECT_EQ(dc[4], 2.0);
    // The left operand is the shorter one here, so the result has 2 elements and the rest of v4 is
    // left out.
    Vector<double> sc = v2 + v4;
    EXPECT_TRUE(hs.printed("\nWarning:  vector dimensions do not match in + operator.\n"));
    EXPECT_EQ(sc.count, 2);
    EXPECT_EQ(sc[2], 4.0);
    // Matrix sums with disjoint bounds and products of mismatched shapes.
    Matrix<double> far(2, 2, 'n', 10, 10);
    far.fill(5);
    // No row or column number is shared, so the sum is the left matrix unchanged.
    Matrix<double> ms = m + far;
    EXPECT_EQ(ms[3][2], 1.0);
    Matrix<double> bad = m * m;
    EXPECT_TRUE(hs.printed("\nError:  matrix dimensions do not match in * operator.\n"));
    EXPECT_TRUE(hs.asked("Error in Matrix*."));
    EXPECT_EQ(bad.rows, 3);
    EXPECT_EQ(bad[3][2], 0.0);
    // Operands without storage.
    Vector<double> empty;
    Vector<double> e2 = r5 + empty;
    EXPECT_EQ(e2[5], 3.0);
    Matrix<double> none;
    Matrix<double> mn = m + none;
    EXPECT_EQ(mn[1][1], 1.0);
}

TEST(Kernels, GemmSubOrderIsSequential) {
    FpScope fp;
    // c - a0*b0 - a1*b1 - ... in order, each step rounded.
    std::mt19937 gen(11);
    std::uniform_real_distribution<double> u(-1, 1);
    int m = 37, n = 29, k = 300;
    std::vector<double> a(static_cast<size_t>(m) * k), b(static_cast<size_t>(k) * n), c(static_cast<size_t>(m) * n);
    for (auto& x : a) x = u(gen);
    // Products of up to 1000 against elements of c below 1 make the rounding of each step depend
    // on the order, so regrouped sums would show in the bytes.
    for (auto& x : b) x = u(gen) * 1e3;
    for (auto& x : c) x = u(gen);
    std::vector<double> ref = c;
    for (int i = 0; i < m; ++i)
        for (int j = 0; j < n; ++j) {
            double s = ref[static_cast<size_t>(i) * n + j];
            // The reference subtracts each product directly from the running value. Summing the
            // products first and subtracting once would round differently.
            for (int p = 0; p < k; ++p) s -= a[static_cast<size_t>(i) * k + p] * b[static_cast<size_t>(p) * n + j];
            ref[static_cast<size_t>(i) * n + j] = s;
        }
    // The numbers after the pointers are the row lengths of each array: k for a, n for b and c. c
    // is updated in place, which is why ref was copied before.
    lk::gemmsub(m, n, k, a.data(), k, b.data(), n, c.data(), n);
    EXPECT_EQ(std::memcmp(c.data(), ref.data(), c.size() * sizeof(double)), 0);
}
