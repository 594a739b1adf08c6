// The sur and stack commands. The block's equations are read by xmatrix, each
// fitted by the engine's least squares (its table and series printed and
// stored as by r, nothing written to the save file), Sigma = the residual
// moments over T is inverted by the engine's sweep, and the system moment
// matrix built from it is swept (or handed to the quadratic programme under
// hard constraints) and predicted equation by equation with the equation
// numbers 1..neq.
#include "regression/sur.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

#include "lang/addfile.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "regression/constraints.h"
#include "regression/reglimits.h"
#include "lang/savefiles.h"

namespace {

enum class SurSub { Add, Con, Qpcon, Pause, Quit, Regress, Save, Sma, Title, Do };
struct SurRow {
    CmdEntry entry;
    SurSub what;
};
// The words of the block, tested in this order: "qp" is quit, "rho" regress
// and "tab" title.
// clang-format off
const SurRow surtable[] = {
    {{"add", Match::Exact, 0, nullptr}, SurSub::Add},
    {{"con", Match::Exact, 0, nullptr}, SurSub::Con},
    {{"qpcon", Match::Exact, 0, nullptr}, SurSub::Qpcon},
    {{"pause", Match::Fixed, 2, nullptr}, SurSub::Pause},
    {{"quit", Match::Fixed, 1, nullptr}, SurSub::Quit},
    {{"regress", Match::Fixed, 1, nullptr}, SurSub::Regress},
    {{"save", Match::Fixed, 3, nullptr}, SurSub::Save},
    {{"sma", Match::Exact, 0, nullptr}, SurSub::Sma},
    {{"title", Match::Fixed, 1, nullptr}, SurSub::Title},
    {{"do", Match::Exact, 0, nullptr}, SurSub::Do},
};
// clang-format on

// A command of the language run from inside the block through its own table
// entry (save, title); a word whose command is not built reports so and its
// line is passed over.
int runword(const char* word, CmdSource* src) {
    const CmdEntry* e = findcommand(word);
    if (e && e->handler) return e->handler(src, *e);
    rprintf("Error:  the %s command is not available in this build.\n", word);
    if (FILE* fp = fpof(src)) skipcmd(fp);
    return CMD_ERR;
}

// Reads one equation into the system: its rows after the rows of the
// equations before it, its texts after theirs.
int readsurequation(CmdSource* src, SurSystem& s, const char* cmd, int first, int last) {
    if (s.neq >= SUR_MAXEQ) {
        rprintf("\nError:  %s takes at most %d equations.\n", cmd, SUR_MAXEQ);
        return CMD_ERR;
    }
    DataRows data;
    NameTable names;
    int nx = 0, kind = 0;
    const int status = xmatrix(data, src, names, nx, kind, first, last, last - first + 1);
    if (status != 0) return status;
    const int start = s.eqstart.back();
    const int rows = start + nx + 1;
    // After the data rows come one residual row per equation and one more,
    // rows 0..SUR_MAXROWS in all. (Each row's text takes two characters at
    // least, so the bound of the texts below is usually met first.)
    const int neq = s.neq + 1;
    if (rows + neq + 1 > SUR_MAXROWS + 1) {
        rprintf("\nError:  the equations of %s take at most %d data rows, their residual rows included.\n", cmd,
                SUR_MAXROWS);
        return CMD_ERR;
    }
    int text = s.textused;
    for (const std::string& nm : names) text += static_cast<int>(nm.size()) + 1;
    if (text > SUR_NAMEPOOL) {
        rprintf("\nError:  the variable texts of the %s equations take at most %d characters.\n", cmd, SUR_NAMEPOOL);
        return CMD_ERR;
    }
    s.textused = text;
    for (int r = 0; r <= nx; ++r) {
        s.data.push_back(data[static_cast<size_t>(r)]);
        s.names.push_back(names[static_cast<size_t>(r)]);
    }
    s.eqdata.push_back(std::move(data));
    s.eqnames.push_back(std::move(names));
    s.nx.push_back(nx);
    s.kind.push_back(kind);
    s.eqstart.push_back(rows);
    ++s.neq;
    return 0;
}

// Sum of products of two rows over the first T observations.
double crossprod(const float* a, const float* b, int T) {
    double s = 0;
    for (int t = 0; t < T; ++t) s += static_cast<double>(a[t]) * b[t];
    return s;
}

void printsigma(const Moments& S, int neq, const char* fmt) {
    for (int i = 0; i < neq; ++i) {
        rprintf("\r\n%2d", i);
        for (int j = 0; j < neq; ++j) rprintf(fmt, S[i + 1][j + 1]);
    }
    rprintf("\n");
    pausebox("Hit a key", "");
}

// Puts the prediction switch back and empties the constraint tables on every
// way out.
struct SurRestore {
    char predict = predictflag;
    ~SurRestore() {
        predictflag = predict;
        clearcons(0);
    }
};
// Keeps the single-equation fits out of the save file: the switch as the
// block left it (a save command may have changed it) comes back however the
// fits end.
struct SaveOff {
    char save = saveflag;
    SaveOff() { saveflag = 'n'; }
    ~SaveOff() { saveflag = save; }
};
}  // namespace

int readsurcmds(CmdSource* src, SurSystem& s, const char* cmd, int first, int last) {
    FILE* fp = fpof(src);
    char tok[80];
    for (;;) {
        if (fp == stdin) rprintf("\r\n:");
        int k = gettoken(tok, fp, 0, 78);
        while (k != TK_WORD && k != TK_STRING && k != ':' && k != TK_EOF) {
            if (k == TK_ABORT || k == CMD_ESC || k == CMD_BREAK) return k == CMD_ESC ? CMD_ESC : CMD_ERR;
            k = gettoken(tok, fp, 0, 78);
        }
        if (k == TK_EOF) return 'e';
        if (k == TK_STRING) {
            skipcmd(fp);
            continue;
        }
        const SurRow* hit = nullptr;
        if (k == TK_WORD)
            for (const SurRow& r : surtable)
                if (matchentry(r.entry, tok)) {
                    hit = &r;
                    break;
                }
        if (!hit) {
            rprintf("\n bad code ");
            skipcmd(fp);
            continue;
        }
        // Parameters of equation k + 1 lie from eqstart[k] on; the next
        // equation's start is known before it is read.
        const ConOffsets offsets(s.eqstart.data(), s.eqstart.size());
        int status = 0;
        switch (hit->what) {
            case SurSub::Add:
                status = nestedadd(fp);
                break;
            case SurSub::Con:
                status = concmd(src, offsets);
                break;
            case SurSub::Qpcon:
                status = qpconcmd(src, offsets);
                break;
            case SurSub::Sma:
                status = smacmd(src, offsets);
                break;
            case SurSub::Pause:
                getkey();
                break;
            case SurSub::Quit:
                return 'q';
            case SurSub::Regress:
                status = readsurequation(src, s, cmd, first, last);
                break;
            case SurSub::Save:
                status = runword("save", src);
                break;
            case SurSub::Title:
                status = runword("title", src);
                break;
            case SurSub::Do:
                return 0;
        }
        // A sub-command that failed would leave the system short of what the
        // block says: the command ends with its status.
        if (status == CMD_ERR || status == CMD_ESC) return status;
    }
}

void sigmamoments(const SurSystem& s, int T, Moments& Q, int K, const std::vector<std::vector<double>>& W, char mode) {
    Q.resize(K + 2);
    const int neq = s.neq;
    auto row = [&](int r) { return s.data[static_cast<size_t>(r)].data(); };
    const bool stack = mode == 't';
    // The dependent rows with each other, each pair once.
    for (int i = 0; i < neq; ++i)
        for (int j = 0; j <= i; ++j) {
            if (stack && j != i) continue;
            const double yy = crossprod(row(s.eqstart[i]), row(s.eqstart[j]), T);
            Q[0][0] += (i == j ? 1.0 : 2.0) * W[i][j] * yy;
        }
    for (int i = 0; i < neq; ++i) {
        const int a = s.eqstart[i] + 1;
        const int ni = s.nx[i];
        const int p = a - i;
        for (int j = 0; j < neq; ++j) {
            if (stack && j != i) continue;
            const float* y = row(s.eqstart[j]);
            for (int r = 0; r < ni; ++r) Q[p + r][0] += W[i][j] * crossprod(row(a + r), y, T);
        }
        for (int j = 0; j <= i; ++j) {
            if (stack && j != i) continue;
            const int aj = s.eqstart[j] + 1;
            const int pj = aj - j;
            for (int r = 0; r < ni; ++r)
                for (int c = 0; c < s.nx[j]; ++c) Q[p + r][pj + c] = W[i][j] * crossprod(row(a + r), row(aj + c), T);
        }
    }
    for (int r = 0; r <= K; ++r)
        for (int c = r + 1; c <= K; ++c) Q[r][c] = Q[c][r];
}

CmdStatus surcmd(CmdSource* src, const CmdEntry& e) {
    const char mode = e.k1 == 't' ? 't' : 'u';
    const char* cmd = mode == 't' ? "stack" : "sur";
    SurRestore restore;
    clearcons(0);
    RegRange range;
    if (!regrange(cmd, range)) return CMD_ERR;
    const int T = range.nfit(), Ttot = range.nall();

    SurSystem s;
    int status;
    try {
        status = readsurcmds(src, s, cmd, range.first, range.last);
    } catch (const std::bad_alloc&) {
        rprintf("Not enough memory.\r\n");
        return CMD_ERR;
    }
    if (status == 'q') return CMD_ERR;
    if (status == 'e') {
        rprintf("\nError:  the %s block ended before \"do\".\n", cmd);
        return CMD_ERR;
    }
    if (status != 0) return status;
    const int neq = s.neq;
    if (neq == 0) {
        rprintf("\nError:  no equation was given to %s before \"do\".\n", cmd);
        return CMD_ERR;
    }
    const int rows = s.rows();
    const int K = s.coefficients();

    // The residual rows after the equations' rows; the means and standard
    // deviations of every row.
    for (int k = 0; k <= neq; ++k) s.data.emplace_back(static_cast<size_t>(Ttot) + 1, 0.0f);
    std::vector<double> means(static_cast<size_t>(rows + neq) + 1, 0.0);
    std::vector<float> sigma(static_cast<size_t>(rows + neq) + 1, 0.0f);
    std::vector<double> pssr(static_cast<size_t>(std::max(rows, K + neq)) + 1, 0.0);

    // Each equation by least squares, its table and series as r gives them.
    std::optional<SaveOff> saveoff(std::in_place);
    for (int k = 0; k < neq; ++k) {
        Moments m;
        std::vector<double> mk;
        std::vector<float> sk;
        std::vector<double> pk(static_cast<size_t>(s.nx[k]) + 1, 0.0);
        DataRows& d = s.eqdata[static_cast<size_t>(k)];
        if (xpx(d, m, mk, s.nx[k], s.kind[k], T, sk) != 0) return CMD_ERR;
        for (int r = 0; r <= s.nx[k]; ++r) {
            means[static_cast<size_t>(s.eqstart[k] + r)] = mk[static_cast<size_t>(r)];
            sigma[static_cast<size_t>(s.eqstart[k] + r)] = sk[static_cast<size_t>(r)];
        }
        float* resid = s.data[static_cast<size_t>(rows + k)].data();
        status = xpxinv(d, m, mk, s.nx[k], s.eqnames[static_cast<size_t>(k)], T, Ttot, s.kind[k], sk, resid, 1, pk);
        if (status != 0) return status;
    }
    saveoff.reset();

    // Sigma: the raw residual moments over T, in rows and columns 1..neq of a
    // moment matrix whose row 0 stays empty, so that the sweep of rows 1..neq
    // inverts all of it.
    DataRows res(static_cast<size_t>(neq) + 1);
    res[0].assign(static_cast<size_t>(T), 0.0f);
    for (int k = 0; k < neq; ++k) res[static_cast<size_t>(k) + 1] = s.data[static_cast<size_t>(rows + k)];
    Moments S;
    std::vector<double> smeans, spssr(static_cast<size_t>(neq) + 1, 0.0);
    std::vector<float> ssigma;
    if (xpx(res, S, smeans, neq, 0, T, ssigma) != 0) return CMD_ERR;
    for (int i = 1; i <= neq; ++i)
        for (int j = 1; j <= neq; ++j) {
            if (mode == 't' && i != j) S[i][j] = 0.0;
            S[i][j] /= T;
        }
    rprintf("\r\nThe Sigma Matrix");
    printsigma(S, neq, " %10.5f");
    NameTable snames(static_cast<size_t>(neq) + 1);
    predictflag = 'n';
    status = xpxinv(res, S, smeans, neq, snames, T, T, 0, ssigma, res[0].data(), 1, spssr);
    predictflag = restore.predict;
    if (status != 0) return status;
    rprintf("\r\nThe Sigma Inverse Matrix");
    printsigma(S, neq, " %7.4f");
    rprintf("\r\nCalculating ...");
    std::vector<std::vector<double>> W(static_cast<size_t>(neq), std::vector<double>(static_cast<size_t>(neq)));
    for (int i = 0; i < neq; ++i)
        for (int j = 0; j < neq; ++j) W[static_cast<size_t>(i)][static_cast<size_t>(j)] = S[i + 1][j + 1];

    Moments Q;
    sigmamoments(s, T, Q, K, W, mode);
    if (softcons.count > 0) addsoftcons(T, K, Q, 0);

    float* lastresid = s.data[static_cast<size_t>(rows + neq)].data();
    predictflag = 'n';
    if (qpcons.count != 0) {
        // The t statistics read the inverse of the unconstrained system moments
        // from the coefficient block, as the single-equation form gives them.
        Moments inv = Q;
        std::vector<double> ipssr(pssr.size(), 0.0);
        if (xpxinv(s.data, inv, means, K, s.names, T, Ttot, 0, sigma, lastresid, neq, ipssr) != 0) return CMD_ERR;
        status = qpreg(s.data, Q, means, K, s.names, T, Ttot, 0, sigma, lastresid, neq, pssr, 1, s.nx.data(),
                       s.eqstart.data());
        if (status != 0) return status;
        for (int r = 1; r <= K; ++r)
            for (int c = 1; c <= K; ++c) Q[r][c] = inv[r][c];
    } else if (xpxinv(s.data, Q, means, K, s.names, T, Ttot, 0, sigma, lastresid, neq, pssr) != 0) {
        return CMD_ERR;
    }
    predictflag = restore.predict;

    for (int k = 0; k < neq; ++k)
        predictreg(s.data, Q, means, s.nx[k], s.names, s.nx[k], T, Ttot, sigma,
                   s.data[static_cast<size_t>(rows + k)].data(), s.eqstart[k], s.eqstart[k] - k + 1, neq, K, k + 1,
                   pssr, s.kind[k]);
    return CMD_OK;
}
