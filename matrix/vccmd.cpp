// vc: a vector of the default VAM file computed from an expression of
// numbers, series, VAM vectors and matrices over a range of periods, worked
// on whole period x element tables and written straight into the file.
#include "matrix/vccmd.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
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
#include "platform/fpu.h"
#include "series/getseries.h"
#include "series/missing.h"
#include "series/workspace.h"

namespace {

void vcusage() {
    rprintf("vc command format:\n");
    rprintf("vc <vec_name> = <term> [op <term>] ... \n");
    rprintf("Where operator op is +, -, * or / \n");
    rprintf("And a valid term includes constant, time series name,\n");
    rprintf(" vector or matrix names with proper dimension\n");
}

// Row-major place of element j in period p of a table w wide: p = 2, j = 1, w = 3 gives 7. The
// factors are widened before the product, so a large table doesn't overflow int.
size_t vcat(int p, int j, int w) { return static_cast<size_t>(p) * static_cast<size_t>(w) + static_cast<size_t>(j); }

// One evaluation of the expression: the result table, the term being built
// and the range it covers.
struct VcEval {
    VamFile* vam = nullptr;
    int nper = 0;
    int n = 0;         // size of the left-hand vector
    int vbase = 0;     // VAM period of p = 0
    KDate first;       // first date of the range
    // nper x n, row-major, starting at zero. endterm adds each finished term into it, and vcrun
    // writes it to the file only after the whole expression has been read.
    std::vector<float> R;

    // What the current term amounts to so far. NONE means no factor has been taken yet. MATRIX
    // means only mat is set: its numbers are not read until a vector arrives to multiply, and a
    // number or series at that point is refused.
    enum Kind { NONE, SERIES, TABLE, MATRIX } kind = NONE;
    std::vector<float> W;  // per period, for SERIES terms
    std::vector<float> T;  // nper x width, for TABLE terms
    int width = 0;
    // Gives a pure number or series term its width in endterm. It starts as n and is not reset
    // between terms. With a left side of 3 and a vector b of 2, "5 + b" adds 5 to all three
    // elements, while "b + 5" adds it to the first two only.
    int lastwidth = 0;     // width of the last term that held a vector or matrix
    // While this is set, W holds one factor per period that endterm still has to apply to T. While
    // it is clear, W means nothing for a TABLE term.
    bool hasmult = false;  // a table term's pending multiplier (in W)
    MatOperand mat;        // a matrix waiting for its vector
    // +1 or -1 for the term being built. vcrun sets it after endterm has added the previous term,
    // since endterm reads it.
    int sign = 1;

    bool readvec(int idx, int size, int vp, float* dst) {
        const long long pos = vam->floatpos(vp, idx);
        if (pos < 0) {
            rprintf("Fseek failed in vc command\n");
            return false;
        }
        // A short read counts as a failure, so dst is used only when all size floats have arrived.
        if (vam->readfloats(pos, dst, static_cast<size_t>(size)) != static_cast<size_t>(size)) {
            rprintf("Fread failed in vc command\n");
            return false;
        }
        return true;
    }

    // Values of a vector over the range, or at one VAM period for all of it.
    bool vectable(int idx, int size, int frozen, std::vector<float>& v) {
        v.assign(static_cast<size_t>(nper) * static_cast<size_t>(size), 0.0f);
        for (int p = 0; p < nper; ++p) {
            // A frozen vector is read from the file once, into row 0, and copied to the other
            // rows. The result has the same nper x size layout either way, so later steps need not
            // know about freezing.
            if (frozen >= 0 && p > 0) {
                std::memcpy(&v[vcat(p, 0, size)], &v[0], sizeof(float) * static_cast<size_t>(size));
                continue;
            }
            if (!readvec(idx, size, frozen >= 0 ? frozen : vbase + p, &v[vcat(p, 0, size)])) return false;
        }
        return true;
    }

    // A series' values over the range; the range must lie in the workspace.
    bool seriesvalues(const char* name, std::vector<float>& s) {
        // Filled with MISSING first, so that a slot getseries leaves alone reads as missing and
        // not as zero.
        std::vector<float> buf(MAXOBS + 1, MISSING);
        if (getseries(name, buf.data(), nullptr, nullptr, 0) != 0) {
            rprintf("Cannot find %s\n", name);
            return false;
        }
        // Offset of the range in the workspace. With w0 = 5 and nper = 3 the values come from
        // buf[5] to buf[7], which needs nobs to be at least 8.
        const int w0 = first.wsindex();
        if (w0 < 0 || w0 + nper > nobs) {
            rprintf("Error:  the vc range reaches outside the workspace; series %s has no values there.\n", name);
            return false;
        }
        s.assign(static_cast<size_t>(nper), 0.0f);
        for (int p = 0; p < nper; ++p) s[static_cast<size_t>(p)] = buf[static_cast<size_t>(w0 + p)];
        return true;
    }

    static float recip(float x) {
        if (x == 0.0f) {
            rprintf("Error: Divided by zero. Assuming 1\n");
            return 1.0f;
        }
        return 1.0f / x;
    }

    bool number(float x, int op) {
        if (kind == MATRIX) {
            rprintf("Illegal matrix operations\n");
            return false;
        }
        // The operator can be ignored here because vcrun sets it back to '*' at the start of every
        // term.
        if (kind == NONE) {
            kind = SERIES;
            W.assign(static_cast<size_t>(nper), x);
            return true;
        }
        // For a table a division is kept as multiplication by the reciprocal: a vector divided by
        // 4 leaves 0.25 in W. A zero divisor becomes 1 after the message from recip.
        const float m = op == '/' ? recip(x) : x;
        if (kind == TABLE && !hasmult) {
            W.assign(static_cast<size_t>(nper), m);
            hasmult = true;
            return true;
        }
        // Reached by a SERIES term or by a table that already has a multiplier. A SERIES term
        // divides by x itself, so 6 / 3 is not worked as 6 times a rounded third; a table's
        // multiplier takes the reciprocal m. Missing values stay missing.
        for (float& w : W)
            if (!ismissing(w)) w = op == '/' && kind == SERIES ? w / (x == 0.0f ? 1.0f : x) : w * m;
        return true;
    }

    bool series(const char* name, int op) {
        if (kind == MATRIX) {
            rprintf("Illegal matrix operations\n");
            return false;
        }
        std::vector<float> s;
        if (!seriesvalues(name, s)) return false;
        if (kind == NONE) {
            kind = SERIES;
            W = std::move(s);
            return true;
        }
        // Divisors are turned into reciprocals here, with values nearer zero than 1e-7 counted as
        // 1. From then on a table's multiplier is only ever multiplied, which is why the loop
        // below tests kind == TABLE along with '*'.
        if (kind == TABLE) {
            // The multiplier waits for the end of the term.
            for (float& v : s)
                if (!ismissing(v) && op == '/') v = std::fabs(v) < 1e-7f ? 1.0f : 1.0f / v;
            if (!hasmult) {
                W = std::move(s);
                hasmult = true;
                return true;
            }
        }
        // Combines period by period. A missing value on either side makes the period missing, and
        // a zero divisor in a SERIES term leaves w as it was.
        for (size_t p = 0; p < W.size(); ++p) {
            const float v = s[p];
            float& w = W[p];
            if (ismissing(w) || ismissing(v))
                w = MISSING;
            else if (op == '*' || kind == TABLE)
                w *= v;
            else if (v != 0.0f)
                w /= v;
        }
        return true;
    }

    bool matrix(const MatOperand& m) {
        // A matrix has to be the first factor of its term: with matrix A and vector x, "A * x * 2"
        // works but "2 * A * x" is refused.
        if (kind != NONE) {
            rprintf("Illegal matrix operations\n");
            return false;
        }
        kind = MATRIX;
        mat = m;
        width = m.rows;
        return true;
    }

    bool vector(int idx, int size, int frozen, int op) {
        std::vector<float> v;
        // The values are read before kind is looked at, so each case below starts from a full nper
        // x size table in v.
        if (!vectable(idx, size, frozen, v)) return false;
        if (kind == MATRIX) return matvec(v, size, op);
        lastwidth = size;
        if (kind == NONE) {
            kind = TABLE;
            T = std::move(v);
            width = size;
            return true;
        }
        // Spreads each period's number over the whole vector, and the term becomes a table. For w
        // = 6 and elements (2, 3), '*' gives (12, 18) and '/' gives (3, 2). Divisors nearer zero
        // than 1e-7 give MISSING.
        if (kind == SERIES) {
            for (int p = 0; p < nper; ++p) {
                const float w = W[static_cast<size_t>(p)];
                for (int j = 0; j < size; ++j) {
                    float& e = v[vcat(p, j, size)];
                    if (ismissing(w) || ismissing(e))
                        e = MISSING;
                    else if (op == '*')
                        e = w * e;
                    else
                        e = std::fabs(e) >= 1e-7f ? w / e : MISSING;
                }
            }
            kind = TABLE;
            T = std::move(v);
            width = size;
            return true;
        }
        // Table with table is worked element by element, so the widths must agree. A multiplier
        // already waiting in W is left there; it scales the whole row, so endterm can apply it
        // afterwards. An exactly zero divisor leaves the element unchanged.
        if (size != width) {
            rprintf("Matrix/vector and vector sizes do not match\n");
            return false;
        }
        for (size_t k = 0; k < T.size(); ++k) {
            float& t = T[k];
            const float e = v[k];
            if (ismissing(t) || ismissing(e))
                t = MISSING;
            else if (op == '*')
                t *= e;
            else if (e != 0.0f)
                t /= e;
        }
        return true;
    }

    bool matvec(const std::vector<float>& v, int size, int op) {
        // '*' is the usual product, while '/' is the transposed matrix times the vector, not a
        // division. A 2 x 3 matrix needs a vector of 3 for '*' and gives 2 elements; for '/' it
        // needs 2 and gives 3.
        const int r = mat.rows, c = mat.cols;
        if (op == '*' && c != size) {
            rprintf("Matrix/vector and vector sizes do not match\n");
            return false;
        }
        if (op == '/' && r != size) {
            rprintf("In matrix / vector, number of rows do not match vector size\n");
            return false;
        }
        width = op == '*' ? r : c;
        lastwidth = width;
        // The zeros matter to packedvec, which leaves empty rows untouched and, for '/', adds
        // straight into T. So T must be sized before that call.
        T.assign(static_cast<size_t>(nper) * static_cast<size_t>(width), 0.0f);
        kind = TABLE;
        if (mat.packed()) return packedvec(v, size, op);
        std::vector<float> M(static_cast<size_t>(r) * static_cast<size_t>(c));
        // Sums are kept in double and narrowed to float only when stored, which limits rounding
        // error over long rows.
        std::vector<double> acc(static_cast<size_t>(width));
        std::vector<char> miss(static_cast<size_t>(width));
        // The matrix is taken at each period of the range even when the vector is frozen at one
        // date; in that case the rows of v are simply equal.
        for (int p = 0; p < nper; ++p) {
            // One positioned read of the period's whole matrix.
            if (!readvec(mat.idx, r * c, vbase + p, M.data())) return false;
            const float* x = &v[vcat(p, 0, size)];
            std::fill(acc.begin(), acc.end(), 0.0);
            std::fill(miss.begin(), miss.end(), 0);
            // A missing vector element makes every row's product missing.
            bool xbad = false;
            if (op == '*')
                for (int j = 0; j < c; ++j) xbad |= ismissing(x[j]);
            for (int i = 0; i < r; ++i) {
                const float* row = &M[vcat(i, 0, c)];
                if (op == '*') {
                    double s = 0;
                    bool bad = xbad;
                    for (int j = 0; j < c; ++j) {
                        bad |= ismissing(row[j]);
                        s += static_cast<double>(row[j]) * static_cast<double>(x[j]);
                    }
                    acc[static_cast<size_t>(i)] = s;
                    miss[static_cast<size_t>(i)] = bad;
                } else {
                    // For '/', a missing vector element or matrix cell is skipped and adds
                    // nothing, and miss stays clear. For '*', a single missing cell makes the
                    // row's result missing.
                    if (ismissing(x[i])) continue;
                    const double xi = x[i];
                    for (int j = 0; j < c; ++j)
                        if (!ismissing(row[j])) acc[static_cast<size_t>(j)] += static_cast<double>(row[j]) * xi;
                }
            }
            float* t = &T[vcat(p, 0, width)];
            for (int k = 0; k < width; ++k)
                t[k] = miss[static_cast<size_t>(k)] ? MISSING : static_cast<float>(acc[static_cast<size_t>(k)]);
        }
        return true;
    }

    bool packedvec(const std::vector<float>& v, int size, int op) {
        if (vam->firstkdate().wsindex() < 0) {
            rprintf("Error:  Vam bank begins before workspace bank.  Make the workspace cover the vam file dates.\n");
            return false;
        }
        const char* stored = vam->getPmFile(vam->getLag(mat.idx));
        const std::string path = pmfilepath(*vam, stored ? stored : "");
        if (path.empty()) {
            rprintf("\nError:  in vc command.  Cannot open packed matrix file %s.\n", stored ? stored : "");
            return false;
        }
        try {
            Pmatrix pm;
            if (pm.declare(*vam, mat.name.c_str(), 0, 0, path.c_str()) != 0) return false;
            // The products below walk the entry's rows and columns through the
            // file's structure; a file of another shape (pmfile may name any
            // file) would be walked past its rows.
            if (pm.rows != mat.rows || pm.cols != mat.cols) {
                rprintf("\nError:  %s does not hold a matrix of the shape of its VAM entry.\n", path.c_str());
                return false;
            }
            // The structure holds for every period: each row's places are put
            // once in ascending column order, a column listed twice taken at
            // its first place as pm(i, j) takes it and a column past the
            // entry's own left out as before, so that a period walks the stored
            // cells alone rather than searching the row for every column.
            std::vector<long long> places;
            // Row i, counted from 1, owns places[from[i - 1]] up to but not including
            // places[from[i]]. Rows with 2, 0 and 1 cells give from = 0, 2, 2, 3.
            std::vector<size_t> from(static_cast<size_t>(mat.rows) + 1, 0);
            for (int i = 1; i <= mat.rows; ++i) {
                const size_t b = places.size();
                for (long long k = pm.rowbegin(i); k < pm.rowend(i); ++k)
                    if (pm.colat(k) <= mat.cols) places.push_back(k);
                auto bycol = [&](long long x, long long y) { return pm.colat(x) < pm.colat(y); };
                // The sort must be stable, because unique keeps the first of equal neighbours.
                // Stored columns 3, 1, 3 become 1, 3, 3, and the 3 that survives is the one stored
                // first.
                std::stable_sort(places.begin() + static_cast<std::ptrdiff_t>(b), places.end(), bycol);
                auto samecol = [&](long long x, long long y) { return pm.colat(x) == pm.colat(y); };
                places.erase(std::unique(places.begin() + static_cast<std::ptrdiff_t>(b), places.end(), samecol),
                             places.end());
                from[static_cast<size_t>(i)] = places.size();
            }
            // Each read brings in one period's values, while places and from, built once above,
            // are used again unchanged.
            for (int p = 0; p < nper; ++p) {
                const KDate d = first + p;
                if (addprintflag == 1) rprintf("Year  %4d\n", static_cast<int>(d.tofloat()));
                if (pm.read(path.c_str(), d.tofloat()) != 0) {
                    rprintf("Error:  in vc command, could not read packed matrix %s for %d.\n", mat.name.c_str(),
                            static_cast<int>(d.tofloat()));
                    return false;
                }
                const float* x = &v[vcat(p, 0, size)];
                float* t = &T[vcat(p, 0, width)];
                for (int i = 1; i <= mat.rows; ++i) {
                    // Nothing is stored for this row, so its sum keeps the zero that matvec put in
                    // T, or for '/' it adds nothing to any column.
                    if (pm.rowcount(i) == 0) continue;
                    float s = 0;
                    bool bad = false;
                    for (size_t q = from[static_cast<size_t>(i) - 1]; q < from[static_cast<size_t>(i)]; ++q) {
                        const int j = pm.colat(places[q]);
                        const float a = pm.valueat(places[q]);
                        // Tested before the missing checks, so a stored zero against a missing
                        // vector element doesn't make the result missing. The unpacked '*' in
                        // matvec has no such exception.
                        if (a == 0.0f) continue;
                        if (op == '*') {
                            if (ismissing(a) || ismissing(x[j - 1]))
                                bad = true;
                            else
                                s += a * x[j - 1];
                        } else if (ismissing(a) || ismissing(x[i - 1])) {
                            // For '/', row i adds to many columns of the result, so a missing
                            // value is marked in t at once, and the test below stops later rows
                            // from adding to it. The unpacked '/' skips missing values instead.
                            t[j - 1] = MISSING;
                        } else if (!ismissing(t[j - 1])) {
                            t[j - 1] += a * x[i - 1];
                        }
                    }
                    // Only '*' has a row sum to store. For '/' the results have already been built
                    // up in t, and s was never used.
                    if (op == '*') t[i - 1] = bad ? MISSING : s;
                }
            }
        } catch (const MemFatal&) {
            return false;
        }
        return true;
    }

    // Adds the finished term into R with its sign.
    bool endterm() {
        // Happens when the expression opens with a sign, as in "-b", since the sign ends a term
        // that never began. With nothing at all after the '=', R keeps its zeros.
        if (kind == NONE) return true;
        if (kind == MATRIX) {
            rprintf("Illegal matrix operations\n");
            return false;
        }
        if (kind == TABLE) {
            if (hasmult)
                for (int p = 0; p < nper; ++p)
                    for (int j = 0; j < width; ++j) {
                        float& t = T[vcat(p, j, width)];
                        const float w = W[static_cast<size_t>(p)];
                        t = ismissing(t) || ismissing(w) ? MISSING : t * w;
                    }
        } else {
            // A number or series has no width of its own, so the period's single value goes to
            // each of the first lastwidth elements.
            width = lastwidth;
        }
        // A narrower term is allowed and leaves the remaining elements of R alone. A wider one
        // must stop here, as column n of one period would land on column 0 of the next.
        if (width > n) {
            rprintf("The left-hand-side vector is too small\n");
            return false;
        }
        const float s = static_cast<float>(sign);
        for (int p = 0; p < nper; ++p)
            for (int j = 0; j < width; ++j) {
                float& r = R[vcat(p, j, n)];
                const float t = kind == TABLE ? T[vcat(p, j, width)] : W[static_cast<size_t>(p)];
                // The two kinds treat a missing sum differently. Adding a table value to a missing
                // element leaves it missing, but adding a series value or number replaces it:
                // missing + 5 gives 5.
                if (kind == TABLE)
                    r = ismissing(r) || ismissing(t) ? MISSING : r + s * t;
                else if (ismissing(t))
                    r = MISSING;  // a missing series value leaves the sum missing
                else
                    r = ismissing(r) ? s * t : r + s * t;
            }
        // Makes ready for the next term. lastwidth is kept on purpose, since a later number or
        // series term takes its width from it.
        kind = NONE;
        hasmult = false;
        W.clear();
        T.clear();
        return true;
    }
};

// Reads "{" date ["-" date] "}" after the name (the brace already read):
// the dates, or false after the message. A date of another frequency than
// the file's (freq) names no period of it: the range would be empty and the
// command would end having written nothing.
bool readrange(LineTokens& lt, float& d1, float& d2, int freq) {
    // A usable date has the file's frequency and falls on a workspace period, from 0 to nobs - 1.
    auto inws = [freq](float d) {
        const KDate kd(d);
        const int k = kd.wsindex();
        return kd.frequency == freq && k >= 0 && k < nobs;
    };
    // The date is stored while it is being tested, so d1 is changed even when the test fails.
    // vcrun gives up on false and never uses it.
    if (lt.get() != TK_NUMBER || !inws(d1 = static_cast<float>(std::atof(lt.tok)))) {
        rprintf("Bad fdate in vc command.\n");
        return false;
    }
    // A single date in braces means a range of one period.
    d2 = d1;
    const int k = lt.get();
    if (k == '}') return true;
    if (k != '-') {
        rprintf("Expected } in vc command.\n");
        return false;
    }
    if (lt.get() != TK_NUMBER || !inws(d2 = static_cast<float>(std::atof(lt.tok)))) {
        rprintf("Bad fdate in vc command.\n");
        return false;
    }
    // Equal dates pass, so "{d-d}" is the same as "{d}". The closing brace is read only once the
    // order is known to be right.
    if (KDate(d2) < KDate(d1) || lt.get() != '}') {
        rprintf("Bad fdate range in vc command.\n");
        return false;
    }
    return true;
}

// Parses the left side, the optional range and the expression, and writes last. An error in the
// expression therefore leaves the vector in the file as it was, and a vector that appears on both
// sides is read with its old values in every period.
int vcrun(VamFile* vam, CmdSource* src) {
    LineTokens lt{fpof(src)};
    if (lt.get() != TK_WORD) {
        lt.finish();
        vcusage();
        return CMD_ERR;
    }
    const std::string lname = lt.tok;
    // The current fdates serve as the range unless the command gives its own in braces.
    float d1 = fdates[0], d2 = fdates[1];
    int k = lt.get();
    if (k == '{') {
        if (!readrange(lt, d1, d2, vam->firstkdate().frequency)) {
            lt.finish();
            return CMD_ERR;
        }
        k = lt.get();
    }
    if (k != '=') {
        lt.finish();
        rprintf("No = in vc command. Tap.\n");
        return CMD_ERR;
    }
    storeheld(vam);
    const int lidx = vam->find(lname.c_str());
    if (lidx < 0) {
        lt.finish();
        rprintf("\nError:  cannot find left-hand-side variable \"%s.\"\n", lname.c_str());
        return CMD_ERR;
    }
    const char ltype = vam->getType(lidx);
    if (ltype == 'p' || ltype == 'P') {
        lt.finish();
        rprintf("\nError:  vc command does not work with packed matrix variables.\n");
        return CMD_ERR;
    }
    if (ltype != 'v' && ltype != 'l') {
        lt.finish();
        rprintf("Left side of vc command should be a vector\n");
        return CMD_ERR;
    }

    // The range cut to the file's dates.
    const float vf = vam->getFirstYear(), vl = vam->getLastYear();
    // An end date of zero or less, or one past the file, becomes the file's last date, and a start
    // before the file moves up to its first.
    if (d1 < vf) d1 = vf;
    if (d2 <= 0 || d2 > vl) d2 = vl;
    const KDate kfirst(d1), klast(d2);
    setfdate(0, d1);
    setfdate(1, d2);

    VcEval ev;
    ev.vam = vam;
    ev.first = kfirst;
    // Both ends count: in an annual file 1990 to 1995 is 6 periods. A range that starts after the
    // file's last date comes out negative and is set to 0, so the loops over periods do nothing
    // and no values are written.
    ev.nper = klast - kfirst + 1;
    if (ev.nper < 0) ev.nper = 0;
    // Turns an offset in the range into a file period. In an annual file starting in 1980, a range
    // from 1990 has vbase 10, so p = 2 is file period 12.
    ev.vbase = kfirst - vam->firstkdate();
    ev.n = vam->getRows(lidx) * vam->getCols(lidx);
    // If the product of rows and columns is not positive, the row count alone is taken as the
    // length. Vector operands on the right get the same treatment below.
    if (ev.n <= 0) ev.n = static_cast<int>(vam->getRows(lidx));
    ev.lastwidth = ev.n;
    ev.R.assign(static_cast<size_t>(ev.nper) * static_cast<size_t>(ev.n), 0.0f);

    bool expect = true;  // a factor is due
    bool start = true;   // nothing read yet
    int op = '*';
    // Factors are applied left to right as they are read, so "a / b * c" is (a / b) * c. Only '+',
    // '-' and the end of the command close a term.
    for (;;) {
        k = lt.get();
        if (k == TK_EOL || k == TK_EOF || k == ';' || k == TK_ABORT) {
            // Catches an expression that stops after an operator, such as "a +". Nothing is left
            // on the line to skip, so finish isn't called.
            if (expect && !start) {
                rprintf("Incorrect operator\n");
                return CMD_ERR;
            }
            if (!ev.endterm()) return CMD_ERR;
            break;
        }
        if (k == '+' || k == '-') {
            // Only the very first token may be a leading sign. "a * -2" and "a + -b" are both
            // refused, because a factor is due and start is already false.
            if (expect && !start) {
                lt.finish();
                rprintf("Incorrect operator\n");
                return CMD_ERR;
            }
            if (!ev.endterm()) {
                lt.finish();
                return CMD_ERR;
            }
            ev.sign = k == '-' ? -1 : 1;
            expect = true;
            start = false;
            // The first factor of a term has no operator before it. Without this reset, the '/' in
            // "a / b + c" would still be in force when c is read.
            op = '*';
            continue;
        }
        if (k == '*' || k == '/') {
            if (expect) {
                lt.finish();
                rprintf("Incorrect operator\n");
                return CMD_ERR;
            }
            op = k;
            expect = true;
            continue;
        }
        // Also refuses two operands in a row, as in "a b", because after the first one no factor
        // is due.
        if ((k != TK_WORD && k != TK_NUMBER) || !expect) {
            lt.finish();
            rprintf("\r\nUnrecognized element in expression\r\n");
            return CMD_ERR;
        }
        start = false;
        expect = false;
        bool ok;
        if (k == TK_NUMBER) {
            ok = ev.number(static_cast<float>(std::atof(lt.tok)), op);
        } else {
            const std::string name = lt.tok;
            MatOperand m;
            // Matrix and vector operands are looked up first, and a name is tried as a series only
            // when that finds nothing. Where both exist, the operand hides the series.
            if (findoperand(name.c_str(), vam, false, m)) {
                if (m.type == 'm' || m.packed()) {
                    ok = ev.matrix(m);
                } else {
                    int frozen = -1;
                    // Looks one token ahead for a brace. Any other token belongs to the expression
                    // and is handed back for the main loop.
                    if (lt.get() == '{') {
                        if (lt.get() != TK_NUMBER) {
                            lt.finish();
                            rprintf("\nError:  '{' must be followed by a date in the vc command.\n");
                            return CMD_ERR;
                        }
                        const float fd = static_cast<float>(std::atof(lt.tok));
                        if (lt.get() != '}') {
                            lt.finish();
                            rprintf("\nError:  '}' must followed a date in the vc command.\n");
                            return CMD_ERR;
                        }
                        // This is a period number within the file, not an offset in the range,
                        // which is why vectable uses it without adding vbase.
                        frozen = vam->periodindex(fd);
                        if (frozen < 0) {
                            lt.finish();
                            return CMD_ERR;
                        }
                    } else {
                        lt.unget();
                    }
                    ok = ev.vector(m.idx, m.rows * m.cols > 0 ? m.rows * m.cols : m.rows, frozen, op);
                }
            } else {
                ok = ev.series(name.c_str(), op);
                if (!ok) {
                    lt.finish();
                    return CMD_ERR;
                }
            }
        }
        if (!ok) {
            lt.finish();
            return CMD_ERR;
        }
    }

    // One write per period, each of n floats. If a write fails partway, the periods before it have
    // already been changed in the file.
    for (int p = 0; p < ev.nper; ++p) {
        const long long pos = vam->floatpos(ev.vbase + p, lidx);
        if (pos < 0) {
            rprintf("Fseek failed in vc command\n");
            return CMD_ERR;
        }
        if (vam->writefloats(pos, &ev.R[vcat(p, 0, ev.n)], static_cast<size_t>(ev.n)) != static_cast<size_t>(ev.n)) {
            rprintf("Fwrite failed in vc command\n");
            return CMD_ERR;
        }
    }
    return CMD_OK;
}
}  // namespace

CmdStatus vccmd(VamFile* vam, CmdSource* src, int) {
    FdatesGuard keep;
    // Clears the status left by earlier work, so that the test after vcrun sees only what this
    // command raised.
    fpclear();
    const int r = vcrun(vam, src);
    // When a floating-point condition was raised, the user's answer becomes the command's status,
    // even if vcrun succeeded. The results are already in the file by then, so the answer doesn't
    // undo them.
    if (fpstatus() & FPE_REPORTED) {
        fpclear();
        return static_cast<CmdStatus>(okcancel(r == 0 ? "Error:  In vc commmand." : "Error:  In vc command.", "Error"));
    }
    return static_cast<CmdStatus>(r);
}
