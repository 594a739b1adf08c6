// After a converged logit search: the covariance of the coefficients, the
// marginal effects at the means, the period-by-period calibration of the
// alternative constants with their autoregression, the report, the results
// map and the logit block of the save file.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "matrix/quasinewton.h"
#include "regression/logit.h"
#include "regression/regress.h"
#include "series/kdate.h"
#include "series/safemath.h"
#include "lang/savefiles.h"
#include "series/workspace.h"

namespace {
// The alternative that owns each coefficient, 1-based (alternative 1 owns none).
std::vector<int> owners(const Vector<int>& eqstart, int J, int K) {
    // Entry 0 is padding so that coefficient numbers index directly. For J = 3, K = 5 and starts 1
    // and 3 the owners of 1..5 are 2, 2, 3, 3, 3.
    std::vector<int> own(static_cast<size_t>(K) + 1, 0);
    for (int m = 2; m <= J; ++m) {
        const int hi = m < J ? eqstart.data[m] - 1 : K;
        for (int k = eqstart.data[m - 1]; k <= hi; ++k) own[static_cast<size_t>(k)] = m;
    }
    return own;
}

// The covariance matrices of the marginal effects at the means, printed for
// cmtype 1. The effect of coefficient k1 (alternative j1) on share i is
// Pbar_i (d(i,j1) - Pbar_j1) b_k1; its derivative by b_k2 (alternative j2)
// gives the Jacobian of the delta method.
void printeffects(const LogitFit& fit, Vector<double>& b, Matrix<double>& V, const std::vector<int>& own,
                  const Matrix<double>& X) {
    const int J = fit.J, K = fit.K;
    std::vector<double> xbar(static_cast<size_t>(K) + 1, 0.0), w(static_cast<size_t>(J) + 1, 0.0),
        P(static_cast<size_t>(J) + 1, 0.0);
    // The means run over all nall observations, the test period included, not just the T periods
    // of the fit.
    for (int t = 1; t <= fit.nall; ++t) {
        const double* x = X.rowptr(t);
        for (int k = 1; k <= K; ++k) xbar[static_cast<size_t>(k)] += x[k - 1];
    }
    for (int k = 1; k <= K; ++k) {
        xbar[static_cast<size_t>(k)] /= fit.nall;
        // Summing b_k times the mean by owner gives each alternative's utility at the means. No
        // coefficient belongs to alternative 1, so w[1] stays 0, as in the likelihood.
        w[static_cast<size_t>(own[static_cast<size_t>(k)])] += xbar[static_cast<size_t>(k)] * b[k];
    }
    double M = 0.0;
    for (int m = 2; m <= J; ++m) M = std::max(M, w[static_cast<size_t>(m)]);
    double sum = 0.0;
    for (int m = 1; m <= J; ++m) sum += (P[static_cast<size_t>(m)] = logitexp(w[static_cast<size_t>(m)] - M));
    for (int m = 1; m <= J; ++m) P[static_cast<size_t>(m)] /= sum;
    fpecheck("mid logit 8", -1);
    auto dd = [](int a, int c) { return a == c ? 1.0 : 0.0; };
    for (int i = 1; i <= J; ++i) {
        Matrix<double> D(K, K);
        D.fill(0.0);
        const double Pi = P[static_cast<size_t>(i)];
        for (int k1 = 1; k1 <= K; ++k1) {
            const int j1 = own[static_cast<size_t>(k1)];
            const double Pj1 = P[static_cast<size_t>(j1)];
            double* row = D.rowptr(k1);
            for (int k2 = 1; k2 <= K; ++k2) {
                const int j2 = own[static_cast<size_t>(k2)];
                const double Pj2 = P[static_cast<size_t>(j2)];
                const double bx = b[k1] * xbar[static_cast<size_t>(k2)];
                // Product rule: the first part differentiates Pbar_i and b_k1, the second Pbar_j1.
                // With two alternatives, one coefficient, both shares 0.5 and i = 2, the bx terms
                // cancel and 0.5 * 0.5 = 0.25 remains.
                row[k2 - 1] =
                    Pi * ((dd(i, j1) - Pj1) * ((dd(i, j2) - Pj2) * bx + dd(k1, k2)) - (dd(j1, j2) - Pj2) * Pj1 * bx);
            }
        }
        // D has one row per effect and one column per coefficient, so D V D' is the K by K
        // covariance of all effects on share i.
        Matrix<double> cov = (D * V) * D.transpose();
        if (i == 1) {
            cov.print("Marginal effects for normalized equation.", 15, 10);
        } else {
            const std::string title = "Marginal effects for equation " + fit.depnames[static_cast<size_t>(i)];
            cov.print(title.c_str(), 15, 10);
        }
    }
}

// The calibrated constants of each alternative regressed on their previous
// value: rho, the least-squares slope, capped at +-0.99.
void constantsar(Matrix<double>& A, Vector<double>& rho, int T, int J) {
    // Two periods give a single pair of neighbouring values, through which no slope is defined.
    // The caller has already zeroed rho, so returning early leaves it at 0.
    if (T <= 2) {
        rprintf("Note:  with two or fewer fit periods the rho of the calibrated constants is taken as 0.\n");
        return;
    }
    // T periods form T - 1 pairs of a value and its predecessor.
    const double n = T - 1;
    for (int m = 1; m < J; ++m) {
        double sx = 0, sy = 0, sxy = 0, sxx = 0;
        for (int s = 2; s <= T; ++s) {
            const double x = A.rowptr(s - 1)[m - 1], y = A.rowptr(s)[m - 1];
            sx += x;
            sy += y;
            sxy += x * y;
            sxx += x * x;
        }
        const double den = n * sxx - sx * sx;
        // A zero denominator means that the lagged constants do not vary, and the slope is then
        // taken as 0.
        double r = den != 0.0 ? (n * sxy - sx * sy) / den : 0.0;
        // Slopes of 1.2 and -1.5 become 0.99 and -0.99. The cap matters to predictlogit, which
        // divides by 1 - rho and raises rho to the forecast horizon.
        r = r > 0 ? dmin(r, 0.99) : -dmin(-r, 0.99);
        rho[m] = r;
    }
}

// Lays the coefficients out as a rectangular table, one row per alternative and one column per
// distinct regressor name, with 0 where an alternative lacks that regressor. The caller must have
// checked that savefp is open, since it is written to without a test.
void savefileblock(const LogitFit& fit, Vector<double>& b, const std::vector<int>& own, Matrix<double>& A,
                   Vector<double>& rho) {
    const int J = fit.J, K = fit.K;
    std::vector<std::string> indep;
    for (int k = 1; k <= K; ++k)
        if (fit.coefnames[static_cast<size_t>(k)] != "intercept") indep.push_back(fit.coefnames[static_cast<size_t>(k)]);
    std::sort(indep.begin(), indep.end());
    indep.erase(std::unique(indep.begin(), indep.end()), indep.end());
    // The intercept goes in front after sorting, so it is always column 0: intercept, price,
    // income, price becomes intercept, income, price.
    indep.insert(indep.begin(), "intercept");
    const int ni = static_cast<int>(indep.size());
    // coefficient table: alternative by independent name
    std::vector<float> table(static_cast<size_t>(J + 1) * static_cast<size_t>(ni), 0.0f);
    for (int k = 1; k <= K; ++k) {
        // The search skips element 0 because the intercept stands outside the sorted order that
        // lower_bound relies on.
        const auto at = std::lower_bound(indep.begin() + 1, indep.end(), fit.coefnames[static_cast<size_t>(k)]);
        const size_t col = fit.coefnames[static_cast<size_t>(k)] == "intercept" ? 0 : static_cast<size_t>(at - indep.begin());
        table[static_cast<size_t>(own[static_cast<size_t>(k)]) * static_cast<size_t>(ni) + col] = static_cast<float>(b[k]);
    }
    FILE* f = savefp;
    std::fprintf(f, "# Dependent variables:    ");
    for (int m = 1; m <= J; ++m) std::fprintf(f, "%s  ", fit.depnames[static_cast<size_t>(m)].c_str());
    std::fprintf(f, "\n# Independent variables:  ");
    for (const std::string& s : indep) std::fprintf(f, "%s  ", s.c_str());
    std::fprintf(f, "\n# Variable Name         Rho      Indep-Parameters... Period[T]-Error\n");
    char date[KDATE_TEXTLEN];
    KDate(rdates[1]).format(date, '4');
    std::fprintf(f, "%d %d %s\n", J, ni + 1, date);
    for (int m = 1; m <= J; ++m) {
        const std::string& name = fit.depnames[static_cast<size_t>(m)];
        std::vector<char> stem(name.size() + 1);
        const int number = splitnum(name.c_str(), stem.data());
        std::fprintf(f, "%s %d ", stem.data(), number);
        std::fprintf(f, " %c %d\n", 'a', ni + 1);
        for (int i = 1; i <= ni + 1; ++i) std::fprintf(f, " %d", i);
        std::fprintf(f, "\n%9.5f ", m == 1 ? 0.0 : rho[m - 1]);
        for (int i = 0; i < ni; ++i)
            std::fprintf(f, "%15.10f ", static_cast<double>(table[static_cast<size_t>(m) * static_cast<size_t>(ni) + static_cast<size_t>(i)]));
        // The constant of the last fit period, the same value from which predictlogit starts its
        // decay. Alternative 1 has no constant and gets 0.
        std::fprintf(f, "%15.10f ", m == 1 ? 0.0 : A[fit.T][m - 1]);
        std::fprintf(f, "\n");
    }
    std::fprintf(f, "\n");
}
}  // namespace

// Turns H into the covariance matrix, fills the calibration fields of fit and then prints.
// logitdata must already hold the data of the estimate, and its H must point to the H passed here,
// because logitgrad writes the information matrix through that pointer.
int logitreport(LogitFit& fit, Vector<double>& b, Vector<double>& grad, Matrix<double>& H, Vector<int>& eqstart,
                Matrix<double>& X) {
    const int J = fit.J, K = fit.K, T = fit.T;
    LogitData& d = logitdata;

    // The information matrix at the estimate, inverted in place.
    H.resize(K, K);
    H.fill(0.0);
    // H must have its rows before this call, or logitgrad would skip the information matrix. The
    // gradient is recomputed as a by-product.
    logitgrad(b, grad, d);
    H.invert();
    Matrix<double>& V = H;
    fpecheck("mid logit 7", -1);
    const std::vector<int> own = owners(eqstart, J, K);

    // The calibration storage exists whether or not the calibration runs.
    fpecheck("before broyden", -1);
    Vector<double>& c = fit.c;
    Vector<double>& rho = fit.rho;
    Vector<double>& mu = fit.mu;
    Matrix<double>& A = fit.A;
    c.resize(J - 1, 1);
    rho.resize(J - 1, 1);
    mu.resize(J - 1, 1);
    // predictlogit reads row T of A even without calibration, so the matrix needs its full size
    // and zeros.
    A.resize(T, J - 1);
    c.fill(0.0);
    rho.fill(0.0);
    mu.fill(0.0);
    A.fill(0.0);
    // logitdata only borrows these: fit and b must outlive every later use of it, including the
    // read of b in predictlogit.
    d.c = &c;
    d.b = &b;
    d.rho = &rho;
    d.mu = &mu;
    d.A = &A;
    d.vecfunc = &logitadj;
    if (rhoadjflag == 1) {
        for (int t = 1; t <= T; ++t) {
            // logitadj finds its row of X and Y through d.obs, so this has to be set before the
            // solver runs.
            d.obs = t;
            // Each period starts again from zero, so its solution does not depend on where the
            // previous period's search ended.
            c.fill(0.0);
            int check = 0;
            // A solver that stops short keeps the last point it reached.
            broydn(c, &check, &logitadj, d);
            double* a = A.rowptr(t);
            for (int m = 1; m < J; ++m) a[m - 1] = c[m];
        }
        // Needs every row of A, hence only after the loop.
        constantsar(A, rho, T, J);
    }

    // The report.
    printtitleline();
    rprintf("Multinomial Logit Model.\n");
    rprintf("Iterations of quasi-Newton optimization routine:  %d\n", fit.iterations);
    rprintf("Log-likelihood: = %f\n", fit.fret);
    rprintf("Start date:\t\t%8.3f\n", static_cast<double>(rdates[0]));
    rprintf("Middle date:\t%8.3f\n", static_cast<double>(rdates[1]));
    rprintf("End date:\t\t%8.3f\n", static_cast<double>(rdates[2]));
    rprintf("Degrees of Freedom:  %d\n", T * J - K);
    rprintf("----------------------------\n");
    rprintf("Variable Name              Parameter         Std. Dev.        t-Statistics           Mu            Rho      \n");
    regresults["ncoef"] = static_cast<float>(K);
    regresults["logl"] = static_cast<float>(fit.fret);
    for (int k = 1; k <= K; ++k) {
        const int m = own[static_cast<size_t>(k)];
        // True on the first coefficient of each alternative, which prints the heading and later
        // carries the alternative's single mu and rho.
        const bool firstofalt = eqstart[m] == k;
        if (firstofalt) rprintf("Dependent Variable: %s\n", fit.depnames[static_cast<size_t>(m)].c_str());
        // The coefficient's own standard deviation from the inverse
        // information matrix, and its t-statistic.
        const double sd = safesqrt(V[k][k]);
        // Printed labels count from 0 but the keys in the results map from 1: the first
        // coefficient is a0 here and beta1 there.
        rprintf("%c%d", 'a', k - 1);
        rprintf(" %-15s", fit.coefnames[static_cast<size_t>(k)].c_str());
        rprintf("\t%15.10f", b[k]);
        rprintf("\t%15.10f", sd);
        rprintf("\t%15.10f", b[k] / sd);
        regresults["beta" + std::to_string(k)] = static_cast<float>(b[k]);
        if (firstofalt) rprintf("\t%9.5f \t%9.5f", mu[m - 1], rho[m - 1]);
        rprintf("\n");
    }
    rprintf("\n");
    fpecheck("before vcprint", -1);
    // V is still the plain covariance here; printeffects multiplies it into new matrices.
    if (cmtype == 1) {
        V.print("Variance-Covariance Matrix of Regression Coefficients", 15, 10);
        printeffects(fit, b, V, own, X);
    }
    if (saveflag == 'y' && savefp) savefileblock(fit, b, own, A, rho);
    fpecheck("before predictlogit", -1);
    return 0;
}
