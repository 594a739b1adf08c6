// RAS balancing of a packed matrix inside its own file: its stored values,
// taken as coefficients, become flows by the column controls, are balanced
// with plain row and column factors over the whole stored matrix, and are
// written back as coefficients, period by period.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "balancing/ras.h"
#include "series/datecmds.h"
#include "lang/output.h"
#include "matrix/matconv.h"
#include "matrix/pmatrix.h"
#include "matrix/vamfile.h"
#include "platform/binio.h"
#include "platform/host.h"
#include "platform/paths.h"

namespace {
// Column sums, column factors and controls no larger than this in magnitude count as zero in the
// tests below.
constexpr double SMALL = 1e-7;
// Bound on the largest |factor - 1| met in one pass. A row with control 1000 and sum 999.9 gets
// the factor 1.0001, which is 0.0001 off and within the bound.
constexpr float CONVERGED = 0.0002f;
constexpr int ANSWERLIMIT = 100;  // the continue-or-use question is answered "use" from here

// A control vector of the VAM file for period t (from 0): false when the
// file does not hold it.
bool readcontrol(const VamFile& vam, int idx, int t, std::vector<float>& v) {
    // t comes from a date difference and can be negative, so it is tested before a file position
    // is computed from it.
    if (t < 0 || t >= vam.getNumPeriods()) return false;
    // The size of v decides how many values are read, so the caller must size it to the vector
    // beforehand; a short read counts as failure.
    return vam.readfloats(vam.floatpos(t, idx), v.data(), v.size()) == v.size();
}
}  // namespace

// Each period is read, balanced and written back before the next begins, so a failure or an
// interruption leaves the earlier periods stored. A nonzero date selects one period, zero the
// range in fdatek. With governs 'r' the column controls are scaled to the row total, with another
// nonzero value the reverse; zero makes the routine print its questions and settle them itself.
int pmras(VamFile* vam, const char* file, const char* rowname, const char* colname, float date, char governs,
          int interval) {
    const int ridx = vam->find(rowname);
    if (ridx < 0 || (vam->getType(ridx) != 'v' && vam->getType(ridx) != 'l')) {
        rprintf("\nError:  cannot find row total vector in RAS routine.\n");
        return CMD_ERR;
    }
    const int cidx = vam->find(colname);
    if (cidx < 0 || (vam->getType(cidx) != 'v' && vam->getType(cidx) != 'l')) {
        rprintf("\nError:  cannot find column total vector in RAS routine.\n");
        return CMD_ERR;
    }
    const long long nr = vam->getSize(ridx), nc = vam->getSize(cidx);

    std::string path;
    PmHandle pm;
    PmatHeader h;
    if (!openpmfile(*vam, file, true, path, pm, h)) return CMD_ERR;
    // fp is borrowed from pm, so pm has to stay in scope until the last write.
    FILE* fp = pm.get();
    // R is indexed by row position and Q by column position within the matrix, so unequal sizes
    // would put those indexes out of step with the vectors.
    if (h.rows != nr || h.cols != nc) {
        rprintf("Matrix and vector sizes do not match\r\n");
        return CMD_ERR;
    }
    std::vector<int> counts;
    std::vector<int16_t> cols;
    if (!readpmstructure(fp, path, h, counts, cols)) return CMD_ERR;

    // The stored values row after row, each with its column (from 0).
    std::vector<size_t> start;
    std::vector<int> col;
    std::vector<float> R, Q, cfac;
    std::vector<double> val, csum;
    std::vector<unsigned char> block;
    try {
        start.assign(counts.size() + 1, 0);
        // Running sum of the row counts: counts 2, 0, 3 give start 0, 2, 2, 5, so row r owns the
        // values start[r] up to but not including start[r + 1], and an empty row owns none.
        for (size_t r = 0; r < counts.size(); ++r) start[r + 1] = start[r] + static_cast<size_t>(counts[r]);
        col.resize(cols.size());
        for (size_t k = 0; k < cols.size(); ++k) col[k] = cols[k] - h.collo;
        // Stored column numbers begin at h.collo; with collo 5, stored column 7 becomes index 2
        // into Q, cfac and csum.
        val.resize(cols.size());
        // Four bytes for each stored value; one period's block is read and written whole through
        // this buffer.
        block.resize(4 * cols.size());
        R.resize(static_cast<size_t>(nr));
        Q.resize(static_cast<size_t>(nc));
        cfac.resize(static_cast<size_t>(nc));
        csum.resize(static_cast<size_t>(nc));
    } catch (const std::bad_alloc&) {
        try {
            memfatal("in pmras");
        } catch (const MemFatal&) {
            return CMD_ERR;
        }
    }

    KDate from, to;
    if (date != 0) {
        from = to = KDate(date);
    } else {
        // An end of the range that fdatek leaves unset falls back to the first or last period of
        // the VAM file.
        from = fdatek[0].frequency != 0 ? fdatek[0] : vam->firstkdate();
        to = fdatek[1].frequency != 0 ? fdatek[1] : vam->firstkdate() + (vam->getNumPeriods() - 1);
    }
    const KDate v1 = vam->firstkdate();
    // Both ends are included, hence the + 1. Ends of different frequency, or a start without one,
    // give a count of 0, and the loop below then does nothing.
    const int count = from.frequency == 0 || to.frequency != from.frequency ? 0 : to - from + 1;
    for (int k = 0; k < count; ++k) {
        const KDate d = from + k;
        const std::string dtext = d.text('4');
        rprintf("Processing Period %s\n", dtext.c_str());
        // Position of the period in the VAM file, from 0; readcontrol refuses it when it falls
        // outside the file.
        const int t = d - v1;
        if (!readcontrol(*vam, ridx, t, R)) {
            rprintf("Fseek failed in load rowtots\r\n");
            return CMD_ERR;
        }
        if (!readcontrol(*vam, cidx, t, Q)) {
            rprintf("Fseek failed in load coltots\r\n");
            return CMD_ERR;
        }
        double SR = 0, SC = 0;
        for (float x : R) SR += x;
        for (float x : Q) SC += x;
        rprintf("\r\nSum of row controls %8.2f", SR);
        rprintf("\r\nSum of col controls %8.2f", SC);
        // The comparison is exact, so even a rounding difference between the totals sends one side
        // through the rescaling. Without equal totals, row and column factors could not satisfy
        // both sets of controls.
        if (SR != SC) {
            char g = governs;
            if (g) {
                rprintf("\r\n%s governs\r\n", g == 'r' ? "row" : "col");
            } else {
                rprintf("\r\nWhich governs, r or c? (Esc to exit)");
                rprintf("\n");
                // No answer is read here: with governs zero the rows are taken to govern.
                g = 'r';
            }
            if (g == 'r') {
                if (SC == 0) {
                    rprintf("Sum of columns is zero in %s\r\n", colname);
                    return CMD_ERR;
                }
                // Row controls adding to 300 against column controls adding to 200 multiply each
                // column control by 1.5. The zero test above protects this division.
                for (float& x : Q) x = static_cast<float>(x * (SR / SC));
            } else {
                if (SR == 0) {
                    rprintf("Sum of rows is zero in %s\r\n", rowname);
                    return CMD_ERR;
                }
                for (float& x : R) x = static_cast<float>(x * (SC / SR));
            }
        }

        const int pp = h.periodof(d.tofloat());
        const long long pos = pp < 0 ? -1 : h.blockpos(pp);
        // The position must fit a 32-bit long, and the && order means that the cast and the read
        // happen only after both tests have passed.
        if (pp < 0 || pos > 0x7fffffffLL || !readat(fp, static_cast<long>(pos), block.data(), block.size())) {
            // Name the first row the file does not hold.
            const long have =
                pp < 0 ? 0 : std::max(0L, filesize(fp) - static_cast<long>(std::min(pos, 0x7fffffffLL))) / 4;
            int row = 1;
            // have is the number of 4-byte values present from the block's start. With counts 2
            // and 3 and have 4, row 1 ends at 2 and is complete, row 2 ends at 5 and is the one
            // named.
            for (size_t r = 0; r < counts.size(); ++r) {
                row = static_cast<int>(r) + 1;
                if (static_cast<long>(start[r + 1]) > have) break;
            }
            rprintf("\r\nCould not read row %d. Bye.\r\n", row);
            return CMD_ERR;
        }
        double total = 0;
        for (size_t q = 0; q < val.size(); ++q) {
            val[q] = getf32(block.data() + 4 * q);
            total += val[q];
        }
        rprintf("\r\nMatrix total before scaling: %9.5f\r\n", total);
        total = 0;
        for (size_t q = 0; q < val.size(); ++q) {
            // Coefficient to flow: 0.25 in a column whose control is 200 becomes 50. Q must
            // already have its final scale here, because the same Q divides the values at the end.
            val[q] *= Q[static_cast<size_t>(col[q])];
            total += val[q];
        }
        rprintf("Matrix total after scaling: %9.5f\r\n", total);
        rprintf("Iter row discrep col discrep\r\n");

        // Scales each column to its control and raises cmax, with the column number and its former
        // sum, when a factor lies further from 1 than those seen so far. It serves both the
        // iterations and the final pass.
        auto columnstep = [&](double& cmax, int& cat, double& cwas) {
            std::fill(csum.begin(), csum.end(), 0.0);
            for (size_t q = 0; q < val.size(); ++q) csum[static_cast<size_t>(col[q])] += val[q];
            for (size_t j = 0; j < cfac.size(); ++j) {
                const double s = csum[j];
                // A column whose sum is within SMALL takes that sum as its factor, which avoids
                // the division and leaves its values at or next to zero.
                cfac[j] = static_cast<float>(std::fabs(s) > SMALL ? Q[j] / s : s);
            }
            for (size_t q = 0; q < val.size(); ++q) val[q] *= cfac[static_cast<size_t>(col[q])];
            for (size_t j = 0; j < cfac.size(); ++j) {
                // Factors near zero come from a zero control or a vanishing sum; they are kept out
                // of the discrepancy, where they would count as almost 1 and block convergence.
                if (std::fabs(cfac[j]) <= SMALL) continue;
                const double dd = std::fabs(cfac[j] - 1.0);
                if (dd > cmax) {
                    cmax = dd;
                    cat = h.collo + static_cast<int>(j);
                    // Recovers the sum before scaling: control 50 and factor 1.25 give back 40.
                    cwas = Q[j] / cfac[j];
                }
            }
        };

        bool converged = false;
        for (int K = 1;; ++K) {
            // Escape (Ctrl-C, or a signal that ends the program) stops the
            // command: the period under way is not written half balanced.
            if (host().escapePressed()) {
                rprintf("\nThe ras command was interrupted; period %s is not stored.\n", dtext.c_str());
                return CMD_ESC;
            }
            // Starting at -1 lets a discrepancy of 0 register. If no row or column qualifies, both
            // stay at -1 and the pass counts as converged.
            double cmax = -1, rmax = -1, cwas = 0, rwas = 0;
            int cat = 0, rat = 0;
            // Columns go first, so the row factors that follow measure how far the column scaling
            // has pushed the rows off their controls.
            columnstep(cmax, cat, cwas);
            rprintf("Matrix total after column scaling: %9.5f\r\n",
                    [&] {
                        double s = 0;
                        for (double x : val) s += x;
                        return s;
                    }());
            for (size_t r = 0; r < counts.size(); ++r) {
                // Rows without stored values or with a control near zero get no factor and do not
                // enter the discrepancy.
                if (counts[r] == 0 || std::fabs(R[r]) <= SMALL) continue;
                double s = 0;
                for (size_t q = start[r]; q < start[r + 1]; ++q) s += val[q];
                // A row whose values add up to nothing cannot reach its
                // control: it stays as it is and counts as fully off.
                double f = 1;
                double dd = 1;
                if (s != 0) {
                    f = R[r] / s;
                    for (size_t q = start[r]; q < start[r + 1]; ++q) val[q] *= f;
                    dd = std::fabs(f - 1);
                }
                if (dd > rmax) {
                    rmax = dd;
                    rat = h.rowlo + static_cast<int>(r);
                    rwas = s;
                }
            }
            if (K % 5 == 0) {
                double mt = 0, rt = 0, ct = 0;
                for (double x : val) mt += x;
                for (float x : R) rt += x;
                for (float x : Q) ct += x;
                // rat and cat carry the file's own numbering, so the lower bounds come off again;
                // max keeps the index at 0 when no row or column was recorded.
                const size_t ri = static_cast<size_t>(std::max(0, rat - h.rowlo));
                const size_t ci = static_cast<size_t>(std::max(0, cat - h.collo));
                rprintflong("%3d %3d %7.5f %3d %7.5f\r\n", K, rat, rmax, cat, cmax);
                rprintflong("Row sum: %8.1f  Control: %8.1f\r\n", rwas, ri < R.size() ? R[ri] : 0.0f);
                rprintflong("Col sum: %8.1f  Control: %8.1f\r\n", cwas, ci < Q.size() ? Q[ci] : 0.0f);
                rprintflong("Matrix Total: %9.1f  Row control total: %9.1f  Col control total: %9.1f\r\n", mt, rt, ct);
            }
            const float disc = static_cast<float>(std::max(rmax, cmax));
            if (disc <= CONVERGED) {
                converged = true;
                break;
            }
            // With interval 25 the passes 1 to 24 go straight on and pass 25 reaches the message.
            // An interval of 0 or less reaches it after each pass that has not converged.
            if (interval > 0 && K % interval != 0) continue;
            rprintf("Did not converge. Max discrep = %8.5f.", static_cast<double>(disc));
            if (!governs) {
                rprintf("Shall I a)bandon? c)ontinue trying? or u)se result?\n");
                rprintf("\n");
                // Without governs the run continues by itself until a pass at or beyond the limit:
                // interval 30 stops at pass 120. With governs set, the first arrival here ends the
                // iterations.
                if (K < ANSWERLIMIT) continue;
            } else {
                rprintf("\n");
            }
            break;
        }
        // The final pass, then the values back to coefficients.
        double cmax = -1, cwas = 0;
        int cat = 0;
        // The last row pass has moved the columns again. Scaling them once more makes each column
        // add up to its control, so that the division by Q below gives matching coefficients.
        columnstep(cmax, cat, cwas);
        for (size_t q = 0; q < val.size(); ++q) {
            const double c = Q[static_cast<size_t>(col[q])];
            float out = 0;
            // A flow of 60 under a control of 200 is stored as 0.3. A control near zero allows no
            // division, so the coefficient becomes 0 with a warning for each value.
            if (std::fabs(c) > SMALL) {
                out = static_cast<float>(val[q] / c);
            } else {
                rprintf("Warning: Divide by zero in ras.  Setting to zero....\n");
            }
            putf32(block.data() + 4 * q, out);
        }
        // The block returns to the position and size it was read from, so the row and column
        // structure of the file stays valid.
        if (!writeat(fp, static_cast<long>(pos), block.data(), block.size())) {
            rprintf("\nError:  cannot write period %s of %s.\n", dtext.c_str(), path.c_str());
            return CMD_ERR;
        }
        // A result used without converging is stored but not called a success.
        if (!converged) return CMD_ERR;
    }
    // Reached when each period of the range converged, and also when the range held no period.
    return CMD_OK;
}
