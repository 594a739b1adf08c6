// diagextract, diaginsert, rowscale and move. The diagonal commands work on
// the VAM data file directly, one positioned transfer per element row; the
// others go through the matrix view period by period.
#include "matrix/diagmove.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "series/datecmds.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "matrix/matconv.h"
#include "matrix/pmatrix.h"
#include "matrix/vamfile.h"

namespace {

// Row-major offset of a zero-based cell: at(2, 1, 5) is 2 * 5 + 1 = 11. Both factors are widened
// to size_t before the multiplication, so a large matrix does not overflow int. Callers that count
// from 1 must subtract 1 first, as movecmd does.
size_t at(int i, int j, int cols) { return static_cast<size_t>(i) * static_cast<size_t>(cols) + static_cast<size_t>(j); }

// The shared front of the two diagonal commands: names, square and size
// checks. false after the message (if any) and the end of the line.
bool diagoperands(VamFile* vam, LineTokens& lt, const char* usage, MatOperand& m, MatOperand& v) {
    if (lt.get() != TK_WORD) {
        rprintf("%s", usage);
        return false;
    }
    if (!findoperand(lt.tok, vam, false, m)) {
        rprintf("Cannot find matrix %s\r\n", lt.tok);
        return false;
    }
    if (m.rows != m.cols) {
        rprintf("%s is not a square matrix\r\n", m.name.c_str());
        return false;
    }
    if (lt.get() != TK_WORD) {
        rprintf("%s", usage);
        return false;
    }
    if (!findoperand(lt.tok, vam, false, v)) {
        rprintf("Cannot find vector %s\r\n", lt.tok);
        return false;
    }
    // The diagonal goes to or comes from a vector: a matrix named here
    // would have its first cells overwritten by another matrix's diagonal
    // (or by its own).
    if (v.type == 'm' || v.packed()) {
        rprintf("%s is not a vector\r\n", v.name.c_str());
        return false;
    }
    // A column count of 0 counts as one column. The vector may be longer than the diagonal: with a
    // 3 x 3 matrix a vector of 5 passes, and only its first 3 values are then read or written.
    if (v.rows * (v.cols > 0 ? v.cols : 1) < m.rows) {
        rprintf("Vector is not large enough to store the data\r\n");
        return false;
    }
    return true;
}

// The packed diagonal: extract (insert false) or insert each period's
// vector into the stored diagonal elements. Rows without a stored diagonal
// give 0 on extraction and are skipped, with a warning, on insertion.
int packeddiag(VamFile* vam, const MatOperand& m, const MatOperand& v, const PeriodSpan& span, bool insert) {
    // The stored name may be null; the empty string then stands in for it, both for the path
    // lookup and in the message.
    const char* stored = vam->getPmFile(vam->getLag(m.idx));
    const std::string path = pmfilepath(*vam, stored ? stored : "");
    if (path.empty()) {
        rprintf("Cannot open %s\r\n", stored ? stored : "");
        return CMD_ERR;
    }
    const int n = m.rows;
    std::vector<float> vec(static_cast<size_t>(n));
    try {
        Pmatrix pm;
        if (pm.declare(*vam, m.name.c_str(), 0, 0, path.c_str()) != 0) return CMD_ERR;
        // The one Pmatrix is refilled for each period, so on insertion it must be stored before
        // the next read. A failure returns at once and leaves the periods already finished as they
        // were written.
        for (int k = 0; k < span.count; ++k) {
            const float d = span.at(k).tofloat();
            const int vp = vam->periodindex(d);
            if (vp < 0 || pm.read(path.c_str(), d) != 0) return CMD_ERR;
            const long long pos = vam->floatpos(vp, v.idx);
            if (insert) {
                if (vam->readfloats(pos, vec.data(), vec.size()) != vec.size()) {
                    rprintf("Can not load vector %s\r\n", v.name.c_str());
                    return CMD_ERR;
                }
                // A refused element costs only a warning: the remaining rows are still set, and
                // the period is still stored.
                for (int i = 1; i <= n; ++i)
                    if (pm.set(i, i, vec[static_cast<size_t>(i - 1)]) != 0)
                        rprintf("Warning:  row %d of %s stores no diagonal element; %g not inserted.\r\n", i,
                                m.name.c_str(), static_cast<double>(vec[static_cast<size_t>(i - 1)]));
                if (pm.store(path.c_str(), d) != 0) return CMD_ERR;
            } else {
                for (int i = 1; i <= n; ++i) vec[static_cast<size_t>(i - 1)] = pm(i, i);
                if (vam->writefloats(pos, vec.data(), vec.size()) != vec.size()) {
                    rprintf("Can not load vector %s\r\n", v.name.c_str());
                    return CMD_ERR;
                }
            }
        }
    } catch (const MemFatal&) {
        return CMD_ERR;
    }
    return CMD_OK;
}

// Does the work of both diagonal commands; insert picks the direction, from vector to matrix when
// true and from matrix to vector when false. Packed matrices branch off to packeddiag, and the
// rest of the function handles full storage.
int diag(VamFile* vam, CmdSource* src, bool insert) {
    storeheld(vam);
    LineTokens lt{fpof(src)};
    MatOperand m, v;
    const char* usage = insert ? "Usage: diaginsert <matrix_name> <vector_name>\r\n"
                               : "Usage: diagextract <matrix_name> <vector_name>\r\n";
    const bool ok = diagoperands(vam, lt, usage, m, v);
    // The line is finished before ok is tested, so a refused command ends its line the same way as
    // an accepted one.
    lt.finish();
    if (!ok) return CMD_ERR;
    const PeriodSpan span = matperiods(0, {vam});
    if (m.packed()) return packeddiag(vam, m, v, span, insert);
    const int n = m.rows;
    std::vector<float> vec(static_cast<size_t>(n));
    for (int k = 0; k < span.count; ++k) {
        const int vp = vam->periodindex(span.at(k).tofloat());
        if (vp < 0) return CMD_ERR;
        const long long vpos = vam->floatpos(vp, v.idx);
        // Insertion needs the whole vector in vec before the element loop starts, since the loop
        // writes out of that buffer.
        if (insert && vam->readfloats(vpos, vec.data(), vec.size()) != vec.size()) {
            rprintf("Cannot load vector %s\r\n", v.name.c_str());
            return CMD_ERR;
        }
        for (int r = 0; r < n; ++r) {
            // Diagonal element r lies r * (cols + 1) floats into the matrix, so a 3 x 3 matrix
            // uses offsets 0, 4 and 8.
            const long long epos = vam->floatpos(vp, m.idx, static_cast<long long>(at(r, r, m.cols)));
            float* e = &vec[static_cast<size_t>(r)];
            // The same slot of vec is the source on insertion and the target on extraction. When
            // an insertion fails at row r, the rows before it are already in the file.
            if ((insert ? vam->writefloats(epos, e, 1) : vam->readfloats(epos, e, 1)) != 1) {
                rprintf("Error:  cannot %s element %d of %s.\r\n", insert ? "write" : "read", r + 1, m.name.c_str());
                return CMD_ERR;
            }
        }
        // On extraction the vector is written only once the full diagonal has been read, so a
        // failed element read leaves this period's vector unchanged.
        if (!insert && vam->writefloats(vpos, vec.data(), vec.size()) != vec.size()) {
            rprintf("Can not load vector %s\r\n", v.name.c_str());
            return CMD_ERR;
        }
    }
    return CMD_OK;
}

void moveusage() { rprintf("move <matrix> <up|down|left|right> <first> <last> <newfirst> [yr]\n"); }

// Takes one token whatever its kind, and gives 0 for anything but a number. movechecks refuses 0
// as first, last or newfirst, so a missing argument ends in its message. A fraction is cut off:
// 2.7 reads as 2.
int intof(LineTokens& lt) { return lt.get() == TK_NUMBER ? std::atoi(lt.tok) : 0; }

// The checks of one move against the matrix's shape; false after the lines.
bool movechecks(char dir, int first, int last, int newfirst, int rows, int cols) {
    // One less than the number of rows or columns moved: 4 to 6 gives 2, for three lines.
    const int span = last - first;
    const bool vertical = dir == 'u' || dir == 'd';
    const int lim = vertical ? rows : cols;
    // Moving up or left needs a free line before the block, hence first >= 2. The far end needs no
    // test of its own: newfirst is below first, so newfirst + span stays below last, which is
    // within lim.
    if (dir == 'u' || dir == 'l') {
        if (first < 2 || first > last) {
            rprintf("First (%d) must be greater than one and\n", first);
            rprintf("   less than or equal to last (%d)\n", last);
            return false;
        }
        if (last > lim) {
            rprintf(vertical ? "Last (%d) must be less than or equal to nrows (%d)\n"
                             : "Last (%d) must be less than or equal to ncols (%d)\n",
                    last, lim);
            return false;
        }
        if (newfirst < 1 || newfirst >= first) {
            rprintf("Newfirst (%d) must be greater than zero\n", newfirst);
            rprintf("   and less than first (%d)\n", first);
            return false;
        }
        return true;
    }
    if (first < 1 || first > last) {
        rprintf("First (%d) must be greater than zero and\n", first);
        rprintf("   less than last (%d)\n", last);
        return false;
    }
    if (last >= lim) {
        rprintf(vertical ? "Last (%d) must be less than nrows (%d)\n" : "Last (%d) must be less than ncols (%d)\n", last,
                lim);
        return false;
    }
    // Here the far end can run off the matrix. With 10 rows, moving 2 to 4 down to 8 ends at 8 + 2
    // = 10 and fits, while 9 would end at 11 and is refused.
    if (newfirst <= first || newfirst + span > lim) {
        rprintf("Newfirst (%d) must be greater than first (%d) and\n", newfirst, first);
        rprintf(vertical ? "   there must be %d rows below newfirst\n"
                         : "   there must be %d columns to the right of newfirst\n",
                span);
        return false;
    }
    return true;
}
}  // namespace

CmdStatus extractcmd(VamFile* vam, CmdSource* src, int) { return diag(vam, src, false); }

// unload runs even when diag fails, because a failed insertion may already have changed some
// elements or periods in the file.
CmdStatus insertcmd(VamFile* vam, CmdSource* src, int) {
    const int r = diag(vam, src, true);
    vam->unload();
    return r;
}

CmdStatus rowscalecmd(VamFile* vam, CmdSource* src, int) {
    storeheld(vam);
    LineTokens lt{fpof(src)};
    std::string mname, vname;
    if (lt.get() == TK_WORD) mname = lt.tok;
    // The second token is read only if the first was a word, so an empty vname covers both missing
    // names.
    if (!mname.empty() && lt.get() == TK_WORD) vname = lt.tok;
    if (vname.empty()) {
        lt.finish();
        rprintf("Usage: rowscale <matrix> <rowvec> [y|n]\r\n");
        rprintf("where matrix is the name of a matrix whose rows are to be scaled\r\n");
        rprintf("      rowvec is the name of the vector to scale the matrix\r\n");
        rprintf("      y|n specifies wether or not to skip the diagonals with n as default.\r\n");
        return CMD_ERR;
    }
    // Only the first letter counts, and it must be a lower-case y. Any other token, or none,
    // scales the diagonal too.
    const bool skipdiag = lt.get() == TK_WORD && (lt.tok[0] == 'y');
    lt.finish();
    MatOperand v, m;
    if (!findoperand(vname.c_str(), vam, false, v) || v.type == 'm' || v.packed()) {
        rprintf("No such vector as %s", vname.c_str());
        return CMD_ERR;
    }
    if (!findoperand(mname.c_str(), vam, false, m) || (m.type != 'm' && !m.packed())) {
        rprintf("No such matrix as %s", mname.c_str());
        return CMD_ERR;
    }
    // The sizes must match exactly here, unlike in the diagonal commands, where a longer vector is
    // accepted.
    const int vsize = v.rows * (v.cols > 0 ? v.cols : 1);
    if (m.rows != vsize) {
        rprintf("Number of rows does not equal\n");
        return CMD_ERR;
    }
    // Packed matrices pass the lookup test above so that they get this message and not the one for
    // an unknown matrix.
    if (m.packed()) {
        rprintf("rowscale does not work for packed matrices.\n");
        okcancel("Warning in rowscale!", "");
        return CMD_ERR;
    }
    std::vector<float> vec(static_cast<size_t>(vsize));
    const PeriodSpan span = matperiods(0, {vam});
    // The vector is read again for each period, so every period is scaled by its own values. Row i
    // is multiplied by vec[i]: a row 1, 2, 3 with factor 2 becomes 2, 4, 6, or 2, 2, 6 if it is
    // the second row and skipdiag is set.
    const int r = eachperiod(m, span, " in rowscale", [&](float* a, const KDate& d) {
        const int vp = vam->periodindex(d.tofloat());
        if (vp < 0 || vam->readfloats(vam->floatpos(vp, v.idx), vec.data(), vec.size()) != vec.size()) {
            rprintf("Can not load vector %s\r\n", vname.c_str());
            // The cast makes this return an int like the one below, since a lambda's deduced
            // return type must be the same in all its returns.
            return static_cast<int>(CMD_ERR);
        }
        for (int i = 0; i < m.rows; ++i)
            for (int j = 0; j < m.cols; ++j)
                if (!(skipdiag && i == j)) a[at(i, j, m.cols)] *= vec[static_cast<size_t>(i)];
        return 0;
    });
    rprintf("\n");
    return r == LOAD_FAILED ? CMD_ERR : r;
}

CmdStatus movecmd(VamFile* vam, CmdSource* src, int) {
    storeheld(vam);
    LineTokens lt{fpof(src)};
    if (lt.get() != TK_WORD) {
        lt.finish();
        rprintf("Syntax Error 1\n");
        moveusage();
        return CMD_ERR;
    }
    MatOperand m;
    if (!findoperand(lt.tok, vam, false, m) || (m.type != 'm' && !m.packed())) {
        rprintf("No such matrix as %s.\n", lt.tok);
        lt.finish();
        return CMD_ERR;
    }
    if (m.packed()) {
        lt.finish();
        rprintf("Does not accept packed matrixes\n");
        return CMD_ERR;
    }
    if (lt.get() != TK_WORD) {
        lt.finish();
        rprintf("Syntax Error 2\n");
        moveusage();
        return CMD_ERR;
    }
    // Copied because the next lt.get() replaces the token. The four accepted words differ in their
    // first letter, so dir alone identifies the direction from here on.
    const std::string dirword = lt.tok;
    if (dirword != "up" && dirword != "down" && dirword != "left" && dirword != "right") {
        lt.finish();
        rprintf("Direction must be up, down, left, or right\n");
        return CMD_ERR;
    }
    const char dir = dirword[0];
    // Declarators in one declaration are evaluated from left to right, so the three numbers are
    // taken in the order typed. As arguments of a single call their order would not be fixed.
    const int first = intof(lt), last = intof(lt), newfirst = intof(lt);
    float year = 0;
    if (lt.get() == TK_NUMBER) {
        year = static_cast<float>(std::atof(lt.tok));
        const KDate d(year);
        // A bound with frequency 0 is not applied. Both ends of the range are themselves accepted.
        if ((fdatek[0].frequency != 0 && d < fdatek[0]) || (fdatek[1].frequency != 0 && d > fdatek[1])) {
            lt.finish();
            rprintf("The period specified must be between the current fdates\n");
            return CMD_ERR;
        }
    }
    lt.finish();
    const PeriodSpan span = matperiods(year, {vam});
    const int rows = m.rows, cols = m.cols, width = last - first;
    const int r = eachperiod(m, span, " in move", [&](float* a, const KDate&) {
        // Checked before any cell is touched, so a refused move leaves the array as it was. The
        // checks also guarantee that newfirst differs from first, so no cell is copied onto
        // itself.
        if (!movechecks(dir, first, last, newfirst, rows, cols)) return static_cast<int>(CMD_ERR);
        // Raw 32-bit copies: a missing value moves as it is.
        auto cell = [&](int i, int j) -> float& { return a[at(i - 1, j - 1, cols)]; };
        // Source and target may overlap, so the copy starts at the edge nearest the target. Moving
        // rows 2 to 4 down to 3 goes 4 to 5, 3 to 4, 2 to 3; in ascending order row 2 would
        // overwrite row 3 before it was copied.
        const bool ascending = dir == 'u' || dir == 'l';
        for (int s = 0; s <= width; ++s) {
            const int w = ascending ? s : width - s;
            if (dir == 'u' || dir == 'd') {
                for (int c = 1; c <= cols; ++c) {
                    std::memcpy(&cell(newfirst + w, c), &cell(first + w, c), sizeof(float));
                    // The source is cleared right after its copy, and a later step may fill it
                    // again. Moving rows 3 to 5 up to 2 leaves the block in rows 2 to 4 and zeros
                    // in row 5. The old contents of row 2 are lost, not exchanged.
                    cell(first + w, c) = 0.0f;
                }
            } else {
                for (int i = 1; i <= rows; ++i) {
                    std::memcpy(&cell(i, newfirst + w), &cell(i, first + w), sizeof(float));
                    cell(i, first + w) = 0.0f;
                }
            }
        }
        return 0;
    });
    if (r != 0) return CMD_ERR;
    rprintf("OK\n");
    return CMD_OK;
}
