// coef, flow, linv, minv and mtrans: flows to coefficients and back, the
// Leontief and the plain inverse, and the transpose, period by period on
// matrices of VAM files; coef and flow also on packed-matrix files.
#include "matrix/matcmds.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

#include "lang/output.h"
#include "lang/tokens.h"
#include "matrix/lukernels.h"
#include "matrix/matconv.h"
#include "matrix/pmatrix.h"
#include "matrix/vamfile.h"
#include "matrix/vorm.h"
#include "platform/binio.h"
#include "platform/paths.h"

namespace {
// Shared by three tests: the smallest total that coefvalue and pmscale divide by, and the smallest
// pivot linv accepts. A change moves all of them.
constexpr double SMALLDIV = 1e-7;
// Lies above the smallest normal float, about 1.18e-38, so a nonzero coefficient is never stored
// as a subnormal.
constexpr double UNDERFLOW = 1e-37;

int next(char* tok, FILE* fp) { return gettoken(tok, fp, 0, 78); }
// Drops what is left of the command's line unless the last token ended it.
void endline(FILE* fp, int k) {
    if (k != TK_EOL && k != TK_EOF && k != TK_ABORT) skipline(fp);
}

void coefusage() {
    rprintf("Usage: coef <matrix> <coltots> [yr]\r\n");
    rprintf("where matrix is the name of a matrix\r\n");
    rprintf("      coltots is the name of the vector of column totals\r\n");
    rprintf("      yr is the year for balancing. Default as specified in fdate\r\n");
}
void flowusage() {
    rprintf("Usage: flow <matrix> <coltots> [yr]\r\n");
    rprintf("where matrix is the name of a matrix\r\n");
    rprintf("      coltots is the name of the vector of column totals\r\n");
    rprintf("      yr is the year for balancing. Default as specified in fdate\r\n");
}
void invusage(const char* cmd) {
    rprintf("Usage: %s <matrix>  [yr]\r\n", cmd);
    rprintf("where matrix is the name of a matrix\r\n");
    rprintf("      yr is the year for balancing. Default as specified in fdate\r\n");
}
void mtransusage() {
    rprintf("Usage: mtrans <destination>  <source>  [yr]\r\n");
    rprintf("where <destination> and <source> are matrix names for the transposition, and\r\n");
    rprintf("      yr is the year for copy. Default copy range is specified by fdates.\r\n");
}

// A coefficient as stored: held to the float range, tiny ones as 0.
float coefvalue(double m, double t) {
    double v;
    if (std::fabs(t) > SMALLDIV)
        v = m / t;
    else
        v = (t > 0 && m > 0) ? static_cast<double>(FLT_MAX) : 0.0;
    // The limits are applied in double, before the cast, because converting a value outside the
    // float range is undefined. A flow of 1e35 over a total of 1e-6 is 1e41 and becomes FLT_MAX;
    // 1e-36 over 100 is 1e-38 and becomes 0.
    if (std::fabs(v) > static_cast<double>(FLT_MAX)) return v > 0 ? FLT_MAX : -FLT_MAX;
    if (std::fabs(v) < UNDERFLOW) return 0.0f;
    return static_cast<float>(v);
}

// The totals vector of every period of its file: its x view, copied.
bool loadtotals(const MatOperand& vec, const char* ctx, std::vector<float>& tot) {
    if (vec.vam->loadcmd(vec.name.c_str(), 'x', 0) != 0 || !vec.vam->loadeddata()) {
        loadfailure(vec.vam, ctx);
        return false;
    }
    const float* a = vec.vam->loadeddata();
    tot.assign(a, a + static_cast<size_t>(vec.vam->viewlines()) * static_cast<size_t>(vec.vam->viewwidth()));
    vec.vam->unload();
    return true;
}

// The packed coef (divide) and flow (multiply) on the packed-matrix file.
int pmscale(VamFile* vam, const char* pmfile, const char* vecname, float date, char direction, bool divide) {
    std::string path;
    PmHandle pm;
    PmatHeader h;
    if (!openpmfile(*vam, pmfile, divide, path, pm, h)) return CMD_ERR;
    FILE* fp = pm.get();
    std::vector<int> counts;
    std::vector<int16_t> cols;
    if (!readpmstructure(fp, path, h, counts, cols)) return CMD_ERR;
    const int vidx = vam->find(vecname);
    const long long size = vam->getSize(vidx);
    // Must come before the resize below: a negative size cast to size_t would become a huge count.
    if (size < 0) return CMD_ERR;
    std::vector<float> tot;
    std::vector<unsigned char> block;
    try {
        tot.resize(static_cast<size_t>(size));
        // One 4-byte float for each stored element, in the same order as cols.
        block.resize(4 * cols.size());
    } catch (const std::bad_alloc&) {
        memfatal(divide ? "in pmcoef" : "in pmdecoef");
    }
    const PeriodSpan span = matperiods(date, {vam});
    for (int k = 0; k < span.count; ++k) {
        const KDate d = span.at(k);
        // The two files may start at different dates, so the same date has one period number in
        // the packed file and another in the VAM file.
        const int pp = h.periodof(d.tofloat());
        const int t = vam->periodindex(d.tofloat(), false);
        if (pp < 0 || t < 0) continue;  // a period the packed file does not hold
        rprintf(divide ? "Processing Period %s\n" : "Processing Year %s\n", d.text('4').c_str());
        if (vam->readfloats(vam->floatpos(t, vidx), tot.data(), tot.size()) != tot.size()) {
            if (divide)
                rprintf("Fseek failed in load coltots\r\n");
            else
                rprintf("Fseek failed in load coltots.\n");
            return CMD_ERR;
        }
        const long long pos = h.blockpos(pp);
        // File positions are passed on as long, which has 32 bits on Windows, so a block starting
        // beyond 0x7fffffff is refused instead of having its position cut short.
        if (pos > 0x7fffffffLL || !readat(fp, static_cast<long>(pos), block.data(), block.size())) {
            // Name the first row whose values the file does not hold.
            const long long have = std::max(0L, filesize(fp) - static_cast<long>(std::min(pos, 0x7fffffffLL))) / 4;
            long long seen = 0;
            int row = 1;
            for (size_t r = 0; r < counts.size(); ++r) {
                seen += counts[r];
                row = static_cast<int>(r) + 1;
                if (seen > have) break;
            }
            rprintf(divide ? "Could not read row %d. Bye.\r\n" : "Could not read row %d. Bye.\n", row);
            return CMD_ERR;
        }
        // Runs through all stored elements without restarting at a new row, since cols and block
        // hold the rows one after another.
        size_t q = 0;
        for (size_t r = 0; r < counts.size(); ++r)
            for (int c = 0; c < counts[r]; ++c, ++q) {
                // Stored column numbers count from h.collo, so subtracting it gives the 0-based
                // index into the totals. With collo 1, column 3 uses tot[2]. An element whose
                // index falls outside the vector keeps its value.
                const long long ti = direction == 'r' ? static_cast<long long>(r) : cols[q] - h.collo;
                if (ti < 0 || ti >= size) continue;
                const double tv = tot[static_cast<size_t>(ti)];
                float v = getf32(block.data() + 4 * q);
                // Unlike coefvalue, a total too small to divide by leaves the packed value
                // unchanged rather than setting 0 or FLT_MAX.
                if (divide && std::fabs(tv) > SMALLDIV) v = static_cast<float>(v / tv);
                if (!divide && tv != 0) v = static_cast<float>(v * tv);
                putf32(block.data() + 4 * q, v);
            }
        if (!writeat(fp, static_cast<long>(pos), block.data(), block.size())) {
            rprintf("\nError:  cannot write period %s of %s.\n", d.text('4').c_str(), path.c_str());
            return CMD_ERR;
        }
    }
    return CMD_OK;
}

// Parses the options, the two names and the year, checks that the vector fits the matrix, and then
// takes one of two ways: packed matrices go to pmcoef, others are divided period by period through
// eachperiod. LOAD_FAILED serves here as a private signal to coefcmd that the usage text was
// printed.
int coefbody(VamFile* vam, FILE* fp) {
    char tok[80], mname[80], vname[80];
    char dir = 'c';
    int k = next(tok, fp);
    if (k == '-') {
        k = next(tok, fp);
        if (k == TK_WORD) {
            // Only the first letter counts, so -row works like -r. A dash without a word after it
            // leaves the default, columns.
            if (tok[0] == 'r') {
                dir = 'r';
            } else if (tok[0] != 'c') {
                rprintf("Error:  coef takes the option -c (divide columns) or -r (divide rows).\n");
                endline(fp, k);
                return CMD_ERR;
            }
        }
        if (k != TK_EOL && k != TK_EOF && k != TK_ABORT) k = next(tok, fp);
    }
    if (k != TK_WORD) {
        endline(fp, k);
        coefusage();
        return LOAD_FAILED;  // the usage text is not followed by the line feed
    }
    // tok is overwritten by the next call, so each name is copied out before reading on.
    std::snprintf(mname, sizeof mname, "%s", tok);
    k = next(tok, fp);
    if (k != TK_WORD) {
        endline(fp, k);
        coefusage();
        return LOAD_FAILED;
    }
    std::snprintf(vname, sizeof vname, "%s", tok);
    float year = 0;
    k = next(tok, fp);
    if (k == TK_NUMBER) {
        year = yearof(tok);
    } else if (k != TK_EOL && k != TK_EOF) {
        rprintf("Error:  in coef, error reading date or end of line.\n");
        endline(fp, k);
        return CMD_ERR;
    }
    endline(fp, k);
    MatOperand vec, mat;
    if (!findoperand(vname, vam, false, vec) || vec.type == 'm' || vec.type == 'p') {
        rprintf("No such vector as %s\n", vname);
        return CMD_ERR;
    }
    if (!findoperand(mname, vam, false, mat) || !(mat.type == 'm' || mat.type == 'p')) {
        rprintf("No such matrix as %s", mname);
        return CMD_ERR;
    }
    const long long vsize = vam->getSize(vec.idx);
    // Dividing columns needs one total per column, dividing rows one per row. For a 3 x 5 matrix
    // the vector must have 5 elements with -c and 3 with -r.
    if (vsize != (dir == 'c' ? mat.cols : mat.rows)) {
        rprintflong("Number of matrix %s does not equal vector length.\n", dir == 'c' ? "columns" : "rows");
        return CMD_ERR;
    }
    // For a packed matrix the lag field selects the packed-matrix file that holds its values.
    if (mat.packed()) return pmcoef(vam, vam->getPmFile(vam->getLag(mat.idx)), vname, year, dir);
    const PeriodSpan span = matperiods(year, {vam});
    if (span.count == 0) return CMD_OK;
    std::vector<float> tot;
    if (!loadtotals(vec, " in coef", tot)) return CMD_ERR;
    const KDate f0 = vam->firstkdate();
    const size_t w = static_cast<size_t>(vsize);
    const int r = eachperiod(mat, span, " in coef", [&](float* a, const KDate& d) {
        // The totals cover the file from its first period, not from the start of the span, so the
        // offset counts from f0. For the third period of the file and 10 totals per period, t
        // starts at element 20.
        const float* t = tot.data() + static_cast<size_t>(d - f0) * w;
        for (int i = 0; i < mat.rows; ++i) {
            float* row = a + static_cast<size_t>(i) * static_cast<size_t>(mat.cols);
            for (int j = 0; j < mat.cols; ++j) row[j] = coefvalue(row[j], dir == 'c' ? t[j] : t[i]);
        }
        return 0;
    });
    return r == 0 ? CMD_OK : CMD_ERR;
}
}  // namespace

int pmcoef(VamFile* vam, const char* pmfile, const char* vecname, float date, char direction) {
    return pmscale(vam, pmfile, vecname, date, direction, true);
}

// The reverse of pmcoef for column totals only; there is no row direction here, as the flow
// command has no option for it.
int pmdecoef(VamFile* vam, const char* pmfile, const char* vecname, float date) {
    return pmscale(vam, pmfile, vecname, date, 'c', false);
}

CmdStatus coefcmd(VamFile* vam, CmdSource* src, int) {
    storeheld(vam);
    int r;
    try {
        r = coefbody(vam, fpof(src));
    } catch (const MemFatal&) {
        r = CMD_ERR;
    }
    // After the usage text the command ends without its line feed.
    if (r == LOAD_FAILED) return CMD_ERR;
    rprintf("\n");
    return r;
}

// Turns coefficients back into flows by multiplying each column by its total. Packed matrices are
// handed to pmdecoef. For the others the loop runs over matrix rows, not periods, so an error part
// way leaves the earlier rows converted for the whole span and the later ones untouched.
CmdStatus flowcmd(VamFile* vam, CmdSource* src, int) {
    storeheld(vam);
    FILE* fp = fpof(src);
    char tok[80], mname[80], vname[80];
    int k = next(tok, fp);
    if (k != TK_WORD) {
        endline(fp, k);
        flowusage();
        return CMD_ERR;
    }
    std::snprintf(mname, sizeof mname, "%s", tok);
    k = next(tok, fp);
    if (k != TK_WORD) {
        endline(fp, k);
        flowusage();
        return CMD_ERR;
    }
    std::snprintf(vname, sizeof vname, "%s", tok);
    k = next(tok, fp);
    const float year = k == TK_NUMBER || k == TK_WORD ? yearof(tok) : 0;
    endline(fp, k);
    MatOperand vec, mat;
    if (!findoperand(vname, vam, false, vec) || vec.type == 'm' || vec.type == 'p') {
        rprintf("No such vector as %s", vname);
        return CMD_ERR;
    }
    if (!findoperand(mname, vam, false, mat) || !(mat.type == 'm' || mat.type == 'p')) {
        rprintf("No such matrix as %s", mname);
        return CMD_ERR;
    }
    const long long vsize = vam->getSize(vec.idx);
    if (vsize != mat.cols) {
        rprintf("Number of columns does not equal\n");
        return CMD_ERR;
    }
    try {
        if (mat.packed()) return pmdecoef(vam, vam->getPmFile(vam->getLag(mat.idx)), vname, year);
    } catch (const MemFatal&) {
        return CMD_ERR;
    }
    const PeriodSpan span = matperiods(year, {vam});
    if (span.count == 0) return CMD_OK;
    std::vector<float> tot;
    if (!loadtotals(vec, " in flow", tot)) return CMD_ERR;
    // 0-based position of the span within the file. It indexes tot directly, while viewat counts
    // lines from 1, hence the t + 1 below.
    const int t0 = span.first - vam->firstkdate();
    const size_t w = static_cast<size_t>(vsize);
    for (int i = 1; i <= mat.rows; ++i) {
        // One row over every period: one read and one write per period block.
        if (vam->loadcmd(mat.name.c_str(), 'r', static_cast<float>(i)) != 0 || !vam->loadeddata()) {
            loadfailure(vam, " in flow");
            return CMD_ERR;
        }
        for (int t = t0; t < t0 + span.count; ++t) {
            const float* tt = tot.data() + static_cast<size_t>(t) * w;
            for (int j = 1; j <= mat.cols; ++j)
                if (std::fabs(tt[j - 1]) > 0) vam->viewat(t + 1, j) *= tt[j - 1];
        }
        if (storeview(mat) != 0) return CMD_ERR;
    }
    return CMD_OK;
}

namespace {
// Reads "name [yr]" of linv and minv and finds a matrix that is not packed.
bool invargs(VamFile* vam, FILE* fp, const char* cmd, MatOperand& mat, float& year) {
    char tok[80], name[80];
    int k = next(tok, fp);
    if (k != TK_WORD) {
        endline(fp, k);
        invusage(cmd);
        return false;
    }
    std::snprintf(name, sizeof name, "%s", tok);
    k = next(tok, fp);
    year = k == TK_NUMBER || k == TK_WORD ? yearof(tok) : 0;
    endline(fp, k);
    if (!findmatrix(name, vam, true, mat)) return false;
    if (mat.packed()) {
        invusage(cmd);
        return false;
    }
    return true;
}
}  // namespace

// Replaces A by the inverse of I - A. For A with rows (0.2, 0.3) and (0.1, 0.4), the block to
// invert is (0.8, -0.3), (-0.1, 0.6), and the result is about (1.333, 0.667), (0.222, 1.778). The
// work is done in double and reaches the float view only after all pivots succeed.
CmdStatus linvcmd(VamFile* vam, CmdSource* src, int) {
    storeheld(vam);
    MatOperand mat;
    float year = 0;
    if (!invargs(vam, fpof(src), "linv", mat, year)) return CMD_ERR;
    // A matrix that is not square is treated through its leading square block.
    const int n = std::min(mat.rows, mat.cols);
    const size_t nn = static_cast<size_t>(n);
    std::vector<double> w(nn * nn), piv(nn);
    const PeriodSpan span = matperiods(year, {mat.vam});
    const int r = eachperiod(mat, span, " in linv", [&](float* a, const KDate& d) {
        // I - A on the n x n block, eliminated in place without pivoting; the
        // columns past n are not part of the inverse and keep their values.
        for (int i = 0; i < n; ++i) {
            const float* row = a + static_cast<size_t>(i) * static_cast<size_t>(mat.cols);
            double* wr = w.data() + static_cast<size_t>(i) * nn;
            // w is rebuilt in full for every period, because gjpivot overwrites it in place.
            for (int j = 0; j < n; ++j) wr[j] = -static_cast<double>(row[j]);
            wr[i] += 1.0;
        }
        double product = 1.0;
        // Fewer than n pivots means that one was below SMALLDIV in magnitude. Returning before the
        // copy below leaves the period's matrix as loaded.
        if (lk::gjpivot(w.data(), n, n, n, 0, 0, n, SMALLDIV, piv.data(), product) < n) {
            rprintf("Singular matrix in %s.\r\n", d.text('4').c_str());
            invusage("linv");
            return static_cast<int>(CMD_ERR);
        }
        for (int i = 0; i < n; ++i) {
            float* row = a + static_cast<size_t>(i) * static_cast<size_t>(mat.cols);
            const double* wr = w.data() + static_cast<size_t>(i) * nn;
            for (int j = 0; j < n; ++j) row[j] = static_cast<float>(wr[j]);
        }
        return 0;
    });
    // A singular matrix has already printed the usage text inside the callback, so only a failed
    // load prints it here.
    if (r == LOAD_FAILED) {
        invusage("linv");
        return CMD_ERR;
    }
    if (r != 0) return CMD_ERR;
    rprintf("\n");
    return CMD_OK;
}

// Follows the same course as linvcmd, but inverts A itself and uses the pivoting inverse of
// Matrix. That inverse can throw Errors, which is why the period loop sits in a try block.
CmdStatus minvcmd(VamFile* vam, CmdSource* src, int) {
    storeheld(vam);
    MatOperand mat;
    float year = 0;
    if (!invargs(vam, fpof(src), "minv", mat, year)) return CMD_ERR;
    const int n = std::min(mat.rows, mat.cols);
    Matrix<double> w;
    if (n > 0) w.resize(n, n, 1, 1);
    const PeriodSpan span = matperiods(year, {mat.vam});
    int r;
    try {
        r = eachperiod(mat, span, " in minv", [&](float* a, const KDate& d) {
            if (n == 0) return 0;
            for (int i = 0; i < n; ++i) {
                const float* row = a + static_cast<size_t>(i) * static_cast<size_t>(mat.cols);
                // Matrix rows were set up to count from 1, whereas the pointer returned is indexed
                // from 0.
                double* wr = w.rowptr(i + 1);
                for (int j = 0; j < n; ++j) wr[j] = row[j];
            }
            // A singular matrix has no inverse: what invert leaves is built on
            // its 1e-20 pivot floor (values near 1e20). The period keeps its
            // matrix, as linv keeps it.
            if (invertsingular(w.invert())) {
                rprintf("Singular matrix in %s.\r\n", d.text('4').c_str());
                invusage("minv");
                return static_cast<int>(CMD_ERR);
            }
            for (int i = 0; i < n; ++i) {
                float* row = a + static_cast<size_t>(i) * static_cast<size_t>(mat.cols);
                const double* wr = w.rowptr(i + 1);
                for (int j = 0; j < n; ++j) row[j] = static_cast<float>(wr[j]);
            }
            return 0;
        });
    } catch (const Errors&) {
        // The period that failed is not written.
        dropheld(mat);
        invusage("minv");
        return CMD_ERR;
    }
    if (r == LOAD_FAILED) {
        invusage("minv");
        return CMD_ERR;
    }
    if (r != 0) return CMD_ERR;
    rprintf("\n");
    return CMD_OK;
}

// The destination is named first and the source second. The source is copied to work before the
// destination is opened, so a matrix can be transposed onto itself without reading elements
// already overwritten.
CmdStatus mtranscmd(VamFile* vam, CmdSource* src, int) {
    storeheld(vam);
    FILE* fp = fpof(src);
    char tok[80], dname[80], sname[80];
    int k = next(tok, fp);
    if (k == TK_WORD) {
        std::snprintf(dname, sizeof dname, "%s", tok);
        k = next(tok, fp);
    }
    // One test covers both names: if the first token was no word, k still holds its kind and no
    // second token was read.
    if (k != TK_WORD) {
        endline(fp, k);
        mtransusage();
        return CMD_ERR;
    }
    std::snprintf(sname, sizeof sname, "%s", tok);
    k = next(tok, fp);
    const float year = k == TK_NUMBER || k == TK_WORD ? yearof(tok) : 0;
    endline(fp, k);
    MatOperand s, d;
    if (!findmatrix(sname, vam, true, s) || !findmatrix(dname, vam, true, d)) return CMD_ERR;
    if (s.packed() || d.packed()) {
        rprintflong("mtrans does not work with packed matrices.\r\n");
        return CMD_ERR;
    }
    const int m = s.rows, n = s.cols;
    // The transpose of an m x n source needs n rows and m columns. A larger destination is
    // accepted, and only its leading n x m block is assigned.
    if (d.rows < n || d.cols < m) {
        rprintflong("Destination not big enough for transpose of source.\r\n");
        mtransusage();
        return CMD_ERR;
    }
    const PeriodSpan span = matperiods(year, {s.vam, d.vam});
    std::vector<float> work;
    for (int p = 0; p < span.count; ++p) {
        const float date = span.at(p).tofloat();
        if (!loadcopy(s, date, " in mtrans", work)) {
            mtransusage();
            return CMD_ERR;
        }
        float* a = loady(d, date, " for destination matrix in mtrans");
        if (!a) {
            mtransusage();
            return CMD_ERR;
        }
        // Source and destination have different strides. For a 2 x 3 source and a destination with
        // 4 columns, element (1, 2) is read at 1 * 3 + 2 = 5 and written at 2 * 4 + 1 = 9.
        for (int i = 0; i < m; ++i)
            for (int j = 0; j < n; ++j)
                a[static_cast<size_t>(j) * static_cast<size_t>(d.cols) + static_cast<size_t>(i)] =
                    work[static_cast<size_t>(i) * static_cast<size_t>(n) + static_cast<size_t>(j)];
        if (storeview(d) != 0) return CMD_ERR;
    }
    return CMD_OK;
}
