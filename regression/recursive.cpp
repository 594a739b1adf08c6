// The recursive command. The whole range is read once; a raw moment matrix of
// the current sample grows by one observation per step and is swept afresh,
// so each step costs one sweep rather than a new pass over the data.
#include "regression/recursive.h"

#include <algorithm>
#include <cmath>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "regression/constraints.h"
#include "regression/regress.h"
#include "regression/reglimits.h"
#include "series/missing.h"
#include "series/safemath.h"
#include "lang/savefiles.h"
#include "series/workspace.h"

void storevars(const std::vector<std::vector<float>>& paths, int n, const char* stem) {
    const int freq = curfreq;
    for (int i = 1; i <= n; ++i) {
        wssetfreq(freq);
        wsaddser(numname(stem, i).c_str(), paths[static_cast<size_t>(i)].data());
    }
    curfreq = freq;
}

namespace {
// Puts the regression limits and the prediction switch back on every way out.
struct RecursiveRestore {
    float dates[3];
    RecursiveRestore() { std::copy(rdates, rdates + 3, dates); }
    ~RecursiveRestore() {
        std::copy(dates, dates + 3, rdates);
        predictflag = 'y';
        copyline2 = 'n';
    }
};

bool missingvalue(const RowOrigin& origin, int k, const float* row, int t, int nall) {
    rprintf("Missing value in variable %d.", k);
    rprintf(" Type a key to continue\n");
    reportmissing(origin, k, row, t, t + 1, nall);
    getkey();
    return true;
}
}  // namespace

CmdStatus recurcmd(CmdSource* src, const CmdEntry&) {
    RegRange range;
    if (!regrange("r", range)) return CMD_ERR;
    const int first = range.first, middle = range.middle, last = range.last;
    RecursiveRestore restore;
    int k = middle - first;
    int T = last - middle + 1;
    const int nall = last - first + 1;
    fpecheck("before recurcmd", -1);
    // The steps sweep a moment matrix; a quadratic programme has no place in
    // them, and a table that looked constrained while it was not would mislead.
    // The constraints go, as every regression command consumes them.
    if (qpcons.count != 0) {
        ConsClearer dropped;
        rprintf("\nError:  in recursive command, hard constraints (qpcon) cannot be used; they are dropped.\n");
        return CMD_ERR;
    }

    if (annsaveflag == 'y') {
        echoline(0, 'a', '%');
        copyline2 = 'y';
    }
    ConsClearer consumed;
    DataRows data;
    NameTable names;
    int n = 0, intercept = 0;
    std::vector<int> freqs;
    int status = xmatrix(data, src, names, n, intercept, first, last, nall, &freqs);
    copyline2 = 'n';
    if (status != 0) return status;
    const RowOrigin origin{names, freqs, first};

    const size_t dim = static_cast<size_t>(n) + 1;
    std::vector<std::vector<float>> bpath(dim, std::vector<float>(WORKLEN, MISSING));
    std::vector<std::vector<float>> spath(dim, std::vector<float>(WORKLEN, MISSING));
    std::vector<float> sigma(dim, 0.0f);
    std::vector<double> means(dim, 0.0), sums(dim, 0.0), sumsq(dim, 0.0), pssr(dim, 0.0);
    Moments mm, acc;
    acc.resize(n + 2);
    std::vector<double> obsv(dim);

    // Adds observation t of the range to the accumulated moments; false on a
    // missing value, which every observation is tested for as it enters.
    auto addobs = [&](int t) {
        for (int i = 0; i <= n; ++i) {
            const float v = data[static_cast<size_t>(i)][static_cast<size_t>(t)];
            if (ismissing(v) || !std::isfinite(v))
                return !missingvalue(origin, i, data[static_cast<size_t>(i)].data(), t, nall);
            obsv[static_cast<size_t>(i)] = v;
        }
        for (int i = 0; i <= n; ++i) {
            const double v = obsv[static_cast<size_t>(i)];
            double* row = acc[i];
            for (int j = 0; j <= i; ++j) row[j] += v * obsv[static_cast<size_t>(j)];
            sums[static_cast<size_t>(i)] += v;
            sumsq[static_cast<size_t>(i)] += v * v;
        }
        return true;
    };
    auto statistics = [&](int count) {
        for (int i = 0; i <= n; ++i) {
            const double mean = sums[static_cast<size_t>(i)] / count;
            means[static_cast<size_t>(i)] = mean;
            sigma[static_cast<size_t>(i)] =
                static_cast<float>(std::sqrt(std::max(0.0, sumsq[static_cast<size_t>(i)] / count - mean * mean)));
        }
    };
    auto mirror = [&](Moments& m) {
        for (int i = 0; i <= n; ++i)
            for (int j = 0; j < i; ++j) m[j][i] = m[i][j];
    };

    for (int t = k; t < nall; ++t)
        if (!addobs(t)) return CMD_ERR;
    statistics(nall - k);
    mirror(acc);
    if (softcons.count != 0) addsoftcons(T, n, acc, 0);

    predictflag = zipflag == 'y' ? 'n' : 'y';
    DataRows shifted(static_cast<size_t>(n) + 2);
    for (auto& r : shifted) r.reserve(static_cast<size_t>(nall) + 1);
    const float lastdate = rdates[2];
    status = 0;
    while (k >= 0) {
        mm = acc;
        rdates[1] = lastdate;
        rdates[0] = static_cast<float>(dateno(first + k));
        // The engine sees the current sample at the start of its rows.
        for (int i = 0; i <= n + 1; ++i)
            shifted[static_cast<size_t>(i)].assign(data[static_cast<size_t>(i)].begin() + k,
                                                   data[static_cast<size_t>(i)].end());
        std::fill(pssr.begin(), pssr.end(), 0.0);
        status = xpxinv(shifted, mm, means, n, names, T, T, 0, sigma,
                        shifted[static_cast<size_t>(n) + 1].data(), 1, pssr);
        // The SSR as swept, before the table can replace a zero by 1. A sweep
        // that stopped at a collinear pivot filled no partial SSR past it: its
        // matrix holds the SSR of the rows it did sweep.
        const bool collinear = status == -1;
        const double ssr = collinear ? mm[0][0] : pssr[static_cast<size_t>(n)];
        const bool dof = T - n > 0;
        const double s2 = dof ? ssr / (T - n) : 0.0;
        bool noerror = false;
        for (int i = 1; i <= n; ++i) {
            bpath[static_cast<size_t>(i)][static_cast<size_t>(first + k)] = static_cast<float>(mm[i][0]);
            if (!dof) continue;
            float& se = spath[static_cast<size_t>(i)][static_cast<size_t>(first + k)];
            if (!collinear) {
                se = static_cast<float>(safesqrt(s2 * mm[i][i]));
            } else if (s2 * mm[i][i] > 0) {
                se = static_cast<float>(std::sqrt(s2 * mm[i][i]));
            } else {
                // The collinear pivot (and a pivot the rounding left at 0)
                // has no variance: the error is unknown, not 0.
                noerror = true;
            }
        }
        if (noerror)
            rprintf("Warning:  the recursive step from %s has collinear variables: some of its standard errors are missing.\n",
                    KDate(rdates[0]).text('4').c_str());
        --k;
        if (k >= 0) {
            // The new observation goes into the lower triangle, which is then mirrored.
            if (!addobs(k)) return CMD_ERR;
            statistics(nall - k);
            mirror(acc);
            ++T;
        }
    }
    storevars(bpath, n, "b");
    storevars(spath, n, "s");
    return status;
}
