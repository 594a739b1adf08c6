// The logit command: the rhoadj setting, the block of equation lines, the
// data matrices and the maximum-likelihood search, which hands a converged
// estimate on to the report and the predictions.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "lang/addfile.h"
#include "series/datecmds.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "matrix/quasinewton.h"
#include "platform/host.h"
#include "regression/constraints.h"
#include "regression/logit.h"
#include "regression/regress.h"
#include "series/missing.h"
#include "lang/savefiles.h"
#include "series/workspace.h"

// Fits a multinomial logit by maximum likelihood and stores its results. logitcmd either changes
// the rhoadj flag or checks the date limits and calls estimate, which has logiteqs read the block,
// lays the series out as matrices and runs the search. The likelihood routines get their inputs
// through the global logitdata, which points at locals of estimate, so it is valid only while
// estimate runs. Reading, search, report and predictions must keep that order. Limit breaches are
// thrown as Errors and caught in logitcmd.
char rhoadjflag = 1;

namespace {

// The block's words, matched on their first letters whatever follows.
bool prefix(const char* tok, const char* word, size_t n) { return std::strncmp(tok, word, n) == 0; }

// Reads one equation line into the table as equation j.
int readlogitequation(CmdSource* src, LogitSeries& s, int j, int first, int last, int nall, int& intercept, int& textused) {
    // Thrown before the line is parsed, and caught in logitcmd. The series and text limits below
    // need n and the names from xmatrix, but are still tested before a row is moved, so a refused
    // equation adds nothing to the table.
    if (j >= LOGIT_MAXEQS) throw Errors("too many equations in logit regression");
    DataRows data;
    NameTable names;
    int n = 0;
    const int status = xmatrix(data, src, names, n, intercept, first, last, nall);
    if (status != 0) return status;
    const int have = static_cast<int>(s.rows.size());
    if (have + n + 1 > LOGIT_MAXSERIES) throw Errors("too many series in logit regression");
    for (int i = 0; i <= n; ++i) textused += static_cast<int>(names[static_cast<size_t>(i)].size()) + 1;
    if (textused > LOGIT_MAXTEXT) throw Errors("too much expression text in logit regression");
    // The residual row that xmatrix adds after the last series is not kept.
    for (int i = 0; i <= n; ++i) {
        s.rows.push_back(std::move(data[static_cast<size_t>(i)]));
        s.names.push_back(std::move(names[static_cast<size_t>(i)]));
    }
    s.nvars.push_back(n);
    // start holds one entry more than there are equations; the last is the next free row.
    // Equations with 2, 0 and 1 right-hand series give start = 0, 3, 4, 6.
    s.start.push_back(s.start.back() + n + 1);
    return 0;
}
}  // namespace

// Reads words until "do", sending equation lines to readlogitequation, then moves the normalized
// equation to the front. The table is emptied first, so s may be reused. J and nseries are set
// only once "do" has been reached; on the earlier returns they keep the caller's values.
int logiteqs(CmdSource* src, LogitSeries& s, int first, int last, int nall, int& J, int& nseries) {
    FILE* fp = fpof(src);
    char tok[80];
    s.rows.clear();
    s.names.clear();
    s.start.assign(1, 0);
    s.nvars.clear();
    int j = 0, normalized = 0, where = 0, textused = 0;
    for (;;) {
        if (fp == stdin) rprintf("\r\n:");
        int k;
        do {
            k = gettoken(tok, fp, 0, 78);
        } while (k != TK_WORD && k != TK_STRING && k != ':' && k != TK_EOF && k != TK_ABORT && k != CMD_ESC);
        if (k == TK_EOF || k == TK_ABORT || k == CMD_ESC) {
            closesource(src);
            return k;
        }
        bool done = false;
        if (k == TK_STRING) {
            skipcmd(fp);  // a quoted line is a comment
        } else if (std::strcmp(tok, "add") == 0) {
            nestedadd(fp);
        } else if (prefix(tok, "pause", 2)) {
            getkey();
        } else if (prefix(tok, "quit", 1)) {
            return -1;
        } else if (prefix(tok, "regress", 1)) {
            int intercept = 0;
            const int status = readlogitequation(src, s, j, first, last, nall, intercept, textused);
            // The status of xmatrix is passed on unchanged, so estimate reads it by the same codes
            // as the block's own: -1 ends the command like quit, and the end-of-input code prints
            // the message about a missing "do".
            if (status != 0) return status;
            // An intercept of -1 marks the equation whose parameters are normalized to zero. Its
            // index is noted before j advances.
            if (intercept == -1) {
                ++normalized;
                where = j;
            }
            ++j;
        } else if (prefix(tok, "save", 3)) {
            static const CmdEntry saveentry{"save", Match::Prefix, 3, savecmd, 0, 0, 0, nullptr, 4};
            savecmd(src, saveentry);
        } else if (prefix(tok, "title", 1)) {
            // The title handler, once there is one; until then the line is passed over.
            const CmdEntry* e = findcommand("title");
            if (e && e->handler)
                e->handler(src, *e);
            else
                skipcmd(fp);
        } else if (std::strcmp(tok, "do") == 0) {
            done = true;
        } else {
            rprintf("\n bad code ");
            skipcmd(fp);
        }
        if (done) break;
        // Escape ends the block, which is then not estimated.
        if (host().escapePressed()) return CMD_ESC;
    }
    J = j;
    nseries = s.start[static_cast<size_t>(J)];
    // Exactly one is required. This also turns away an empty block, so below this point J is at
    // least 1 and where is a valid equation index.
    if (normalized != 1) {
        rprintf("Error:  in logit function, parameters for one equation\n must be normalized to zero.\n");
        return -1;
    }
    // The normalized equation goes first; those written before it move up by one.
    const size_t q = static_cast<size_t>(s.start[static_cast<size_t>(where)]);
    // Only one row moves, which relies on the normalized equation having a dependent and no
    // right-hand series. With start = 0, 3, 4, 6 and where = 1, row 3 goes to the front and rows 0
    // to 2 become 1 to 3.
    std::rotate(s.rows.begin(), s.rows.begin() + static_cast<long>(q), s.rows.begin() + static_cast<long>(q) + 1);
    std::rotate(s.names.begin(), s.names.begin() + static_cast<long>(q), s.names.begin() + static_cast<long>(q) + 1);
    // Runs downwards because each entry is taken from the one below it, which must not be
    // overwritten yet. In the same example start becomes 0, 1, 4, 6 and nvars goes from 2, 0, 1 to
    // 0, 2, 1; entries after where already fit.
    for (int e = where; e >= 1; --e) {
        s.start[static_cast<size_t>(e)] = s.start[static_cast<size_t>(e - 1)] + 1;
        s.nvars[static_cast<size_t>(e)] = s.nvars[static_cast<size_t>(e - 1)];
    }
    s.start[0] = 0;
    s.nvars[0] = 0;
    return 0;
}

namespace {
// Every slot of the block is null again on every way out of the command.
struct LogitDataClear {
    LogitDataClear() { logitdata = LogitData{}; }
    ~LogitDataClear() { logitdata = LogitData{}; }
};

// Only the first letter counts: a word starting with y turns the flag on and any other word turns
// it off, while a quoted string must start with y or n. On an error the flag keeps its value.
int rhoadjform(FILE* fp) {
    char tok[80];
    const int k = gettoken(tok, fp, 0, 78);
    if (k == TK_WORD) {
        rhoadjflag = tok[0] == 'y' ? 1 : 0;
        return CMD_OK;
    }
    if (k == TK_STRING && (tok[0] == 'y' || tok[0] == 'n')) {
        rhoadjflag = tok[0] == 'y' ? 1 : 0;
        return CMD_OK;
    }
    rprintf("\nError:  in \"logit rhoadj\" command, the next word must be [yes | no].\n");
    return CMD_ERR;
}

void failurereport(const LogitFit& fit, Vector<double>& b, const Vector<int>& eqstart) {
    rprintf("Error:  In Logit command.\n");
    rprintf("Iterations of quasi-Newton optimization routine:  %d\n", fit.iterations);
    rprintf("Log-likelihood: = %f\n", fit.fret);
    rprintf("Start date:\t\t%8.3f\n", static_cast<double>(rdates[0]));
    rprintf("Middle date:\t%8.3f\n", static_cast<double>(rdates[1]));
    rprintf("End date:\t\t%8.3f\n", static_cast<double>(rdates[2]));
    rprintf("Degrees of Freedom:  %d\n", fit.T * fit.J - fit.K);
    rprintf("----------------------------\n");
    rprintf("Variable Name              Parameter\n");
    int m = 2;
    // m starts at alternative 2, since the first has no coefficients, and moves forward with k, so
    // a dependent's name is printed just before its first coefficient.
    for (int k = 1; k <= fit.K; ++k) {
        while (m <= fit.J && eqstart.data[m - 1] < k) ++m;
        if (m <= fit.J && eqstart.data[m - 1] == k)
            rprintf("Dependent Variable: %s\n", fit.depnames[static_cast<size_t>(m)].c_str());
        rprintf("%c%d", 'a', k - 1);
        rprintf(" %-15s", fit.coefnames[static_cast<size_t>(k)].c_str());
        rprintf("\t%15.10f", b[k]);
        rprintf("\n");
        // The printed label counts from 0 and the stored name from 1: the coefficient shown as a0
        // is saved as beta1.
        regresults["beta" + std::to_string(k)] = static_cast<float>(b[k]);
    }
    rprintf("\n");
}

// Everything from the data matrices to the predictions; throws Errors.
int estimate(CmdSource* src, int first, int middle, int last) {
    // T counts the fit observations and nall adds the forecast ones: limits 10, 29 and 33 give T =
    // 20 and nall = 24.
    const int T = middle - first + 1;
    const int nall = last - first + 1;
    LogitSeries s;
    int J = 0, nseries = 0;
    const int r = logiteqs(src, s, first, last, nall, J, nseries);
    if (r == -1) return -2;  // ends at once, the constraint tables left as they are
    if (r == TK_EOF) {
        rprintf("\nError:  the logit block ended before \"do\".\n");
        return CMD_ERR;
    }
    if (r != 0) return r == CMD_ESC ? CMD_ESC : CMD_ERR;
    // Each equation has one dependent row, so the remaining rows are the coefficients: 6 rows in 3
    // equations leave K = 3.
    const int K = nseries - J;
    if (K < 1) {
        rprintf("\nError:  in logit command, no equation has parameters to estimate besides the normalized one.\n");
        return CMD_ERR;
    }

    LogitFit fit;
    fit.J = J;
    fit.K = K;
    fit.T = T;
    fit.nall = nall;
    fit.depnames.assign(static_cast<size_t>(J) + 1, std::string());
    fit.coefnames.assign(static_cast<size_t>(K) + 1, std::string());

    Matrix<double> Y(nall, J), X(nall, K), H;
    Vector<int> eqstart(J, 1);
    X.fill(0.0);
    int col = 0;
    for (int j = 0; j < J; ++j) {
        // An equation without right-hand series gets the same start as the next one: nvars 0, 2, 1
        // give eqstart 1, 1, 3. If the last equation has none, its entry is K + 1, which is no
        // coefficient.
        eqstart[j + 1] = col + 1;
        fit.depnames[static_cast<size_t>(j) + 1] = s.names[static_cast<size_t>(s.start[static_cast<size_t>(j)])];
        for (int i = 1; i <= s.nvars[static_cast<size_t>(j)]; ++i) {
            ++col;
            fit.coefnames[static_cast<size_t>(col)] = s.names[static_cast<size_t>(s.start[static_cast<size_t>(j)] + i)];
        }
    }
    for (int t = 1; t <= nall; ++t) {
        double* y = Y.rowptr(t);
        for (int j = 0; j < J; ++j) y[j] = s.rows[static_cast<size_t>(s.start[static_cast<size_t>(j)])][static_cast<size_t>(t) - 1];
    }
    fpecheck("mid logit 1", -1);
    // Columns are filled in the same equation and series order as coefnames above, so column k,
    // coefficient k and name k belong together. Changing one loop means changing the other.
    for (int t = 1; t <= nall; ++t) {
        double* x = X.rowptr(t);
        int c = 0;
        for (int j = 0; j < J; ++j)
            for (int i = 1; i <= s.nvars[static_cast<size_t>(j)]; ++i)
                x[c++] = s.rows[static_cast<size_t>(s.start[static_cast<size_t>(j)] + i)][static_cast<size_t>(t) - 1];
    }
    fpecheck("mid logit 2", -1);

    Vector<double> b(K, 1), grad(K, 1);
    b.fill(0.0);
    grad.fill(0.0);
    fpecheck("mid logit 3", -1);
    logitdata.T = T;
    logitdata.X = &X;
    logitdata.Y = &Y;
    logitdata.H = &H;
    logitdata.grad = &grad;
    logitdata.eqstart = &eqstart;

    // Start: each alternative's first coefficient at the log of its mean
    // share over the whole range (alternative 1 has none; its value is
    // overwritten by alternative 2's).
    const double floor = std::exp(-307.0 * std::log(10.0) + 1.0);
    for (int m = 1; m <= J; ++m) {
        double ybar = 0.0;
        for (int t = 1; t <= nall; ++t) ybar += Y.rowptr(t)[m - 1];
        ybar /= nall;
        const int k = eqstart[m];
        // The range test skips an alternative whose start is K + 1. A mean share of 0.25 starts
        // the coefficient at about -1.386; a zero or negative mean has no usable logarithm and
        // starts it at 0.
        if (k >= 1 && k <= K) b[k] = ybar > floor ? safelogd(ybar) : 0.0;
    }

    int status = -1, total = 0;
    double fret = 0.0;
    // Up to ten searches are tried. b is not reset between them, and total adds up the iterations
    // of all runs, while fret is that of the last.
    for (int run = 0; run < 10; ++run) {
        int iter = 0;
        status = dfpmin(b, 1e-12, &iter, &fret, &logitll, &logitgrad, logitdata);
        fpecheck("looping on dfpmin, after calling dfpmin", -1);
        total += iter;
        if (status == 0) break;
        fpecheck("looping on dfpmin", -1);
    }
    fpecheck("after dfpmin", -1);
    regresults["ncoef"] = static_cast<float>(K);
    fit.iterations = total;
    fit.fret = fret;
    if (status != 0) {
        failurereport(fit, b, eqstart);
        return status;
    }

    // The report must come before the predictions, because it fills in the calibration in fit that
    // predictlogit uses.
    if (logitreport(fit, b, grad, H, eqstart, X) != 0) return CMD_ERR;
    std::vector<float> rbuf;
    try {
        rbuf.assign(WORKLEN, 0.0f);
    } catch (const std::bad_alloc&) {
        rprintf("\nNot enough space.\n");
        return CMD_ERR;
    }
    for (int n = 1; n <= J; ++n)
        if (predictlogit(s, fit, n, rbuf.data()) != 0) return CMD_ERR;
    return CMD_OK;
}
}  // namespace

CmdStatus logitcmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = fpof(src);
    fpecheck("before logit", -1);
    // Earlier regression results are dropped before the next word is read, so the rhoadj form
    // clears them too.
    clearregresults(regresults);
    char tok[80];
    const int k = gettoken(tok, fp, 0, 78);
    if ((k == TK_WORD || k == TK_STRING) && std::strcmp(tok, "rhoadj") == 0) {
        const int status = rhoadjform(fp);
        clearcons(500);
        return status;
    }
    // The word read was not rhoadj, so it is put back for logiteqs to read as the first word of
    // the block.
    ungettoken();
    clearcons(500);

    int obs[3];
    for (int i = 0; i < 3; ++i) {
        obs[i] = obsno(rdates[i]);
        if (obs[i] == -1) {
            rprintf("\nError:  in logit command, first date is before workspace begins.\n");
            clearcons(500);
            return CMD_ERR;
        }
    }
    // The data rows and the stored series cover the range: it must lie inside
    // the workspace and run forward.
    if (obs[2] >= nobs || obs[2] >= WORKLEN - 1) {
        rprintf("\nError:  in logit command, last date is beyond the end of the workspace.\n");
        clearcons(500);
        return CMD_ERR;
    }
    // Equal limits are accepted: when the middle and last dates coincide there is no forecast
    // period and nall equals T.
    if (obs[1] < obs[0] || obs[2] < obs[1]) {
        rprintf("\nError:  in logit command, the regression limits are out of order.\n");
        clearcons(500);
        return CMD_ERR;
    }

    int status;
    {
        // Declared outside the try, so the pointers to estimate's locals are reset after a normal
        // return and after a caught Errors alike.
        LogitDataClear guard;
        try {
            status = estimate(src, obs[0], obs[1], obs[2]);
        } catch (const Errors& e) {
            rprintf("%s", e.text());
            fpecheck("in logit command.", -1);
            rprintf("Error:  in logit command.\n");
            status = CMD_ERR;
        }
    }
    // -2 is estimate's own code for a quit or a block without exactly one normalized equation;
    // callers see CMD_ERR instead. The constraint tables were already emptied before the block was
    // read.
    if (status == -2) return CMD_ERR;
    clearcons(500);
    return status;
}
