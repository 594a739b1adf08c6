// The bj command. Each iteration linearises the innovations u(t) of the
// current point: their derivative with respect to b_i is -x_i(t) filtered by
// 1/mu(L), with respect to mu_j it is -u(t-j) filtered by 1/mu(L). The
// regression of u + (the derivatives times the current point) on the
// derivatives gives the Gauss-Newton point directly; the engine's moment
// matrix and sweep estimate it with the filtered constant as an ordinary
// regressor, since filtering leaves it no longer constant.
#include "regression/boxjenkins.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "regression/constraints.h"
#include "regression/reglimits.h"
#include "lang/savefiles.h"
#include "series/missing.h"

namespace {

// Puts the save and prediction switches back on every way out.
struct BjRestore {
    char save = saveflag;
    char predict = predictflag;
    ~BjRestore() {
        saveflag = save;
        predictflag = predict;
    }
};

double distance2(const std::vector<double>& a, const std::vector<double>& b) {
    double s = 0;
    for (size_t i = 1; i < a.size(); ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
    return s;
}

// Loads point E row r into b and mu.
void takepoint(BjState& s, int r) {
    const std::vector<double>& p = s.E[static_cast<size_t>(r)];
    for (int i = 1; i <= s.n; ++i) s.b[static_cast<size_t>(i)] = p[static_cast<size_t>(i)];
    for (int j = 1; j <= s.q; ++j) s.mu[static_cast<size_t>(j)] = p[static_cast<size_t>(s.n + j)];
}

void putcoefficients(const BjState& s, Moments& m) {
    for (int i = 1; i <= s.n; ++i) m[i][0] = s.b[static_cast<size_t>(i)];
    for (int j = 1; j <= s.q; ++j) m[s.n + j][0] = s.mu[static_cast<size_t>(j)];
}
}  // namespace

double bjresiduals(BjState& s, double limit) {
    const int n = s.n, q = s.q;
    const float* y = s.D[0].data();
    float* e = s.D[static_cast<size_t>(n) + 1].data();
    float* u = s.D[static_cast<size_t>(n) + 2].data();
    double S = 0;
    for (int t = 0; t < s.nfit; ++t) {
        double et = y[t];
        for (int i = 1; i <= n; ++i)
            et -= s.b[static_cast<size_t>(i)] * s.D[static_cast<size_t>(i)][static_cast<size_t>(t)];
        double ut = et;
        for (int j = 1; j <= std::min(q, t); ++j) ut -= s.mu[static_cast<size_t>(j)] * u[t - j];
        e[t] = static_cast<float>(et);
        u[t] = static_cast<float>(ut);
        S += ut * ut;
        if (S > limit) break;
    }
    return S;
}

void bjfilter(BjState& s, DataRows& data) {
    const int n = s.n, q = s.q;
    const float* u = s.D[static_cast<size_t>(n) + 2].data();
    for (int i = 1; i <= n; ++i) {
        const float* x = s.D[static_cast<size_t>(i)].data();
        float* f = data[static_cast<size_t>(i)].data();
        for (int t = 0; t < s.nfit; ++t) {
            double v = x[t];
            for (int k = 1; k <= std::min(q, t); ++k) v -= s.mu[static_cast<size_t>(k)] * f[t - k];
            f[t] = static_cast<float>(v);
        }
    }
    for (int j = 1; j <= q; ++j) {
        float* z = data[static_cast<size_t>(n + j)].data();
        for (int t = 0; t < s.nfit; ++t) {
            double v = t >= j ? static_cast<double>(u[t - j]) : 0.0;
            for (int k = 1; k <= std::min(q, t); ++k) v -= s.mu[static_cast<size_t>(k)] * z[t - k];
            z[t] = static_cast<float>(v);
        }
    }
}

void bjdepvar(BjState& s, DataRows& data) {
    const int n = s.n, q = s.q;
    const float* u = s.D[static_cast<size_t>(n) + 2].data();
    float* ys = data[0].data();
    for (int t = 0; t < s.nfit; ++t) {
        double v = u[t];
        for (int i = 1; i <= n; ++i)
            v += s.b[static_cast<size_t>(i)] * data[static_cast<size_t>(i)][static_cast<size_t>(t)];
        for (int j = 1; j <= q; ++j)
            v += s.mu[static_cast<size_t>(j)] * data[static_cast<size_t>(n + j)][static_cast<size_t>(t)];
        ys[t] = static_cast<float>(v);
    }
}

void bjstep(BjState& s, double step, const Moments& m, double& change, int iteration) {
    const int n = s.n, K = s.n + s.q;
    std::vector<double>& trial = s.E[0];
    const std::vector<double>& last = s.E[1];
    for (int i = 1; i <= K; ++i)
        trial[static_cast<size_t>(i)] = (1.0 - step) * last[static_cast<size_t>(i)] + step * m[i][0];
    change = 0;
    for (int j = 1; j <= s.q; ++j)
        change = std::max(change, std::fabs(trial[static_cast<size_t>(n + j)] - last[static_cast<size_t>(n + j)]));
    // A step that heads back towards the point before the last one swings
    // around the minimum: take half of it.
    if (iteration >= 4 && distance2(trial, s.E[2]) < distance2(trial, last)) {
        for (int i = 1; i <= K; ++i)
            trial[static_cast<size_t>(i)] = 0.5 * (trial[static_cast<size_t>(i)] + last[static_cast<size_t>(i)]);
        rprintf("\nAveraging.\n");
    }
    takepoint(s, 0);
}

int bjfinal(BjState& s, Moments& m, std::vector<double>& means, NameTable& names, std::vector<float>& sigma,
            const std::vector<double>& pssr) {
    const int n = s.n, q = s.q, K = n + q, nfit = s.nfit, nall = s.nall;
    bjresiduals(s, std::numeric_limits<double>::infinity());
    // The variable of mu_j in the table is the innovation j periods back (0
    // before the first): its mean and deviation over the fit period.
    for (int j = 1; j <= q; ++j) {
        double sum = 0, sumsq = 0;
        for (int t = j; t < nfit; ++t) {
            const double v = s.D[static_cast<size_t>(n) + 2][static_cast<size_t>(t - j)];
            sum += v;
            sumsq += v * v;
        }
        const double mean = sum / nfit;
        means[static_cast<size_t>(n + j)] = mean;
        sigma[static_cast<size_t>(n + j)] = static_cast<float>(std::sqrt(std::max(0.0, sumsq / nfit - mean * mean)));
    }
    const int start = obsno(rdates[0]);
    const size_t len = std::max<size_t>(WORKLEN, static_cast<size_t>(start) + static_cast<size_t>(nall) + 1);
    std::vector<float> predic(len, MISSING), depvar(len, MISSING), resid(len, 0.0f);
    const float* y = s.D[0].data();
    std::vector<double> u(static_cast<size_t>(nall) + 1, 0.0);

    double ssr = 0, sape = 0, sdd = 0;
    for (int t = 0; t < nfit; ++t) {
        u[static_cast<size_t>(t)] = s.D[static_cast<size_t>(n) + 2][static_cast<size_t>(t)];
        const double ut = u[static_cast<size_t>(t)];
        depvar[static_cast<size_t>(start + t)] = y[t];
        predic[static_cast<size_t>(start + t)] = static_cast<float>(y[t] - ut);
        ssr += ut * ut;
        // The MAPE of the table is the mean of |error / actual|.
        if (y[t] != 0.0f) sape += std::fabs(ut / y[t]);
        if (t > 0) sdd += (ut - u[static_cast<size_t>(t) - 1]) * (ut - u[static_cast<size_t>(t) - 1]);
    }

    std::vector<int> lags;
    lagdep(lags, names.data(), n);
    int lagpos = 0;
    for (int i = 1; i <= n; ++i)
        if (lags[static_cast<size_t>(i)] == 1) lagpos = i;

    // Beyond the fit period the innovations are 0; a lagged dependent
    // variable takes the prediction once its lag reaches into the period.
    // These observations were never checked for missing values: a prediction
    // that needs a missing value (or a missing earlier prediction) is
    // missing, and the test statistics count only the observations that have
    // both a prediction and an actual value.
    double sstest = 0, mapetest = 0;
    int counted = 0;
    for (int t = nfit; t < nall; ++t) {
        double p = 0;
        bool gone = false;
        for (int i = 1; i <= n; ++i) {
            const int lag = lags[static_cast<size_t>(i)];
            const float xv = (lag > 0 && t - nfit >= lag) ? predic[static_cast<size_t>(start + t - lag)]
                                                          : s.D[static_cast<size_t>(i)][static_cast<size_t>(t)];
            if (ismissing(xv)) {
                gone = true;
                break;
            }
            p += s.b[static_cast<size_t>(i)] * static_cast<double>(xv);
        }
        for (int j = 1; j <= q && j <= t; ++j) p += s.mu[static_cast<size_t>(j)] * u[static_cast<size_t>(t - j)];
        predic[static_cast<size_t>(start + t)] = gone ? MISSING : static_cast<float>(p);
        if (forecastmode == 0) {
            if (!gone && !ismissing(y[t])) {
                const double d = y[t] - p;
                sstest += d * d;
                if (y[t] != 0.0f) mapetest += std::fabs(d / y[t]);
                ++counted;
            }
            depvar[static_cast<size_t>(start + t)] = y[t];
        } else {
            depvar[static_cast<size_t>(start + t)] = predic[static_cast<size_t>(start + t)];
        }
    }
    float seetest = 0, mapet = 0;
    if (forecastmode == 0 && counted > 0) {
        seetest = static_cast<float>(std::sqrt(sstest / counted));
        mapet = static_cast<float>(mapetest / counted);
    }
    const float dw = ssr > 0 ? static_cast<float>(sdd / ssr) : 0.0f;
    const float mape = static_cast<float>(sape / nfit);
    m[0][0] = ssr;

    for (int t = 0; t < nall; ++t) {
        const float a = depvar[static_cast<size_t>(start + t)], f = predic[static_cast<size_t>(start + t)];
        resid[static_cast<size_t>(start + t)] = ismissing(a) || ismissing(f) ? MISSING : a - f;
    }
    const int freq = curfreq;
    wssetfreq(freq);
    wsaddser("predic", predic.data());
    wssetfreq(freq);
    wsaddser("depvar", depvar.data());
    wssetfreq(freq);
    wsaddser((names[0] + "_mu").c_str(), resid.data());
    wssetfreq(freq);
    wsaddser("resid", resid.data());
    curfreq = freq;

    printreg(m, means, names, pssr, K, nfit, nall, sigma, dw, mape, ssr, seetest, mapet, 0.0f, 0, 1, 1, K, 0, lagpos,
             0.0f);
    return 0;
}

CmdStatus bjcmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = fpof(src);
    // The fit and its moving-average steps go through the moment matrix with
    // no quadratic programme: a table that looked constrained while it was
    // not would mislead. The constraints go, as every regression command
    // consumes them.
    if (qpcons.count != 0) {
        ConsClearer dropped;
        rprintf("\nError:  in bj command, hard constraints (qpcon) cannot be used; they are dropped.\n");
        return CMD_ERR;
    }
    char tok[80];
    if (gettoken(tok, fp, 0, 78) != TK_NUMBER) {
        rprintf("\n The bj format is \nbj q y = x1, x2, ... \nwhere q is the order of the moving average error term.");
        return CMD_ERR;
    }
    const double qv = std::strtod(tok, nullptr);
    RegRange range;
    if (!regrange("bj", range)) return CMD_ERR;
    const int nfit = range.nfit(), nall = range.nall();
    if (!(qv >= 0 && qv < nfit) || qv != std::floor(qv)) {
        rprintf(
            "\nError:  in bj command, the order of the moving average must be a whole number below %d, the "
            "observations of the fit.\n",
            nfit);
        return CMD_ERR;
    }
    BjRestore restore;
    BjState s;
    s.q = static_cast<int>(qv);
    s.nfit = nfit;
    s.nall = nall;

    DataRows data;
    NameTable names;
    int n = 0, intercept = 0;
    int status = xmatrix(data, src, names, n, intercept, range.first, range.last, nall);
    if (status != 0) return status;
    s.n = n;
    const int q = s.q, K = n + q;

    // The least-squares start, with its table and series; nothing for the save file.
    Moments m;
    std::vector<double> means, pssr(static_cast<size_t>(K) + 1, 0.0);
    std::vector<float> sigma;
    if (xpx(data, m, means, n, intercept, nfit, sigma) != 0) return CMD_ERR;
    saveflag = 'n';
    status = xpxinv(data, m, means, n, names, nfit, nall, intercept, sigma, data[static_cast<size_t>(n) + 1].data(), 1,
                    pssr);
    saveflag = restore.save;
    if (status != 0) return CMD_ERR;
    // The table of the final estimate shows the means and deviations of the
    // equation's own variables (those of the MA terms come with it).
    std::vector<double> tmeans(static_cast<size_t>(K) + 1, 0.0);
    std::vector<float> tsigma(static_cast<size_t>(K) + 1, 0.0f);
    std::copy(means.begin(), means.begin() + n + 1, tmeans.begin());
    std::copy(sigma.begin(), sigma.begin() + n + 1, tsigma.begin());

    s.b.assign(static_cast<size_t>(n) + 1, 0.0);
    s.mu.assign(static_cast<size_t>(q) + 1, 0.0);
    s.mu[0] = 1.0;
    for (int i = 1; i <= n; ++i) s.b[static_cast<size_t>(i)] = m[i][0];
    s.E.assign(3, std::vector<double>(static_cast<size_t>(K) + 1, 0.0));
    for (int r = 0; r < 2; ++r)
        for (int i = 1; i <= n; ++i) s.E[static_cast<size_t>(r)][static_cast<size_t>(i)] = s.b[static_cast<size_t>(i)];
    try {
        s.D.assign(static_cast<size_t>(n) + 3, std::vector<float>(static_cast<size_t>(nall) + 1, 0.0f));
    } catch (const std::bad_alloc&) {
        rprintf("\nProblem too big for BJ\n");
        return CMD_ERR;
    }
    for (int i = 0; i <= n; ++i) s.D[static_cast<size_t>(i)] = data[static_cast<size_t>(i)];
    names.resize(static_cast<size_t>(K) + 2);
    for (int j = 1; j <= q; ++j) names[static_cast<size_t>(n + j)] = kformat("%s_mu[%d]", names[0].c_str(), j);
    names[static_cast<size_t>(K) + 1] = names[0] + "_mu";

    // The pseudo-regression: row 0 the pseudo-dependent variable, rows 1..K the
    // derivatives, row K + 1 its residuals.
    DataRows pseudo(static_cast<size_t>(K) + 2, std::vector<float>(static_cast<size_t>(nall) + 1, 0.0f));
    std::vector<double> pmeans;
    std::vector<float> psigma;
    bool done = false;
    for (int iteration = 1; iteration <= BJ_MAXITER && !done; ++iteration) {
        const double S = bjresiduals(s, std::numeric_limits<double>::infinity());
        bjfilter(s, pseudo);
        bjdepvar(s, pseudo);
        if (xpx(pseudo, m, pmeans, K, 0, nfit, psigma) != 0) return CMD_ERR;
        std::fill(pssr.begin(), pssr.end(), 0.0);
        predictflag = 'n';
        status = xpxinv(pseudo, m, pmeans, K, names, nfit, nall, 0, psigma, pseudo[static_cast<size_t>(K) + 1].data(),
                        1, pssr);
        predictflag = restore.predict;
        if (status != 0) return CMD_ERR;

        // The step search: the full Gauss-Newton step, halved while it does not
        // lower the sum of squares. A trial that only rounds the sum up counts
        // as no worse (a point already at the minimum).
        const double S0 = S;
        const double accept = S0 + 1e-12 * S0;
        double step = 1.0, change = 0.0;
        for (;;) {
            bjstep(s, step, m, change, iteration);
            const double St = bjresiduals(s, step > 0.01 ? accept : std::numeric_limits<double>::infinity());
            if (St <= accept) break;
            step *= 0.5;
            if (step < 0.005) break;
        }
        if (step < 0.01) {
            rprintf("Iterations = %d. Cornered.\n", iteration);
            takepoint(s, 1);
            putcoefficients(s, m);
            done = true;
            break;
        }
        s.E[2] = s.E[1];
        s.E[1] = s.E[0];
        if (change < 0.001) {
            rprintf("Iterations = %d. Converged.\n", iteration);
            putcoefficients(s, m);
            done = true;
        }
    }
    if (!done) {
        rprintf("BJ proceedure failed to converge in %d iterations.\n", BJ_MAXITER);
        rprintf("Try a different specification.\n");
        return CMD_ERR;
    }
    return bjfinal(s, m, tmeans, names, tsigma, pssr);
}
