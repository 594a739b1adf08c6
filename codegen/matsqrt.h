// Square root of a symmetric matrix through its eigen-decomposition, used for
// the s line that may follow a regression.
#pragma once

#include <vector>

namespace vq {

// a is n by n, row-major, symmetric. Replaced by R = Z sqrt(D) with
// R Rᵀ = a; negative eigenvalues are reported and taken as 0. Returns the
// number of negative eigenvalues. Too many QL iterations end the process.
int matrixSqrt(std::vector<double>& a, int n);

// The two steps, exposed for tests: Householder reduction to tridiagonal form
// (z receives the orthogonal transformation, d the diagonal, e the
// sub-diagonal in e[1..n-1]) and QL with implicit shifts (d the eigenvalues, z
// the eigenvectors in its columns). tqli returns false after 30 iterations.
void tred2(std::vector<double>& z, int n, std::vector<double>& d, std::vector<double>& e);
bool tqli(std::vector<double>& d, std::vector<double>& e, int n, std::vector<double>& z);

}  // namespace vq
