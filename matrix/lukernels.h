// Dense kernels under the matrix algebra: row-major double
// matrices addressed by a pointer to element (0, 0) and a row stride, with no
// bounds tests. They are blocked for the cache and written so that the
// compiler vectorises them (no -ffast-math, no fused multiply-add).
//
// The LU factorisation is bit-for-bit the Crout method: every
// element receives the same rounded operations in the same order, because
// each kernel subtracts its products from the element one at a time in
// increasing k, exactly as Crout's running sums do. The pivots chosen are
// therefore those of the plain Crout loop.
#pragma once

namespace lk {

// C (m x n) -= A (m x k) * B (k x n). Each element of C is updated by
// subtracting the products one at a time in increasing k (c = c - a*b, each
// step rounded).
void gemmsub(int m, int n, int k, const double* a, long lda, const double* b, long ldb, double* c, long ldc);

// C (m x n) = A (m x k) * B (k x n); each element is the sum from 0 of the
// products in increasing k.
void gemmset(int m, int n, int k, const double* a, long lda, const double* b, long ldb, double* c, long ldc);

// How a small pivot is replaced by 1e-20.
enum class PivotFloor {
    Small,  // |pivot| < 1e-20 (Matrix<double>::ludcmp)
    Zero,   // pivot exactly 0 (ludecomp)
};

// LU factorisation of the n x n matrix a with implicit row scaling (vv holds
// 1 / the largest |element| of each row and is permuted with the rows) and
// partial pivoting, ties to the later row. piv[j] receives the row (0-based)
// exchanged with row j at step j. Returns the number of interchanges.
int lufactor(double* a, long lda, int n, double* vv, int* piv, PivotFloor floor);

// The inverse from the factors of lufactor: out (n x n, stride ldo) receives
// A^-1 = U^-1 L^-1 P. Exact arithmetic equals n solves with unit vectors; the
// rounding differs from them by the order of the sums only.
void luinverse(const double* lu, long lda, int n, const int* piv, double* out, long ldo);

// Gauss-Jordan pivoting in place on the diagonal positions (r0 + t, c0 + t),
// t = 0 .. np - 1, of a rows x cols matrix, as Matrix<double>::partinv does.
// Stops before a pivot whose magnitude is not at least floor. Stores each
// pivot used in pivots[t] and multiplies it into product. Returns the number
// of pivots used.
int gjpivot(double* a, long lda, int rows, int cols, int r0, int c0, int np, double floor, double* pivots,
            double& product);

// With on, the product kernel uses the baseline instruction set even where
// the processor has AVX2 (tests and benchmarks compare the two). Returns
// whether the AVX2 kernel is in use afterwards.
bool usebaseline(bool on);

}  // namespace lk
