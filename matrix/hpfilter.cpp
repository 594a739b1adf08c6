// Hodrick-Prescott filters: the pentadiagonal solve of @hpfilter
// and the Kalman recursion of @prescott, in doubles on the numeric templates.
#include "matrix/hpfilter.h"

#include <cstring>

// Computes the smooth trend of a float series by two separate routes. hpfilter builds the three
// bands of one linear system and hands them to pentsolve, which eliminates forward and substitutes
// back; prescott runs one filter forward and one backward over the data and combines them at the
// interior points. Both resolve lambda through effectivelambda, copy x into 1-based double
// vectors, and write the trend to out only after the last calculation.
int hpdefaultlambda(int freq) {
    if (freq == 12) return 14400;
    if (freq == 1) return 100;
    return 1600;
}

namespace {

// Extends v (count values, 1-based) to count + extra values, the new ones 0.
void extend(Vector<double>& v, int extra) {
    if (extra <= 0) return;
    int old = v.data ? v.count : 0;
    Vector<double> w(old + extra, 1, 'n', 1, 1);
    for (int i = 1; i <= old; ++i) w[i] = v.data[i - 1];
    for (int i = old + 1; i <= old + extra; ++i) w[i] = 0.0;
    v.freeh();
    v = w;
}

// Only a negative lambda picks the default: -1 with freq 12 gives 14400, while 0 stays 0.
int effectivelambda(int lambda, int freq) { return lambda < 0 ? hpdefaultlambda(freq) : lambda; }

}  // namespace

Vector<double> pentsolve(Vector<double>& y, Vector<double>& d, Vector<double>& e, Vector<double>& f) {
    if (y.count != d.count) {
        rprintf("\nError:  Inner matrix dimensions must agree.");
        return Vector<double>();
    }
    int n = y.count;
    // The added zeros give the elimination an e[i] and f[i] to read in the last rows. The check
    // comes after the extension, so bands that arrive already n long are refused.
    extend(f, 2);
    extend(e, 1);
    if (e.count != n || f.count != n) {
        rprintf("\nError:  a,b,c must have the same dimension.\n");
        return Vector<double>();
    }
    double h1 = 0, h2 = 0, h3 = 0, h4 = 0, h5 = 0;
    double hh1 = 0, hh2 = 0, hh3 = 0, hh5 = 0;
    for (int i = 1; i <= n; ++i) {
        double z = d[i] - h4 * h1 - hh5 * hh2;
        double hb = e[i];
        hh1 = h1;
        h1 = (hb - h4 * h2) / z;
        e[i] = h1;
        double hc = f[i];
        hh2 = h2;
        h2 = hc / z;
        f[i] = h2;
        d[i] = (y[i] - hh3 * hh5 - h3 * h4) / z;
        hh3 = h3;
        h3 = d[i];
        // Needs hh1, the scaled e of row i-1, because h1 already belongs to row i; h5 is still the
        // raw f of row i-1 and may be shifted only afterwards.
        h4 = hb - h5 * hh1;
        hh5 = h5;
        h5 = hc;
    }
    h2 = 0;
    h1 = d[n];
    y[n] = h1;
    // Starting at n again is harmless: e[n] and f[n] are 0, so y[n] stays d[n].
    for (int i = n; i >= 1; --i) {
        y[i] = d[i] - e[i] * h1 - f[i] * h2;
        h2 = h1;
        h1 = y[i];
    }
    return Vector<double>(y);
}

int hpfilter(const float* x, int n, int lambda, int freq, float* out) {
    if (n <= 0) return 0;
    if (n < 3) {
        if (out != x) std::memmove(out, x, sizeof(float) * static_cast<size_t>(n));
        return 0;
    }
    try {
        double lam = static_cast<double>(effectivelambda(lambda, freq));
        // (I + lambda K'K) with K the (n-2) x n second-difference operator.
        Vector<double> d(n, 1, 'n', 1, 1), e(n - 1, 1, 'n', 1, 1), f(n - 2, 1, 'n', 1, 1), y(n, 1, 'n', 1, 1);
        for (int i = 1; i <= n; ++i) {
            int c = 0;
            if (i <= n - 2) c += 1;               // first element of row i
            if (i - 1 >= 1 && i - 1 <= n - 2) c += 4;  // middle element of row i-1
            if (i - 2 >= 1) c += 1;               // last element of row i-2
            // For n = 5, c runs 1, 5, 6, 5, 1 here and -2, -4, -4, -2 for e below.
            d[i] = lam * c + 1.0;
            y[i] = static_cast<double>(x[i - 1]);
        }
        for (int i = 1; i <= n - 1; ++i) {
            int c = 0;
            if (i <= n - 2) c -= 2;
            if (i - 1 >= 1 && i - 1 <= n - 2) c -= 2;
            e[i] = lam * c;
        }
        for (int i = 1; i <= n - 2; ++i) f[i] = lam;
        Vector<double> tau = pentsolve(y, d, e, f);
        if (!tau.data || tau.count != n) return 1;
        for (int i = 1; i <= n; ++i) out[i - 1] = static_cast<float>(tau[i]);
        return 0;
    } catch (const Errors&) {
        return 1;
    }
}

int prescott(const float* x, int n, int lambda, int freq, float* out) {
    if (n <= 0) return 0;
    int lam = effectivelambda(lambda, freq);
    // Lambda 0 must leave here because s is its reciprocal.
    if (n < 3 || lam == 0) {
        if (out != x) std::memmove(out, x, sizeof(float) * static_cast<size_t>(n));
        return 0;
    }
    try {
        double s = 1.0 / static_cast<double>(lam);
        Vector<double> y(n, 1, 'n', 1, 1), t(n, 1, 'n', 1, 1), u(n, 1, 'n', 1, 1);
        Matrix<double> v(n, 3, 'n', 1, 1);
        v.fill(0.0);
        t.fill(0.0);
        u.fill(0.0);
        for (int i = 1; i <= n; ++i) y[i] = static_cast<double>(x[i - 1]);

        // 1. Variances.
        double p11 = 1, p22 = 1, p12 = 0, a, b, det;
        // Predicts the covariance of the trend at i and i-1 from earlier data, with observation
        // variance 1. It does not depend on y, so both passes can share it. At i = 3, p11 = s + 5,
        // p12 = 2, p22 = 1 and det = s + 1.
        for (int i = 3; i <= n; ++i) {
            a = p11;
            b = p12;
            p11 = s + 4 * (a - b) + p22;
            p12 = 2 * a - b;
            p22 = a;
            det = p11 * p22 - p12 * p12;
            v[i][1] = p22 / det;
            v[i][3] = p11 / det;
            v[i][2] = -p12 / det;
            a = p11 + 1;
            // b keeps the old p11 for the p12 update, and p22 must be updated while p12 is still
            // old.
            b = p11;
            p11 = p11 - p11 * p11 / a;
            p22 = p22 - p12 * p12 / a;
            p12 = p12 - b * p12 / a;
        }
        // 2. Forward filter.
        double m1 = y[2], m2 = y[1], z;
        for (int i = 3; i <= n; ++i) {
            a = m1;
            m1 = 2 * m1 - m2;
            m2 = a;
            // Stores the inverse covariance times the predicted mean, before y[i] enters, for the
            // smoother to pick up at i-1.
            t[i - 1] = v[i][1] * m1 + v[i][2] * m2;
            u[i - 1] = v[i][2] * m1 + v[i][3] * m2;
            det = v[i][1] * v[i][3] - v[i][2] * v[i][2];
            p11 = v[i][3] / det;
            p12 = -v[i][2] / det;
            z = (y[i] - m1) / (p11 + 1);
            m1 = p11 * z + m1;
            m2 = p12 * z + m2;
        }
        t[n] = m1;
        t[n - 1] = m2;
        // 3. Backward smoother.
        m1 = y[n - 1];
        m2 = y[n];
        for (int i = n - 2; i >= 1; --i) {
            int i1 = i + 1;
            // After the same number of steps from its own end, the backward pass has the forward
            // pass's covariance: i = n-2 uses row 3.
            int ib = n - i + 1;
            a = m1;
            m1 = 2 * m1 - m2;
            m2 = a;
            if (i >= 3) {
                // Joins the forward prediction from y[1..i] with the backward one from y[i+1..n],
                // so no observation counts twice. The backward pair is ordered i, i+1, hence the
                // swapped indices of v[ib].
                double e1 = v[ib][3] * m2 + v[ib][2] * m1 + t[i];
                double e2 = v[ib][2] * m2 + v[ib][1] * m1 + u[i];
                double b11 = v[ib][3] + v[i1][1];
                double b12 = v[ib][2] + v[i1][2];
                double b22 = v[ib][1] + v[i1][3];
                det = b11 * b22 - b12 * b12;
                t[i] = (-b12 * e1 + b11 * e2) / det;
            }
            det = v[ib][1] * v[ib][3] - v[ib][2] * v[ib][2];
            p11 = v[ib][3] / det;
            p12 = -v[ib][2] / det;
            z = (y[i] - m1) / (p11 + 1);
            m1 = p11 * z + m1;
            m2 = p12 * z + m2;
        }
        t[1] = m1;
        t[2] = m2;
        // 4. The cycle (not returned).
        for (int i = 1; i <= n; ++i) u[i] = y[i] - t[i];
        for (int i = 1; i <= n; ++i) out[i - 1] = static_cast<float>(t[i]);
        return 0;
    } catch (const Errors&) {
        return 1;
    }
}
