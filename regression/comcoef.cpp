// The comcoef command: its block reader (equations and the few commands that
// may come between them), the pooled raw moments, the sweep and the table.
#include "regression/comcoef.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "lang/addfile.h"
#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "regression/chow.h"
#include "series/bankcmds.h"
#include "series/fcmd.h"
#include "regression/reglimits.h"
#include "series/missing.h"
#include "series/workspace.h"

namespace {
// Observations over all equations of the current block.
int pooledobs = 0;


// The enum tells comcoefread what a matched word does, apart from the handler in its entry.
// Several rows can share one action: hbk, cbk, vam and bank are all Bank and differ only in the
// letter their entry carries.
enum class Sub { F, Add, Pause, Quit, Limits, Bank, Regress, Do };
// Rows with a null handler are carried out by comcoefread itself. The handler is called only for
// F, Limits and Bank, so a new word without one needs its own case in the switch.
struct SubRow {
    CmdEntry entry;
    Sub what;
};
// The words of the block, tested in this order, so that f and add win over
// the prefixes of the words below them.
const SubRow subtable[] = {
    {{"f", Match::Exact, 0, fcmd}, Sub::F},
    {{"add", Match::Exact, 0, nullptr}, Sub::Add},
    {{"pause", Match::Fixed, 2, nullptr}, Sub::Pause},
    {{"quit", Match::Fixed, 1, nullptr}, Sub::Quit},
    {{"limits", Match::Fixed, 3, limitscmd}, Sub::Limits},
    {{"hbk", Match::Exact, 0, bankcmd, 'h'}, Sub::Bank},
    {{"cbk", Match::Exact, 0, bankcmd, 'c'}, Sub::Bank},
    {{"vam", Match::Exact, 0, bankcmd, 'v'}, Sub::Bank},
    {{"bank", Match::Fixed, 2, bankcmd, 'w'}, Sub::Bank},
    {{"regress", Match::Fixed, 1, nullptr}, Sub::Regress},
    {{"do", Match::Exact, 0, nullptr}, Sub::Do},
};

// Copies a name into the block's text budget of 12 characters per coefficient.
bool addlabel(ComcoefBlock& b, int pos, int eq, const std::string& name) {
    // The extra character counts the name's end. With n = 5 the budget is 60, and a name of five
    // letters uses 6 of it. The test comes before any write, so a refused name leaves the block as
    // it was.
    const int need = static_cast<int>(name.size()) + 1;
    if (b.textused + need > 12 * b.n) {
        rprintf("\nError:  comcoef names take more than %d characters; give a larger <n>.\n", 12 * b.n);
        return false;
    }
    b.textused += need;
    b.eqnum[static_cast<size_t>(pos)] = eq;
    b.label[static_cast<size_t>(pos)] = name;
    return true;
}

// Reads one equation of the block over the current limits and adds its raw
// moments to the pooled matrix.
int readpooledequation(CmdSource* src, ComcoefBlock& b) {
    RegRange range;
    if (!regrange("r", range)) return CMD_ERR;
    const int first = range.first, middle = range.middle, last = range.last;
    // Rows are read over the whole range, but only the first nfit observations enter the moments.
    // The rest, from middle + 1 to last, are passed on only for reporting a missing value.
    const int nfit = middle - first + 1;
    const int nall = last - first + 1;
    DataRows data;
    NameTable names;
    int ke = 0, intercept = 0;
    std::vector<int> freqs;
    int status = xmatrix(data, src, names, ke, intercept, first, last, nall, &freqs);
    if (status != 0) return status;
    const int m = b.m;
    // Only regressors beyond the first m need new positions. With m = 2, n = 6 and four regressors
    // per equation, the offset goes from 2 to 4 to 6, and a third equation would need 8 and is
    // refused. An equation with m regressors or fewer takes no new position.
    if (b.offset + std::max(ke - m, 0) > b.n) {
        rprintf("\nError:  comcoef equation %d takes the coefficients beyond the %d given.\n", b.equations + 1, b.n);
        return CMD_ERR;
    }
    ++b.equations;
    b.eqtexts.push_back(chowequation(names.data(), ke));
    // The first equation names the dependent variable and the shared coefficients, which carry
    // equation number 0. Positions for which it has no name get a blank label.
    if (b.equations == 1)
        for (int p = 0; p <= m; ++p)
            if (!addlabel(b, p, 0, p < static_cast<int>(names.size()) ? names[static_cast<size_t>(p)] : "")) return CMD_ERR;
    // The offset still has its value from before this equation here: with m = 2 and an offset of
    // 4, regressor 3 is labelled at position 5, the same place its moments go below.
    for (int q = m + 1; q <= ke; ++q)
        if (!addlabel(b, b.offset + q - m, b.equations, names[static_cast<size_t>(q)])) return CMD_ERR;

    // The equation's own cross products first, then added at their pooled positions.
    const size_t w = static_cast<size_t>(ke) + 1;
    std::vector<double> own(w * w, 0.0), x(w);
    for (int t = 0; t < nfit; ++t) {
        for (int i = 0; i <= ke; ++i) {
            const float v = data[static_cast<size_t>(i)][static_cast<size_t>(t)];
            // One unusable value in the fit period ends the block. Labels and counts of this
            // equation are already in b by now, but the error makes comcoefcmd return without
            // estimating, so they go unused.
            if (ismissing(v) || !std::isfinite(v)) {
                rprintf("Missing value in variable %d.", i);
                rprintf(" Type a key to continue\n");
                reportmissing(RowOrigin{names, freqs, first}, i, data[static_cast<size_t>(i)].data(), t, nfit, nall);
                getkey();
                return CMD_ERR;
            }
            x[static_cast<size_t>(i)] = v;
        }
        // Only the lower triangle is accumulated; the pooling step below fills both halves.
        for (int i = 0; i <= ke; ++i) {
            double* row = own.data() + static_cast<size_t>(i) * w;
            const double xi = x[static_cast<size_t>(i)];
            for (int j = 0; j <= i; ++j) row[j] += xi * x[static_cast<size_t>(j)];
        }
    }
    // Rows 0..m keep their positions, so shared coefficients sum their moments over the equations.
    // Own regressors move up: with m = 2 and an offset of 4, row 3 goes to 5. Products between own
    // regressors of different equations are not formed.
    auto pos = [&](int q) { return q <= m ? q : q + b.offset - m; };
    for (int i = 0; i <= ke; ++i)
        for (int j = 0; j <= i; ++j) {
            const double s = own[static_cast<size_t>(i) * w + static_cast<size_t>(j)];
            b.moments[pos(i)][pos(j)] += s;
            // The mirror image keeps the pooled matrix symmetric; the diagonal must be added only
            // once.
            if (i != j) b.moments[pos(j)][pos(i)] += s;
        }
    pooledobs += nfit;
    // The offset moves last, because both the labels and pos() rely on its old value.
    b.offset += std::max(ke - m, 0);
    return 0;
}

// Restores the prediction switch however the command ends.
struct PredictOff {
    PredictOff() { predictflag = 'n'; }
    ~PredictOff() { predictflag = 'y'; }
};
}  // namespace

// Each pass finds the next word, runs the first row of subtable that matches it, and goes on until
// "do", "quit", the end of the input or a failure. The letters 'q' and 'e' are returned as plain
// integers next to the status codes, so the caller must test for them first.
int comcoefread(CmdSource* src, ComcoefBlock& b) {
    FILE* fp = fpof(src);
    char tok[80];
    for (;;) {
        if (fp == stdin) rprintf("\r\n:");
        int k = gettoken(tok, fp, 0, 78);
        // Line ends, numbers and punctuation between commands are passed over. An escape keeps its
        // own status, while an abort or a break becomes a plain error.
        while (k != TK_WORD && k != TK_STRING && k != TK_EOF) {
            if (k == TK_ABORT || k == CMD_ESC || k == CMD_BREAK) return k == CMD_ESC ? CMD_ESC : CMD_ERR;
            k = gettoken(tok, fp, 0, 78);
        }
        if (k == TK_EOF) return 'e';
        const SubRow* hit = nullptr;
        for (const SubRow& r : subtable)
            if (matchentry(r.entry, tok)) {
                hit = &r;
                break;
            }
        // An unknown word does not end the block: the rest of its command is dropped and reading
        // goes on.
        if (!hit) {
            rprintf("\n bad code ");
            skipcmd(fp);
            continue;
        }
        int status = 0;
        // The handlers get the row's own entry, which is how bankcmd receives the letter of the
        // word that was typed.
        switch (hit->what) {
            case Sub::F:
            case Sub::Limits:
            case Sub::Bank: status = hit->entry.handler(src, hit->entry); break;
            case Sub::Add: status = nestedadd(fp); break;
            case Sub::Pause: getkey(); break;
            case Sub::Quit: return 'q';
            case Sub::Regress: status = readpooledequation(src, b); break;
            case Sub::Do: return 0;
        }
        // A command that failed inside the block would leave the equations
        // after it on wrong data: the block ends with its status.
        if (status == CMD_ERR || status == CMD_ESC) return status;
    }
}

// The table is read off the swept matrix: [0][0] is the residual sum of squares, column 0 holds
// the coefficients and the diagonal the inverse moments behind the standard deviations. The
// division by N - K relies on comcoefcmd having refused N <= K.
int comcoefprint(int K, const ComcoefBlock& b, const std::vector<double>& pssr) {
    const Moments& mm = b.moments;
    const int N = pooledobs;
    const double s2 = mm[0][0] / (N - K);
    rprintflong(":%s", titlebuf.c_str());
    rprintflong("\r\n                         Common Coefficient Regression\r\n");
    rprintflong("Total Number of Observations = %4d\r\n", N);
    rprintflong("Num R Variable        Reg-Coef Mexval T-Value     Std-Dev   SumSqResid F-value");
    // Slot 0 holds K, slots 1..K the coefficients and K+1..2K the mexvals; for K = 3 that is seven
    // values.
    std::vector<float> rcoef(std::max<size_t>(WORKLEN, 2 * static_cast<size_t>(K) + 1), 0.0f);
    clearregresults(regresults);
    const double final = pssr[static_cast<size_t>(K)];
    for (int s = 1; s <= K; ++s) {
        const double coef = mm[s][0];
        const double sd = std::sqrt(mm[s][s] * s2);
        const double t = sd > 0 ? coef / sd : 0.0;
        // Mexval is the percentage by which the standard error would rise without this variable. A
        // coefficient of 3 with a diagonal of 0.25 and a sum of squares of 12 gives 9 / 3 = 3, and
        // sqrt(4) - 1 makes 100.
        const double mexval = 100.0 * (std::sqrt(coef * coef / (mm[s][s] * mm[0][0]) + 1.0) - 1.0);
        // This F tests variables s..K together. With K = 3, N = 23, s = 2, pssr[1] = 30 and a
        // final sum of 20, it is (10 / 2) / (20 / 20) = 5.
        double f = ((pssr[static_cast<size_t>(s - 1)] - final) / (K - s + 1)) / (final / (N - K));
        // The negated comparison also catches a NaN, which a plain "greater than" would let
        // through.
        if (!(f <= 9999.99)) f = 9999.99;
        rprintflong("\r\n%2d %2d %-10s %12.5f", s, b.eqnum[static_cast<size_t>(s)], b.label[static_cast<size_t>(s)].c_str(),
                    coef);
        rprintflong(" %6.1f %7.2f %12.5f %12.5f %7.2f", mexval, t, sd, pssr[static_cast<size_t>(s)], f);
        rcoef[static_cast<size_t>(s)] = static_cast<float>(coef);
        rcoef[static_cast<size_t>(K + s)] = static_cast<float>(mexval);
        regresults["beta" + std::to_string(s)] = static_cast<float>(coef);
        regresults["mexval" + std::to_string(s)] = static_cast<float>(mexval);
    }
    rcoef[0] = static_cast<float>(K);
    regresults["ncoef"] = static_cast<float>(K);
    regresults["obs_in_regress"] = static_cast<float>(N);
    // The current frequency is kept and put back, so that storing rcoef leaves it unchanged.
    const int freq = curfreq;
    wssetfreq(freq);
    wsaddser("rcoef", rcoef.data());
    curfreq = freq;
    // The pooled flag and the texts of all equations let the Chow report check that the earlier
    // regressions belong to this estimate.
    if (chowtable.size > 0) chowrecord(mm[0][0], K, N, b.eqtexts, true);
    rprintflong("\r\n");
    pausebox("Tap any key to continue.", "");
    if (chowdue()) chowreport();
    return 0;
}

CmdStatus comcoefcmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = fpof(src);
    char tok[80];
    double given[2] = {0, 0};
    for (double& g : given) {
        if (gettoken(tok, fp, 0, 78) != TK_NUMBER) {
            rprintf("\nFormat is comcoef <m> <n>");
            rprintf("\nwhere <m> is the number of common coefficients.\n");
            rprintf("and <n> is maximum total number of independent variables.\n");
            return CMD_ERR;
        }
        g = std::strtod(tok, nullptr);
    }
    // The shared coefficients are part of the total, so m may not exceed n. The upper bound limits
    // the square matrix allocated below.
    if (given[0] > given[1] || given[1] < 1 || given[1] > 100000) {
        rprintf("\nFormat is comcoef <m> <n>");
        rprintf("\nwhere <m> is the number of common coefficients.\n");
        rprintf("and <n> is maximum total number of independent variables.\n");
        return CMD_ERR;
    }
    // Every run starts its count of observations afresh.
    pooledobs = 0;
    ComcoefBlock b;
    b.m = static_cast<int>(given[0]);
    b.n = static_cast<int>(given[1]);
    // Positions 1..m are reserved for the shared coefficients; the first own one takes m + 1.
    b.offset = b.m;
    b.moments.resize(b.n + 2);
    b.eqnum.assign(static_cast<size_t>(b.n) + 1, 0);
    b.label.assign(static_cast<size_t>(b.n) + 1, std::string());
    std::vector<double> pssr(static_cast<size_t>(b.n) + 2, 0.0);

    const int r = comcoefread(src, b);
    if (r == 'q') return CMD_OK;  // abandoned on purpose
    if (r == 'e') {
        rprintf("\nError:  the comcoef block ended before \"do\".\n");
        return CMD_ERR;
    }
    if (r != 0) return r;
    // K is the number of positions used, not the room given: with m = 2, n = 10 and equations of
    // four and five regressors, K is 2 + 2 + 3 = 7.
    const int K = b.offset;
    if (b.equations == 0 || pooledobs <= K) {
        rprintf("\nError:  comcoef needs more observations than its %d coefficients.\n", K);
        return CMD_ERR;
    }
    // The pooled estimate has no single set of data rows to predict from, so the sweep gets a
    // one-element table and blank names, with predictions off.
    DataRows nodata(1);
    NameTable nonames(static_cast<size_t>(K) + 1);
    std::vector<double> means(static_cast<size_t>(K) + 1, 0.0);
    std::vector<float> sigma(static_cast<size_t>(K) + 1, 0.0f), resid(1, 0.0f);
    int status;
    {
        PredictOff off;
        status = xpxinv(nodata, b.moments, means, K, nonames, pooledobs, pooledobs, 0, sigma, resid.data(), 1, pssr);
    }
    if (status == -1) return CMD_ERR;
    comcoefprint(K, b, pssr);
    return CMD_OK;
}
