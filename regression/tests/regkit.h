// Fixture of the regression tests: a workspace of annual series from 2000, a
// capturing host, and helpers that store, fetch and run commands.
#pragma once

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/session.h"
#include "regression/chow.h"
#include "regression/regress.h"
#include "series/getseries.h"
#include "lang/savefiles.h"
#include "series/tests/serieskit.h"

struct RegWorkspace {
    TempFolder tmp;
    Captured cap;
    Workspace ws;
    explicit RegWorkspace(int n = 20) : ws(2000, 1, n) {
        addprintflag = 0;
        normalityflag = 'n';
        predictflag = 'y';
        hlmode = 'n';
        zipflag = 'n';
        clearregresults(regresults);
        chowtable = ChowTable{};
        limits(2000, 2009, 2011);
    }
    static void limits(float a, float b, float c) {
        rdates[0] = a;
        rdates[1] = b;
        rdates[2] = c;
    }
    static void put(const std::string& name, const std::vector<double>& v) {
        std::vector<float> s(WORKLEN, MISSING);
        for (size_t i = 0; i < v.size(); ++i) s[i] = static_cast<float>(v[i]);
        wssetfreq(1);
        wsaddser(name.c_str(), s.data());
    }
    static std::vector<float> get(const std::string& name) {
        std::vector<float> s(WORKLEN);
        if (getseries(name.c_str(), s.data(), nullptr, nullptr, 0) != 0) s.clear();
        return s;
    }
    std::string run(const std::string& line, CmdStatus* status = nullptr) {
        cap.clear();
        CmdStatus s = runtoplevel(line);
        // A typed line that ran to its end reports CMD_ONE.
        if (status) *status = s == CMD_ONE ? CMD_OK : s;
        return cap.text();
    }
};

// The example data: x = 1..12, y a noisy line.
inline std::vector<double> exx() {
    std::vector<double> v;
    for (int i = 1; i <= 12; ++i) v.push_back(i);
    return v;
}
inline std::vector<double> exy() { return {3.25, 4.75, 7.5, 8.75, 11, 13.25, 14.75, 17.25, 19, 20.75, 23.5, 25}; }

// Reference linear algebra of the tests, independent of the program's sweep.
namespace regref {
using Vec = std::vector<double>;
using Mat = std::vector<Vec>;

// Solves A x = b by Gaussian elimination with partial pivoting.
inline Vec solve(Mat A, Vec b) {
    const size_t n = b.size();
    for (size_t c = 0; c < n; ++c) {
        size_t p = c;
        for (size_t r = c + 1; r < n; ++r)
            if (std::fabs(A[r][c]) > std::fabs(A[p][c])) p = r;
        std::swap(A[c], A[p]);
        std::swap(b[c], b[p]);
        for (size_t r = c + 1; r < n; ++r) {
            const double f = A[r][c] / A[c][c];
            for (size_t k = c; k < n; ++k) A[r][k] -= f * A[c][k];
            b[r] -= f * b[c];
        }
    }
    Vec x(n);
    for (size_t i = n; i-- > 0;) {
        double s = b[i];
        for (size_t k = i + 1; k < n; ++k) s -= A[i][k] * x[k];
        x[i] = s / A[i][i];
    }
    return x;
}

inline Mat inverse(const Mat& A) {
    const size_t n = A.size();
    Mat inv(n, Vec(n));
    for (size_t j = 0; j < n; ++j) {
        Vec e(n, 0.0);
        e[j] = 1;
        const Vec c = solve(A, e);
        for (size_t i = 0; i < n; ++i) inv[i][j] = c[i];
    }
    return inv;
}
}  // namespace regref
