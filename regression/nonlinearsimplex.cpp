// The nl command: non-linear least squares by the Nelder-Mead simplex, with a
// fresh simplex built around the best vertex whenever the old one has shrunk
// below the tolerances; the search ends when no neighbour of that vertex is
// lower. Afterwards the fitted series, the results and the save-file lines.
#include <cmath>
#include <ctime>
#include <vector>

#include "lang/options.h"
#include "lang/output.h"
#include "platform/host.h"
#include "regression/nonlinear.h"
#include "regression/regress.h"
#include "series/missing.h"
#include "series/safemath.h"
#include "lang/savefiles.h"
#include "series/workspace.h"

namespace {

constexpr int MAXV = NL_MAXPARAM + 1;

struct Simplex {
    float p[MAXV][NL_MAXPARAM] = {};
    float y[MAXV] = {};
    int n = 0;
};

int minindex(const float* y, int count) {
    int k = 0;
    for (int i = 1; i < count; ++i)
        if (y[i] < y[k]) k = i;
    return k;
}
int maxindex(const float* y, int count) {
    int k = 0;
    for (int i = 1; i < count; ++i)
        if (y[i] > y[k]) k = i;
    return k;
}

// A simplex around vertex k, each neighbour on the lower side of the start
// in its coordinate. 1 when the centre is lowest (evaluated last, so the
// fitted and target series belong to it), 0 when a neighbour is lower, -1
// after a failed evaluation.
int freshstart(Simplex& s, const float* step, int k, NlModel& m) {
    const int n = s.n;
    float centre[NL_MAXPARAM];
    for (int j = 0; j < n; ++j) centre[j] = s.p[k][j];
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j < n; ++j) s.p[i][j] = centre[j];
    s.y[0] = static_cast<float>(evaluate(m, s.p[0], m.fitted.data()));
    if (nlerror) return -1;
    for (int i = 0; i < n; ++i) {
        float* row = s.p[i + 1];
        row[i] = centre[i] + step[i];
        const float u = static_cast<float>(evaluate(m, row, m.fitted.data()));
        if (nlerror) return -1;
        row[i] = centre[i] - step[i];
        const float v = static_cast<float>(evaluate(m, row, m.fitted.data()));
        if (nlerror) return -1;
        s.y[i + 1] = v;
        if (u < v) {
            row[i] = centre[i] + step[i];
            s.y[i + 1] = u;
        }
    }
    if (minindex(s.y, n + 1) != 0) {
        rprintf("Fresh start.\n");
        return 0;
    }
    s.y[0] = static_cast<float>(evaluate(m, s.p[0], m.fitted.data()));
    return nlerror ? -1 : 1;
}

bool simplexdone(const float* best, const float* worst, const float* tol, int n) {
    for (int j = 0; j < n; ++j)
        if (std::fabs(best[j] - worst[j]) > tol[j]) return false;
    return true;
}

// An objective that falls without end drives the simplex outward until its
// floats overflow and the "best" point is garbage: stop long before that.
constexpr float RUNAWAY = 1e30f;
bool runaway(const Simplex& s) {
    for (int i = 0; i <= s.n; ++i)
        for (int j = 0; j < s.n; ++j)
            if (!(std::fabs(s.p[i][j]) < RUNAWAY)) return true;
    return false;
}

void replacevertex(Simplex& s, int k, const float* x, float value) {
    for (int j = 0; j < s.n; ++j) s.p[k][j] = x[j];
    s.y[k] = value;
}

}  // namespace

CmdStatus nlcmd(CmdSource* src, const CmdEntry&) {
    nlevals = 0;
    nlerror = 0;
    NlModel m;
    m.cmdname = "nl";
    std::vector<float> start, step;
    if (readnlcommand(m, src, NL_MAXPARAM, start, step) != 0) return CMD_ERR;
    const int n = m.n;
    // The tolerance is a distance: a negative step must not make it one that
    // no simplex can meet.
    float tol[NL_MAXPARAM];
    for (int j = 0; j < n; ++j) tol[j] = 0.1f * std::fabs(step[j]);

    InputStateGuard guard;
    m.reader = &guard.saved();

    Simplex s;
    s.n = n;
    for (int j = 0; j < n; ++j) s.p[0][j] = start[j];
    freshstart(s, step.data(), 0, m);
    if (m.verbose) {
        rprintf("Eval   Objective  Parameters\n");
        rprintf("Count  Function\n");
    }
    std::time_t t0 = std::time(nullptr);
    auto progress = [&](const float* x, float value) {
        printprogress(x, n, value);
        t0 = std::time(nullptr);
    };

    int best = 0;
    float cen[NL_MAXPARAM], r[NL_MAXPARAM], e[NL_MAXPARAM], k[NL_MAXPARAM];
    for (;;) {
        if (nlerror) {
            rprintf("Error encountered. Escaping\n");
            return CMD_ERR;
        }
        if (runaway(s)) {
            rprintf("\nError:  in nl command, the objective keeps falling: no minimum found.\n");
            return CMD_ERR;
        }
        best = minindex(s.y, n + 1);
        const int worst = maxindex(s.y, n + 1);
        const float ybest = s.y[best], yworst = s.y[worst];
        if (simplexdone(s.p[best], s.p[worst], tol, n)) {
            const int fresh = freshstart(s, step.data(), best, m);
            if (fresh < 0) continue;
            if (fresh == 1) {
                best = 0;
                break;
            }
        }

        fpecheck("before reflect", -1);
        for (int j = 0; j < n; ++j) {
            double sum = 0.0;
            for (int i = 0; i <= n; ++i)
                if (i != worst) sum += s.p[i][j];
            cen[j] = static_cast<float>(sum / n);
            r[j] = 2.0f * cen[j] - s.p[worst][j];
        }
        const float yr = static_cast<float>(evaluate(m, r, m.fitted.data()));
        if (yr < ybest) {
            fpecheck("before expand", -1);
            for (int j = 0; j < n; ++j) e[j] = 2.0f * r[j] - cen[j];
            const float ye = static_cast<float>(evaluate(m, e, m.fitted.data()));
            const bool tookexpand = ye < yr;
            if (tookexpand)
                replacevertex(s, worst, e, ye);
            else
                replacevertex(s, worst, r, yr);
            if (std::time(nullptr) - t0 >= 2 || (tookexpand && m.verbose))
                progress(s.p[worst], s.y[worst]);
        } else if (yr < yworst) {
            replacevertex(s, worst, r, yr);
        } else {
            fpecheck("before contract", -1);
            for (int j = 0; j < n; ++j) k[j] = 0.5f * (s.p[worst][j] + cen[j]);
            const float yk = static_cast<float>(evaluate(m, k, m.fitted.data()));
            if (yk < yworst) {
                replacevertex(s, worst, k, yk);
                if (yk < ybest && std::time(nullptr) - t0 >= 2) progress(k, yk);
            } else {
                fpecheck("before shrink", -1);
                for (int i = 0; i <= n; ++i) {
                    if (i != best)
                        for (int j = 0; j < n; ++j) s.p[i][j] = 0.5f * (s.p[i][j] + s.p[best][j]);
                }
                for (int i = 0; i <= n; ++i) s.y[i] = static_cast<float>(evaluate(m, s.p[i], m.fitted.data()));
            }
        }
        if (host().escapePressed()) {
            if (nlerror) continue;
            best = minindex(s.y, n + 1);
            break;
        }
    }

    // Results of the best vertex.
    const int first = m.first, last = m.last, T = m.fitcount();
    std::vector<float> rcoef(WORKLEN, 0.0f), resid(WORKLEN, 0.0f);
    clearregresults(regresults);
    for (int i = 0; i < n; ++i) {
        rcoef[i + 1] = s.p[best][i];
        rcoef[n + 1 + i] = 0.0f;
        regresults["beta" + std::to_string(i + 1)] = s.p[best][i];
    }
    const float see = static_cast<float>(safesqrt(s.y[best] / T));
    regsee = see;
    double sdd = 0.0, ssr = 0.0;
    for (int t = first; t <= last; ++t) {
        resid[t] = m.fitted[t] - m.target[t];
        ssr += static_cast<double>(resid[t]) * resid[t];
        if (t > first) {
            const double d = static_cast<double>(resid[t]) - resid[t - 1];
            sdd += d * d;
        }
    }
    // No residual at all: no autocorrelation to measure (as the regression table does).
    const float dw = ssr > 0 ? static_cast<float>(sdd / ssr) : 2.0f;
    const float rho = 1.0f - 0.5f * dw;
    rcoef[0] = static_cast<float>(n);
    rcoef[2 * n + 1] = see;
    rcoef[2 * n + 2] = 1.0f;
    rcoef[2 * n + 3] = rho;
    regresults["ncoef"] = static_cast<float>(n);
    regresults["see"] = see;
    regresults["rho"] = rho;
    regresults["dw"] = dw;
    wssetfreq(curfreq);
    wsaddser("depvar", m.target.data());
    wsaddser("predic", m.fitted.data());
    wsaddser("rcoef", rcoef.data());
    wsaddser("resid", resid.data());
    if (saveflag == 'y') {
        nlsave(m, rcoef.data());
        if (stochastic == 'y' && savefp) {
            std::fprintf(savefp, "rho %12.6f\n", static_cast<double>(rho));
            std::fprintf(savefp, "see %12.6f\n", static_cast<double>(see));
        }
    }
    float tvalues[NL_MAXPARAM];
    varcov(m, s.y[best], s.p[best], step.data(), tvalues);
    return CMD_OK;
}
