// IO2expIO and expIO2IO: one year of an input-output table moved between its
// ordinary layout (sectors, intermediate totals, value added and final
// demand, gross output) and the expanded layout that gvras balances.
#include <cmath>
#include <string>
#include <vector>

#include "series/datecmds.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "matrix/matcmds.h"
#include "matrix/matconv.h"
#include "matrix/vamfile.h"

namespace {

void ioexpandusage(bool expand) {
    if (expand) {
        rprintflong("Usage: IO2expIO <source> <destination> <nsec> <nva> <nfd> <ngv> <yr>\r\n");
        rprintflong("where <source> is the name of the matrix to be expanded for GVRAS\r\n");
        rprintflong("      <destination> is the name of the expanded matrix\r\n");
    } else {
        rprintflong("Usage: expIO2IO <source> <destination> <nsec> <nva> <nfd> <ngv> <yr>\r\n");
        rprintflong("where <source> is the name of the expanded matrix to be contracted\r\n");
        rprintflong("      <destination> is the name of the contracted matrix\r\n");
    }
    rprintflong("      <nsec> is the number of sectors in the A matrix\r\n");
    rprintflong("      <nva> is the number of value added sectors in the expanded matrix\r\n");
    rprintflong("      <nfd> is the number of final demand sectors in the expanded matrix\r\n");
    rprintflong("      <ngv> is the number of gross value sector in the expanded matrix, and\r\n");
    rprintflong("      <yr> is the year for which the matrix is to be balanced\r\n");
}

// A table held row-major with 1-based access.
struct Grid {
    // Points at storage owned elsewhere, so a Grid must not outlive the vector or the loaded view
    // behind it.
    float* p;
    int cols;
    // Row-major offset without a bounds check: with cols = 5, element (2, 3) is p[1 * 5 + 2] =
    // p[7]. The size checks in expandcmd are what keep i and j inside the table.
    float& operator()(int i, int j) const {
        return p[static_cast<size_t>(i - 1) * static_cast<size_t>(cols) + static_cast<size_t>(j - 1)];
    }
};

// Handles both directions: parses the operands, four counts and year, checks the shapes, then
// reads from a copy of the source and writes into the loaded destination.
int expandcmd(VamFile* vam, CmdSource* src, bool expand) {
    storeheld(vam);
    const char* cmd = expand ? "IO2expIO" : "expIO2IO";
    FILE* fp = fpof(src);
    char tok[80];
    int k = 0;
    // Captures k by reference, so it sees the latest token and skips the rest of the line only if
    // that token did not already end it. Skipping again would swallow the next command.
    auto fail = [&]() {
        if (k != TK_EOL && k != TK_EOF && k != TK_ABORT) skipline(fp);
        ioexpandusage(expand);
        return CMD_ERR;
    };
    MatOperand ops[2];  // source, destination
    for (MatOperand& op : ops) {
        k = gettoken(tok, fp, 0, 78);
        if (k != TK_WORD) return fail();
        // This error and the packed one skip the line themselves and return without the usage
        // text.
        if (!findoperand(tok, vam, true, op) || !(op.type == 'm' || op.type == 'p')) {
            skipline(fp);
            rprintflong("\r\nNo such matrix as %s\r\n", tok);
            return CMD_ERR;
        }
        if (op.packed()) {
            skipline(fp);
            rprintflong("%s does not work with packed matrices.\r\n", cmd);
            return CMD_ERR;
        }
    }
    MatOperand& s = ops[0];
    MatOperand& d = ops[1];
    int num[4];  // nsec, nva, nfd, ngv
    for (int& v : num) {
        k = gettoken(tok, fp, 0, 78);
        if (k != TK_NUMBER) return fail();
        const double x = std::strtod(tok, nullptr);
        // The cap comes before the cast, so a huge number cannot overflow int, nor can the sums of
        // three counts below.
        v = x < 1e6 ? static_cast<int>(x) : 1000000;
    }
    const int n = num[0];
    // The counts describe the expanded table, whichever side it is on. With nsec = 3, nva = 2 and
    // ngv = 1 it must have 6 rows.
    const MatOperand& ex = expand ? d : s;
    const char* which = expand ? "destination" : "source";
    if (ex.rows != n + num[1] + num[3]) {
        rprintf("Check the number of the number of rows in the %s matrix,\n", which);
        rprintf("which should equal the number of sectors plus the number of\n");
        rprintf("value added sectors plus the number of gross value sectors.\n");
        return fail();
    }
    if (ex.cols != n + num[2] + num[3]) {
        rprintf("Check the number of the number of columns in the %s matrix,\n", which);
        rprintf("which should equal the number of sectors plus the number of\n");
        rprintf("final demand sectors plus the number of gross value sectors.\n");
        return fail();
    }
    k = gettoken(tok, fp, 0, 78);
    if (k != TK_NUMBER) return fail();
    const double yx = std::strtod(tok, nullptr);
    const int yr = yx < 1e6 ? static_cast<int>(yx) : 1000000;
    // An f range that is not set does not bound the year on that side.
    const int f1 = fdatek[0].frequency ? fdatek[0].year : yr;
    const int f2 = fdatek[1].frequency ? fdatek[1].year : yr;
    if (yr < f1 || yr > f2) {
        rprintf("The year selected (%d) must be greater than or\n", yr);
        rprintf("equal to fdate1 (%d) and less than or equal\n", f1);
        rprintf("to fdate2 (%d)\n", f2);
        return fail();
    }
    // The ordinary table must hold the sectors and their total row and
    // column; the expanded one must hold every row and column that the
    // ordinary one's value added and final demand are taken from or go to.
    const MatOperand& io = expand ? s : d;
    // Also keeps a and b below from going negative; at zero their loops do nothing.
    if (n < 1 || io.rows < n + 2 || io.cols < n + 2) {
        rprintflong("The %s matrix has no room for %d sectors and their totals.\r\n", expand ? "source" : "destination", n);
        return fail();
    }
    // With this, the last value added row, n + a = s.rows - 2, stays above the destination's last
    // row, which takes the totals. Columns work the same way.
    if (expand && (d.rows < s.rows || d.cols < s.cols)) {
        rprintflong("Destination not big enough.\r\n");
        return fail();
    }
    // Bounds the reads from the source: the shifted rows end at n + a, which must not pass its
    // last row, and likewise for columns.
    if (!expand && (d.rows - n - 2 > num[1] + num[3] || d.cols - n - 2 > num[2] + num[3])) {
        rprintflong("Destination does not fit the expanded source.\r\n");
        return fail();
    }
    if (k != TK_EOL && k != TK_EOF) skipline(fp);
    // The line is now consumed, so a later fail() must not skip another one.
    k = TK_EOL;
    std::vector<float> work;
    const float date = static_cast<float>(yr);
    // S reads from this copy, so writing D cannot change values still to be read.
    if (!loadcopy(s, date, expand ? " in IO2expIO" : " in expIO2IO", work)) return fail();
    // Cells that the loops below do not assign keep what was loaded here, such as the corner
    // D(nrow, ncol) when expanding.
    float* dp = loady(d, date, expand ? " for destination matrix in IO2expIO" : " for destination matrix in expIO2IO");
    if (!dp) return fail();
    const Grid S{work.data(), s.cols}, D{dp, d.cols};
    if (expand) {
        const int R = s.rows, Q = s.cols, nrow = d.rows, ncol = d.cols;
        const int a = R - n - 2, b = Q - n - 2;
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) D(i, j) = S(i, j);
        // Value added moves up one row because the intermediate total row is dropped. With n = 3
        // and R = 7, a is 2 and source rows 5 and 6 become rows 4 and 5. Their totals go to the
        // last column.
        for (int i = n + 1; i <= n + a; ++i) {
            for (int j = 1; j <= n; ++j) D(i, j) = S(i + 1, j);
            D(i, ncol) = S(i + 1, n + 1);
        }
        // Final demand shifts left in the same way, and its column totals go to the last row.
        for (int j = n + 1; j <= n + b; ++j) {
            for (int i = 1; i <= n; ++i) D(i, j) = S(i, j + 1);
            D(nrow, j) = S(n + 1, j + 1);
        }
        // Gross output fills the sector part of the last row and last column.
        for (int q = 1; q <= n; ++q) {
            D(nrow, q) = S(R, q);
            D(q, ncol) = S(q, Q);
        }
    } else {
        const int R = d.rows, Q = d.cols, nrow = s.rows, ncol = s.cols;
        const int a = R - n - 2, b = Q - n - 2;
        double all = 0;
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) D(i, j) = S(i, j);
        // The expanded table carries no intermediate totals, so they are summed again from the
        // sector block, in double to limit rounding.
        for (int j = 1; j <= n; ++j) {
            double sum = 0;
            for (int i = 1; i <= n; ++i) sum += S(i, j);
            D(n + 1, j) = static_cast<float>(sum);
            all += sum;
        }
        for (int i = 1; i <= n; ++i) {
            double sum = 0;
            for (int j = 1; j <= n; ++j) sum += S(i, j);
            D(i, n + 1) = static_cast<float>(sum);
        }
        D(n + 1, n + 1) = static_cast<float>(all);
        // Undoes the shift made by expansion. The row total is copied from the last column, not
        // summed again.
        for (int i = n + 2; i <= n + 1 + a; ++i) {
            for (int j = 1; j <= n; ++j) D(i, j) = S(i - 1, j);
            D(i, n + 1) = S(i - 1, ncol);
        }
        for (int j = n + 2; j <= n + 1 + b; ++j) {
            for (int i = 1; i <= n; ++i) D(i, j) = S(i, j - 1);
            D(n + 1, j) = S(nrow, j - 1);
        }
        // Expansion does not carry the two gross output totals, so they are rebuilt here from the
        // sector values.
        double rowtot = 0, coltot = 0;
        for (int q = 1; q <= n; ++q) {
            D(R, q) = S(nrow, q);
            D(q, Q) = S(q, ncol);
            rowtot += S(nrow, q);
            coltot += S(q, ncol);
        }
        D(R, n + 1) = static_cast<float>(rowtot);
        D(n + 1, Q) = static_cast<float>(coltot);
    }
    return storeview(d) == 0 ? CMD_OK : CMD_ERR;
}
}  // namespace

CmdStatus IO2expIOcmd(VamFile* vam, CmdSource* src, int) { return expandcmd(vam, src, true); }
CmdStatus expIO2IOcmd(VamFile* vam, CmdSource* src, int) { return expandcmd(vam, src, false); }
