// Householder tridiagonalisation and the QL algorithm with implicit shifts,
// then the factor Z sqrt(D).
#include "codegen/matsqrt.h"

#include <cmath>

#include "codegen/state.h"
#include "platform/console.h"

namespace vq {

namespace {
// Turns a symmetric matrix into a factor R with R Rᵀ equal to it. matrixSqrt hands the matrix to
// tred2, which reduces it to tridiagonal form and leaves the accumulated orthogonal transformation
// in its place. tqli then drives the sub-diagonal to zero, rotating the same storage into
// eigenvectors, and each column is scaled by the root of its eigenvalue. The order is fixed, since
// tqli needs the d, e and z that tred2 leaves behind.
inline double& at(std::vector<double>& m, int n, int i, int j) { return m[static_cast<size_t>(i * n + j)]; }

// sqrt(a² + b²) through the ratio of the smaller to the larger.
double pythag(double a, double b) {
    double x = std::fabs(a), y = std::fabs(b);
    if (x > y) return x * std::sqrt(1.0 + (y / x) * (y / x));
    // Reached with y the larger, so y == 0 means both are zero; the test keeps 0/0 out of the
    // ratio.
    return y == 0.0 ? 0.0 : y * std::sqrt(1.0 + (x / y) * (x / y));
}
}  // namespace

// Works up from the last row, reading only the lower triangle. Until the second pass, row i keeps
// the Householder vector u, column i keeps u/h, and d[i] keeps h.
void tred2(std::vector<double>& z, int n, std::vector<double>& d, std::vector<double>& e) {
    d.assign(static_cast<size_t>(n), 0.0);
    e.assign(static_cast<size_t>(n), 0.0);
    if (n <= 0) return;
    for (int i = n - 1; i > 0; --i) {
        int l = i - 1;
        double h = 0.0;
        if (l > 0) {
            double scale = 0.0;
            for (int k = 0; k <= l; ++k) scale += std::fabs(at(z, n, i, k));
            // The row is already zero left of the diagonal, so no reflection is needed; h stays 0
            // and tells the second pass to skip this row.
            if (scale == 0.0) {
                e[static_cast<size_t>(i)] = at(z, n, i, l);
            } else {
                for (int k = 0; k <= l; ++k) {
                    at(z, n, i, k) /= scale;
                    h += at(z, n, i, k) * at(z, n, i, k);
                }
                double f = at(z, n, i, l);
                // A zero sub-diagonal element takes the plus sign; the signs
                // of the factor's columns in heart.dat depend on it.
                double g = f > 0.0 ? -std::sqrt(h) : std::sqrt(h);
                e[static_cast<size_t>(i)] = scale * g;
                // h becomes half of u·u. For the row (3, 4), scale is 7, h is 25/49, f is 4/7 and
                // g is -5/7, giving h = 45/49; u is (3/7, 9/7), whose square is 90/49.
                h -= f * g;
                at(z, n, i, l) = f - g;
                f = 0.0;
                for (int j = 0; j <= l; ++j) {
                    at(z, n, j, i) = at(z, n, i, j) / h;
                    g = 0.0;
                    for (int k = 0; k <= j; ++k) g += at(z, n, j, k) * at(z, n, i, k);
                    // Beyond the diagonal the mirrored element k, j is read, because the reduction
                    // updates only the lower triangle.
                    for (int k = j + 1; k <= l; ++k) g += at(z, n, k, j) * at(z, n, i, k);
                    e[static_cast<size_t>(j)] = g / h;
                    f += e[static_cast<size_t>(j)] * at(z, n, i, j);
                }
                double hh = f / (h + h);
                for (int j = 0; j <= l; ++j) {
                    f = at(z, n, i, j);
                    g = e[static_cast<size_t>(j)] - hh * f;
                    // Stored before the inner loop, which reads e[0..j] and needs the corrected
                    // value at k = j too.
                    e[static_cast<size_t>(j)] = g;
                    for (int k = 0; k <= j; ++k) at(z, n, j, k) -= f * e[static_cast<size_t>(k)] + g * at(z, n, i, k);
                }
            }
        } else {
            e[static_cast<size_t>(i)] = at(z, n, i, l);
        }
        d[static_cast<size_t>(i)] = h;
    }
    d[0] = 0.0;
    e[0] = 0.0;
    for (int i = 0; i < n; ++i) {
        int l = i - 1;
        // d[i] still holds h from the first pass here; zero means that row had no reflection to
        // accumulate.
        if (d[static_cast<size_t>(i)] != 0.0) {
            for (int j = 0; j <= l; ++j) {
                double g = 0.0;
                for (int k = 0; k <= l; ++k) g += at(z, n, i, k) * at(z, n, k, j);
                for (int k = 0; k <= l; ++k) at(z, n, k, j) -= g * at(z, n, k, i);
            }
        }
        // The diagonal is saved before row and column i become those of the identity, which the
        // next, larger block builds on.
        d[static_cast<size_t>(i)] = at(z, n, i, i);
        at(z, n, i, i) = 1.0;
        for (int j = 0; j <= l; ++j) at(z, n, j, i) = at(z, n, i, j) = 0.0;
    }
}

bool tqli(std::vector<double>& d, std::vector<double>& e, int n, std::vector<double>& z) {
    // Moves the sub-diagonal down one place, so that e[i] couples d[i] and d[i + 1] in the loops
    // below.
    for (int i = 1; i < n; ++i) e[static_cast<size_t>(i - 1)] = e[static_cast<size_t>(i)];
    if (n > 0) e[static_cast<size_t>(n - 1)] = 0.0;
    for (int l = 0; l < n; ++l) {
        int iter = 0, m;
        do {
            for (m = l; m < n - 1; ++m) {
                double dd = std::fabs(d[static_cast<size_t>(m)]) + std::fabs(d[static_cast<size_t>(m + 1)]);
                // e[m] counts as zero once adding it to its two diagonal neighbours no longer
                // changes their sum. If none is that small, m ends at n - 1.
                if (std::fabs(e[static_cast<size_t>(m)]) + dd == dd) break;
            }
            if (m != l) {
                // Each eigenvalue gets 30 sweeps; needing one more returns false with d, e and z
                // only partly transformed.
                if (iter++ == 30) return false;
                double g = (d[static_cast<size_t>(l + 1)] - d[static_cast<size_t>(l)]) / (2.0 * e[static_cast<size_t>(l)]);
                double r = pythag(g, 1.0);
                // The root takes the sign of g, so the denominator cannot cancel to nearly zero.
                g = d[static_cast<size_t>(m)] - d[static_cast<size_t>(l)] +
                    e[static_cast<size_t>(l)] / (g + (g >= 0.0 ? std::fabs(r) : -std::fabs(r)));
                double s = 1.0, c = 1.0, p = 0.0;
                int i;
                for (i = m - 1; i >= l; --i) {
                    double f = s * e[static_cast<size_t>(i)];
                    double b = c * e[static_cast<size_t>(i)];
                    r = pythag(f, g);
                    e[static_cast<size_t>(i + 1)] = r;
                    // A zero rotation length splits the matrix early: the pending shift is taken
                    // off, and the continue below goes back to search for a new m.
                    if (r == 0.0) {
                        d[static_cast<size_t>(i + 1)] -= p;
                        e[static_cast<size_t>(m)] = 0.0;
                        break;
                    }
                    s = f / r;
                    c = g / r;
                    g = d[static_cast<size_t>(i + 1)] - p;
                    r = (d[static_cast<size_t>(i)] - g) * s + 2.0 * c * b;
                    p = s * r;
                    d[static_cast<size_t>(i + 1)] = g + p;
                    g = c * r - b;
                    // The same rotation is applied to columns i and i + 1 of z, which keeps them
                    // in step with d as eigenvectors.
                    for (int k = 0; k < n; ++k) {
                        f = at(z, n, k, i + 1);
                        at(z, n, k, i + 1) = s * at(z, n, k, i) + c * f;
                        at(z, n, k, i) = c * at(z, n, k, i) - s * f;
                    }
                }
                if (r == 0.0 && i >= l) continue;
                d[static_cast<size_t>(l)] -= p;
                e[static_cast<size_t>(l)] = g;
                e[static_cast<size_t>(m)] = 0.0;
            }
        } while (m != l);
    }
    return true;
}

int matrixSqrt(std::vector<double>& a, int n) {
    std::vector<double> d, e;
    tred2(a, n, d, e);
    if (!tqli(d, e, n, a)) {
        errPrintf("Too many iterations in TQLI");
        fatalExit(1);
    }
    int negative = 0;
    for (int j = 0; j < n; ++j) {
        double ev = d[static_cast<size_t>(j)];
        // Any value below zero counts, even a tiny one from rounding in a singular matrix, and
        // each one waits for a key.
        if (ev < 0) {
            conPrintf("Matrix not positive definite. Characteristic value set to 0.\n");
            ++negative;
            ev = 0;
            waitKey();
        }
        double s = std::sqrt(ev);
        // Scaling column j by sqrt(ev) makes R Rᵀ equal Z D Zᵀ; a zero eigenvalue leaves a zero
        // column.
        for (int i = 0; i < n; ++i) at(a, n, i, j) *= s;
    }
    return negative;
}

}  // namespace vq
