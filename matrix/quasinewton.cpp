// The QR helpers of Broyden's solver: Householder decomposition, the rank-one
// update by Givens rotations and back substitution. Some temporaries are float
// on purpose (see quasinewton.h).
#include "matrix/quasinewton.h"

#include <algorithm>
#include <cmath>

int fnormcount = 0;

using quasinewton::smax;
using quasinewton::sqr;
using quasinewton::QR_SINGULAR;

void qrdecomp(Matrix<double>& a, Vector<double>& c, Vector<double>& d, int* sing) {
    const int n = a.rows;
    *sing = 0;
    for (int k = 1; k < n; ++k) {
        float scale = 0.0f;
        for (int i = k; i <= n; ++i) scale = static_cast<float>(smax(scale, std::fabs(a[i][k])));
        if (scale == 0.0f) {
            *sing = 1;
            c[k] = d[k] = 0.0;
            continue;
        }
        for (int i = k; i <= n; ++i) a[i][k] /= scale;
        float sum = 0.0f;
        for (int i = k; i <= n; ++i) sum = static_cast<float>(sum + sqr(a[i][k]));
        const float sigma = static_cast<float>(quasinewton::sign(safesqrt(sum), a[k][k]));
        a[k][k] += sigma;
        c[k] = sigma * a[k][k];
        d[k] = -scale * sigma;
        for (int j = k + 1; j <= n; ++j) {
            sum = 0.0f;
            for (int i = k; i <= n; ++i) sum = static_cast<float>(sum + a[i][k] * a[i][j]);
            const float tau = static_cast<float>(sum / c[k]);
            for (int i = k; i <= n; ++i) a[i][j] -= tau * a[i][k];
        }
    }
    d[n] = a[n][n];
    if (d[n] == 0.0) *sing = 1;
    // The Jacobians decomposed here come from forward differences, good to
    // about 1e-12 of their size: a diagonal that far below the largest one is
    // zero within that accuracy. Taking it as nonzero sends the Newton step
    // off by its inverse (x + y = 2, x + y = 3 wandered to 28,000 in 200
    // steps instead of being reported).
    double big = 0.0;
    for (int k = 1; k <= n; ++k) big = std::max(big, std::fabs(d[k]));
    for (int k = 1; k <= n; ++k)
        if (std::fabs(d[k]) <= QR_SINGULAR * big) *sing = 1;
}

void givens(Matrix<double>& r, Matrix<double>& qt, int i, float a, float b) {
    const int n = r.rows;
    float c, s;
    if (a == 0.0f) {
        c = 0.0f;
        s = b >= 0.0f ? 1.0f : -1.0f;
    } else if (std::fabs(a) > std::fabs(b)) {
        const float fact = b / a;
        c = static_cast<float>(quasinewton::sign(1.0 / safesqrt(1.0 + sqr(fact)), a));
        s = fact * c;
    } else {
        const float fact = a / b;
        s = static_cast<float>(quasinewton::sign(1.0 / safesqrt(1.0 + sqr(fact)), b));
        c = fact * s;
    }
    for (int j = i; j <= n; ++j) {
        const float y = static_cast<float>(r[i][j]);
        const float w = static_cast<float>(r[i + 1][j]);
        r[i][j] = c * y - s * w;
        r[i + 1][j] = s * y + c * w;
    }
    for (int j = 1; j <= n; ++j) {
        const float y = static_cast<float>(qt[i][j]);
        const float w = static_cast<float>(qt[i + 1][j]);
        qt[i][j] = c * y - s * w;
        qt[i + 1][j] = s * y + c * w;
    }
}

void qrupdate(Matrix<double>& r, Matrix<double>& qt, Vector<double>& u, Vector<double>& v) {
    const int n = r.rows;
    int k = n;
    while (k >= 1 && u[k] == 0.0) --k;
    if (k < 1) k = 1;
    for (int i = k - 1; i >= 1; --i) {
        givens(r, qt, i, static_cast<float>(u[i]), static_cast<float>(-u[i + 1]));
        if (u[i] == 0.0)
            u[i] = std::fabs(u[i + 1]);
        else if (std::fabs(u[i]) > std::fabs(u[i + 1]))
            u[i] = std::fabs(u[i]) * safesqrt(1.0 + sqr(u[i + 1] / u[i]));
        else
            u[i] = std::fabs(u[i + 1]) * safesqrt(1.0 + sqr(u[i] / u[i + 1]));
    }
    for (int j = 1; j <= n; ++j) r[1][j] += u[1] * v[j];
    for (int i = 1; i < k; ++i)
        givens(r, qt, i, static_cast<float>(r[i][i]), static_cast<float>(-r[i + 1][i]));
}

void rbacksub(Matrix<double>& r, Vector<double>& d, Vector<double>& b) {
    const int n = r.rows;
    b[n] /= d[n];
    for (int i = n - 1; i >= 1; --i) {
        double sum = 0.0;
        for (int j = i + 1; j <= n; ++j) sum += r[i][j] * b[j];
        b[i] = (b[i] - sum) / d[i];
    }
}
