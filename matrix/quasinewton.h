// Smooth minimisation and nonlinear equations on 1-based double vectors: the
// quasi-Newton minimiser dfpmin (BFGS update of an inverse Hessian) with its
// backtracking line search lnsrch, and Broyden's solver broydn, which keeps a
// QR factorisation of the Jacobian and updates it by Givens rotations.
//
// The routines are templates over the caller's parameter block, which they
// pass through to every callback untouched. broydn needs two slots of it:
//   Vector<double>* fvec  where the vector function writes its values;
//   void (*vecfunc)(Vector<double>& x, Block& block)  the same function that is
//                         passed to broydn (fnorm calls the one in the slot).
// Callbacks: objective double f(Vector<double>& x, Block&); gradient
// void g(Vector<double>& x, Vector<double>& grad, Block&).
//
// Several maxima are taken after rounding both operands to float (smax), and
// the Householder and Givens helpers keep some temporaries in float: the
// iteration paths, and the points where a step counts as too small, depend on
// those roundings, so they are kept on purpose.
#pragma once

#include <cmath>

#include "lang/output.h"
#include "matrix/vorm.h"
#include "series/safemath.h"

// The number of equations of the running broydn call, read by fnorm.
extern int fnormcount;

namespace quasinewton {
// The larger of a and b, both rounded to float first; the result is that float.
inline double smax(double a, double b) {
    const float fa = static_cast<float>(a), fb = static_cast<float>(b);
    return fa > fb ? fa : fb;
}
inline double sqr(double a) { return a == 0.0 ? 0.0 : a * a; }
// |a| with the sign of b (plus for b = 0).
inline double sign(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

constexpr int DFP_ITMAX = 200;
constexpr double DFP_EPS = 3e-12;  // curvature tolerance of the update
constexpr double DFP_TOLX = 1.2e-11;
constexpr double DFP_STPMX = 100.0;
constexpr double LNS_ALF = 1e-10;
constexpr double LNS_TOLX = 1e-12;
constexpr int BROYDN_MAXITS = 200;
constexpr double BROYDN_EPS = 1e-7;
constexpr double BROYDN_TOLF = 1e-4;
constexpr double BROYDN_TOLX = 1e-7;
constexpr double BROYDN_STPMX = 100.0;
constexpr double BROYDN_TOLMIN = 1e-6;
constexpr double JACFD_EPS = 1e-4;
// A diagonal of R at or below this fraction of the largest counts as zero.
constexpr double QR_SINGULAR = 1e-10;
}  // namespace quasinewton

// QR decomposition of a in place (Householder); c, d: n each; *sing 1 when a
// zero column was met or a diagonal of R is zero against the largest one.
void qrdecomp(Matrix<double>& a, Vector<double>& c, Vector<double>& d, int* sing);
// Replaces r and qt, the factors of Q R, by those of Q (R + u v'); u is overwritten.
void qrupdate(Matrix<double>& r, Matrix<double>& qt, Vector<double>& u, Vector<double>& v);
// Rotates rows i and i+1 of r (columns i..n) and of qt (columns 1..n).
void givens(Matrix<double>& r, Matrix<double>& qt, int i, float a, float b);
// Solves R x = b in place, the diagonal of R taken from d.
void rbacksub(Matrix<double>& r, Vector<double>& d, Vector<double>& b);

// Half the sum of squares of the block's vector function at x.
template <class Block>
double fnorm(Vector<double>& x, Block& block) {
    block.vecfunc(x, block);
    Vector<double>& fv = *block.fvec;
    double sum = 0.0;
    for (int i = 1; i <= fnormcount; ++i) sum += quasinewton::sqr(fv[i]);
    return 0.5 * sum;
}

// Forward-difference Jacobian df of vecfunc at x, whose values there are fvec.
template <class Block>
void jacfd(Vector<double>& x, Vector<double>& fvec, Matrix<double>& df, void (*vecfunc)(Vector<double>&, Block&),
           Block& block) {
    const int n = x.size();
    Vector<double> f(n, 1);
    struct SlotBack {
        Block& b;
        Vector<double>* saved;
        ~SlotBack() { b.fvec = saved; }
    } back{block, block.fvec};
    block.fvec = &f;
    for (int j = 1; j <= n; ++j) {
        const double temp = x[j];
        double h = quasinewton::JACFD_EPS * std::fabs(temp);
        if (h == 0.0) h = quasinewton::JACFD_EPS;
        x[j] = temp + h;
        h = x[j] - temp;  // the step that was actually taken
        vecfunc(x, block);
        x[j] = temp;
        for (int i = 1; i <= n; ++i) df[i][j] = (f[i] - fvec[i]) / h;
    }
}

// Backtracking line search from xold along p: 0, or -1 when p is no descent.
template <class Block>
int lnsrch(int n, Vector<double>& xold, double fold, Vector<double>& g, Vector<double>& p, Vector<double>& x,
           double* f, double stpmax, int* check, double (*func)(Vector<double>&, Block&), Block& block) {
    using namespace quasinewton;
    *check = 0;
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) sum += p[i] * p[i];
    sum = safesqrt(sum);
    if (sum > stpmax)
        for (int i = 1; i <= n; ++i) p[i] *= stpmax / sum;
    double slope = 0.0;
    for (int i = 1; i <= n; ++i) slope += g[i] * p[i];
    if (slope >= 0.0) {
        rprintf("Roundoff problem in lnsrch.");
        return -1;
    }
    double test = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double temp = std::fabs(p[i]) / smax(std::fabs(xold[i]), 1.0);
        if (temp > test) test = temp;
    }
    const double alamin = LNS_TOLX / test;
    double alam = 1.0, alam2 = 0.0, f2 = 0.0, tmplam = 0.0;
    for (;;) {
        for (int i = 1; i <= n; ++i) x[i] = xold[i] + alam * p[i];
        *f = func(x, block);
        if (alam < alamin) {
            for (int i = 1; i <= n; ++i) x[i] = xold[i];
            *check = 1;
            return 0;
        }
        if (*f <= fold + LNS_ALF * alam * slope) return 0;
        if (alam == 1.0) {
            tmplam = -slope / (2.0 * (*f - fold - slope));
        } else {
            const double rhs1 = *f - fold - alam * slope;
            const double rhs2 = f2 - fold - alam2 * slope;
            const double a = (rhs1 / sqr(alam) - rhs2 / sqr(alam2)) / (alam - alam2);
            const double b = (-alam2 * rhs1 / sqr(alam) + alam * rhs2 / sqr(alam2)) / (alam - alam2);
            if (a == 0.0) {
                tmplam = -slope / (2.0 * b);
            } else {
                const double disc = sqr(b) - 3.0 * a * slope;
                if (disc < 0.0)
                    tmplam = 0.5 * alam;
                else if (b > 0.0)
                    tmplam = -slope / (b + safesqrt(disc));
                else
                    tmplam = (safesqrt(disc) - b) / (3.0 * a);
            }
            if (tmplam > 0.5 * alam) tmplam = 0.5 * alam;
        }
        alam2 = alam;
        f2 = *f;
        alam = smax(tmplam, 0.1 * alam);
    }
}

// Quasi-Newton minimisation from x: 0 on convergence, -1 after a line-search
// failure or the iteration limit; x holds the last point either way.
template <class Block>
int dfpmin(Vector<double>& x, double gtol, int* iter, double* fret, double (*func)(Vector<double>&, Block&),
           void (*dfunc)(Vector<double>&, Vector<double>&, Block&), Block& block) {
    using namespace quasinewton;
    fpecheck("top of dfpmin", -1);
    const int n = x.size();
    Vector<double> dg(n, 1), g(n, 1), hdg(n, 1), pnew(n, 1), xi(n, 1);
    Matrix<double> h(n, n);
    double fp = func(x, block);
    dfunc(x, g, block);
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) h[i][j] = 0.0;
        h[i][i] = 1.0;
        xi[i] = -1.0 * g[i];
        sum += x[i] * x[i];
    }
    fpecheck("mid dfpmin 1", -1);
    const double stpmax = DFP_STPMX * smax(safesqrt(sum), n);
    int status = -1;
    for (int its = 1;; ++its) {
        rprintf("Iteration %d, LL %f", its, fp);
        *iter = its;
        fpecheck("mid dfpmin 2", -1);
        int check = 0;
        if (lnsrch(n, x, fp, g, xi, pnew, fret, stpmax, &check, func, block) == -1) {
            fpecheck("mid dfpmin 3", -1);
            status = -1;
            break;
        }
        fpecheck("mid dfpmin 4", -1);
        fp = *fret;
        for (int i = 1; i <= n; ++i) {
            xi[i] = pnew[i] - x[i];
            x[i] = pnew[i];
        }
        double test = 0.0;
        for (int i = 1; i <= n; ++i) {
            const double temp = std::fabs(xi[i]) / smax(std::fabs(x[i]), 1.0);
            if (temp > test) test = temp;
        }
        rprintf("   d(x) %f", test);
        if (test < DFP_TOLX) {
            status = 0;
            break;
        }
        for (int i = 1; i <= n; ++i) dg[i] = g[i];
        dfunc(x, g, block);
        test = 0.0;
        const double den = smax(*fret, 1.0);
        for (int i = 1; i <= n; ++i) {
            const double temp = std::fabs(g[i]) * smax(std::fabs(x[i]), 1.0) / den;
            if (temp > test) test = temp;
        }
        rprintf("   d(gradient) %f\n", test);
        if (test < gtol) {
            status = 0;
            break;
        }
        fpecheck("mid dfpmin 5", -1);
        for (int i = 1; i <= n; ++i) dg[i] = g[i] - dg[i];
        for (int i = 1; i <= n; ++i) {
            double s = 0.0;
            for (int j = 1; j <= n; ++j) s += h[i][j] * dg[j];
            hdg[i] = s;
        }
        fpecheck("mid dfpmin 5a", -1);
        double fac = 0.0, fae = 0.0, sumdg = 0.0, sumxi = 0.0;
        for (int i = 1; i <= n; ++i) {
            fac += dg[i] * xi[i];
            fae += dg[i] * hdg[i];
        }
        fpecheck("mid dfpmin 5b", -1);
        for (int i = 1; i <= n; ++i) {
            sumdg += sqr(dg[i]);
            sumxi += sqr(xi[i]);
        }
        fpecheck("mid dfpmin 5c", -1);
        if (fac > safesqrt(DFP_EPS * sumdg * sumxi)) {
            fpecheck("mid dfpmin 5c1", -1);
            fac = 1.0 / fac;
            fpecheck("mid dfpmin 5c2", -1);
            const double fad = 1.0 / fae;
            fpecheck("mid dfpmin 5c3", -1);
            for (int i = 1; i <= n; ++i) {
                dg[i] = fac * xi[i] - fad * hdg[i];
                fpecheck("mid dfpmin 5c4", -1);
            }
            fpecheck("mid dfpmin 5d", -1);
            for (int i = 1; i <= n; ++i) {
                for (int j = i; j <= n; ++j) {
                    h[i][j] += fac * xi[i] * xi[j] - fad * hdg[i] * hdg[j] + fae * dg[i] * dg[j];
                    h[j][i] = h[i][j];
                }
                fpecheck("mid dfpmin 5e", -1);
            }
        }
        fpecheck("mid dfpmin 6", -1);
        for (int i = 1; i <= n; ++i) {
            double s = 0.0;
            for (int j = 1; j <= n; ++j) s += h[i][j] * (-1.0 * g[j]);
            xi[i] = s;
        }
        if (its >= DFP_ITMAX) {
            rprintf("\nError:  too many iterations in dfpmin\n");
            status = -1;
            break;
        }
    }
    fpecheck("mid dfpmin 7", -1);
    fpecheck("end of dfpmin", -1);
    return status;
}

// Broyden's method for vecfunc(x) = 0 from x: 0 (check 1 when the norm has a
// minimum that is no root), -1 after the iteration limit. Throws Errors when
// the Jacobian or the updated R is singular; the block's fvec slot is null on
// every way out.
template <class Block>
int broydn(Vector<double>& x, int* check, void (*vecfunc)(Vector<double>&, Block&), Block& block) {
    using namespace quasinewton;
    const int n = x.size();
    Vector<double> c(n, 1), d(n, 1), fvcold(n, 1), g(n, 1), p(n, 1), s(n, 1), t(n, 1), w(n, 1), xold(n, 1),
        fvec(n, 1);
    Matrix<double> qt(n, n), r(n, n);
    struct SlotClear {
        Block& b;
        ~SlotClear() { b.fvec = nullptr; }
    } clear{block};
    block.fvec = &fvec;
    fnormcount = n;
    double f = fnorm(x, block);
    double test = 0.0;
    for (int i = 1; i <= n; ++i)
        if (std::fabs(fvec[i]) > test) test = std::fabs(fvec[i]);
    *check = 0;
    if (test < 0.01 * BROYDN_TOLF) return 0;
    double sum = 0.0;
    for (int i = 1; i <= n; ++i) sum += sqr(x[i]);
    const double stpmax = BROYDN_STPMX * smax(safesqrt(sum), n);
    bool restart = true;
    for (int its = 1; its <= BROYDN_MAXITS; ++its) {
        if (restart) {
            jacfd(x, fvec, r, vecfunc, block);
            int sing = 0;
            qrdecomp(r, c, d, &sing);
            if (sing) throw Errors("singular Jacobian in broydn");
            for (int i = 1; i <= n; ++i) {
                for (int j = 1; j <= n; ++j) qt[i][j] = 0.0;
                qt[i][i] = 1.0;
            }
            for (int k = 1; k < n; ++k) {
                if (c[k] == 0.0) continue;
                for (int j = 1; j <= n; ++j) {
                    double sm = 0.0;
                    for (int i = k; i <= n; ++i) sm += r[i][k] * qt[i][j];
                    sm /= c[k];
                    for (int i = k; i <= n; ++i) qt[i][j] -= sm * r[i][k];
                }
            }
            for (int i = 1; i <= n; ++i) {
                r[i][i] = d[i];
                for (int j = 1; j < i; ++j) r[i][j] = 0.0;
            }
        } else {
            for (int i = 1; i <= n; ++i) s[i] = x[i] - xold[i];
            for (int i = 1; i <= n; ++i) {
                double sm = 0.0;
                for (int j = i; j <= n; ++j) sm += r[i][j] * s[j];
                t[i] = sm;
            }
            bool skip = true;
            for (int i = 1; i <= n; ++i) {
                double sm = 0.0;
                for (int j = 1; j <= n; ++j) sm += qt[j][i] * t[j];
                w[i] = fvec[i] - fvcold[i] - sm;
                if (std::fabs(w[i]) >= BROYDN_EPS * (std::fabs(fvec[i]) + std::fabs(fvcold[i])))
                    skip = false;
                else
                    w[i] = 0.0;
            }
            if (!skip) {
                for (int i = 1; i <= n; ++i) {
                    double sm = 0.0;
                    for (int j = 1; j <= n; ++j) sm += qt[i][j] * w[j];
                    t[i] = sm;
                }
                double den = 0.0;
                for (int i = 1; i <= n; ++i) den += sqr(s[i]);
                for (int i = 1; i <= n; ++i) s[i] /= den;
                qrupdate(r, qt, t, s);
                for (int i = 1; i <= n; ++i) {
                    if (r[i][i] == 0.0) throw Errors("r singular in broydn");
                    d[i] = r[i][i];
                }
            }
        }
        for (int i = 1; i <= n; ++i) {
            double sm = 0.0;
            for (int j = 1; j <= n; ++j) sm += qt[i][j] * fvec[j];
            p[i] = -sm;
        }
        for (int i = n; i >= 1; --i) {
            double sm = 0.0;
            for (int j = 1; j <= i; ++j) sm -= r[j][i] * p[j];
            g[i] = sm;
        }
        for (int i = 1; i <= n; ++i) {
            xold[i] = x[i];
            fvcold[i] = fvec[i];
        }
        const double fold = f;
        rbacksub(r, d, p);
        // A roundoff failure leaves x at xold and check 0: the step test below ends the search.
        lnsrch(n, xold, fold, g, p, x, &f, stpmax, check, &fnorm<Block>, block);
        test = 0.0;
        for (int i = 1; i <= n; ++i)
            if (std::fabs(fvec[i]) > test) test = std::fabs(fvec[i]);
        if (test < BROYDN_TOLF) {
            *check = 0;
            return 0;
        }
        if (*check) {
            if (restart) return 0;
            test = 0.0;
            const double den = smax(f, 0.5 * n);
            for (int i = 1; i <= n; ++i) {
                const double temp = std::fabs(g[i]) * smax(std::fabs(x[i]), 1.0) / den;
                if (temp > test) test = temp;
            }
            if (test < BROYDN_TOLMIN) return 0;
            restart = true;
        } else {
            restart = false;
            test = 0.0;
            for (int i = 1; i <= n; ++i) {
                const double temp = std::fabs(x[i] - xold[i]) / smax(std::fabs(x[i]), 1.0);
                if (temp > test) test = temp;
            }
            if (test < BROYDN_TOLX) return 0;
        }
    }
    return -1;
}
