// The scale command: in every period of the f range (or of one year) scales
// the elements of a vector of the default VAM file, or of one row or column of
// a matrix, so that they add up to the value of a control series.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "balancing/pscale.h"
#include "balancing/scalecmds.h"
#include "series/datecmds.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "matrix/matconv.h"
#include "matrix/vamfile.h"
#include "series/databank.h"
#include "series/getseries.h"
#include "lang/groupspec.h"
#include "series/missing.h"
#include "series/workspace.h"

namespace {
// Parses the command's tokens from left to right, then works through the periods one by one: the
// elements are copied from the VAM view into a float buffer, scaled there by pscalefloat or
// rdscale, and copied back. A vector is loaded once before the loop and stored once after it,
// while a matrix row or column is loaded and stored inside the loop for each period. The parsing
// order matters, because an optional token that does not fit is pushed back for the next test.
// Wrong syntax ends in the usage text, which returns CMD_ERR so that callers can return it
// directly.
CmdStatus syntaxerror() {
    rprintf("Syntax error:\n");
    rprintf("  scale <control> <vectorname> [group] [year] [rdscale]\n");
    rprintf("or:\n");
    rprintf("  scale <control> <matrixname> <r rnum> [colgroup] [year] [rdscale]\n");
    rprintf("or:\n");
    rprintf("  scale <control> <matrixname> <c cnum> [rowgroup] [year] [rdscale]\n");
    rprintf("where:\n");
    rprintf("<control> is a series from any bank (a.ctrl), or from any vector (b.vec2),\n");
    rprintf("  or from any matrix (c.mat1.1) that contains to value to which the vector\n");
    rprintf("  is to be scaled.\n");
    rprintf("For a vector:\n");
    rprintf("<vectorname> is vector whose elements are to be scaled.\n");
    rprintf("Optionally,\n");
    rprintf("[group] specifies which elements of the vector are to be scaled.\n");
    rprintf("[year] specifies a single year for which the elements of the vector\n");
    rprintf("  are to be scaled.\n");
    rprintf("[rdscale] specifies that right direction scaling is to be used.\n");
    rprintf("For a matrix:\n");
    rprintf("<matrixname> is a matrix one of whose rows or columns is to be scaled.\n");
    rprintf("<r rnum> or <c cnum> specifies that a row or columns is to be scaled and\n");
    rprintf("  the number of the row or column.\n");
    rprintf("Optionally,\n");
    rprintf("[colgroup] or [rowgroup] specifies which elements of the column or row\n");
    rprintf("  are to be scaled.\n");
    return CMD_ERR;
}

// A date at the VAM file's frequency (dates of another frequency are moved to it).
KDate scaleatfreq(const KDate& d, int freq) { return d.frequency == freq || freq == 0 ? d : d.tofreq(freq); }
}  // namespace

// Works on the one view the VamFile holds, so a view that is already loaded is stored first.
// Cancel has a different reach for the two kinds: a vector loses the scaling of all periods,
// whereas a matrix keeps the periods already stored. Cancelling at the fifth period of a matrix
// leaves the first four scaled in the file.
CmdStatus scalecmd(VamFile* vam, CmdSource* src, int) {
    FILE* fp = src ? src->fp : nullptr;
    if (vam->loaded()) vam->store();
    char cname[LINEBUF_SIZE], name[LINEBUF_SIZE], tok[LINEBUF_SIZE];
    if (gettoken(cname, fp, 0, 78) != TK_WORD) return syntaxerror();
    std::vector<float> control;
    try {
        // Filled with MISSING so that an entry getseries does not set reads as missing, and its
        // period is skipped rather than scaled to zero.
        control.assign(WORKLEN, MISSING);
    } catch (const std::bad_alloc&) {
        rprintf("Out of memory in scale\n");
        return CMD_ERR;
    }
    if (getseries(cname, control.data(), nullptr, src, 1) != 0) {
        rprintf("Cannot find %s from bank\n", cname);
        return CMD_ERR;
    }
    // Taken straight after getseries, while lastbank still belongs to the control series; without
    // a bank the current frequency stands in.
    const int cfreq = lastbank ? lastbank->freq() : curfreq;
    if (gettoken(name, fp, 0, 78) != TK_WORD) return syntaxerror();
    const char* ename = name;
    // A one-letter prefix names a bank slot: b.vec2 gives slot 1 and the name vec2. A capital
    // letter gives a negative slot and is refused.
    if (name[0] && name[1] == '.') {
        const int slot = name[0] - 'a';
        if (slot < 0 || slot >= NBANKSLOTS || !banks[slot]) {
            rprintf("Error:  No banks loaded in slot %c\r\n", name[0]);
            return CMD_ERR;
        }
        // Another bank is refused even if it holds the name, since loading and storing below go
        // through vam alone.
        if (banks[slot] != vam) {
            rprintf("Error:  Vector or matrix to be scaled must be stored in the Default Vam bank.\r\n");
            return CMD_ERR;
        }
        ename = name + 2;
    }
    const int idx = vam->find(ename);
    if (idx < 0) {
        rprintf("\nError:  in getsum, cannot find matrix %s.\n", ename);
        return CMD_ERR;
    }
    const char type = vam->getType(idx);
    const int rows = vam->getRows(idx), cols = vam->getCols(idx);
    // The control is looked up by the workspace index of a date at the VAM file's frequency, so a
    // control of another frequency would pair the wrong periods.
    if (cfreq != vam->freq()) {
        rprintf("\nError:  frequency of index is not equal to the frequency of the vector or matrix.\n");
        return CMD_ERR;
    }

    int nsel = 0;
    char view = 'x';
    int line = 0;
    // The vector's view stays loaded from here to the end, so each later error return has to go
    // through an unload.
    if (type == 'v' || type == 'l') {
        nsel = rows;
        if (vam->loadcmd(ename, 'x', 0) != 0) {
            loadfailure(vam, " in scale");
            return CMD_ERR;
        }
    } else if (type == 'm') {
        if (gettoken(tok, fp, 0, 78) != TK_WORD) return syntaxerror();
        const char which = tok[0];
        if (which != 'r' && which != 'R' && which != 'c' && which != 'C') return syntaxerror();
        // The number may follow the letter at once (r2) or as its own token.
        if (tok[1] != 0) {
            char* end = nullptr;
            const long v = std::strtol(tok + 1, &end, 10);
            // The digits must reach the end of the token: r2 is accepted, r2x is a syntax error.
            if (*end != 0) return syntaxerror();
            // Clamped before the cast because long can be wider than int; a huge number then fails
            // the range test below instead of wrapping round to a valid line.
            line = static_cast<int>(std::clamp(v, static_cast<long>(INT_MIN), static_cast<long>(INT_MAX)));
        } else {
            if (gettoken(tok, fp, 0, 78) != TK_NUMBER) return syntaxerror();
            line = static_cast<int>(std::clamp(std::strtod(tok, nullptr), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
        }
        if (which == 'r' || which == 'R') {
            view = 'r';
            // A row has one element per column, and a column one per row, hence the crossed
            // counts.
            nsel = cols;
            if (line < 1 || line > rows) {
                rprintf("The rows selected (%d) must be less than or equal\n", line);
                rprintf("to the number of rows in the vector (%d)\n", rows);
                return CMD_ERR;
            }
        } else {
            view = 'c';
            nsel = rows;
            if (line < 1 || line > cols) {
                rprintf("The columns selected (%d) must be less than or equal\n", line);
                rprintf("to the number of columns in the vector (%d)\n", cols);
                return CMD_ERR;
            }
        }
    } else if (type == 'p') {
        rprintf("Error:  scale currently cannot handle packed matrices like %s.\n", ename);
        return CMD_ERR;
    } else {
        rprintf("Error:  in scale, no such vector as %s.\n", ename);
        return CMD_ERR;
    }
    // The scaling routines count elements in 16 bits.
    if (nsel > INT16_MAX) {
        rprintf("Error:  in scale, %s has more than %d elements to scale.\n", ename, INT16_MAX);
        // Only a vector has been loaded by now; a matrix is first loaded in the period loop.
        if (view == 'x') vam->unload();
        return CMD_ERR;
    }
    const bool matrix = view != 'x';
    // A vector's view is scaled in place and stored once at the end: on every
    // early way out it is dropped, so that nothing of it reaches the file.
    auto fail = [&]() {
        if (!matrix) vam->unload();
        return CMD_ERR;
    };

    std::vector<int16_t> sel;
    int k = gettoken(tok, fp, 0, 78);
    if (k == '(') {
        const int n = readgroup(src, nullptr, sel);
        if (n > nsel) {
            rprintf("Error:  The number of elements selected (%d) cannot exceed\n", n);
            rprintf("the number of elements in the vector (%d)\n", nsel);
            return fail();
        }
        if (n <= 0) {
            rprintf("Error:  error int the specification of the group of elements to scale.\n");
            return fail();
        }
        // Reads past the group, so that in both branches k holds the token that may be the year.
        k = gettoken(tok, fp, 0, 78);
    } else {
        sel.resize(static_cast<size_t>(nsel));
        // Without a group every element is selected; the numbers start at 1, as the scaling
        // routines expect.
        for (int i = 0; i < nsel; ++i) sel[static_cast<size_t>(i)] = static_cast<int16_t>(i + 1);
    }

    const int vfreq = vam->freq();
    const KDate first = vam->firstkdate();
    const KDate last(vam->getLastYear());
    KDate from, to;
    if (k == TK_NUMBER) {
        const KDate year = scaleatfreq(KDate(static_cast<float>(std::strtod(tok, nullptr))), vfreq);
        const int obs = year.wsindex();
        // The year must lie both inside the VAM file and inside the workspace, because the control
        // value is read by workspace index.
        if (year.frequency == 0 || year < first || year > last || obs < 0 || obs + 1 > MAXOBS) {
            rprintf("\r\nThe year specified must be between within the limits of the vam file\n");
            rprintf("and the fdates.\n");
            rprintf("Returning...\r\n");
            skipline(fp);
            return fail();
        }
        from = to = year;
    } else {
        // The token was no year; it goes back so that the test for right direction scaling can
        // read it.
        ungettoken();
        from = fdatek[0].frequency != 0 ? scaleatfreq(fdatek[0], vfreq) : first;
        to = fdatek[1].frequency != 0 ? scaleatfreq(fdatek[1], vfreq) : last;
        // The start is moved up only if the range reaches the file's first date. With a file
        // starting in 1990, the range 1980 to 1995 becomes 1990 to 1995, but 1980 to 1985 keeps
        // its start and is refused below.
        if (from < first && first <= to) from = first;
        if (to > last) to = last;
        if (from < first) {
            rprintf("\r\nWarning:  In scale command.\r\n");
            rprintf("fdates must be set within the limits of the vam bank\n");
            rprintf("or a year must be given as an argument.\r\n");
            rprintf("Returning...\r\n");
            skipline(fp);
            return fail();
        }
    }
    bool rd = false;
    // Any word starting with a small r counts; another token is pushed back.
    if (gettoken(tok, fp, 0, 78) == TK_WORD && tok[0] == 'r') {
        rd = true;
        rprintf("Right direction scaling\n");
    } else {
        ungettoken();
    }

    // Periods count from 1, so a start equal to the file's first date gives 1. If the start lies
    // after the end, the loop runs no period.
    const int pfirst = (from - first) + 1;
    const int plast = std::min((to - first) + 1, vam->getNumPeriods());
    // One extra place, because the scaling routines leave element 0 unused and start at 1.
    std::vector<float> work(static_cast<size_t>(nsel) + 1, 0.0f);
    // Both counts fit in 16 bits: nsel was checked above, and a group cannot be larger than nsel.
    const int16_t n16 = static_cast<int16_t>(nsel), k16 = static_cast<int16_t>(sel.size());
    for (int p = pfirst; p <= plast; ++p) {
        if (fpecheck(" in scale, top of loop.", p + 1) != 0) return fail();
        const KDate date = first + (p - 1);
        const std::string dtext = date.text('4');
        if (matrix && vam->loadcmd(ename, view, static_cast<float>(line)) != 0) {
            loadfailure(vam, " in scale");
            return CMD_ERR;
        }
        for (int j = 1; j <= nsel; ++j) work[static_cast<size_t>(j)] = vam->viewat(p, j);
        if (fpecheck(" in scale, before if(rd).", p) != 0) return fail();
        const int obs = date.wsindex();
        // A period outside the workspace has no control value and is treated as missing.
        const float c = obs >= 0 && obs < WORKLEN ? control[static_cast<size_t>(obs)] : MISSING;
        // A missing control is no total to scale to (taken as a number it
        // would rewrite the elements to add up to -0.000001): the period is
        // left as it was, as ctrl leaves it.
        if (ismissing(c)) {
            rprintf("\nThe control total for period %s is missing.\n", dtext.c_str());
            rprintf("The listed elements of %s will not be scaled.\n", ename);
            rprintf("\n");
            if (okcancel("OK to continue, Cancel to quit", "Warning") == 27) return fail();
            continue;
        }
        float factor = 0;
        // The two factors read differently. pscalefloat's is the share added to each magnitude: 1,
        // 2, 3 to a control of 12 gives (12 - 6) / 6 = 1 and the result 2, 4, 6. rdscale's
        // multiplies the positive elements: 1, 3 to a control of 8 gives 2 and the result 2, 6.
        const int code = rd ? rdscale(work.data(), n16, sel.data(), k16, c, factor)
                            : pscalefloat(work.data(), n16, sel.data(), k16, c, factor);
        if (addprintflag == 1) {
            rprintf("For %s, ", dtext.c_str());
            if (code == PSCALE_OK)
                rprintf("the sum of the elements already equals the control\n");
            else if (code >= PSCALE_ABS)
                rprintf("the proportional scaling factor is %7.4f\n", static_cast<double>(factor));
        }
        if (code == PSCALE_ERROR || (code >= PSCALE_NEGFLIP && code != RDSCALE_DONE)) {
            // The date is printed here only if the block above has not already printed it.
            if (addprintflag == 0) rprintf("For %s, ", dtext.c_str());
            // scalemsg returns 0 for a case that needs no answer, such as code 28, whose text is
            // printed without a question. After OK the buffer is written back as the routine left
            // it.
            if (scalemsg(code) != 0 && okcancel("OK to continue, Cancel to quit", "") == 27) return fail();
        }
        // Copies all elements, not just the selected ones; those outside the group come back with
        // the value they had.
        for (int j = 1; j <= nsel; ++j) vam->viewat(p, j) = work[static_cast<size_t>(j)];
        if (matrix) {
            vam->setmodified();
            // Stored within the loop, before the next period loads the view again.
            if (vam->store() != 0) return CMD_ERR;
        }
    }
    if (!matrix) {
        // Reached only when no period was cancelled or failed, so the vector is written with all
        // its periods or not at all.
        vam->setmodified();
        if (vam->store() != 0) return CMD_ERR;
    }
    return CMD_OK;
}
