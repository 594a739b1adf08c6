// The plain, unblocked Crout factorisation with implicit row scaling and
// partial pivoting: the reference that the blocked kernels must match bit for
// bit. Used by the tests, the fuzz target and the benchmark, never by commands.
#pragma once

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

struct CroutResult {
    std::vector<double> a;  // the factors, row-major n × n
    std::vector<int> indx;  // the 1-based pivot row chosen for each column
    double d = 1;           // +1 or -1: the parity of the row exchanges
    bool singular = false;  // a row of zeros: nothing factored
};

inline CroutResult croutref(const double* values, int n) {
    CroutResult r;
    r.a.assign(values, values + static_cast<size_t>(n) * n);
    r.indx.assign(static_cast<size_t>(n), 0);
    auto at = [&](int i, int j) -> double& { return r.a[static_cast<size_t>(i) * n + j]; };
    std::vector<double> vv(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        double big = 0;
        for (int j = 0; j < n; ++j)
            if (std::fabs(at(i, j)) > big) big = std::fabs(at(i, j));
        if (big == 0) {
            r.singular = true;
            return r;
        }
        vv[i] = 1.0 / big;
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < j; ++i) {
            double sum = at(i, j);
            for (int k = 0; k < i; ++k) sum -= at(i, k) * at(k, j);
            at(i, j) = sum;
        }
        double big = 0;
        int imax = j;
        for (int i = j; i < n; ++i) {
            double sum = at(i, j);
            for (int k = 0; k < j; ++k) sum -= at(i, k) * at(k, j);
            at(i, j) = sum;
            // Ties go to the later row.
            double t = vv[i] * std::fabs(sum);
            if (t >= big) {
                big = t;
                imax = i;
            }
        }
        if (imax != j) {
            for (int k = 0; k < n; ++k) std::swap(at(imax, k), at(j, k));
            r.d = -r.d;
            vv[imax] = vv[j];
        }
        r.indx[j] = imax + 1;
        if (std::fabs(at(j, j)) < 1e-20) at(j, j) = 1e-20;
        if (j != n - 1) {
            double dum = 1.0 / at(j, j);
            for (int i = j + 1; i < n; ++i) at(i, j) *= dum;
        }
    }
    return r;
}
