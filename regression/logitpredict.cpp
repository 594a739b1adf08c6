// The series of one alternative of a converged logit estimate: fitted and
// test-period shares, residuals, the rho-corrected and the dynamic prediction,
// and depvar, which in forecast mode carries the forecast with the calibrated
// constants decaying by their rho.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "regression/chow.h"
#include "regression/logit.h"
#include "regression/regress.h"
#include "series/missing.h"
#include "series/workspace.h"

int predictlogit(const LogitSeries& s, const LogitFit& fit, int n, float* rbuf) {
    fpecheck("at top of predictlogit", -1);
    const LogitData& d = logitdata;
    const int J = fit.J, K = fit.K, T = fit.T, nall = fit.nall;
    const Matrix<double>& X = *d.X;
    const double* b = d.b->data;
    const Vector<int>& eqstart = *d.eqstart;
    const int row = s.start[static_cast<size_t>(n) - 1];
    const int nvars = s.nvars[static_cast<size_t>(n) - 1];
    const float* y = s.rows[static_cast<size_t>(row)].data();

    const int start = obsno(rdates[0]);
    const size_t len = std::max<size_t>(WORKLEN + 1, static_cast<size_t>(start) + static_cast<size_t>(nall) + 1);
    std::vector<float> store;
    try {
        store.assign(4 * len, 0.0f);
    } catch (const std::bad_alloc&) {
        rprintf("\nNot enough space.\n");
        return -1;
    }
    float* fitted = store.data();
    float* dyn = fitted + len;
    float* predp1 = dyn + len;
    float* resid = predp1 + len;
    std::fill(fitted, fitted + len, MISSING);
    std::fill(dyn, dyn + len, MISSING);

    std::vector<int> lags;
    lagdep(lags, &s.names[static_cast<size_t>(row)], nvars);
    maxlagvar = 0;
    for (int p = 1; p <= nvars; ++p)
        if (lags[static_cast<size_t>(p)] >= 1) maxlagvar = p;
    fpecheck("mid predictlogit 1", -1);

    // Alternative r's coefficients and the lag of each position. The lags
    // found in alternative n's list apply at the same positions of every
    // alternative.
    std::vector<int> lo(static_cast<size_t>(J) + 1, 1), hi(static_cast<size_t>(J) + 1, 0);
    for (int r = 2; r <= J; ++r) {
        lo[static_cast<size_t>(r)] = eqstart.data[r - 1];
        hi[static_cast<size_t>(r)] = r < J ? eqstart.data[r] - 1 : K;
    }
    std::vector<double> v(static_cast<size_t>(J) + 1);
    // The share of alternative n at observation t; B: the buffer that the lag
    // rule reads (none for the fit period); add: what the utilities of
    // alternatives 2..J receive beyond b'x, or none.
    auto share = [&](int t, const float* B, const double* add) {
        const double* x = X.rowptr(t + 1);
        v[1] = 0.0;
        double M = 0.0;
        for (int r = 2; r <= J; ++r) {
            double sum = 0.0;
            for (int k = lo[static_cast<size_t>(r)]; k <= hi[static_cast<size_t>(r)]; ++k) {
                const int p = k - lo[static_cast<size_t>(r)] + 1;
                const int L = B && p <= nvars ? lags[static_cast<size_t>(p)] : 0;
                const double val = (L >= 1 && t - T >= L) ? static_cast<double>(B[start + t - L]) : x[k - 1];
                sum += b[k - 1] * val;
            }
            v[static_cast<size_t>(r)] = sum;
            M = std::max(M, sum);
        }
        if (add)
            for (int r = 2; r <= J; ++r) v[static_cast<size_t>(r)] += add[r];
        double tot = 0.0, pn = 0.0;
        for (int r = 1; r <= J; ++r) {
            const double e = logitexp(v[static_cast<size_t>(r)] - M);
            tot += e;
            if (r == n) pn = e;
        }
        return pn / tot;
    };

    // The fit period.
    double ssr = 0.0, sdd = 0.0, eprev = 0.0;
    for (int t = 0; t < T; ++t) {
        const double yhat = share(t, nullptr, nullptr);
        fitted[start + t] = static_cast<float>(yhat);
        const double e = yhat - y[t];
        ssr += e * e;
        resid[start + t] = static_cast<float>(e);
        rbuf[t] = static_cast<float>(e);
        if (t > 0) sdd += (e - eprev) * (e - eprev);
        eprev = e;
    }
    // The test period: a lagged dependent variable takes the prediction once
    // its lag reaches into the period.
    for (int t = T; t < nall; ++t) fitted[start + t] = static_cast<float>(share(t, fitted, nullptr));
    if (maxlagvar > 0)
        for (int t = 0; t < nall; ++t) dyn[start + t] = static_cast<float>(share(t, dyn, nullptr));
    fpecheck("mid predictlogit 4", -1);

    const double dw = ssr > 0 ? sdd / ssr : 2.0;
    regrho = static_cast<float>(1.0 - 0.5 * dw);

    fpecheck("before predic", -1);
    eprev = 0.0;
    for (int t = 0; t < T; ++t) {
        const double f = fitted[start + t];
        const double e = f - y[t];
        predp1[start + t] = static_cast<float>(f - regrho * eprev);
        eprev = e;
    }
    fpecheck("after predic", -1);
    if (normalityflag != 'n') jarquebera(T, rbuf);
    fpecheck("before printreg", -1);
    fpecheck("after printreg.", -1);

    const int freq = curfreq;
    wssetfreq(freq);
    wsaddser(numname("resid", n).c_str(), resid);
    wssetfreq(freq);
    wsaddser(numname("predic", n).c_str(), fitted);
    wssetfreq(freq);
    wsaddser(numname("predp1", n).c_str(), predp1);
    wssetfreq(freq);
    wsaddser(numname("bpred", n).c_str(), dyn);

    fpecheck("before leverage", -1);
    // depvar: the actual shares, except beyond the fit period in forecast
    // mode, where the forecast feeds its own later periods and, with the
    // calibration, the last calibrated constants decay by their rho.
    logitdata.obs = T;
    std::vector<double> cT(static_cast<size_t>(J) + 1, 0.0), add(static_cast<size_t>(J) + 1, 0.0);
    for (int r = 2; r <= J; ++r) cT[static_cast<size_t>(r)] = fit.A.rowptr(T)[r - 2];
    for (int t = 0; t < nall; ++t) {
        if (forecastmode != 0 && t >= T) {
            const double* extra = nullptr;
            if (rhoadjflag == 1) {
                const int h = t - T;
                for (int r = 2; r <= J; ++r) {
                    const double rho = fit.rho.data[r - 2], mu = fit.mu.data[r - 2];
                    add[static_cast<size_t>(r)] =
                        cT[static_cast<size_t>(r)] * std::pow(rho, h) + mu * (1.0 - std::pow(rho, h + 1)) / (1.0 - rho);
                }
                extra = add.data();
            }
            fitted[start + t] = static_cast<float>(share(t, fitted, extra));
        } else {
            fitted[start + t] = y[t];
        }
    }
    fpecheck("after prediction with rhoadj.", -1);
    wssetfreq(freq);
    wsaddser(numname("depvar", n).c_str(), fitted);
    curfreq = freq;
    return 0;
}
