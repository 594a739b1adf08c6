// gvras: RAS on the sector and value-added rows by the sector and final-demand
// columns of a table in the expanded layout, whose weak gross values may be
// rescaled to their own totals and are kept equal to their mirrors.
#include "balancing/gvras.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "balancing/pscale.h"
#include "balancing/ras.h"
#include "series/datecmds.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "matrix/matconv.h"
#include "matrix/vamfile.h"
#include "platform/atomicfile.h"
#include "series/workspace.h"

namespace {
// Balances one year of a table by scaling its columns and rows in turn until the factors vanish.
// gvrascmd opens the log and calls gvrun, which parses the line, loads the year, checks that the
// table is consistent and takes the control totals from its last row and column. Gvras::iterate
// then alternates the column and row passes, copying the weak gross values between their row and
// column blocks after each, with preconditions applied in between. The table is written back only
// after convergence, while the log is committed for failed runs too.
constexpr int GVRAS_MAXDIM = 499;

void help() {
    rprintf("\ngvras command is to balance matrices with uncertain totals.\n");
    rprintf("gvras <matrix> <nsec> <nva> <nfd> <ngv> <yr> [maxiter] [precon]\n");
    rprintf("where:\n");
    rprintf("<matrix> the matrix whose rows and columns are to be balanced.\n");
    rprintf("<nsec> the number of sectors in the A matrix.\n");
    rprintf("<nva> the number of value added sectors.\n");
    rprintf("<nfd> the number of final demand sectors.\n");
    rprintf("<ngv> the number of gross value sectors.\n");
    rprintf("<yr> the year for which the I-O table is to be balanced.\n");
    rprintf("[maxiter] the maximum number of iterations.\n");
    rprintf("[precon] a file that contains a list of preconditions.\n");
}

// The log is written beside its name and takes its place when the run is
// over, whatever the run's outcome.
struct LogFile {
    AtomicFile file{"gvras.log"};
    // The handle given by file.open(). It is not closed here; commit() finishes the file.
    FILE* f = nullptr;
};

// Scales line x (1-based, n long) over list to control: the factor, or false
// after the error text and the case's explanation.
bool scaleline(std::vector<double>& x, int n, const std::vector<int16_t>& list, double control, double& f,
               const char* errfmt, int t, int which) {
    f = 0;
    // The list holds 1-based positions in x, and entries off the list are passed along with the
    // line. The int16_t casts hold because gvrun limits both dimensions to GVRAS_MAXDIM.
    const int r = pscale(x.data(), static_cast<int16_t>(n), list.data(), static_cast<int16_t>(list.size()), control, f);
    // Codes from 21 up count as failures besides PSCALE_ERROR; with any other code the line goes
    // back into the table.
    if (r == PSCALE_ERROR || r >= 21) {
        rprintf(errfmt, t, which);
        scalemsg(r);
        return false;
    }
    return true;
}

// State of one balancing. rc and cc are the row and column controls, rowsel and colsel the lines
// that are scaled. wr has one entry per row and so holds a column, while wc holds a row. All four
// double vectors count from 1 and leave slot 0 unused.
struct Gvras {
    RasTable M;
    int nsec = 0, nva = 0, nfd = 0, ngv = 0, yr = 0, maxiter = 100;
    std::vector<int16_t> rowsel, colsel;
    std::vector<double> rc, cc, wr, wc;
    FILE* log = nullptr;

    void getcol(int j) {
        for (int i = 1; i <= M.nrow; ++i) wr[static_cast<size_t>(i)] = M.at(i, j);
    }
    void putcol(int j) {
        for (int i = 1; i <= M.nrow; ++i) M.at(i, j) = wr[static_cast<size_t>(i)];
    }
    void getrow(int i) {
        for (int j = 1; j <= M.ncol; ++j) wc[static_cast<size_t>(j)] = M.at(i, j);
    }
    void putrow(int i) {
        for (int j = 1; j <= M.ncol; ++j) M.at(i, j) = wc[static_cast<size_t>(j)];
    }

    // 0 converged, 1 not converged, -1 failed.
    int iterate() {
        const int nrow = M.nrow, ncol = M.ncol;
        rprintf("For the year %d\n", yr);
        rprintf("Iter  col     scale   row     scale\n");
        int t = 1;
        double cmax = 0, rmax = 0;
        int cat = 0, rat = 0;
        bool converged = false;
        // Captures by reference, so it prints the pass number and the largest factors as they
        // stand when it is called.
        auto line = [&]() { rprintf("%4d %4d %11.7f %3d %11.7f\n", t, cat, cmax, rat, rmax); };
        for (t = 1; t <= maxiter - 1; ++t) {
            cmax = 0;
            cat = 0;
            for (int16_t j : colsel) {
                getcol(j);
                double f;
                if (!scaleline(wr, nrow, rowsel, cc[static_cast<size_t>(j)], f, "\niter[%d], col[%d]\n", t, j))
                    return -1;
                // The first pass logs every factor; later passes log only those above 0.05 in
                // size.
                if (t == 1 || std::fabs(f) > 0.05) std::fprintf(log, "iter[%d], col[%d], cscale   = %12.6f\n", t, j, f);
                if (t == 1 && j % 5 == 0) std::fprintf(log, "\n");
                putcol(j);
                // Sizes are compared but the sign is kept: after 0.02 and -0.08, cmax is -0.08 and
                // cat is that second column.
                if (std::fabs(f) > std::fabs(cmax)) {
                    cmax = f;
                    cat = j;
                }
            }
            std::fprintf(log, "\n");
            if (t > 1 && std::fabs(cmax) <= 0.05)
                std::fprintf(log, "iter[%d], col[%d], cscalemax = %12.6f\n", t, cat, cmax);
            if (ngv > 1) {
                // Stops at ngv - 1 because the last gross value row and column hold the control
                // totals.
                for (int g = 1; g <= ngv - 1 && g <= nsec + nva; ++g) {
                    // With nsec 3, nva 1, nfd 2 and ngv 2, the table is 6 by 7 and g = 1 gives row
                    // 5 and column 6; row 6 and column 7 are the totals.
                    const int r = nsec + nva + g, c = nsec + nfd + g;
                    // Only a row with a negative total is scaled to its own control. The others
                    // pass straight to the copy below.
                    if (M.at(r, ncol) < -1e-6) {
                        getrow(r);
                        double f;
                        if (!scaleline(wc, ncol, colsel, rc[static_cast<size_t>(r)], f,
                                       "\niter[%d], weak gross value row[%d]\n", t, g))
                            return -1;
                        if (t == 1 || std::fabs(f) > 0.05)
                            std::fprintf(log, "iter[%d], row[%d], GVRSCALE = %12.6f\n", t, r, f);
                        putrow(r);
                    }
                    // The row is copied onto its mirror column here, and the column back onto the
                    // row after the row pass, so the two blocks agree whenever a pass ends. Only
                    // the sector entries have a mirror.
                    for (int i = 1; i <= nsec; ++i) M.at(i, c) = M.at(r, i);
                }
                std::fprintf(log, "\n");
            }
            // Runs after the column scaling and before the row scaling, so the row pass starts
            // from cells that meet the preconditions.
            if (celltype && precon(PRECON_ENFORCE) != 0) return -1;
            rmax = 0;
            rat = 0;
            for (int16_t i : rowsel) {
                getrow(i);
                double f;
                if (!scaleline(wc, ncol, colsel, rc[static_cast<size_t>(i)], f, "\niter[%d], row[%d]\n", t, i))
                    return -1;
                if (t == 1 || std::fabs(f) > 0.05) std::fprintf(log, "iter[%d], row[%d], rscale   = %12.6f\n", t, i, f);
                if (t == 1 && i % 5 == 0) std::fprintf(log, "\n");
                putrow(i);
                if (std::fabs(f) > std::fabs(rmax)) {
                    rmax = f;
                    rat = i;
                }
            }
            std::fprintf(log, "\n");
            if (t > 1 && std::fabs(rmax) <= 0.05)
                std::fprintf(log, "iter[%d], row[%d], rscalemax = %12.6f\n", t, rat, rmax);
            if (ngv > 1) {
                for (int g = 1; g <= ngv - 1 && g <= nsec + nfd; ++g) {
                    const int r = nsec + nva + g, c = nsec + nfd + g;
                    // The same rule as for the weak rows, with the total read from the last row.
                    if (M.at(nrow, c) < -1e-6) {
                        getcol(c);
                        double f;
                        if (!scaleline(wr, nrow, rowsel, cc[static_cast<size_t>(c)], f,
                                       "\niter[%d], weak gross value col[%d]\n", t, g))
                            return -1;
                        if (t == 1 || std::fabs(f) > 0.05)
                            std::fprintf(log, "iter[%d], col[%d], GVCSCALE = %12.6f\n", t, c, f);
                        putcol(c);
                    }
                    for (int i = 1; i <= nsec; ++i) M.at(r, i) = M.at(i, c);
                }
                std::fprintf(log, "\n");
            }
            if (t < 5 || t % 5 == 0) line();
            // A factor is measured as a change, 0 meaning that the line already met its control.
            // Both passes must be quiet in the same iteration, since scaling rows disturbs the
            // columns.
            if (std::fabs(cmax) < 1e-5 && std::fabs(rmax) < 1e-5) {
                converged = true;
                break;
            }
        }
        // A loop that runs out leaves t one past the last pass, so it is stepped back before the
        // final line.
        if (!converged) --t;
        // Prints the closing pass unless the loop already did: pass 7 is printed here, pass 10 was
        // printed there.
        if (t > 5 && t % 5 != 0) line();
        return converged ? 0 : 1;
    }

    std::string preconfile;
    bool eqpt = false, celltype = false;
    // These members are handed to readprecon at every phase, so what one phase records is there
    // for the next. The order is read, remove before iterating, enforce within each pass, restore
    // after convergence.
    int counter = 0;
    FixedCells fixed;
    int precon(int phase) {
        // The year's place counted from 1: with base year 1980, 1985 is 6.
        return readprecon(M, rc.data(), cc.data(), rowsel, colsel, yr - wsbaseyear + 1, preconfile.c_str(), eqpt,
                          celltype, counter, phase, KDate(static_cast<float>(yr)), fixed);
    }
};

int gvrun(VamFile* vam, CmdSource* src, LogFile& lf) {
    FILE* fp = src ? src->fp : nullptr;
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, fp, 0, 90);
    // Drops the rest of the command line after an error. It sees k by reference, so each gettoken
    // must assign k; when k already marks the line's end, skipping would swallow the next command.
    auto fail = [&](const char* msg) {
        if (msg) rprintf("%s", msg);
        if (k != TK_EOL && k != TK_EOF && k != TK_ABORT) skipline(fp);
        return CMD_ERR;
    };
    if (k == TK_EOL || k == TK_EOF || k == TK_ABORT) {
        help();
        return CMD_ERR;
    }
    if (k != TK_WORD) return fail("Syntax Error 1\n");
    MatOperand op;
    if (!findoperand(tok, vam, false, op) || (op.type != 'm' && !op.packed())) {
        rprintf("No such matrix as %s.\n", tok);
        return fail(nullptr);
    }
    if (op.packed()) return fail("Does not accept packed matrixes\n");
    Gvras g;
    g.log = lf.f;
    int* counts[] = {&g.nsec, &g.nva, &g.nfd, &g.ngv};
    const char* errs[] = {"Syntax Error 2\n", "Syntax Error 3\n", "Syntax Error 4\n", "Syntax Error 5\n"};
    for (int a = 0; a < 4; ++a) {
        k = gettoken(tok, fp, 0, 90);
        if (k != TK_NUMBER) return fail(errs[a]);
        *counts[a] = std::atoi(tok);
    }
    const int nrow = op.rows, ncol = op.cols;
    // The gross value block must have at least one line, because its last one is the totals.
    if (g.nsec < 1 || g.nva < 0 || g.nfd < 0 || g.ngv < 1 || nrow != g.nsec + g.nva + g.ngv ||
        ncol != g.nsec + g.nfd + g.ngv) {
        rprintf("Check the number of sectors in the A matrix, the number of\n");
        rprintf("value added sectors, the number of final demand sectors, and\n");
        return fail("the number of sectors of weak gross value\n");
    }
    if (nrow > GVRAS_MAXDIM || ncol > GVRAS_MAXDIM)
        return fail("Error:  gvras balances matrices of at most 499 rows and 499 columns.\n");
    k = gettoken(tok, fp, 0, 90);
    if (k != TK_NUMBER) return fail("Syntax Error 6\n");
    g.yr = std::atoi(tok);
    if (static_cast<float>(g.yr) < fdates[0] || static_cast<float>(g.yr) > fdates[1]) {
        rprintf("The year selected (%d) must be greater than or\n", g.yr);
        rprintf("equal to fdate1 (%d) and less than or equal\n", static_cast<int>(fdates[0]));
        rprintf("to fdate2 (%d)\n", static_cast<int>(fdates[1]));
        return fail(nullptr);
    }
    k = gettoken(tok, fp, 0, 90);
    if (k == TK_NUMBER) {
        g.maxiter = std::atoi(tok);
        // An iteration limit of zero or less falls back to the default.
        if (g.maxiter <= 0) g.maxiter = 100;
        k = gettoken(tok, fp, 0, 90);
    }
    if (k == TK_WORD) {
        // The name runs on to the blank: sub/p.txt is one name.
        pathrest(tok, fp, 90);
        if (std::strlen(tok) > 77) return fail("Error:  in gvras, the preconditions file name is too long.\n");
        g.preconfile = tok;
        k = gettoken(tok, fp, 0, 90);
    }
    if (k != TK_EOL && k != TK_EOF && k != TK_ABORT) return fail("Syntax Error 7\n");

    for (int i = 1; i <= g.nsec + g.nva; ++i) g.rowsel.push_back(static_cast<int16_t>(i));
    for (int j = 1; j <= g.nsec + g.nfd; ++j) g.colsel.push_back(static_cast<int16_t>(j));
    g.M.nrow = nrow;
    g.M.ncol = ncol;
    g.M.a.assign(static_cast<size_t>(nrow) * static_cast<size_t>(ncol), 0.0);
    g.rc.assign(static_cast<size_t>(nrow) + 1, 0.0);
    g.cc.assign(static_cast<size_t>(ncol) + 1, 0.0);
    g.wr.assign(static_cast<size_t>(nrow) + 1, 0.0);
    g.wc.assign(static_cast<size_t>(ncol) + 1, 0.0);
    // Declared before the first precon call, so the precondition data are cleared on every return
    // from here on, early errors included.
    struct Clear {
        ~Clear() { preconclear(); }
    } clear;
    if (!g.preconfile.empty() && g.precon(PRECON_READ) != 0) return CMD_ERR;

    float* a = loady(op, static_cast<float>(g.yr), "in index ");
    if (!a) return CMD_ERR;
    // The work is done on a double copy. The float values in a stay as loaded until storefloats,
    // and storeview then writes that view back.
    for (size_t e = 0; e < g.M.a.size(); ++e) g.M.a[e] = a[e];

    bool bad = false;
    for (int gg = 1; gg <= g.ngv; ++gg)
        for (int i = 1; i <= g.nsec; ++i) {
            const int r = g.nsec + g.nva + gg, c = g.nsec + g.nfd + gg;
            if (std::fabs(g.M.at(r, i) - g.M.at(i, c)) > 1e-5) {
                rprintf("io[%d][%d] should equal io[%d][%d]\n", r, i, i, c);
                bad = true;
            }
        }
    double va = 0, fd = 0;
    for (int i = g.nsec + 1; i <= g.nsec + g.nva; ++i) va += g.M.at(i, ncol);
    for (int j = g.nsec + 1; j <= g.nsec + g.nfd; ++j) fd += g.M.at(nrow, j);
    // Written as a negated test so that a result that is not a number, as from 0 / 0, is refused
    // as well.
    if (!(std::fabs((va - fd) / fd) < 1e-5)) {
        rprintf("The sum of value added should equal the sum of final demand\n");
        bad = true;
    }
    if (bad) return CMD_ERR;
    // The controls are copied before preconditions remove anything and before scaling starts, so
    // they stay fixed while the table moves. The corner total is not a control.
    for (int i = 1; i < nrow; ++i) g.rc[static_cast<size_t>(i)] = g.M.at(i, ncol);
    for (int j = 1; j < ncol; ++j) g.cc[static_cast<size_t>(j)] = g.M.at(nrow, j);
    if (g.eqpt && g.precon(PRECON_REMOVE) != 0) return CMD_ERR;

    const int r = g.iterate();
    if (r < 0) return CMD_ERR;
    if (r > 0) {
        rprintf("Did not converge.\n");
        return CMD_ERR;
    }
    rprintf("Converged.\n");
    // Removed cells must be back in the table before it is stored.
    if (g.eqpt && g.precon(PRECON_RESTORE) != 0) return CMD_ERR;
    storefloats(g.M, a);
    return storeview(op) == 0 ? CMD_OK : CMD_ERR;
}
}  // namespace

CmdStatus gvrascmd(VamFile* vam, CmdSource* src, int) {
    LogFile lf;
    lf.f = lf.file.open();
    if (!lf.f) {
        rprintf("Error:  in gvras.  Could not open log file.\n");
        rprintf("Returning...\r\n");
        okcancel("Error", "");
        return CMD_ERR;
    }
    std::fprintf(lf.f, "gvras.log -- Proportional scale factors for balancing\n");
    std::fprintf(lf.f, "             matrices with uncertain totals\n\n");
    storeheld(vam);
    // The status is held until the log is committed, so a failed run leaves its log too.
    const CmdStatus st = gvrun(vam, src, lf);
    // A log that cannot be written whole leaves the old one.
    if (!lf.file.commit()) {
        rprintf("\nError:  cannot write gvras.log (%s); the old log is left as it was.\n", lf.file.error().c_str());
        return CMD_ERR;
    }
    return st;
}
