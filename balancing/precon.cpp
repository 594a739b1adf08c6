// The preconditions of RAS balancing: a text file of entries (eq, pt, cell,
// max, min, sc, scmax, scmin, fdates) read once through the token reader, and
// applied in three phases per period: the eq and pt values taken out before
// the iterations, cell, bounds and group scalings imposed after each row
// pass, and the eq and pt values put back at the end.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "balancing/pscale.h"
#include "balancing/ras.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "platform/paths.h"
#include "lang/groupspec.h"
#include "series/missing.h"
#include "series/rhs.h"

// The entries in file order, kept from the read phase through the later phases and periods. The
// order matters: an fdates entry governs the entries that follow it.
std::vector<PreconEntry> preconlist;

// shrink_to_fit asks for the storage back as well, which clear alone does not do.
void preconclear() {
    preconlist.clear();
    preconlist.shrink_to_fit();
}

namespace {
// The kind of failure selects the closing message in readprecon; both failing kinds drop the whole
// list.
enum Fail { FAIL_NONE, FAIL_SYNTAX, FAIL_OTHER };

bool isvalueword(const char* w) {
    static const char* const words[] = {"eq", "pt", "cell", "max", "min", "sc", "scmax", "scmin"};
    for (const char* v : words)
        if (std::strcmp(w, v) == 0) return true;
    return false;
}
// These three work on the sum of a group of cells, and only they may name a second corner in the
// file.
bool isscword(const std::string& w) { return w == "sc" || w == "scmax" || w == "scmin"; }

bool member(const std::vector<int16_t>& sel, int v) { return std::find(sel.begin(), sel.end(), v) != sel.end(); }

// The file's reading: the reader pointed at the file, its state put back on
// every way out.
class PreconReader {
public:
    // Empties the shared line buffer and drops any pushed-back character or token, so the first
    // token comes from fp and not from leftover command input. The caller must have saved that
    // state beforehand.
    PreconReader(FILE* fp, RasTable& M, const std::vector<int16_t>& rowsel, const std::vector<int16_t>& colsel)
        : fp_(fp), M_(M), rsel_(rowsel), csel_(colsel) {
        // Groups and expressions are read through src_ and plain tokens through fp_; both have to
        // name the same stream to continue where the other stopped.
        src_.fp = fp;
        linebuf[0] = 0;
        linep = linebuf;
        lastch = '\n';
        pushch = 0;
        tokenback = 0;
        listmode = 'n';
        boxinput = 'n';
        linelist = nullptr;
        linepos = 0;
    }

    // 0, or the kind of failure after its message.
    Fail read(const char* file, bool& eqpt, bool& celltype, int& counter) {
        // A first token is read only to tell an empty file from one with content, then put back.
        // An empty file gives its message but is no failure, and counter is left as the caller had
        // it.
        int k = next();
        if (k == TK_EOF) {
            rprintf("%s is an empty file\n", file);
            return FAIL_NONE;
        }
        ungettoken();
        counter = 0;
        for (;;) {
            k = next();
            // Abort, escape and break end the reading just as the end of the file does, and the
            // entries read so far are kept.
            if (k == TK_EOF || k == TK_ABORT || k == CMD_ESC || k == CMD_BREAK) return FAIL_NONE;
            if (k == TK_EOL) continue;
            if (k == ':') {
                if (!commentblock()) return FAIL_OTHER;
                continue;
            }
            if (k != TK_WORD) {
                rprintf("The first parameter, preconcommand, must be alphanumeric.\n");
                return FAIL_SYNTAX;
            }
            // The entry is built locally and joins the list only once it is complete. The word is
            // copied now because the next token overwrites tok_.
            PreconEntry e;
            e.word = tok_;
            Fail f = FAIL_NONE;
            bool value = isvalueword(tok_);
            if (e.word == "eq") {
                // eq takes a single row; anything else makes it no entry at all.
                const int k2 = next();
                // The row token was only looked at; valueentry reads it again as the start of the
                // entry.
                ungettoken();
                value = k2 == TK_NUMBER;
            }
            if (value) {
                // The two flags are only raised here, never lowered, so their starting values are
                // the caller's.
                if (e.word == "eq" || e.word == "pt")
                    eqpt = true;
                else
                    celltype = true;
                f = valueentry(e);
            } else if (e.word == "fdates") {
                f = fdatesentry(e);
            } else {
                rprintf("\nError:  Command \"%s\" is not recognized.\n", e.word.c_str());
                f = FAIL_OTHER;
            }
            // Entries already in the list stay there at this point; readprecon clears them when it
            // sees the failure.
            if (f != FAIL_NONE) return f;
            preconlist.push_back(std::move(e));
            ++counter;
            // Kept for the error message in valueentry, which reports the number of entries
            // completed before the failing one.
            counter_ = counter;
        }
    }

private:
    int next() { return kind_ = gettoken(tok_, fp_, 0, 78); }
    // The rest of the line, unless the last token ended it.
    void endline() {
        // Skipping after a token that had already ended the line would swallow the following line.
        // This relies on kind_ describing the last token read, which is why valueentry sets it
        // after rhs.
        if (kind_ != TK_EOL && kind_ != TK_EOF && kind_ != TK_ABORT) skipline(fp_);
    }

    // Called with the opening colon just read. Only the first token of each line is examined, so
    // the closing colon must begin its line; a colon further along is skipped as text.
    bool commentblock() {
        endline();
        for (;;) {
            const int k = next();
            if (k == TK_EOF || k == TK_ABORT || k == CMD_ESC || k == CMD_BREAK) {
                rprintf("\nIn the precondition file, colons must be used in pairs\n\n");
                return false;
            }
            if (k == TK_EOL) continue;
            // The rest of the line goes before the colon test, so words after the closing colon
            // are dropped too.
            endline();
            if (k == ':') return true;
        }
    }

    // rows or cols: a number (checked) or a group in parentheses.
    Fail readside(bool rows, std::vector<int16_t>& out) {
        const int k = next();
        const int limit = rows ? M_.nrow : M_.ncol;
        if (k == TK_NUMBER) {
            const int v = tokint(tok_);
            // The limits are tested while v is still an int; the narrowing to int16_t below relies
            // on that.
            if (v < 1 || v > limit) {
                if (rows)
                    rprintf("The row (%d) cannot be less than 1 or greater than %d.\n", v, limit);
                else
                    rprintf("The column (%d) cannot be less than 1 or greater than %d\n", v, limit);
                return FAIL_OTHER;
            }
            // A single number outside the selection is an error, whereas members of a group
            // outside it are silently left out later, in valueentry.
            if (!member(rows ? rsel_ : csel_, v)) {
                if (rows)
                    rprintf("The row (%d) must be included in the set of matrix rows to be balanced.\n", v);
                else
                    rprintf("The column (%d) must be included in the set of matrix columns to be balanced.\n", v);
                return FAIL_OTHER;
            }
            out.assign(1, static_cast<int16_t>(v));
            return FAIL_NONE;
        }
        // The opening parenthesis has been consumed, so readgroup starts inside the group.
        if (k == '(') {
            std::string text;
            if (readgroup(&src_, &text, out) < 0) return FAIL_OTHER;
            return FAIL_NONE;
        }
        if (rows)
            rprintf("The second parameter, preconrow, must be an integer or a group.\n");
        else
            rprintf("The third (column) parameter must be an integer.\n");
        return FAIL_SYNTAX;
    }

    // Reads row, column, for a one-cell scaling the opposite corner, and last the value
    // expression. Nothing is added to the list here; a failure simply abandons e.
    Fail valueentry(PreconEntry& e) {
        std::vector<int16_t> rows, cols;
        if (Fail f = readside(true, rows); f != FAIL_NONE) return f;
        if (Fail f = readside(false, cols); f != FAIL_NONE) return f;
        // The two groups are paired element by element, not crossed: rows 1 2 3 with columns 4 5 6
        // mean the cells (1,4), (2,5) and (3,6), so the lengths must agree.
        if (rows.size() != cols.size()) {
            rprintf("Error:  in conditions file, unequal number of elements in row (%d) and column (%d) groups for "
                    "the %s command.\n",
                    static_cast<int>(rows.size()), static_cast<int>(cols.size()), e.word.c_str());
            return FAIL_SYNTAX;
        }
        for (size_t p = 0; p < rows.size(); ++p)
            if (member(rsel_, rows[p]) && member(csel_, cols[p])) e.cells.emplace_back(rows[p], cols[p]);
        auto nolegal = [&]() {
            rprintf("Error:  In RAS conditions file, no legal row/column combinations found\n for the %s command.\n",
                    e.word.c_str());
            return FAIL_OTHER;
        };
        // cells[0] is read below and in the later phases, so an entry without a cell must not get
        // past this point.
        if (e.cells.empty()) return nolegal();
        // One row and one column make the cell a corner of a rectangle, and a second corner must
        // follow. Longer groups already list their cells and go straight to the value.
        if (isscword(e.word) && rows.size() == 1) {
            const int r1 = e.cells[0].first, c1 = e.cells[0].second;
            if (next() != TK_NUMBER) {
                rprintf("The fourth parameter, preconrow, must be an integer\n");
                return FAIL_SYNTAX;
            }
            const int r2 = tokint(tok_);
            // The second corner may equal the first but not lie above it or, in the column test
            // below, to its left, so both loops run upwards.
            if (r2 < r1 || r2 > M_.nrow) {
                rprintf("The second row (%d) cannot be less than %d or greater than %d.\n", r2, r1, M_.nrow);
                return FAIL_OTHER;
            }
            if (!member(rsel_, r2)) {
                rprintf("The second row (%d) must be included in the set of matrix rows to be balanced.\n", r2);
                return FAIL_OTHER;
            }
            if (next() != TK_NUMBER) {
                rprintf("The fifth (column) parameter must be an integer.\n");
                return FAIL_SYNTAX;
            }
            const int c2 = tokint(tok_);
            if (c2 < c1 || c2 > M_.ncol) {
                rprintf("The second column (%d) cannot be less than %d or greater than %d.\n", c2, c1, M_.ncol);
                return FAIL_OTHER;
            }
            if (!member(csel_, c2)) {
                rprintf("The second column (%d) must be included in the set of matrix columns to be balanced.\n", c2);
                return FAIL_OTHER;
            }
            // Flags indexed by the row or column number itself, hence the + 1. They replace a
            // search through the selection for each cell of the rectangle.
            std::vector<unsigned char> ron(static_cast<size_t>(M_.nrow) + 1, 0), con(static_cast<size_t>(M_.ncol) + 1, 0);
            for (int16_t r : rsel_)
                if (r >= 1 && r <= M_.nrow) ron[static_cast<size_t>(r)] = 1;
            for (int16_t c : csel_)
                if (c >= 1 && c <= M_.ncol) con[static_cast<size_t>(c)] = 1;
            // A block too large to scale fails when it is applied; keeping
            // more cells than that would only cost memory.
            for (int r = r1; r <= r2 && static_cast<int>(e.cells.size()) < PRECON_MAXCELLS; ++r)
                for (int c = c1; c <= c2 && static_cast<int>(e.cells.size()) < PRECON_MAXCELLS; ++c) {
                    // The first corner is already in the list; adding it again would count its
                    // value twice in the sum. Corners (2,3) and (4,5) give nine cells when all
                    // rows and columns are selected.
                    if (r == r1 && c == c1) continue;
                    if (ron[static_cast<size_t>(r)] && con[static_cast<size_t>(c)]) e.cells.emplace_back(r, c);
                }
            if (e.cells.empty()) return nolegal();
        }
        // The line must still hold the value expression. The token that proves it is put back,
        // because rhs has to see the expression from its beginning.
        if (next() == TK_EOL || kind_ == TK_EOF) {
            rprintf(e.word == "sc" ? "The sixth parameter, precocommand, must be alphanumeric.\n"
                                   : "The fourth parameter, precocommand, must be alphanumeric.\n");
            return FAIL_SYNTAX;
        }
        ungettoken();
        // Elements that rhs does not set stay MISSING, and eachapplying passes over the entry in
        // those periods.
        std::vector<float> v(WORKLEN, MISSING);
        char text[LINEBUF_SIZE];
        char* cur = text;
        const int r = rhs(v.data(), &src_, cur, text + sizeof text);
        if (r == CMD_ERR || r == CMD_ESC) {
            rprintf("Error:  when calculating precondition value, row %d.", counter_);
            return FAIL_OTHER;
        }
        // The expression ended its line unless something stood after it,
        // which is not used: said, and passed over.
        kind_ = r == RHS_EOL ? TK_EOL : 0;
        if (r == 0) warnunused(&src_);
        // values[obs - 1] belongs to observation obs; only the first MAXOBS of the working length
        // are kept.
        e.values.assign(v.begin(), v.begin() + MAXOBS);
        return FAIL_NONE;
    }

    // Stores a date range in the fields of a value entry: values[0] is the first date and
    // cells[0].first the number of periods from it to the last. Annual dates 1990 and 1995 give
    // 1990 and 5.
    Fail fdatesentry(PreconEntry& e) {
        auto bad = [&]() {
            rprintf("Error:  illegal fdates in RAS conditions file.\n");
            return FAIL_OTHER;
        };
        if (next() != TK_NUMBER) return bad();
        const KDate d1(static_cast<float>(std::strtod(tok_, nullptr)));
        if (next() != TK_NUMBER) return bad();
        const KDate d2(static_cast<float>(std::strtod(tok_, nullptr)));
        // The difference below has a meaning only for two dates of one known frequency.
        if (d1.frequency == 0 || d2.frequency != d1.frequency) return bad();
        const int n = d2 - d1;
        if (n < 0) return bad();
        e.cells.emplace_back(n, 0);
        e.values.assign(1, static_cast<double>(d1.tofloat()));
        return FAIL_NONE;
    }

    // Borrowed: readprecon opens the stream and closes it after the reader is gone.
    FILE* fp_;
    CmdSource src_;
    // Only the row and column counts are used, as limits; reading changes no matrix value.
    RasTable& M_;
    // References to the caller's selections, which must outlive the reader.
    const std::vector<int16_t>& rsel_;
    const std::vector<int16_t>& csel_;
    char tok_[LINEBUF_SIZE] = {};
    int kind_ = 0;
    int counter_ = 0;
};

// Walks the list in order, handing fn every value entry that applies in
// period with its value at obs.
template <class Fn>
int eachapplying(const KDate& period, int obs, Fn fn) {
    // Entries ahead of the first fdates apply in each period. A later fdates replaces the window
    // of the one before it; the two do not combine.
    bool on = true;
    for (PreconEntry& e : preconlist) {
        if (e.word == "fdates") {
            if (e.cells.empty() || e.values.empty()) continue;
            KDate d1(static_cast<float>(e.values[0]));
            if (period.frequency != 0 && d1.frequency != period.frequency) d1 = d1.tofreq(period.frequency);
            const KDate d2 = d1 + e.cells[0].first;
            // The window includes both end dates. Only an answer of exactly 1 from a comparison
            // switches the entries off.
            on = !((period < d1) == 1 || (period > d2) == 1);
            continue;
        }
        if (!on || e.cells.empty()) continue;
        // A period outside the workspace has no value: as a missing one, the
        // entry is passed over.
        if (obs < 1 || obs > static_cast<int>(e.values.size())) continue;
        const double v = e.values[static_cast<size_t>(obs - 1)];
        // The test is made on the float value because MISSING was stored as a float before it was
        // widened.
        if (ismissing(static_cast<float>(v))) continue;
        // A nonzero answer from fn stops the walk at once; changes made by earlier entries remain.
        if (fn(e, v) != 0) return -1;
    }
    return 0;
}

// Guards the accesses to M.at in the phase functions; rows and columns count from 1.
bool cellok(const RasTable& M, int r, int c) { return r >= 1 && r <= M.nrow && c >= 1 && c <= M.ncol; }

// Applies the entries in list order, each seeing the matrix as the previous ones left it, so a
// later entry can undo part of an earlier one. Bounds that had to act are noted in fixed.
int enforce(RasTable& M, const KDate& period, int obs, FixedCells& fixed) {
    // Settles any pending floating-point error first, so that it is not blamed on the scalings
    // below.
    if (pscalecheck() != 0) return -1;
    // Declared outside the walk so that one scaling after another can reuse the storage.
    std::vector<double> x;
    std::vector<int16_t> list;
    return eachapplying(period, obs, [&](PreconEntry& e, double v) -> int {
        const int r = e.cells[0].first, c = e.cells[0].second;
        if (e.word == "cell") {
            if (cellok(M, r, c)) M.at(r, c) = v;
        } else if (e.word == "max") {
            if (cellok(M, r, c) && M.at(r, c) > v) {
                M.at(r, c) = v;
                // A bound is recorded only when it changed the cell: with max 50, a value of 60
                // becomes 50 and is noted, while 40 stays and leaves no record.
                fixed.push_back({r, c, v});
            }
        } else if (e.word == "min") {
            if (cellok(M, r, c) && M.at(r, c) < v) {
                M.at(r, c) = v;
                fixed.push_back({r, c, v});
            }
        } else if (isscword(e.word)) {
            const int k = static_cast<int>(e.cells.size());
            if (k >= PRECON_MAXCELLS) {
                rprintf("Error:  maximum size exceeded in precon routine.\nPlease report the problem.\n");
                return -1;
            }
            if (pscalecheck() != 0) return -1;
            // pscale counts elements from 1, so x has one spare element at the front and list
            // simply names 1 to k.
            x.assign(static_cast<size_t>(k) + 1, 0.0);
            list.resize(static_cast<size_t>(k));
            double sum = 0;
            for (int p = 0; p < k; ++p) {
                const auto [cr, cc] = e.cells[static_cast<size_t>(p)];
                x[static_cast<size_t>(p) + 1] = cellok(M, cr, cc) ? M.at(cr, cc) : 0.0;
                sum += x[static_cast<size_t>(p) + 1];
                list[static_cast<size_t>(p)] = static_cast<int16_t>(p + 1);
            }
            // sc scales whatever the sum; the other two act only when their limit is broken. With
            // scmax 100, a sum of 120 is scaled down to 100 and a sum of 80 is left alone.
            const bool scale = e.word == "sc" || (e.word == "scmax" && sum > v) || (e.word == "scmin" && sum < v);
            if (pscalecheck() != 0) return -1;
            if (!scale) return 0;
            double factor = 0;
            const int code = pscale(x.data(), static_cast<int16_t>(k), list.data(), static_cast<int16_t>(k), v, factor);
            // Apart from PSCALE_ERROR, the test relies on the numeric order of the codes: those
            // from PSCALE_NEGFLIP upwards fail, except RDSCALE_DONE. The scaled values are still
            // only in x, so the message shows the matrix as it was.
            if (code == PSCALE_ERROR || (code >= PSCALE_NEGFLIP && code != RDSCALE_DONE)) {
                rprintf("\nError in precondition function.  Group\n");
                for (const auto& [cr, cc] : e.cells)
                    rprintf("   row %d, column %d, value %f.\n", cr, cc, cellok(M, cr, cc) ? M.at(cr, cc) : 0.0);
                rprintf("Attempted control value:  %f.\n", v);
                scalemsg(code);
                return -1;
            }
            for (int p = 0; p < k; ++p) {
                const auto [cr, cc] = e.cells[static_cast<size_t>(p)];
                if (cellok(M, cr, cc)) M.at(cr, cc) = x[static_cast<size_t>(p) + 1];
            }
        }
        return 0;
    });
}

// The eq and pt values out of (sign -1) or back into (sign +1) the matrix
// and its controls.
int moveknown(RasTable& M, double* rc, double* cc, const KDate& period, int obs, int sign) {
    return eachapplying(period, obs, [&](PreconEntry& e, double v) -> int {
        if (e.word != "eq" && e.word != "pt") return 0;
        const int r = e.cells[0].first, c = e.cells[0].second;
        if (!cellok(M, r, c)) return 0;
        rc[r] += sign * v;
        cc[c] += sign * v;
        // An eq cell is emptied whatever it held; row and column factors keep a zero at zero, so
        // adding v at the end gives exactly v. A pt cell gives up only v: 10 with v 4 enters the
        // balancing as 6 and gets the 4 back afterwards.
        if (e.word == "eq" && sign < 0)
            M.at(r, c) = 0;
        else
            M.at(r, c) += sign * v;
        return 0;
    });
}
}  // namespace

// The phase picks the work: read once, then for each period remove, enforce as often as needed,
// and restore. It returns 0 or -1, and after -1 the list is empty, so the later phases would find
// nothing to apply.
int readprecon(RasTable& M, double* rc, double* cc, const std::vector<int16_t>& rowsel,
               const std::vector<int16_t>& colsel, int obs, const char* file, bool& eqpt, bool& celltype,
               int& counter, int phase, const KDate& period, FixedCells& fixed) {
    // Emptied on each call, so after an enforcing call it holds the bounds of that call alone.
    fixed.clear();
    Fail f = FAIL_NONE;
    try {
        if (phase == PRECON_READ) {
            preconclear();
            // Must come before the reader, whose constructor overwrites the shared input state.
            InputStateGuard guard;
            rprintf("\nRead preconditions\n");
            FILE* fp = hostfopen(file ? file : "", "r");
            if (!fp) {
                rprintflong("Unable to open precondition file: %s\r\n", file ? file : "");
                f = FAIL_OTHER;
            } else {
                {
                    // The inner block ends the reader's life before its stream is closed.
                    PreconReader reader(fp, M, rowsel, colsel);
                    f = reader.read(file, eqpt, celltype, counter);
                }
                std::fclose(fp);
                if (f == FAIL_NONE) rprintf("\n");
            }
        } else if (phase == PRECON_REMOVE) {
            rprintf("\nRemove preconditions\n\n");
            if (moveknown(M, rc, cc, period, obs, -1) != 0) f = FAIL_OTHER;
        } else if (phase == PRECON_ENFORCE) {
            if (enforce(M, period, obs, fixed) != 0) f = FAIL_OTHER;
        } else if (phase == PRECON_RESTORE) {
            rprintf("\nRestore preconditions\n");
            if (moveknown(M, rc, cc, period, obs, +1) != 0) f = FAIL_OTHER;
            // The list stays for the command's later periods; the command
            // empties it when it ends.
            if (f == FAIL_NONE) rprintf("\nClose preconditions\n\n");
        }
    } catch (const std::bad_alloc&) {
        rprintf("Error:  cannot allocate memory in the precondition function\n");
        f = FAIL_OTHER;
    }
    // Picks up a floating-point error raised anywhere in the phase; it is not asked about when the
    // phase has already failed.
    if (f == FAIL_NONE && pscalecheck() != 0) f = FAIL_OTHER;
    if (f == FAIL_NONE) return 0;
    rprintf(f == FAIL_SYNTAX ? "Precondition Syntax Error\n" : "Precondition Error\n");
    preconclear();
    fixed.clear();
    return -1;
}
