// RAS balancing: a matrix of the default VAM file brought, year by year, to
// row and column controls by alternate column and row scaling (ras and psras
// scale each line proportionally, rdras by the right-direction method), with
// an optional preconditions file that fixes, bounds or sets aside cells; and
// pmras, the same for a packed matrix kept in its own file.
//
// The balancing works on a double copy of the period's matrix. Both passes
// sweep whole rows: the column pass first gathers every column's sums in one
// row-wise sweep, turns them into per-column factors and applies them in a
// second sweep, so that a 1000 x 1000 table is never walked down a column.
// Lines whose scaling is not a plain factor (sign changes, zero controls) go
// through pscale or rdscaledouble themselves, so the results are those of
// the scaling routines in every case.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "lang/cmdstatus.h"
#include "series/kdate.h"

class VamFile;

// ---- the table being balanced

// nrow x ncol doubles, row-major, addressed from 1 as the commands count.
struct RasTable {
    std::vector<double> a;
    int nrow = 0;
    int ncol = 0;
    double& at(int i, int j) {
        return a[static_cast<size_t>(i - 1) * static_cast<size_t>(ncol) + static_cast<size_t>(j - 1)];
    }
    double* row(int i) { return a.data() + static_cast<size_t>(i - 1) * static_cast<size_t>(ncol); }
};

// Writes the balanced table into a (a period's float values, M.a.size() of
// them) as every balancing command stores it: held to the float range, and a
// cell the scaling ended at a tiny magnitude kept at 1e-37 with its sign
// rather than underflowing to zero.
void storefloats(const RasTable& M, float* a);

// A cell held at its value through the next pass pair.
struct FixedCell {
    int row = 0;
    int col = 0;
    double value = 0;
};
using FixedCells = std::vector<FixedCell>;

// ---- preconditions

// One line of a preconditions file: its command word, its cells, and its
// values (one per workspace observation; an fdates entry holds one cell
// (n, 0) and one value, its first date as a date number).
struct PreconEntry {
    std::string word;
    std::vector<std::pair<int, int>> cells;
    std::vector<double> values;
};

// The preconditions of the running balancing command, in file order. The
// read phase fills it; it stays for every period of the command and is
// emptied by the command when it ends (preconclear), by a failure and by the
// next read phase.
extern std::vector<PreconEntry> preconlist;
void preconclear();

enum : int { PRECON_READ = 1, PRECON_REMOVE = 2, PRECON_ENFORCE = 3, PRECON_RESTORE = 4 };

// Group scalings take fewer cells than this; values are kept for this many
// workspace observations.
constexpr int PRECON_MAXCELLS = 1999;

// The four phases of the preconditions (phase PRECON_...): read parses file
// against the selections and sets the marks (eqpt: eq or pt entries present;
// celltype: cell, max, min or the sc family present) and the entry counter;
// remove takes the eq and pt values out of M and the controls rc, cc
// (indexed by row and column number from 1); enforce applies cell, max, min
// and the sc family to M and lists the cells held by max and min in fixed;
// restore puts the eq and pt values back. obs is the 1-based workspace
// observation of period. Every call first empties fixed. 0, or -1 after the
// messages (the list then empty).
int readprecon(RasTable& M, double* rc, double* cc, const std::vector<int16_t>& rowsel,
               const std::vector<int16_t>& colsel, int obs, const char* file, bool& eqpt, bool& celltype,
               int& counter, int phase, const KDate& period, FixedCells& fixed);

// ---- the passes

// One balancing of one period: the table, the controls (1-based, indexed by
// row and column number), the selections and the scaler (rd: rdscaledouble,
// else pscale). The passes write their scale lines to log when it is set.
class RasPasses {
public:
    RasPasses(RasTable& m, const double* rc, const double* cc, const std::vector<int16_t>& rowsel,
              const std::vector<int16_t>& colsel, bool rd, FILE* log);

    // One column pass and one row pass of iteration t, holding the fixed
    // cells. The largest scale values of the pair (by magnitude) are left in
    // colmax/colmaxat and rowmax/rowmaxat. 0, or -1 after a scaling failure
    // whose text was printed.
    int colpass(int t, const FixedCells& fixed);
    int rowpass(int t, const FixedCells& fixed);

    // The largest column discrepancy (the smaller of the relative and the
    // absolute difference to the control) with its column, control and sum.
    void discrepancy();

    // To be called when the table was changed from outside the passes (the
    // enforce phase of the preconditions): the column sums that the row pass
    // gathered for the discrepancy and the next column pass no longer hold.
    void changed() { sumsready = false; }

    double colmax = 0, rowmax = 0;
    int colmaxat = 1, rowmaxat = 1;
    double disc = 0;
    int discat = -1;
    double disccontrol = 0, discsum = 0;
    // The scale value of the last scaling, reported for a line held whole.
    double lastscale = 0;

private:
    struct Decision;
    int scaleline(double* x, int n, const int16_t* list, int count, double control, double& factor) const;
    int failed(int code, bool col, int t, int number);
    int sweptcolpass(int t);
    int fusedrowpass(int t);
    int rowpassfrom(int t, const FixedCells& fixed, int qfirst);
    void colsums();
    void settle(size_t from);

    RasTable& M;
    const double* rc;
    const double* cc;
    const std::vector<int16_t>& rsel;
    const std::vector<int16_t>& csel;
    bool rd;
    FILE* log;
    bool plain;  // no repeated member in either selection: the swept column pass
    // The whole-table form of the passes (ras and psras over every column in
    // order and distinct valid rows, no held cells): the column pass leaves
    // its factors pending and the row pass applies them row by row just
    // before scaling the row, gathering the column sums of the result as it
    // goes, so that an iteration reads the table once.
    bool whole = false;
    bool pending = false;    // column factors decided but not yet applied
    bool sumsready = false;  // csum, cabs, cpos, cneg hold the sums of the table as it is
    std::vector<double> cfac;         // pending factor of each column
    std::vector<uint64_t> cmask;      // all ones where the column moves
    std::vector<double> nsum, nabs;   // the sums gathered by the row pass
    std::vector<uint64_t> cpos, cneg, npos, nneg;
    std::vector<double> work;
    std::vector<double> csum, cabs, cP, cN, cf, ctl;
    std::vector<unsigned char> cflag;
    std::vector<int> cfixed;
    std::vector<int> linear;
};

// ---- the commands

// A whole number from a number token of the command line or a preconditions
// file, held to the int range (0 for a token that is no number).
inline int tokint(const char* tok) {
    const double d = std::strtod(tok, nullptr);
    if (!(d == d)) return 0;
    if (d > 2147483647.0) return 2147483647;
    if (d < -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(d);
}

// ras, rdras (mode 1) and psras (mode 2) on the default VAM file: 0 when
// every period converged, -1 on an error or an unconverged period, 27 after
// Cancel at a numerical check.
CmdStatus rascmd(VamFile* vam, CmdSource* src, int mode);

// Balances the packed matrix kept in file (its values taken as coefficients
// of the column controls) to the vectors rowname and colname of vam, for date
// or, when date is 0, every period of the f range. governs is 'r', another
// letter for the columns, or 0 for none; interval is the iteration count
// between convergence questions. 0, or -1 (also after a period that did not
// converge, which is stored first).
int pmras(VamFile* vam, const char* file, const char* rowname, const char* colname, float date, char governs,
          int interval);
