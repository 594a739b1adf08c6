// The matrix algebra on Vector<double> and Matrix<double>:
// ludcmp, lubacksub, invert, partinv, dot, ludecomp and lusolver. The heavy
// work runs in the blocked kernels of matrix/lukernels on the contiguous rows;
// the bounds of the operands are checked once, up front, through the tested
// element access (which prints and throws on a bad index).
#include <cmath>
#include <vector>

#include "matrix/lukernels.h"
#include "matrix/vorm.h"

namespace {

constexpr double kDetCeiling = 9.99e100;
constexpr double kSingular = 2.220446049250313e-16;
constexpr double kPartinvFloor = 1e-6;

// Makes the tested access fail for a matrix without storage.
void needstorage(Matrix<double>& m) {
    if (!m.hasstorage() && m.rows > 0) (void)m(m.rowlo, m.collo);
}

// Checks that v has the indices 1..n (throws through the tested access).
void needrange(Vector<double>& v, int n) {
    if (n <= 0) return;
    (void)v[1];
    (void)v[n];
}

// 1 / the largest |element| of each row (a strictly larger value replaces);
// returns the first row (0-based) whose largest is 0, or -1.
int scalerows(const Matrix<double>& m, int n, std::vector<double>& vv) {
    vv.assign(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        const double* r = m.rowptr(m.rowlo + i);
        double big = 0.0;
        for (int j = 0; j < n; ++j) {
            double t = std::fabs(r[j]);
            if (t > big) big = t;
        }
        if (big == 0.0) return i;
        vv[static_cast<size_t>(i)] = 1.0 / big;
    }
    return -1;
}

}  // namespace

template <>
void Matrix<double>::ludcmp(Vector<double>& indx, double& d) {
    int n = rows;
    d = 1.0;
    needstorage(*this);
    if (cols != rows) {
        rprintf("\nError:  matrix is not square in ludcmp():  %d rows and %d columns.\n", rows, cols);
        okcancel("Error in Matrix.ludcmp().", "");
        throw Errors("Error in Matrix.ludcmp()");
    }
    needrange(indx, n);
    std::vector<double> vv;
    if (scalerows(*this, n, vv) >= 0) {
        rprintf("\nError:  singular matrix in routine ludcmp.\n");
        okcancel("Error in Matrix.ludcmp().", "");
        throw Errors("Error in Matrix.ludcmp()");
    }
    std::vector<int> piv(static_cast<size_t>(n));
    int swaps = lk::lufactor(block(), cols, n, vv.data(), piv.data(), lk::PivotFloor::Small);
    if (swaps % 2) d = -d;
    for (int j = 0; j < n; ++j) indx[j + 1] = static_cast<double>(piv[static_cast<size_t>(j)] + 1);
}

template <>
void Matrix<double>::lubacksub(Vector<double>& indx, Vector<double>& b) {
    int n = rows;
    if (n <= 0) return;
    needstorage(*this);
    needrange(indx, n);
    needrange(b, n);
    double* bb = &b[1];  // bb[i - 1] is b[i], i = 1..n
    int ii = 0;
    for (int i = 1; i <= n; ++i) {
        int ip = static_cast<int>(indx[i]);
        double sum = b[ip];  // tested: a wrong permutation index throws
        b[ip] = bb[i - 1];
        if (ii != 0) {
            const double* r = rowptr(rowlo + i - 1);  // r[j - 1] is a[i][j]
            for (int j = ii; j <= i - 1; ++j) sum -= r[j - 1] * bb[j - 1];
        } else if (sum != 0.0) {
            ii = i;
        }
        bb[i - 1] = sum;
    }
    for (int i = n; i >= 1; --i) {
        const double* r = rowptr(rowlo + i - 1);
        double sum = bb[i - 1];
        for (int j = i + 1; j <= n; ++j) sum -= r[j - 1] * bb[j - 1];
        bb[i - 1] = sum / r[i - 1];
    }
}

// The test asks whether |det| is at least the bound, so that a NaN counts
// as singular too.
bool invertsingular(double det) {
    return !(std::fabs(det) >= kSingular);
}

template <>
double Matrix<double>::invert() {
    int n = rows;
    if (rows != cols) {
        rprintf("Error:  matrix is not square in invert():  %d rows and %d columns.\n", rows, cols);
        okcancel("Error in Matrix.invert().", "");
        throw Errors("Error:  matrix is not square in invert()");
    }
    Vector<double> indx(n, 1, 'n', 1, 1);
    double d = 1.0;
    ludcmp(indx, d);
    for (int i = 0; i < n; ++i) {
        double aii = rowptr(rowlo + i)[i];
        if (std::fabs(d) > std::fabs(kDetCeiling / aii)) {
            d = kDetCeiling;
            rprintf("\nWarning:  determinant is not accurate.\n");
            break;
        }
        d = d * aii;
    }
    if (invertsingular(d)) rprintf("\nWarning:  matrix is singular or nearly singular in invert().\n");
    if (n == 0) return d;
    Matrix<double> y(n, cols, 'y', 1, 1);
    if (!y.hasstorage()) throw Errors("Error in Matrix.invert()");
    std::vector<int> piv(static_cast<size_t>(n));
    for (int j = 0; j < n; ++j) piv[static_cast<size_t>(j)] = static_cast<int>(indx[j + 1]) - 1;
    lk::luinverse(block(), cols, n, piv.data(), y.block(), y.cols);
    // This matrix takes y's storage; y takes the factors and frees them.
    double* factors = swapblock(y.block());
    y.swapblock(factors);
    return d;
}

template <>
double Matrix<double>::partinv(int firstrow, int lastrow, Vector<double>& pivots) {
    if (firstrow == 0) firstrow = rowlo;
    if (lastrow == 0) lastrow = rowhi;
    double product = 1.0;
    if (firstrow > lastrow) return product;
    // Both ends of the diagonal and of the pivot vector must exist.
    (void)(*this)(firstrow, firstrow);
    (void)(*this)(lastrow, lastrow);
    (void)pivots[firstrow];
    (void)pivots[lastrow];
    int np = lastrow - firstrow + 1;
    int done = lk::gjpivot(block(), cols, rows, cols, firstrow - rowlo, firstrow - collo, np, kPartinvFloor,
                           &pivots[firstrow], product);
    if (done < np)
        rprintf("\nNear-zero diagonal; matrix probably singular. Returning partly inverted matrix.\n");
    return product;
}

template <>
double Vector<double>::dot(const Vector<double>& other) const {
    if (count != other.count) {
        rprintf("Error:  vectors of unequal length in dot.\n");
        okcancel("Error in Vector.dot().", "");
    }
    double sum = 0.0;
    int last = first + count - 1;
    int olast = other.first + other.count - 1;
    if (data && other.data && first >= other.first && last <= olast) {
        const double* o = other.data + (first - other.first);
        for (int k = 0; k < count; ++k) sum += data[k] * o[k];
        return sum;
    }
    for (int i = first; i <= last; ++i) sum += (*this)[i] * other[i];
    return sum;
}

void ludecomp(Matrix<double>& A, Vector<int>& perm, int& err) {
    int n = A.rows;
    if (A.cols != n) {
        rprintf("\nError: A is not nxn in ludecomp.\n");
        err = -1;
        okcancel("Error:  problem in L-U decomposition.", "Warning");
        return;
    }
    if (n <= 0) return;
    (void)A[1];  // a matrix without storage or not starting at 1 throws here
    std::vector<double> vv(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) {
        const double* r = A.rowptr(A.rowlo + i - 1);
        double big = 0.0;
        for (int j = 0; j < n; ++j) {
            double t = std::fabs(r[j]);
            if (t > big) big = t;
        }
        if (big == 0.0) {
            rprintf("\nError: Singular matrix in ludecomp.\n");
            err = 2;
            okcancel("Error in LU decomposition", "Warning");
            return;
        }
        vv[static_cast<size_t>(i - 1)] = 1.0 / big;
        perm[i] = i;
    }
    std::vector<int> piv(static_cast<size_t>(n));
    lk::lufactor(A.block(), A.cols, n, vv.data(), piv.data(), lk::PivotFloor::Zero);
    for (int j = 1; j <= n; ++j) {
        int p = piv[static_cast<size_t>(j - 1)] + 1;
        if (p != j) std::swap(perm[j], perm[p]);
    }
}

void lusolver(Matrix<double>& A, Vector<double>& b, Vector<int>& perm, int& err, char transposed) {
    int n = A.rows;
    if (A.cols != n || b.rows != n || perm.rows != n) {
        rprintf("Error in dimensions in lusolver\n");
        err = -1;
        okcancel("Error in dimensions in lusolver", "Warning");
        return;
    }
    if (n <= 0) return;
    (void)A(1, 1);
    (void)A(n, n);
    needrange(b, n);
    double* bb = &b[1];  // bb[i - 1] is b[i]
    Vector<double> yv(n, 1, 'n', 1, 1);
    double* y = yv.data;  // y[i - 1] is y(i)
    auto a = [&](int i, int k) { return A.rowptr(A.rowlo + i - 1)[k - 1]; };  // A[i][k]
    if (!transposed) {
        for (int i = 1; i <= n; ++i) y[i - 1] = b[perm[i]];
    } else {
        for (int i = 1; i <= n; ++i) y[i - 1] = bb[i - 1];
    }
    int nz = 0;
    for (int i = 1; i <= n; ++i) {
        double sum = y[i - 1];
        if (nz != 0) {
            if (!transposed) {
                const double* r = A.rowptr(A.rowlo + i - 1);
                for (int k = 1; k <= i - 1; ++k) sum -= bb[k - 1] * r[k - 1];
            } else {
                for (int k = 1; k <= i - 1; ++k) sum -= bb[k - 1] * a(k, i);
            }
        } else if (sum != 0.0) {
            nz = i;
        }
        bb[i - 1] = transposed ? sum / a(i, i) : sum;
    }
    for (int i = 1; i <= n; ++i) y[i - 1] = bb[i - 1];
    for (int i = n; i >= 1; --i) {
        double sum = y[i - 1];
        if (!transposed) {
            const double* r = A.rowptr(A.rowlo + i - 1);
            for (int k = i + 1; k <= n; ++k) sum -= bb[k - 1] * r[k - 1];
            bb[i - 1] = sum / r[i - 1];
        } else {
            for (int k = i + 1; k <= n; ++k) sum -= bb[k - 1] * a(k, i);
            bb[i - 1] = sum;
        }
    }
    if (transposed) {
        for (int k = 1; k <= n; ++k) yv[perm[k]] = bb[k - 1];  // tested: a wrong permutation index throws
        for (int k = 1; k <= n; ++k) bb[k - 1] = y[k - 1];
    }
}

namespace vormops {
void gemm(int m, int n, int k, const double* a, long lda, const double* b, long ldb, double* c, long ldc) {
    lk::gemmset(m, n, k, a, lda, b, ldb, c, ldc);
}
}  // namespace vormops
