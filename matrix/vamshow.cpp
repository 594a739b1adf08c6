// The show command of a VAM file: reads the rest of the command, loads the
// view, reads the row and column titles and sets up the grid model that the
// window layer draws and edits.
#include "matrix/vamshow.h"

#include <algorithm>

#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "matrix/vamfile.h"

// Turns the rest of a show command into a grid model for the window layer. showimpl reads the view
// and its titles, loads the view, checks the optional first cell, and fills a new ShowGrid with a
// copy of the loaded table. Edits go into that copy through setvalue and reach the bank only
// through save, which refuses once the bank holds another view. ShowFm holds one grid at a time,
// so a new show closes the old grid before loading, while the close hook can still save its edits.
ShowGrid* ShowFm = nullptr;
int showcolwidth = 80;
void (*showgridhook)(ShowGrid& grid, bool modal) = nullptr;
void (*showgridclosehook)(ShowGrid& grid) = nullptr;

void closeshowgrid() {
    if (!ShowFm) return;
    ShowFm->freeonclose = true;
    // The hook gets a reference to the grid, so it must run before the delete.
    if (showgridclosehook) showgridclosehook(*ShowFm);
    delete ShowFm;
    ShowFm = nullptr;
}

int ShowGrid::setvalue(int t, int c, float v) {
    if (t < 1 || t > lines || c < 1 || c > width) return -1;
    data[static_cast<size_t>(t - 1) * static_cast<size_t>(width) + static_cast<size_t>(c - 1)] = v;
    changed = true;
    return 0;
}

int ShowGrid::save() {
    // The line is not compared for an 'x' view, which has none. The shape is compared because the
    // loop below writes the whole lines by width table through viewat.
    if (!bank || !bank->loaded() || entry != bank->loadedname() || bank->viewletter() != view ||
        (view != 'x' && bank->viewline() != line) || bank->viewlines() != lines || bank->viewwidth() != width)
        return -1;
    for (int t = 1; t <= lines; ++t)
        for (int c = 1; c <= width; ++c) bank->viewat(t, c) = value(t, c);
    bank->gridedited = 'y';
    bank->setmodified();
    changed = false;
    return 0;
}

namespace {
void showusage() {
    rprintf("To show a matrix, you must provide:\n");
    rprintf("  view type:  y, r, or c, (for year, row, or column.)\n");
    rprintf("  year:  e.g. 1998\n");
    rprintf("Example:  show am y 1998\n");
}

void sectorerror(int n, int hi) {
    rprintf("\nIllegal sector number in show command: %d.\n", n);
    rprintf("Sector number must be in the range [%d,%d].\n", 1, hi);
}
}  // namespace

int VamFile::show(const char* name, int slot, CmdSource* src) { return showimpl(name, slot, src); }

int VamFile::showimpl(const char* name, int slot, CmdSource* src) {
    FILE* fp = src ? src->fp : nullptr;
    showrow = 1;
    gridedited = 'n';
    closetitlefiles();
    if (ShowFm) {
        closeshowgrid();
        gridopen = 'n';
    }
    const int idx = find(name);
    if (idx < 0) {
        rprintf("Error:  cannot find %s in show command.\n", name);
        return -1;
    }
    const VamEntry& e = entries[static_cast<size_t>(idx)];
    const int nrows = std::max(0, rows(idx)), ncols = e.cols;
    std::vector<std::string> rowlist, collist;
    char v = 'x';
    float ln = 0;
    int elems = 0;
    char tok[LINEBUF_SIZE];

    // A matrix with a single row or column is shown as a vector too: no view letter is read, v
    // stays 'x', and a number that follows is taken as the first shown row.
    if (ncols <= 1 || nrows <= 1) {
        elems = static_cast<int>(e.size);
        if (readtitles(e.rowtitle.c_str(), rowlist, elems, frstb) != 0) return -1;
    } else {
        int k = gettoken(tok, fp, 0, 78);
        if (k == TK_WORD) {
            v = tok[0];
            if (v != 'y' && v != 'r' && v != 'c' && v != 'x') {
                rprintf("Error:  Invalid year, row, or column specification in show command.\n");
                return -1;
            }
            // Without a number the token is put back and ln stays 0, so "show am y" ends in the
            // usage text below.
            k = gettoken(tok, fp, 0, 78);
            if (k == TK_NUMBER)
                ln = static_cast<float>(texttodouble(tok));
            else
                ungettoken();
        } else {
            ungettoken();
            v = 0;
        }
        // The test is on the truncated number, so a line of 0.5 counts as 0 and is refused.
        if (v == 0 || v == 'x' || vamlinenumber(ln) == 0) {
            showusage();
            return -1;
        }
        if (v == 'y' && (ln < firstdate || ln > lastdate)) {
            rprintf("Invalid date: %4d.\n", vamlinenumber(ln));
            return -1;
        }
        if ((v == 'r' && vamlinenumber(ln) > nrows) || (v == 'c' && vamlinenumber(ln) > ncols)) {
            rprintf("Invalid line number.\n");
            return -1;
        }
        int status = 0;
        // In a row view each matrix column becomes a grid row, so the column titles fill the row
        // list.
        if (v == 'r') status = readtitles(e.coltitle.c_str(), rowlist, ncols, frstb);
        if (v == 'c') status = readtitles(e.rowtitle.c_str(), rowlist, nrows, frstb);
        if (v == 'y') {
            status = readtitles(e.rowtitle.c_str(), rowlist, nrows, frstb);
            if (status == 0) status = readtitles(e.coltitle.c_str(), collist, ncols, fcstb);
        }
        if (status != 0) return -1;
    }

    if (loadcmd(name, v, ln) != 0) {
        closetitlefiles();
        return -1;
    }
    // W is set only for a 'y' view; in the other views the grid columns are periods and the second
    // number is read as a date.
    int R = 0, W = 0;
    switch (v) {
    case 'y':
        R = nrows;
        W = ncols;
        break;
    case 'r':
        R = ncols;
        break;
    case 'c':
        R = nrows;
        break;
    default:
        R = elems;
        break;
    }

    // First shown row, then the first shown column or period.
    int firstrow = 1, firstcol = 1;
    KDate firstperiod(firstdate);
    int k = gettoken(tok, fp, 0, 78);
    if (k == TK_NUMBER) {
        // The clamp keeps the double within float range before the cast; vamlinenumber then limits
        // it to the int range, so a huge number fails the range check.
        firstrow = vamlinenumber(static_cast<float>(std::clamp(texttodouble(tok), -3.0e38, 3.0e38)));
        if (firstrow < 1 || firstrow > R) {
            sectorerror(firstrow, R);
            return -1;
        }
        k = gettoken(tok, fp, 0, 78);
        if (k == TK_NUMBER) {
            if (v == 'y') {
                firstcol = vamlinenumber(static_cast<float>(std::clamp(texttodouble(tok), -3.0e38, 3.0e38)));
                if (firstcol < 1 || firstcol > W) {
                    sectorerror(firstcol, W);
                    return -1;
                }
            } else {
                KDate d(static_cast<float>(texttodouble(tok)));
                const KDate f(firstdate), l(lastdate);
                // Date differences count periods and mean something only at equal frequency, so
                // that is tested first.
                if (d.frequency != f.frequency || (d - f) < 0 || (l - d) < 0) {
                    rprintf("Illegal date: %s.\n", d.text('4').c_str());
                    return -1;
                }
                firstperiod = d;
            }
            k = gettoken(tok, fp, 0, 78);
        }
    }

    // Title options: -rowtitle (-rt) and -coltitle (-ct) with a file name.
    while (k == '-') {
        k = gettoken(tok, fp, 0, 78);
        if (k != TK_WORD && k != TK_STRING) break;
        const std::string opt = tok;
        const bool rowopt = opt.compare(0, 4, "rowt") == 0 || opt.compare(0, 2, "rt") == 0;
        const bool colopt = opt.compare(0, 4, "colt") == 0 || opt.compare(0, 2, "ct") == 0;
        if (!rowopt && !colopt) break;
        k = gettoken(tok, fp, 0, 78);
        if (k != TK_WORD && k != TK_STRING) break;
        std::vector<std::string>& list = rowopt ? rowlist : collist;
        // A title option replaces only a list that was already filled and keeps its length. In an
        // 'r' view collist is empty, so -ct is read but has no effect.
        if (!list.empty()) {
            const int count = static_cast<int>(list.size());
            if (readtitles(tok, list, count, rowopt ? frstb : fcstb) != 0) return -1;
        }
        k = gettoken(tok, fp, 0, 78);
    }
    // The token that ended the options is put back for the next reader.
    if (k != TK_EOF) ungettoken();
    // The grid is a window: without one (the headless program) nothing
    // would be shown or edited, and a script must not go on as if it had.
    // The arguments are checked first, so that a script can be checked
    // headless.
    if (!showgridhook) {
        closetitlefiles();
        rprintf("Error:  the show command needs the window.\n");
        return -1;
    }

    auto* g = new ShowGrid;
    ShowFm = g;
    gridopen = 'y';
    g->bank = this;
    g->slot = slot;
    g->entry = e.name;
    g->view = v;
    g->line = v == 'x' ? 0.0f : ln;
    if (v == 'y') g->linedate = KDate(ln);
    g->caption = title80;
    g->defaultwidth = showcolwidth;
    // A 'y' grid has two fixed rows and two title columns: 10 rows by 4 columns give rowcount 12
    // and colcount 6, and first row 3 gives toprow 4.
    if (v == 'y') {
        g->rowcount = R + 2;
        g->fixedrows = 2;
        g->colcount = W + 2;
        g->leftcol = firstcol + 1;
        g->toprow = firstrow + 1;
        g->datacols = W;
        showdate = KDate(ln);
    } else {
        g->rowcount = R + 1;
        g->fixedrows = 1;
        g->colcount = nperiods + 2;
        // The period's offset is moved past the two title columns: a first period two after the
        // file's start gives column 4.
        g->leftcol = (firstperiod - KDate(firstdate)) + 2;
        g->toprow = firstrow;
        g->datacols = nperiods;
        showdate = firstperiod;
    }
    showrow = firstrow;
    g->datarows = g->rowcount - g->fixedrows;
    g->rowtitles = std::move(rowlist);
    g->coltitles = std::move(collist);
    g->lines = vlines;
    g->width = vwidth;
    // The grid gets its own copy, so edits leave the bank's table alone until save.
    g->data = viewtable;

    g->modal = boxinput == 'n';
    g->keptonscreen = g->modal;
    if (showgridhook) showgridhook(*g, g->modal);
    // save may have run inside the hook; it signals that through gridedited, which was reset to
    // 'n' at the start of the command.
    if (gridedited == 'y') modflag = 'y';
    // The hook may have freed or replaced the grid, so g is read only while ShowFm still points to
    // it.
    if (ShowFm == g && g->closed) gridopen = 'n';
    return 0;
}
