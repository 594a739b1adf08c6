// The ras, rdras and psras commands: their arguments, the reconciliation of
// the control totals, the iterations of each period with the preconditions,
// ras.log, and the storing of the balanced matrix. A packed matrix is handed
// to pmras whole.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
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
#include "platform/host.h"
#include "platform/paths.h"
#include "lang/groupspec.h"

namespace {
// A group of 499 members passes and one of 500 is refused. The limit applies to typed groups; an
// omitted group stands for every row or column of the matrix and may be longer.
constexpr int MAXGROUP = 500;     // a selection holds fewer members
constexpr double SMALLREAD = 5e-7;  // values read below it are zeros
// Selections are kept as int16_t, and pscale and rdscaledouble take their lengths as int16_t, so
// this is also the bound that keeps the casts in arguments() and balance() from wrapping.
constexpr int MAXLINES = 32767;   // the scaling routines count in 16 bits

const char* const usagetail = "<matrix>[(r rgroup)][(c cgroup)]<row-ctrl><col-ctrl>[yr][r|c][-maxiter][-precon]\n";

// A date at the VAM file's frequency.
KDate atfreq(const KDate& d, int freq) {
    // When either frequency is 0 the date comes back unconverted, so a caller has to test the
    // result's frequency before relying on it.
    return d.frequency == 0 || freq == 0 || d.frequency == freq ? d : d.tofreq(freq);
}

// A control: a vector (line 0) or line `line` of a matrix.
struct Control {
    MatOperand op;
    // Counted from 1. For a row control it is a column number of the control matrix, for a column
    // control a row number. It stays 0 for a vector, which is how loadcontrol() tells the two
    // kinds apart.
    int line = 0;
};

// One run of the command. arguments() reads the whole line into the members, checks it and sizes
// the arrays once; balance() then refills those arrays for each period, so a period starts from
// freshly loaded controls and cells. The log and the VAM file are borrowed. The preconditions live
// in the global preconlist, which rascmd() empties, not this class.
class RasRun {
public:
    RasRun(VamFile* vam, CmdSource* src, int mode, FILE* log)
        : vam_(vam), src_(src), fp_(src ? src->fp : nullptr), mode_(mode), log_(log) {}

    CmdStatus run() {
        // For a packed matrix arguments() has already done the whole job through pmras and may
        // return CMD_OK; the second test then keeps balance() from running on a table that was
        // never sized.
        const int r = arguments();
        if (r != CMD_OK || mat_.packed()) return r;
        return balance();
    }

private:
    // The token and its kind stay in members, so a helper may look at the current token after
    // another helper has returned. A later call overwrites tok_, so text needed longer has to be
    // copied first.
    int next() { return kind_ = gettoken(tok_, fp_, 0, 78); }
    bool lineended() const { return kind_ == TK_EOL || kind_ == TK_EOF || kind_ == TK_ABORT; }
    // Skips only when the line end has not been read yet, then records TK_EOL, so that calling it
    // a second time skips nothing more.
    void endline() {
        if (!lineended()) skipline(fp_);
        kind_ = TK_EOL;
    }
    const char* word() const { return mode_ == 1 ? "rdras" : mode_ == 2 ? "psras" : "ras"; }
    // A null text prints just the usage line. The rest of the command line is dropped first, so
    // its leftovers are not taken for the next command.
    CmdStatus syntax(const char* text) {
        if (text) rprintf("%s", text);
        endline();
        rprintf("%s ", word());
        rprintf("%s", usagetail);
        return CMD_ERR;
    }
    // The way out for errors whose message is already printed: drops the rest of the line without
    // showing the usage.
    CmdStatus stop() {
        endline();
        return CMD_ERR;
    }

    // Reads (r ...) or (c ...) after its '(' and letter: the members.
    CmdStatus group(bool rows, std::vector<int16_t>& sel) {
        const int limit = rows ? M_.nrow : M_.ncol;
        const int n = readgroup(src_, nullptr, sel);
        // readgroup does not go through next(), so the kind is set by hand. A closing parenthesis
        // is not a line end, so stop() below still skips the remaining text.
        kind_ = ')';
        if (n >= MAXGROUP) {
            rprintf(rows ? "The number of rows selected (%d) can not exceed %d\n"
                         : "The number of columns selected (%d) can not exceed %d\n",
                    n, MAXGROUP);
            return stop();
        }
        if (n > limit) {
            rprintf(rows ? "The number of rows selected (%d) cannot exceed\n"
                         : "The number of columns selected (%d) cannot exceed\n",
                    n);
            rprintf(rows ? "the number of rows in the vector (%d)\n" : "the number of columns in the vector (%d)\n",
                    limit);
            return stop();
        }
        // Zero and negative counts pass both upper limits above and are caught here, before the
        // count is cast to size_t for the resize.
        if (n <= 0) {
            rprintf(rows ? "Error:  when reading row group in the RAS routine.\n"
                         : "Error:  when reading column group in the RAS routine.\n");
            return stop();
        }
        sel.resize(static_cast<size_t>(n));
        return CMD_OK;
    }

    // The row control (rows: a vector over the selected rows, or a column of
    // a matrix) or the column control.
    CmdStatus control(bool rows, Control& c) {
        if (next() != TK_WORD) return syntax(rows ? "Error:  In ras, invalid row control.\n" : "Syntax Error 5\n");
        const std::string name = tok_;
        const bool found = findoperand(tok_, vam_, false, c.op);
        const size_t nsel = rows ? rsel_.size() : csel_.size();
        if (found && (c.op.type == 'v' || c.op.type == 'l')) {
            // A vector has one element per selected line, not one per line of the matrix. With
            // rows 2, 5 and 7 selected it must have 3 elements, which loadcontrol() spreads to
            // rc_[2], rc_[5] and rc_[7].
            if (vam_->getSize(c.op.idx) != static_cast<long long>(nsel)) {
                rprintf("Sizes do not match.\n");
                return stop();
            }
            return CMD_OK;
        }
        if (found && c.op.type == 'm') {
            // A row control is column k of a matrix as wide as the balanced
            // one; it must also be as tall, or its rows would run out.
            const int across = rows ? c.op.cols : c.op.rows;
            // Worked case for a balanced matrix of 4 rows and 6 columns: a row control comes from
            // a matrix of exactly 6 columns and at least 4 rows, with a column number from 1 to 6;
            // a column control comes from one of exactly 4 rows and at least 6 columns, with a row
            // number from 1 to 4.
            const int along = rows ? c.op.rows : c.op.cols;
            const int want = rows ? M_.ncol : M_.nrow;
            const int need = rows ? M_.nrow : M_.ncol;
            if (across != want) {
                rprintf("Sizes do not match.\n");
                return stop();
            }
            if (next() != TK_NUMBER) return syntax(rows ? "Error:  In ras, invalid row control.\n" : nullptr);
            c.line = tokint(tok_);
            if (c.line < 1 || c.line > want) {
                if (rows)
                    rprintf("The column selected (%d) as the row control must be less \nthan or equal to the number of "
                            "columns in the matrix (%d).\n",
                            c.line, want);
                else
                    rprintf("The row selected (%d) as column control must be less than\nor equal to the number of "
                            "rows in the matrix (%d).\n",
                            c.line, want);
                return stop();
            }
            if (along < need) {
                rprintf("Sizes do not match.\n");
                return stop();
            }
            return CMD_OK;
        }
        if (rows)
            rprintf("Error:  In ras, no such vector as %s\n", name.c_str());
        else
            rprintf("No such vector as %s\n", name.c_str());
        return stop();
    }

    CmdStatus packed() {
        char rowname[LINEBUF_SIZE], colname[LINEBUF_SIZE];
        if (next() != TK_WORD) {
            rprintf("\nError:  Row total vector expected.  %s\n",
                    kind_ == '(' ? "Groups not accepted for packed matrices." : "");
            return stop();
        }
        // Copied because the following next() reuses tok_.
        std::snprintf(rowname, sizeof rowname, "%s", tok_);
        if (next() != TK_WORD) {
            rprintf("\nError:  Column total vector expected.  %s\n",
                    kind_ == '(' ? "Groups not accepted for row totals." : "");
            return stop();
        }
        std::snprintf(colname, sizeof colname, "%s", tok_);
        float year = 0;
        if (next() == TK_NUMBER) {
            year = static_cast<float>(std::strtod(tok_, nullptr));
            next();
        }
        // Must be taken before endline(), which sets the kind to TK_EOL and would make lineended()
        // true whatever was typed.
        const char governs = lineended() ? 0 : tok_[0];
        endline();
        const char* file = vam_->getPmFile(vam_->getLag(mat_.idx));
        return pmras(vam_, file ? file : "", rowname, colname, year, governs, 100);
    }

    CmdStatus arguments() {
        // The optional leading switch decides what is stored: with -c balance() divides the
        // selected cells by their column controls at the end, with -f (the default) the balanced
        // values are stored as they are.
        if (next() == '-') {
            next();
            const char c = kind_ == TK_WORD ? tok_[0] : 0;
            if (c == 'f' || c == 'F')
                coef_ = false;
            else if (c == 'c' || c == 'C')
                coef_ = true;
            else
                return syntax("Syntax Error 1\n");
            next();
        }
        if (kind_ != TK_WORD) return syntax("Syntax Error 2\n");
        if (!findoperand(tok_, vam_, false, mat_) || (mat_.type != 'm' && mat_.type != 'p')) {
            rprintf("No such matrix as %s.\n", tok_);
            return stop();
        }
        if (mat_.packed()) return packed();
        M_.nrow = mat_.rows;
        M_.ncol = mat_.cols;
        if (M_.nrow > MAXLINES || M_.ncol > MAXLINES) {
            rprintf("Error:  in ras, %s has more than %d rows or columns.\n", mat_.name.c_str(), MAXLINES);
            return stop();
        }

        // Groups: (r ...) first, then (c ...).
        next();
        bool pending = false;  // a '(' and its word read but not yet used
        if (kind_ == '(') {
            next();
            if (kind_ == TK_WORD && tok_[0] == 'r') {
                if (const int r = group(true, rsel_); r != CMD_OK) return r;
                next();
            } else {
                pending = true;
            }
        }
        // Reached with a '(' still unused only after a row group was read. For a line that starts
        // with a column group, the block above has already taken the '(' and its letter, and
        // pending keeps a second token from being read here.
        if (kind_ == '(' && !pending) {
            next();
            pending = true;
        }
        if (pending) {
            if (kind_ == TK_WORD && tok_[0] == 'c') {
                if (const int r = group(false, csel_); r != CMD_OK) return r;
                next();
            } else {
                return syntax("Syntax Error 3\n");
            }
        }
        // A parenthesis left at this point is a group too many or a row group placed after the
        // column group; the order is fixed.
        if (kind_ == '(') return syntax("Syntax Error 3\n");
        // The token read while looking for a '(' is the name of the row control. It is put back
        // because control() starts with a next() of its own.
        ungettoken();
        if (rsel_.empty())
            for (int i = 1; i <= M_.nrow; ++i) rsel_.push_back(static_cast<int16_t>(i));
        if (csel_.empty())
            for (int j = 1; j <= M_.ncol; ++j) csel_.push_back(static_cast<int16_t>(j));

        // Both selections and the table's dimensions have to be settled by now, since control()
        // checks the sizes against them.
        if (const int r = control(true, rctl_); r != CMD_OK) return r;
        if (const int r = control(false, cctl_); r != CMD_OK) return r;
        if (pscalecheck() != 0) return CMD_ESC;

        // The year, or the f range starting inside the file.
        const int freq = vam_->firstkdate().frequency;
        const KDate first = vam_->firstkdate();
        const KDate last = first + (vam_->getNumPeriods() - 1);
        next();
        if (kind_ == TK_NUMBER) {
            const KDate y = atfreq(KDate(static_cast<float>(std::strtod(tok_, nullptr))), freq);
            if (y.frequency == 0 || (y < first) != 0 || (y > last) != 0) {
                rprintf("\r\nThe year specified must be between the limits of the vam file.\r\n");
                rprintf("Returning...\r\n");
                okcancel("Warning", "");
                return stop();
            }
            from_ = to_ = y;
            next();
        } else {
            // An fdates bound that is not set (frequency 0) falls back to the first or last period
            // of the file.
            from_ = fdatek[0].frequency != 0 ? atfreq(fdatek[0], freq) : first;
            to_ = fdatek[1].frequency != 0 ? atfreq(fdatek[1], freq) : last;
            if (from_.frequency == 0 || (from_ < first) != 0 || (from_ > last) != 0) {
                rprintf("\r\nWarning:  In ras, psras, or rdras command.\r\n");
                rprintf("fdates must be set within the limits of the vam file \n");
                rprintf("or a year must be given as an argument.\r\n");
                rprintf("Returning...\r\n");
                okcancel("Warning!", "");
                return stop();
            }
        }

        if (kind_ == TK_WORD) {
            if (tok_[0] == 'r' || tok_[0] == 'R')
                governs_ = 'r';
            else if (tok_[0] == 'c' || tok_[0] == 'C')
                governs_ = 'c';
            else
                return syntax("Syntax Error 6\n");
            next();
        }
        if (pscalecheck() != 0) return CMD_ESC;

        // Set when the tolerance directly follows the iteration count. In "-50 1e-5" the 50
        // becomes maxiter_ and the next token is already the tolerance, so the tolerance block
        // must use it instead of reading on. In "-50 -name 1e-5" the second '-' is passed over,
        // the name is taken as the preconditions file, and the number after it reaches that block
        // as the current token.
        bool heldtol = false;
        if (kind_ == '-') {
            next();
            if (kind_ == TK_NUMBER) {
                const double v = std::strtod(tok_, nullptr);
                // The range is tested before the cast because converting a double outside the
                // unsigned range is undefined. A fraction is cut off, so 7.9 gives 7; values below
                // 1, too large or NaN give 100.
                maxiter_ = v >= 1 && v < 4294967296.0 ? static_cast<unsigned>(v) : 100u;
                if (maxiter_ == 0) maxiter_ = 100;
                next();
                if (kind_ == '-') next();
            }
            if (kind_ == TK_WORD) {
                // The name runs on to the blank: sub/p5.txt is one name.
                pathrest(tok_, fp_, 78);
                precon_ = tok_;
                if (!precon_.empty()) {
                    // The read phase gets no controls and observation 0, since nothing of a period
                    // is loaded yet and M_ has its dimensions but no cells. The marks it sets in
                    // eqpt_ and celltype_ decide which of the later phases balance() calls.
                    if (readprecon(M_, nullptr, nullptr, rsel_, csel_, 0, precon_.c_str(), eqpt_, celltype_, counter_,
                                   PRECON_READ, from_, fixed_) != 0) {
                        rprintf("Error in the precondition function\n");
                        return stop();
                    }
                }
                next();
            } else if (kind_ == TK_EOL) {
                rprintf("\n");
            } else if (kind_ == TK_NUMBER) {
                heldtol = true;
            } else if (kind_ != TK_EOF) {
                return syntax("Syntax Error 7\n");
            }
        } else if (!lineended()) {
            return syntax("Syntax Error 8\n");
        }

        // The number is in tok_ already when heldtol is set. Otherwise a '-' in front of the
        // tolerance is stepped over first.
        if (heldtol || !lineended()) {
            if (!heldtol && kind_ == '-') next();
            if (kind_ != TK_NUMBER) return syntax("Syntax Error:  ras tolerance specification.\n");
            tol_ = std::strtod(tok_, nullptr);
            if (next() != TK_EOL && !lineended()) return syntax("Syntax Error:  ras tolerance specification.\n");
        }

        try {
            // One element more than there are rows, because controls are indexed by row number
            // from 1 and the scaling routines address x[1..n]; element 0 is unused.
            rc_.assign(static_cast<size_t>(M_.nrow) + 1, 0.0);
            cc_.assign(static_cast<size_t>(M_.ncol) + 1, 0.0);
        } catch (const std::bad_alloc&) {
            rprintf("Error:  cannot allocate memory in the precondition function\n");
            return CMD_ERR;
        }
        try {
            M_.a.assign(static_cast<size_t>(M_.nrow) * static_cast<size_t>(M_.ncol), 0.0);
        } catch (const std::bad_alloc&) {
            rprintf("Error:  cannot allocate memory in the rAs function\n");
            return CMD_ERR;
        }
        if (pscalecheck() != 0) return CMD_ESC;
        return CMD_OK;
    }

    // The controls of one period into dst (indexed by row or column number).
    bool loadcontrol(const Control& c, bool rows, const KDate& date, int pnum, std::vector<double>& dst) {
        // Clearing first removes the previous period's controls, which may have been scaled or
        // reduced in place, and leaves 0 for lines outside the selection of a vector control.
        std::fill(dst.begin(), dst.end(), 0.0);
        auto failure = [&]() {
            loadfailure(vam_, " in ras");
            rprintf("Error:  cannot load data (%s) in the precondition function\n", c.op.typed.c_str());
            return false;
        };
        auto clean = [](double v) { return std::fabs(v) < SMALLREAD ? 0.0 : v; };
        const std::vector<int16_t>& sel = rows ? rsel_ : csel_;
        const int n = rows ? M_.nrow : M_.ncol;
        if (c.line == 0) {
            if (vam_->loadcmd(c.op.name.c_str(), 'x', 0) != 0 || !vam_->loadeddata()) return failure();
            // A period beyond the file has no values to read.
            if (pnum < 1 || pnum > vam_->viewlines()) return failure();
            const int width = vam_->viewwidth();
            // Element k + 1 of the vector belongs to the k-th member of the selection, counted
            // from 0. With rows 2 and 5 selected, element 1 goes to dst[2] and element 2 to
            // dst[5]. Members outside the matrix are passed over.
            for (size_t k = 0; k < sel.size() && static_cast<int>(k) < width; ++k) {
                const int m = sel[k];
                if (m >= 1 && m <= n) dst[static_cast<size_t>(m)] = clean(vam_->viewat(pnum, static_cast<int>(k) + 1));
            }
            return true;
        }
        const float* a = loady(c.op, date.tofloat(), " in ras");
        if (!a) {
            rprintf("Error:  cannot load data (%s) in the precondition function\n", c.op.typed.c_str());
            return false;
        }
        const size_t w = static_cast<size_t>(c.op.cols);
        for (int e = 1; e <= n; ++e) {
            const size_t at = rows ? static_cast<size_t>(e - 1) * w + static_cast<size_t>(c.line - 1)
                                   : static_cast<size_t>(c.line - 1) * w + static_cast<size_t>(e - 1);
            dst[static_cast<size_t>(e)] = clean(a[at]);
        }
        return true;
    }

    // Selections may name numbers outside the matrix. Skipping them here matches the scaling
    // routines, which skip them too.
    static bool valid(int v, int hi) { return v >= 1 && v <= hi; }

    // Writes the table into the matrix's view of date and stores it: zeros
    // and tiny values as 1e-37 with their sign, magnitudes beyond the
    // largest float held to it.
    int store(const KDate& date) {
        // The loaded view is reused only if it is still this matrix at this date; when another
        // operand has been loaded since, the matrix is loaded again so the result cannot land in
        // the wrong view. storefloats fills just the view, and storeview has to follow to store
        // it.
        float* a = vam_->loaded() && vam_->loadedentry() == mat_.idx && vam_->viewletter() == 'y' &&
                           vam_->viewline() == date.tofloat()
                       ? vam_->loadeddata()
                       : loady(mat_, date.tofloat(), " in ras");
        if (!a) return CMD_ERR;
        storefloats(M_, a);
        return storeview(mat_) == 0 ? CMD_OK : CMD_ERR;
    }

    void iterline(int t, const RasPasses& p) {
        rprintf("%4d %4d %8.7f %3d %8.7f %4d %15.7f\n", t, p.rowmaxat, p.rowmax, p.colmaxat, p.colmax, p.discat,
                p.disc);
    }

    CmdStatus balance() {
        const KDate first = vam_->firstkdate();
        // A single given year makes this 1. When the range ends before it starts the loop does not
        // run and the command returns CMD_OK.
        const int count = to_ - from_ + 1;
        for (int k = 0; k < count; ++k) {
            const KDate date = from_ + k;
            const std::string dtext = date.text('4');
            rprintf("For the period %s\n", dtext.c_str());
            const int pnum = (date - first) + 1;
            // Counted from the start of the workspace, unlike pnum, which counts from the start of
            // the file. The vector controls are read by pnum, the preconditions by obs.
            const int obs = date.wsindex() + 1;

            if (!loadcontrol(rctl_, true, date, pnum, rc_)) return CMD_ERR;
            if (pscalecheck() != 0) return CMD_ESC;
            if (!loadcontrol(cctl_, false, date, pnum, cc_)) return CMD_ERR;
            if (pscalecheck() != 0) return CMD_ESC;
            double sr = 0, sc = 0;
            for (int i : rsel_)
                if (valid(i, M_.nrow)) sr += rc_[static_cast<size_t>(i)];
            for (int j : csel_)
                if (valid(j, M_.ncol)) sc += cc_[static_cast<size_t>(j)];
            if (pscalecheck() != 0) return CMD_ESC;
            rprintf("Sum of row controls: %8.2f\n", sr);
            rprintf("Sum of col controls: %8.2f\n", sc);
            if (pscalecheck() != 0) return CMD_ESC;

            // The first two tests catch one sum being zero while the other is not; the third is
            // relative and guards its division. Sums of 100 and 100.00005 differ by 5e-7 and pass
            // as equal, while 100 and 100.001 differ by 1e-5 and do not.
            const bool disagree = (std::fabs(sc) < 1e-6 && std::fabs(sr) > 1e-6) ||
                                  (std::fabs(sr) < 1e-6 && std::fabs(sc) > 1e-6) ||
                                  (std::fabs(sr) > 1e-7 && std::fabs(sc / sr - 1) > 1e-6);
            if (disagree) {
                if (governs_ == 0) {
                    rprintf("The sum of the row totals does not equal the sum of\n");
                    rprintf("the column totals.  Use the optional parameter [r|c]\n");
                    rprintf("to specifiy which controls, or scale the totals before\n");
                    rprintf("using ras\n");
                    return CMD_ERR;
                }
                const bool rowsgovern = governs_ == 'r';
                // The governing side is left alone and the other side is scaled in place to its
                // sum, so the passes and the coefficients below work with the scaled controls.
                std::vector<double>& v = rowsgovern ? cc_ : rc_;
                const std::vector<int16_t>& sel = rowsgovern ? csel_ : rsel_;
                double factor = 0;
                const int16_t n = static_cast<int16_t>(rowsgovern ? M_.ncol : M_.nrow);
                const int16_t cnt = static_cast<int16_t>(sel.size());
                const double target = rowsgovern ? sr : sc;
                // The factor means different things. Raising positive column controls from 80 to
                // 100 gives 0.25 from pscale, a relative change applied as 1 + 0.25, but 1.25 from
                // rdscaledouble, a multiplier. It is 0 when pscale used its order-keeping method.
                const int code = mode_ == 1 ? rdscaledouble(v.data(), n, sel.data(), cnt, target, factor)
                                            : pscale(v.data(), n, sel.data(), cnt, target, factor);
                // Lets through 0, 20 and 30. The codes 21 to 28 end the command, including 28, for
                // which scalemsg alone would return 0.
                if (code == PSCALE_ERROR || (code >= PSCALE_NEGFLIP && code != RDSCALE_DONE)) {
                    rprintf(rowsgovern ? "\nError in scaling column controls\n" : "\nError in scaling row controls\n");
                    scalemsg(code);
                    return CMD_ERR;
                }
                if (addprintflag == 1)
                    rprintf(rowsgovern ? "The column controls were scaled by %1.5f\n"
                                       : "The row controls were scaled by %1.5f\n",
                            factor);
            }

            // The cells are copied into the double table straight away, because the loaded data
            // belongs to the VAM file's view and another load may replace it.
            const float* a = loady(mat_, date.tofloat(), " in ras");
            if (!a) {
                rprintf("Error:  cannot load data (%s) in the precondition function\n", mat_.typed.c_str());
                return CMD_ERR;
            }
            for (size_t e = 0; e < M_.a.size(); ++e) M_.a[e] = std::fabs(a[e]) < SMALLREAD ? 0.0 : a[e];

            // Comes after the reconciliation, so the sums compared above cover the full controls;
            // from here to the restore phase the table and controls lack the eq and pt values.
            if (eqpt_ && readprecon(M_, rc_.data(), cc_.data(), rsel_, csel_, obs, precon_.c_str(), eqpt_, celltype_,
                                    counter_, PRECON_REMOVE, date, fixed_) != 0) {
                rprintf("Error in the precondition function\n");
                return CMD_ERR;
            }
            rprintf("Iter  row   scale   col   scale     col       max-disc\n");
            if (pscalecheck() != 0) return CMD_ERR;

            // Keeps references to the table and selections and pointers into rc_ and cc_, so none
            // of these may be resized while it lives. It is built anew for each period, which
            // drops column sums gathered from the previous one.
            RasPasses passes(M_, rc_.data(), cc_.data(), rsel_, csel_, mode_ == 1, log_);
            // Cells held at the end of the previous period must not be held in the first pass pair
            // of this one.
            fixed_.clear();
            bool converged = false;
            int last = 0;
            for (unsigned t = 1; t <= maxiter_; ++t) {
                // Escape (Ctrl-C, or a signal that ends the program) stops the
                // command: the period under way is not stored half balanced.
                if (host().escapePressed()) {
                    rprintf("\nThe %s command was interrupted; period %s is not stored.\n", word(), dtext.c_str());
                    return CMD_ESC;
                }
                const int ti = static_cast<int>(t);
                last = ti;
                // The column pass has to come first, since it may leave its factors pending for
                // the row pass to apply. If the enforce phase then holds cells at a max or min,
                // the pair is repeated around them, at most three pairs per iteration (extra 0, 1
                // and 2). Cells held after the third are carried in fixed_ into the next
                // iteration.
                for (int extra = 0;; ++extra) {
                    if (passes.colpass(ti, fixed_) != 0) return CMD_ERR;
                    if (passes.rowpass(ti, fixed_) != 0) return CMD_ERR;
                    if (pscalecheck() != 0) return CMD_ERR;
                    if (!celltype_) break;
                    if (readprecon(M_, rc_.data(), cc_.data(), rsel_, csel_, obs, precon_.c_str(), eqpt_, celltype_,
                                   counter_, PRECON_ENFORCE, date, fixed_) != 0) {
                        rprintf("Error:  in Phase 3 of the the precondition routine.\n");
                        return CMD_ERR;
                    }
                    passes.changed();
                    if (fixed_.empty() || extra >= 2) break;
                }
                std::fputs("\n", log_);
                passes.discrepancy();
                if (ti < 5 || ti % 5 == 0) iterline(ti, passes);
                // The discrepancy is measured on columns, the row pass having been the last
                // scaling. It is the smaller of the relative and absolute differences, so a column
                // with a tiny control can pass on the absolute one.
                if (passes.disc < tol_) {
                    converged = true;
                    break;
                }
            }
            // Prints the final iteration when the rule above skipped it: convergence at 7 shows
            // iterations 1 to 5 and then 7, while convergence at 10 has been shown already.
            if (last > 5 && static_cast<unsigned>(last) < maxiter_ && last % 5 != 0) iterline(last, passes);

            if (converged) {
                rprintf("The largest relative difference between the control for\n");
                rprintf("any row or column and the sum of its elements %7.7f\n", passes.disc);
            } else {
                rprintf("Did not converge. Maximum percentage discrepancy = %8.5f.\n", passes.disc);
                rprintf("The largest discrepancy is in column %d, period %s.\n", passes.discat, dtext.c_str());
                rprintf("The control value is %f while the actual sum is %f\n", passes.disccontrol, passes.discsum);
                rprintf("The matrix will be stored\n");
            }
            if (eqpt_ && readprecon(M_, rc_.data(), cc_.data(), rsel_, csel_, obs, precon_.c_str(), eqpt_, celltype_,
                                    counter_, PRECON_RESTORE, date, fixed_) != 0) {
                rprintf("Error in the precondition function\n");
                return CMD_ERR;
            }
            // Has to follow the restore phase, which puts the eq and pt values back, so that full
            // cells are divided.
            if (coef_) {
                for (int i : rsel_) {
                    if (!valid(i, M_.nrow)) continue;
                    for (int j : csel_) {
                        if (!valid(j, M_.ncol)) continue;
                        const double c = cc_[static_cast<size_t>(j)];
                        // A cell of 30 under a column control of 120 becomes 0.25. A control
                        // within 1e-7 of zero gives 0 instead of a division. Cells outside the
                        // selection keep their values.
                        M_.at(i, j) = std::fabs(c) > 1e-7 ? M_.at(i, j) / c : 0.0;
                    }
                }
            }
            if (store(date) != CMD_OK) return CMD_ERR;
            // An unconverged period is stored first and then ends the command, so later periods
            // are not balanced. Periods already stored stay stored on this and the other error
            // returns.
            if (!converged) return CMD_ERR;
        }
        return CMD_OK;
    }

    VamFile* vam_;
    CmdSource* src_;
    FILE* fp_;
    int mode_;
    FILE* log_;
    char tok_[LINEBUF_SIZE] = {};
    int kind_ = 0;

    MatOperand mat_;
    bool coef_ = false;
    // The dimensions are set as soon as the matrix is found, because groups, controls and the read
    // phase check against them; the cells are allocated at the end of arguments().
    RasTable M_;
    std::vector<int16_t> rsel_, csel_;
    Control rctl_, cctl_;
    KDate from_, to_;
    char governs_ = 0;
    unsigned maxiter_ = 100;
    double tol_ = 2e-6;
    std::string precon_;
    bool eqpt_ = false, celltype_ = false;
    int counter_ = 0;
    // Written by the enforce phase and read by the next pass pair, so it must outlive an
    // iteration.
    FixedCells fixed_;
    // Working copies: reconciliation and the remove phase may change them, which is why they are
    // reloaded for each period.
    std::vector<double> rc_, cc_;
};
}  // namespace

CmdStatus rascmd(VamFile* vam, CmdSource* src, int mode) {
    // Deals with floating-point flags pending from earlier work before the log is opened, so they
    // are not put down to this run.
    if (pscalecheck() != 0) return CMD_ESC;
    // The log is written beside its name and takes its place when the run
    // is over, whatever the run's outcome; a log that cannot be written
    // whole leaves the old one and makes the run's status an error.
    AtomicFile logfile(hostpath("ras.log"));
    FILE* log = logfile.open();
    if (!log) {
        rprintf("Error:  in ras.  Could not open log file.\n");
        rprintf("Returning...\r\n");
        okcancel("Error", "");
        return CMD_ERR;
    }
    // The log is closed and the preconditions dropped on every way out.
    struct Done {
        ~Done() { preconclear(); }
    } done;
    std::fputs("ras.log -- Scale factors for balancing matrices\n\n", log);
    storeheld(vam);
    // The run only borrows the log; its writing has to be finished before commit() below.
    RasRun run(vam, src, mode, log);
    const CmdStatus st = run.run();
    // A failed commit replaces the run's own status, even CMD_OK or CMD_ESC, but matrices stored
    // by the run remain stored.
    if (!logfile.commit()) {
        rprintf("\nError:  cannot write ras.log (%s); the old log is left as it was.\n", logfile.error().c_str());
        return CMD_ERR;
    }
    return st;
}
