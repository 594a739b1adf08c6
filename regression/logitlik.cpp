// The multinomial logit likelihood: the guarded exponential and logarithm,
// the negative log-likelihood, its gradient and information matrix, and the
// calibration equations of the alternative constants.
#include <cfloat>
#include <cmath>
#include <vector>

#include "regression/logit.h"
#include "series/missing.h"

// Evaluates a multinomial logit whose alternative 1 has utility 0, while each other alternative
// has a linear utility with its own slice of one coefficient vector. The likelihood, the gradient
// and the calibration equations cut up that vector with Spans, take the utilities and their
// maximum M from one helper, and exponentiate v - M so that large utilities cancel before they
// overflow. X, Y and eqstart must be set in the LogitData argument first; logitadj also reads b
// and obs and writes through fvec.
LogitData logitdata;

namespace {
// Members initialise in declaration order, so ln10 must stay ahead of the limits computed from it.
struct Limits {
    double ln10 = std::log(10.0);
    double expmax = 308.0 * ln10;
    double expmin = -307.0 * ln10;
    double big = std::exp(308.0 * ln10);
    double tiny = std::exp(-307.0 * ln10 + 1.0);
    double logbig = std::log(DBL_MAX);
};
const Limits& limits() {
    static const Limits l;
    return l;
}
bool missingd(double x) { return x >= -1.1e-6 && x <= -9e-7; }

// Per alternative m (1..J): its coefficients are lo[m]..hi[m] (none for m = 1).
struct Spans {
    std::vector<int> lo, hi;
    Spans(const Vector<int>& eqstart, int J, int K) : lo(static_cast<size_t>(J) + 1), hi(static_cast<size_t>(J) + 1) {
        lo[1] = 1;
        hi[1] = 0;
        for (int m = 2; m <= J; ++m) {
            // With J = 3, K = 5 and starts 1 and 3, alternative 2 owns coefficients 1..2 and
            // alternative 3, the last, runs on to K: 3..5.
            lo[m] = eqstart.data[m - 1];
            hi[m] = m < J ? eqstart.data[m] - 1 : K;
        }
    }
};

// Utilities v[1..J] at one observation (row x of X, 0-based columns) and
// their largest value together with 0.
double utilities(const double* x, const double* b, const Spans& sp, int J, double* v) {
    v[1] = 0.0;
    // Starting at 0 counts alternative 1, so no v - M is positive and the largest is exactly 0.
    double M = 0.0;
    for (int m = 2; m <= J; ++m) {
        double s = 0.0;
        for (int k = sp.lo[m]; k <= sp.hi[m]; ++k) s += b[k - 1] * x[k - 1];
        v[m] = s;
        if (s > M) M = s;
    }
    return M;
}
}  // namespace

// Clamps at both ends: from about 709.2 upwards it returns 1e308, and from about -706.9 downwards
// about 2.7e-307, so extremes give neither infinity nor zero.
double logitexp(double x) {
    const Limits& l = limits();
    if (x >= l.expmax) return l.big;
    if (x <= l.expmin) return l.tiny;
    return std::exp(x);
}

double safeexpd(double x) {
    if (missingd(x)) return -1e-6;
    return logitexp(x);
}

// Infinity gives log(DBL_MAX) and a positive value up to tiny gives expmin; zero, negative values
// and NaN give the missing code.
double safelogd(double x) {
    const Limits& l = limits();
    if (missingd(x)) return -1e-6;
    if (x > DBL_MAX) return l.logbig;
    if (x > l.tiny) return std::log(x);
    if (x > 0) return l.expmin;
    return -1e-6;
}

double logitll(Vector<double>& b, LogitData& d) {
    const Matrix<double>& X = *d.X;
    const Matrix<double>& Y = *d.Y;
    const int J = Y.cols, K = b.size();
    const Spans sp(*d.eqstart, J, K);
    std::vector<double> v(static_cast<size_t>(J) + 1);
    double ll = 0.0;
    for (int t = 1; t <= d.T; ++t) {
        const double* y = Y.rowptr(t);
        const double M = utilities(X.rowptr(t), b.data, sp, J, v.data());
        double sum = 0.0;
        for (int m = 1; m <= J; ++m) sum += logitexp(v[m] - M);
        // Utilities 0 and 1000 give M = 1000, a sum of about 1 and lse = 1000, where exp(1000)
        // would overflow.
        const double lse = safelogd(sum) + M;
        for (int m = 1; m <= J; ++m)
            if (!ismissing(static_cast<float>(y[m - 1]))) ll += (v[m] - lse) * y[m - 1];
    }
    return -ll;
}

void logitgrad(Vector<double>& b, Vector<double>& grad, LogitData& d) {
    const Matrix<double>& X = *d.X;
    const Matrix<double>& Y = *d.Y;
    Matrix<double>* H = d.H;
    const int J = Y.cols, K = b.size();
    if (grad.size() != K) {
        grad.freeh();
        grad.resize(K, 1);
    }
    // The information matrix is built only if d.H already has rows; a null or empty H means
    // gradient only.
    const bool info = H && H->rows > 0;
    if (info) {
        if (H->rows != K || H->cols != K) {
            H->freeh();
            H->resize(K, K);
        }
        H->fill(0.0);
    }
    grad.fill(0.0);
    const Spans sp(*d.eqstart, J, K);
    std::vector<double> v(static_cast<size_t>(J) + 1), P(static_cast<size_t>(J) + 1);
    double* g = grad.data;
    for (int t = 1; t <= d.T; ++t) {
        const double* x = X.rowptr(t);
        const double* y = Y.rowptr(t);
        const double M = utilities(x, b.data, sp, J, v.data());
        double sum = 0.0;
        for (int m = 1; m <= J; ++m) sum += (P[m] = logitexp(v[m] - M));
        // The weight of the observation: the non-missing shares (or choice
        // counts) that enter the likelihood. The derivative of each term
        // y_m (v_m - lse) takes P_m times all of them, whether or not m's own
        // share is missing.
        double S = 0.0;
        for (int m = 1; m <= J; ++m) {
            P[m] /= sum;
            if (!ismissing(static_cast<float>(y[m - 1]))) S += y[m - 1];
        }
        for (int m = 2; m <= J; ++m) {
            const double ym = ismissing(static_cast<float>(y[m - 1])) ? 0.0 : y[m - 1];
            // With P = 0.3, S = 1 and y = 0.5 this is -0.2: raising this utility lowers the
            // negative log-likelihood.
            const double coef = P[m] * S - ym;
            for (int k = sp.lo[m]; k <= sp.hi[m]; ++k) g[k - 1] += coef * x[k - 1];
        }
        if (info) {
            for (int h = 2; h <= J; ++h)
                for (int l = 2; l <= J; ++l) {
                    // Gives S P_h (1 - P_h) within an alternative's own block and -S P_h P_l
                    // between two different alternatives.
                    const double w = S * ((h == l ? 1.0 : 0.0) - P[l]) * P[h];
                    for (int k1 = sp.lo[h]; k1 <= sp.hi[h]; ++k1) {
                        double* hr = H->rowptr(k1);
                        const double a = x[k1 - 1] * w;
                        for (int k2 = sp.lo[l]; k2 <= sp.hi[l]; ++k2) hr[k2 - 1] += a * x[k2 - 1];
                    }
                }
        }
    }
}

// J - 1 equations in J - 1 constants: each residual is model share minus observed share at
// observation d.obs, so a root reproduces the observed shares.
void logitadj(Vector<double>& c, LogitData& d) {
    const Matrix<double>& X = *d.X;
    const Matrix<double>& Y = *d.Y;
    Vector<double>& b = *d.b;
    Vector<double>& f = *d.fvec;
    const int J = Y.cols, K = b.size();
    const Spans sp(*d.eqstart, J, K);
    std::vector<double> v(static_cast<size_t>(J) + 1);
    const double* x = X.rowptr(d.obs);
    const double* y = Y.rowptr(d.obs);
    // The largest utility is taken before the constants are added.
    const double M = utilities(x, b.data, sp, J, v.data());
    // M may no longer be the largest utility after this, but it cancels between the sum and lse.
    for (int m = 2; m <= J; ++m) v[m] += c.data[m - 2];
    double sum = 0.0;
    for (int m = 1; m <= J; ++m) sum += logitexp(v[m] - M);
    const double lse = safelogd(sum) + M;
    for (int m = 2; m <= J; ++m) f.data[m - 2] = logitexp(v[m] - lse) - y[m - 1];
}
