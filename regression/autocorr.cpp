// The ac command.
#include "regression/autocorr.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "series/datecmds.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "series/getseries.h"
#include "series/missing.h"
#include "series/workspace.h"

namespace {

void acformat() { rprintf("\nThe format is\n ac <series name> order\n"); }
}  // namespace

// Works in place on a, so the caller's matrix is destroyed. With order 2, r1 = 0.5 and r2 = 0.4,
// pass 0 prints 0.500; pass 1 has pivot 0.75 and right-hand side 0.15, and prints 0.400 0.200.
int acpartial(std::vector<std::vector<double>>& a, int order) {
    for (int i = 0; i < order; ++i) {
        std::vector<double>& ri = a[static_cast<size_t>(i)];
        const double p = ri[static_cast<size_t>(i)];
        // Rows are not exchanged, so a zero on the diagonal ends the run; lines of the lower
        // orders are already printed by then.
        if (p == 0.0) return -1;
        for (int c = 0; c <= order; ++c) ri[static_cast<size_t>(c)] /= p;
        // Rows above i are cleared as well as those below. That leaves the solution of order i + 1
        // in the last column after each pass, with no back substitution.
        for (int j = 0; j < order; ++j) {
            if (j == i) continue;
            std::vector<double>& rj = a[static_cast<size_t>(j)];
            // Copied before the loop, which overwrites this element when c reaches i.
            const double v = rj[static_cast<size_t>(i)];
            if (v == 0.0) continue;
            for (int c = 0; c <= order; ++c) rj[static_cast<size_t>(c)] -= v * ri[static_cast<size_t>(c)];
        }
        for (int r = 0; r <= i; ++r) rprintf(" %6.3f", a[static_cast<size_t>(r)][static_cast<size_t>(order)]);
        rprintf("\n");
    }
    return 0;
}

CmdStatus accmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = fpof(src);
    char tok[80];
    if (gettoken(tok, fp, 0, 78) != TK_WORD) {
        acformat();
        return CMD_ERR;
    }
    // Copied because the next gettoken reuses tok, while the name is still needed for messages and
    // for the stored series.
    const std::string name = tok;
    std::vector<float> x(WORKLEN, MISSING);
    const int found = getseries(name.c_str(), x.data(), nullptr, src, 1);
    if (found == -1 || found == GS_READERROR) return CMD_ERR;
    if (found != 0) {
        rprintf("\nError:  ac needs a series; %s is a vector or matrix.\n", name.c_str());
        return CMD_ERR;
    }
    int order = AC_DEFAULTORDER;
    const int kind = gettoken(tok, fp, 0, 78);
    // A fractional order is cut to its whole part, 5.9 to 5. Any other token goes back to the
    // input and the default order stands.
    if (kind == TK_NUMBER)
        order = static_cast<int>(std::strtod(tok, nullptr));
    else
        ungettoken();

    const int first = obsno(rdates[0]);
    const int middle = obsno(rdates[1]);
    if (first == -1 || middle == -1) {
        rprintf("\nError:  in ac command, %s date is before workspace begins.\n", first == -1 ? "first" : "middle");
        return CMD_ERR;
    }
    if (middle >= nobs || middle < first) {
        rprintf("\nError:  in ac command, the fit period %s.\n",
                middle < first ? "ends before it begins" : "runs beyond the end of the workspace");
        return CMD_ERR;
    }
    const int n = middle - first + 1;
    // With order below n, the divisor n - k further down is at least 1; the WORKLEN bound keeps
    // r[order] inside its vector.
    if (order < 1 || order >= n || order >= WORKLEN) {
        rprintf("\nError:  in ac command, the order must lie between 1 and %d, one less than the observations.\n",
                std::min(n - 1, WORKLEN - 1));
        return CMD_ERR;
    }
    double mean = 0;
    for (int t = first; t <= middle; ++t) {
        if (ismissing(x[static_cast<size_t>(t)]) || !std::isfinite(x[static_cast<size_t>(t)])) {
            rprintf("\nError:  %s has a missing value in the fit period.\n", name.c_str());
            return CMD_ERR;
        }
        mean += x[static_cast<size_t>(t)];
    }
    mean /= n;
    std::vector<double> d(static_cast<size_t>(n));
    for (int t = 0; t < n; ++t) d[static_cast<size_t>(t)] = x[static_cast<size_t>(first + t)] - mean;
    std::vector<double> c(static_cast<size_t>(order) + 1, 0.0);
    // Each sum is divided by its own number of products, not by n, so a ratio can pass 1 in size:
    // 1, 2, 3 gives c[0] = 2/3, c[2] = -1 and r[2] = -1.5.
    for (int k = 0; k <= order; ++k) {
        double s = 0;
        for (int t = k; t < n; ++t) s += d[static_cast<size_t>(t)] * d[static_cast<size_t>(t - k)];
        c[static_cast<size_t>(k)] = s / (n - k);
    }
    // Written as a negation so that a NaN variance is refused too, before c[0] becomes the
    // divisor.
    if (!(c[0] > 0)) {
        rprintf("\nError:  %s is constant over the fit period.\n", name.c_str());
        return CMD_ERR;
    }
    std::vector<float> r(WORKLEN, 0.0f);
    for (int k = 0; k <= order; ++k) r[static_cast<size_t>(k)] = static_cast<float>(c[static_cast<size_t>(k)] / c[0]);

    rprintf("Autocorrelation function\n");
    for (int k = 0; k < order; ++k) rprintf(" %7.4f", static_cast<double>(r[static_cast<size_t>(k)]));
    rprintf("\n");
    // Stored in the workspace bank under the name without its bank letter.
    std::string stem = name;
    // "b.gdp" becomes "gdp"; the size test keeps the stem from ending up empty.
    if (stem.size() > 2 && stem[1] == '.') stem.erase(0, 2);
    const int freq = curfreq;
    wssetfreq(freq);
    wsaddser((stem + "_ac").c_str(), r.data());
    curfreq = freq;

    rprintf("Partial Autocorrelation\n");
    std::vector<std::vector<double>> a(static_cast<size_t>(order), std::vector<double>(static_cast<size_t>(order) + 1));
    for (int i = 0; i < order; ++i) {
        // Entry i, j depends only on the distance between them: for order 3, row 0 is r0 r1 r2
        // with r1 on the right.
        for (int j = 0; j < order; ++j)
            a[static_cast<size_t>(i)][static_cast<size_t>(j)] = r[static_cast<size_t>(std::abs(i - j))];
        a[static_cast<size_t>(i)][static_cast<size_t>(order)] = r[static_cast<size_t>(i) + 1];
    }
    // A zero pivot fails the command, though the _ac series is already stored.
    return acpartial(a, order) == 0 ? CMD_OK : CMD_ERR;
}
