// Prediction from a swept moment matrix: fitted values and residual statistics
// of the fit period, the test or forecast period with lagged dependent
// variables simulated dynamically, the stored series and the hat values.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "regression/chow.h"
#include "regression/constraints.h"
#include "regression/regkernels.h"
#include "regression/regress.h"
#include "series/missing.h"
#include "series/workspace.h"

void lagdep(std::vector<int>& lags, const std::string* names, int n) {
    lags.assign(static_cast<size_t>(n) + 1, 0);
    const std::string& dep = names[0];
    for (int i = 1; i <= n; ++i) {
        const std::string& nm = names[i];
        size_t b = nm.find('[');
        if (b == std::string::npos || nm.compare(0, b, dep) != 0 || b != dep.size()) continue;
        int lag = 0;
        for (size_t j = b + 1; j < nm.size() && nm[j] >= '0' && nm[j] <= '9'; ++j) {
            lag = lag * 10 + (nm[j] - '0');
            if (lag > WORKLEN) break;
        }
        lags[i] = lag;
    }
}

void leverage(const Moments& m, const DataRows& data, int n, int row, int index, int number, int start, int nfit) {
    std::vector<float> lever(WORKLEN, 0.0f);
    std::vector<const float*> x(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) x[k] = data[row + 1 + k].data();
    // h_t = x_t' C x_t with C the swept block of the coefficients.
    reghat(m[index] + index, static_cast<size_t>(m.dim()), x.data(), n, nfit, lever.data() + start);
    wssetfreq(curfreq);
    wsaddser(numname("lever", number).c_str(), lever.data());
}

int predictreg(DataRows& data, Moments& m, std::vector<double>& means, int n, NameTable& names, int ncov, int nfit,
               int nall, std::vector<float>& sigma, float* residrow, int row, int index, int d, int e, int number,
               std::vector<double>& pssr, int intercept) {
    (void)intercept;
    int start = obsno(rdates[0]);
    if (hlmode == 'y') ++start;
    const size_t len = std::max<size_t>(WORKLEN, static_cast<size_t>(start) + static_cast<size_t>(nall) + 1);
    std::vector<float> fitted(len, MISSING), bpred(len, MISSING), predp1(len, 0.0f), resid(len, 0.0f);

    std::vector<double> b(static_cast<size_t>(n) + 1, 0.0);
    std::vector<const float*> x(static_cast<size_t>(n) + 1);
    for (int k = 1; k <= n; ++k) {
        b[k] = m[index + k - 1][0];
        x[k] = data[row + k].data();
    }
    const float* y = data[row].data();

    std::vector<int> lags;
    lagdep(lags, &names[row], n);
    maxlagvar = 0;
    for (int k = 1; k <= n; ++k)
        if (lags[k] >= 1) maxlagvar = k;

    // The fit period.
    double ssr = 0, sape = 0, sdd = 0, eprev = 0;
    fpecheck("before predic", -1);
    std::vector<double> fit(static_cast<size_t>(std::max(nfit, 0)));
    regfitted(b.data(), x.data(), n, nfit, fit.data());
    for (int t = 0; t < nfit; ++t) {
        const double yh = fit[static_cast<size_t>(t)];
        fitted[start + t] = static_cast<float>(yh);
        const double err = yh - y[t];
        ssr += err * err;
        resid[start + t] = static_cast<float>(err);
        residrow[t] = static_cast<float>(err);
        if (std::fabs(static_cast<double>(y[t])) > 0) sape += std::fabs(err / y[t]);
        if (t > 0) sdd += (err - eprev) * (err - eprev);
        eprev = err;
    }
    if (chowtable.size > 0) chowrecord(ssr, n, nfit, {chowequation(&names[row], n)});

    // The test or forecast period: a lagged dependent variable takes the
    // prediction once its lag reaches into the period. The fit period was
    // checked for missing values, these observations were not: a prediction
    // that needs a missing value (or a missing earlier prediction) is missing,
    // not the sum of the terms that happen to be there.
    for (int t = nfit; t < nall; ++t) {
        double yh = 0;
        bool gone = false;
        for (int k = 1; k <= n; ++k) {
            const int lag = lags[k];
            const float xv = (lag > 0 && t - nfit >= lag) ? fitted[start + t - lag] : x[k][t];
            if (ismissing(xv)) {
                gone = true;
                break;
            }
            yh += b[k] * xv;
        }
        fitted[start + t] = gone ? MISSING : static_cast<float>(yh);
    }
    // The base prediction: the same simulation from the first observation.
    if (maxlagvar > 0) {
        for (int t = 0; t < nall; ++t) {
            double yh = 0;
            bool gone = false;
            for (int k = 1; k <= n; ++k) {
                const int lag = lags[k];
                const float xv = (lag > 0 && t >= lag) ? bpred[start + t - lag] : x[k][t];
                if (ismissing(xv)) {
                    gone = true;
                    break;
                }
                yh += b[k] * xv;
            }
            bpred[start + t] = gone ? MISSING : static_cast<float>(yh);
        }
    }
    fpecheck("after predic", -1);

    float seetest = 0, mapetest = 0;
    if (forecastmode == 0 && nall > nfit) {
        // Over the observations that have both a prediction and an actual
        // value: the test period was never checked for missing values, and a
        // missing actual taken as a number is an error as large as the
        // prediction, divided by 0.000001 in the MAPE.
        double s2 = 0, sa = 0;
        int counted = 0;
        for (int t = nfit; t < nall; ++t) {
            if (ismissing(fitted[start + t]) || ismissing(y[t])) continue;
            const double dd = y[t] - static_cast<double>(fitted[start + t]);
            s2 += dd * dd;
            if (y[t] != 0.0f) sa += std::fabs(dd / y[t]);
            ++counted;
        }
        if (counted > 0) {
            seetest = static_cast<float>(std::sqrt(s2 / counted));
            mapetest = static_cast<float>(sa / counted);
        }
    }

    const float dw = ssr > 0 ? static_cast<float>(sdd / ssr) : 2.0f;
    regrho = 1.0f - 0.5f * dw;
    const float mape = static_cast<float>(sape / nfit);
    const double rho = regrho;

    // The prediction corrected by rho times the previous residual.
    {
        double s1 = 0, ep = 0;
        for (int t = 0; t < nfit; ++t) {
            const double f = fitted[start + t];
            const double err = f - y[t];
            const double u = err - rho * ep;
            s1 += u * u;
            predp1[start + t] = static_cast<float>(f - rho * ep);
            ep = err;
        }
        fpecheck("after prediction with rhoadj.", -1);
        const float seep1 = static_cast<float>(std::sqrt(s1 / nfit));
        const float jb = normalityflag != 'n' ? jarquebera(nfit, residrow) : 0.0f;

        fpecheck("before printreg", -1);
        printreg(m, means, names, pssr, n, nfit, nall, sigma, dw, mape, ssr, seetest, mapetest, seep1, row, index,
                 d, e, number, maxlagvar, jb);
        fpecheck("after printreg.", -1);
    }

    wssetfreq(curfreq);
    if (hlmode != 'y') {
        const int freq = curfreq;
        wsaddser(numname("resid", number).c_str(), resid.data());
        wssetfreq(freq);
        wsaddser(numname("predic", number).c_str(), fitted.data());
        wssetfreq(freq);
        wsaddser(numname("predp1", number).c_str(), predp1.data());
        wssetfreq(freq);
        wsaddser(numname("bpred", number).c_str(), bpred.data());
        if (zipflag == 'n') {
            fpecheck("before leverage", -1);
            curfreq = freq;
            leverage(m, data, n, row, index, number, start, nfit);
            fpecheck("after leverage.", -1);
        }
        // depvar: the actual values, except beyond the fit period in forecast
        // mode, where the last fit residual decays by rho into the forecast.
        double err = nfit > 0 ? static_cast<double>(resid[start + nfit - 1]) : 0.0;
        for (int t = 0; t < nall; ++t) {
            if (t < nfit || forecastmode == 0) {
                fitted[start + t] = y[t];
            } else {
                err = rho * err;
                if (!(std::fabs(err) > 1e-6)) err = 0.0;
                if (!ismissing(fitted[start + t])) fitted[start + t] = static_cast<float>(fitted[start + t] - err);
            }
        }
        wssetfreq(freq);
        wsaddser(numname("depvar", number).c_str(), fitted.data());
        curfreq = freq;
    }

    if (zipflag != 'y' && cmtype == 1 && qpcons.count == 0 && nfit - ncov > 0) {
        const double s2 = ssr / (nfit - ncov);
        rprintf("Variance-Covariance Matrix of Regression Coefficients\n");
        rprintf("   ");
        for (int c = 0; c < ncov; ++c) rprintf(" %11d", index + c);
        rprintf("\n");
        for (int r = 0; r < ncov; ++r) {
            rprintf("%2d ", index + r);
            for (int c = 0; c < ncov; ++c) rprintflong(" %11.4e", s2 * m[index + r][index + c]);
            rprintf("\n");
        }
    }

    if (chowdue()) chowreport();
    return 0;
}
