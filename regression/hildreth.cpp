// The Hildreth-Lu search. The equation is read once over one observation more
// than the fit (the lag of the first quasi-difference); each rho transforms a
// copy of the data into the engine's rows and runs the ordinary pipeline with
// hlmode set, which keeps the series of the single regressions from being
// stored and shows the rho in their tables.
#include "regression/hildreth.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "regression/constraints.h"
#include "regression/regress.h"
#include "regression/reglimits.h"
#include "series/missing.h"
#include "series/safemath.h"
#include "series/workspace.h"

namespace {

// hlmode is on only while the command runs, however it ends.
struct HlModeOn {
    HlModeOn() { hlmode = 'y'; }
    ~HlModeOn() { hlmode = 'n'; }
};

struct GridRow {
    float rho, see, rhoest, longsee;
};
}  // namespace

CmdStatus hlcmd(CmdSource* src, const CmdEntry&) {
    HlModeOn mode;
    ConsClearer consumed;
    // The grid regressions are plain sweeps: a hard constraint would be left
    // out while their tables looked constrained.
    if (qpcons.count != 0) {
        rprintf("\nError:  in hl command, hard constraints (qpcon) cannot be used; they are dropped.\n");
        return CMD_ERR;
    }
    FILE* fp = fpof(src);
    std::vector<float> out(WORKLEN, MISSING);

    RegRange range;
    if (!regrange("r", range)) return CMD_ERR;
    const int first = range.first, middle = range.middle, last = range.last;
    // The first quasi-difference needs the observation before the first limit.
    if (first < 1) {
        rprintf("\nError:  in hl command, the first date must come at least one period after the workspace begins.\n");
        return CMD_ERR;
    }
    const int first0 = first - 1;
    int T = middle - first0 + 1;
    int Ttot = last - first0 + 1;

    float lower = 0, upper = 0, step = 0;
    char tok[80];
    if (getfloat(fp, &lower) != TK_NUMBER) {
        rprintf("Need the lower limit of range of rho to be searched.\n");
        return CMD_ERR;
    }
    if (getfloat(fp, &upper) != TK_NUMBER) {
        rprintf("Need the upper limit of range of rho to be searched.\n");
        return CMD_ERR;
    }
    if (gettoken(tok, fp, 0, 78) != TK_NUMBER) {
        rprintf("Need searching step size.\n");
        return CMD_ERR;
    }
    step = static_cast<float>(std::strtod(tok, nullptr));

    DataRows data;
    NameTable names;
    int nx = 0, kind = 0;
    if (xmatrix(data, src, names, nx, kind, first0, last, Ttot) != 0) return CMD_ERR;
    size_t pool = 0;
    for (const std::string& s : names) pool += s.size() + 1;
    if (pool > static_cast<size_t>(HL_NAMEPOOL)) {
        rprintf("\nError:  the variable texts of an hl equation may take at most %d characters.\n", HL_NAMEPOOL);
        return CMD_ERR;
    }

    // The untransformed data, row after row.
    const size_t width = static_cast<size_t>(Ttot);
    std::vector<float> copy;
    try {
        copy.resize(static_cast<size_t>(nx + 1) * width);
    } catch (const std::bad_alloc&) {
        rprintf("Too big for H-L.\n");
        return CMD_ERR;
    }
    for (int i = 0; i <= nx; ++i)
        std::copy(data[static_cast<size_t>(i)].begin(), data[static_cast<size_t>(i)].begin() + Ttot,
                  copy.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(i) * width));
    auto cp = [&](int i) { return copy.data() + static_cast<size_t>(i) * width; };
    // A missing value would vanish into its quasi-difference, so the data of
    // the fit (with the observation before it) are tested before they are
    // transformed. The test or forecast period may run past the data, as in
    // r: what needs a missing value there is missing, not a failure.
    for (int i = 0; i <= nx; ++i) {
        const float* c = cp(i);
        for (int t = 0; t < T; ++t)
            if (ismissing(c[t])) {
                rprintf("Missing value in variable %d.", i);
                rprintf(" Type a key to continue\n");
                getkey();
                return CMD_ERR;
            }
    }
    --T;
    --Ttot;

    Moments m;
    std::vector<double> means, pssr(static_cast<size_t>(nx) + 1, 0.0), b(static_cast<size_t>(nx) + 1, 0.0);
    std::vector<float> sigma;
    std::vector<double> pred(static_cast<size_t>(Ttot) + 1, 0.0);
    std::vector<char> gone(static_cast<size_t>(Ttot) + 1, 0);  // a prediction that needs a missing value
    std::vector<GridRow> grid;
    // Each rho is lower + count x step, not a running float sum: the sum drifts
    // (nine steps of 0.1 give 0.9000001), and a drifted rho can put an exact
    // quasi-difference such as 9 - 0.9 x 10 on the missing-value code.
    auto gridrho = [&](int c) { return static_cast<float>(static_cast<double>(lower) + c * static_cast<double>(step)); };
    hlrho = lower;
    int count = 0;
    while (count < HL_MAXGRID && upper + 0.000001 >= hlrho) {
        if (hlrho > 0.999f && hlrho < 1.001f) {
            rprintf("\nHL does not work for rho = 1.\n");
            break;
        }
        const double rho = hlrho;
        for (int i = 0; i <= nx; ++i) {
            float* row = data[static_cast<size_t>(i)].data();
            const float* c = cp(i);
            if (kind == 1 && i == 1) {
                std::fill(row, row + Ttot, 1.0f);
                continue;
            }
            for (int t = 0; t < Ttot; ++t)
                row[t] = ismissing(c[t + 1]) || ismissing(c[t]) ? MISSING : static_cast<float>(c[t + 1] - rho * c[t]);
        }
        if (xpx(data, m, means, nx, kind, T, sigma) != 0) return CMD_ERR;
        if (softcons.count != 0) addsoftcons(T, nx, m, kind);
        std::fill(pssr.begin(), pssr.end(), 0.0);
        if (xpxinv(data, m, means, nx, names, T, Ttot, kind, sigma, data[static_cast<size_t>(nx) + 1].data(), 1,
                   pssr) != 0)
            return CMD_ERR;
        GridRow g{hlrho, regsee, regrho, 0.0f};

        // The long-run prediction in levels: the constant of the quasi-differenced
        // equation is a (1 - rho).
        for (int i = 1; i <= nx; ++i) b[static_cast<size_t>(i)] = m[i][0];
        std::fill(pred.begin(), pred.end(), 0.0);
        std::fill(gone.begin(), gone.end(), 0);
        for (int i = 1; i <= nx; ++i) {
            double bi = b[static_cast<size_t>(i)];
            if (kind == 1 && i == 1) bi /= 1.0 - rho;
            const float* c = cp(i);
            for (int t = 1; t <= Ttot; ++t) {
                if (ismissing(c[t])) gone[static_cast<size_t>(t)] = 1;
                pred[static_cast<size_t>(t)] += bi * c[t];
            }
        }
        float sum = 0.0f;
        const float* y = cp(0);
        for (int t = 1; t <= Ttot; ++t) {
            const float p = gone[static_cast<size_t>(t)] ? MISSING : static_cast<float>(pred[static_cast<size_t>(t)]);
            out[static_cast<size_t>(first0 + t)] = p;
            if (t <= T) sum += (p - y[t]) * (p - y[t]);
        }
        g.longsee = static_cast<float>(safesqrt(static_cast<double>(sum) / T));
        grid.push_back(g);
        ++count;
        hlrho = gridrho(count);
    }
    hlrho = gridrho(count - 1);  // the rho of the last regression run

    rprintf("\r\n\n       RHO-HL    SEE 1 AHEAD  RHO-EST  SEE LONG-RUN\r\n\n");
    for (const GridRow& g : grid) {
        rprintf("    %10.6f  %10.6f  %10.6f  ", static_cast<double>(g.rho), static_cast<double>(g.see),
                static_cast<double>(g.rhoest));
        rprintf("%10.6f \r\n", static_cast<double>(g.longsee));
    }
    const int freq = curfreq;
    wssetfreq(freq);
    wsaddser("hllong", out.data());
    if (!grid.empty()) {
        // One step ahead: rho times last period's actual value plus the
        // quasi-differenced equation.
        const double rho = hlrho;
        const float* y = cp(0);
        for (int t = 0; t < Ttot; ++t) {
            pred[static_cast<size_t>(t)] = rho * y[t];
            gone[static_cast<size_t>(t)] = ismissing(y[t]);
        }
        for (int i = 1; i <= nx; ++i) {
            const double bi = b[static_cast<size_t>(i)];
            const float* row = data[static_cast<size_t>(i)].data();
            for (int t = 0; t < Ttot; ++t) {
                if (ismissing(row[t])) gone[static_cast<size_t>(t)] = 1;
                pred[static_cast<size_t>(t)] += bi * row[t];
            }
        }
        for (int t = 0; t < Ttot; ++t)
            out[static_cast<size_t>(first + t)] =
                gone[static_cast<size_t>(t)] ? MISSING : static_cast<float>(pred[static_cast<size_t>(t)]);
    }
    wssetfreq(freq);
    wsaddser("hlshort", out.data());
    curfreq = freq;

    hlmode = 'n';
    if (zipflag == 'n' || lower < upper) pausebox("Hit a key", "");
    return CMD_OK;
}
