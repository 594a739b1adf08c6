// The commands that set the time series of one element of a vector or matrix
// in the default VAM file (vf from an expression, vdata and vupdate from data
// lines) and the load command. Each loads the element's vector or matrix row
// as the file's view, changes the element's column there and puts the changed
// cells into the file before it returns, so that a change reported done
// survives a program killed right after it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "series/datecmds.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "matrix/vamcmds.h"
#include "matrix/vamfile.h"
#include "series/dataentry.h"
#include "series/missing.h"
#include "series/rhs.h"
#include "series/workspace.h"

namespace {
constexpr int VFTEXT = 2992;

// An element reference split into its stem, row (-1 for a vector element)
// and element number (0 when the word ends in no digits).
struct ElemRef {
    char stem[LINEBUF_SIZE];
    int row = -1;
    int elem = 0;
    explicit ElemRef(const char* word) { elem = splitelem(word, stem, &row); }
    bool matrix() const { return row != -1; }
    int load(VamFile* vam) const { return vam->loadcmd(stem, matrix() ? 'r' : 'x', matrix() ? static_cast<float>(row) : 0.0f); }
};

// The element's column of the loaded view as it was before a command changed
// it, kept so that only the cells the command changed are written.
struct ColumnBefore {
    std::vector<float> cells;
    bool wasmodified;
    int col;
    ColumnBefore(VamFile* vam, int c) : cells(static_cast<size_t>(std::max(1, vam->viewlines()))), wasmodified(vam->modified()), col(c) {
        vam->getcolumn(c, cells.data());
    }
    CmdStatus commit(VamFile* vam) const {
        return vam->commitcolumn(col, cells.data(), wasmodified) == 0 ? CMD_OK : CMD_ERR;
    }
};

// A series buffer long enough for the workspace and for every period of the
// file, so that aligning and writing never reach past it.
std::vector<float> seriesbuffer(const VamFile* vam, float fill) {
    return std::vector<float>(static_cast<size_t>(std::max(WORKLEN, vam->getNumPeriods() + 1)), fill);
}

bool inworkspace(const KDate& d) {
    const int i = d.wsindex();
    return d.frequency != 0 && i >= 0 && i < nobs;
}

// The element must be a cell of the loaded line: a vector element within the
// view, a matrix element within the entry's rows and columns.
bool elementinview(VamFile* vam, const ElemRef& ref, const char* cmd) {
    const int i = vam->loadedentry();
    if (ref.matrix()) {
        if (ref.elem < 1 || ref.elem > vam->getCols(i) || ref.row < 1 || ref.row > vam->rows(i)) {
            rprintf("\nError:  in %s command, LHS matrix element (%d, %d) is out of bounds.\n", cmd, ref.row, ref.elem);
            return false;
        }
    } else if (ref.elem < 1 || ref.elem > vam->viewlen()) {
        rprintf("\nError:  in %s command, LHS vector element %d is out of bounds.\n", cmd, ref.elem);
        return false;
    }
    // A packed matrix keeps only the places its structure names; a value for
    // any other cell of the row would be dropped when the row goes back.
    const char t = vam->getType(i);
    if (ref.matrix() && (t == 'p' || t == 'P')) {
        const int stored = vam->pmstored(ref.elem);
        if (stored < 0) return false;
        if (stored == 0) {
            rprintf("\nError:  in %s command, element (%d, %d) of packed matrix %s is not stored.\n", cmd, ref.row,
                    ref.elem, ref.stem);
            return false;
        }
    }
    return true;
}
}  // namespace

CmdStatus vfcmd(VamFile* vam, CmdSource* src, int) {
    FILE* fp = src ? src->fp : nullptr;
    FdatesGuard fdguard;
    char word[LINEBUF_SIZE], tok[LINEBUF_SIZE];
    if (gettoken(word, fp, 0, 78) != TK_WORD) {
        rprintf("No name in vf command.  Tap.\n");
        return CMD_ERR;
    }
    const ElemRef ref(word);
    if (ref.elem <= 0) {
        rprintflong("vf error: Left side should be an element of a vector or matrix\r\n");
        skipline(fp);
        return CMD_ERR;
    }
    int k = gettoken(tok, fp, 0, 78);
    if (k == '{') {
        bool bad = gettoken(tok, fp, 0, 78) != TK_NUMBER;
        if (!bad) {
            const float d1 = static_cast<float>(std::strtod(tok, nullptr));
            setfdate(0, d1);
            setfdate(1, d1);
            // A date of another frequency than the file's names none of its
            // periods: nothing would be written.
            bad = !inworkspace(fdatek[0]) || fdatek[0].frequency != vam->firstkdate().frequency;
        }
        if (!bad) {
            k = gettoken(tok, fp, 0, 78);
            if (k == '-') {
                bad = gettoken(tok, fp, 0, 78) != TK_NUMBER;
                if (!bad) {
                    setfdate(1, static_cast<float>(std::strtod(tok, nullptr)));
                    bad = !inworkspace(fdatek[1]) || fdatek[1].frequency != fdatek[0].frequency ||
                          fdatek[1] < fdatek[0] || gettoken(tok, fp, 0, 78) != '}';
                }
            } else if (k != '}') {
                rprintf("Expected } in vf command.\n");
                skipline(fp);
                return CMD_ERR;
            }
        }
        if (bad) {
            rprintf("Bad fdate in vf command.\n");
            skipline(fp);
            return CMD_ERR;
        }
        k = gettoken(tok, fp, 0, 78);
    }
    char op = 0;
    if (k == '+' || k == '-' || k == '*' || k == '/') {
        op = static_cast<char>(k);
        k = gettoken(tok, fp, 0, 78);
    }
    if (k != '=') {
        rprintf("No = in vf command. Tap.\n");
        if (k != TK_EOL && k != TK_EOF) skipline(fp);
        return CMD_ERR;
    }
    std::vector<float> x = seriesbuffer(vam, 0.0f);
    char text[VFTEXT];
    char* cur = text;
    const int r = rhs(x.data(), src, cur, text + VFTEXT);
    if (r == CMD_ERR || r == CMD_ESC) {
        rprintf("Error in expression: %s\n", lasttoken);
        return CMD_ERR;
    }
    if (r == 0) warnunused(src);
    // A row beyond the matrix is an element out of bounds, not a missing entry.
    if (const int i = vam->find(ref.stem); i >= 0 && ref.matrix() && (ref.row < 1 || ref.row > vam->rows(i))) {
        rprintf("\nError:  in vf command, LHS matrix element (%d, %d) is out of bounds.\n", ref.row, ref.elem);
        return CMD_ERR;
    }
    if (ref.load(vam) != 0) {
        rprintf("\nError:  in vf command.\n\"%s\" not found.\r\n", ref.stem);
        okcancel("Error!", "");
        return CMD_ERR;
    }
    if (!elementinview(vam, ref, "vf")) return CMD_ERR;
    if (vam->tovamdates(x.data()) != 0) return CMD_ERR;
    const ColumnBefore before(vam, ref.elem);
    if (vam->putseries(ref.elem, x.data(), op) != 0) return CMD_ERR;
    return before.commit(vam);
}

CmdStatus vdatacmd(VamFile* vam, CmdSource* src, int) {
    FILE* fp = src ? src->fp : nullptr;
    char word[LINEBUF_SIZE];
    if (gettoken(word, fp, 0, 78) != TK_WORD) {
        rprintf("No name in data command.\n");
        return CMD_ERR;
    }
    const ElemRef ref(word);
    if (ref.elem == 0) {
        rprintf("\r\nError:  in vdata.\n");
        rprintf("Name \"%s\" is supplied without either a sector number or\n", word);
        rprintf("a row number.\n");
        rprintf("Returning...\r\n");
        okcancel("Warning!", "");
        return CMD_ERR;
    }
    if (ref.load(vam) != 0) {
        rprintf("\nError:  vector %s not found in vdata command.\n", ref.stem);
        return CMD_ERR;
    }
    std::vector<float> x = seriesbuffer(vam, 0.0f);
    if (readdata(x.data(), src, vam->firstkdate().frequency) != 0) {
        rprintf("\nError:  error while reading vector %s in vdata command.\n", ref.stem);
        return CMD_ERR;
    }
    // Checked after the data are read, so that a refused element does not
    // leave its data lines to be run as commands.
    if (!elementinview(vam, ref, "vdata")) return CMD_ERR;
    if (vam->tovamdates(x.data()) != 0) return CMD_ERR;
    const ColumnBefore before(vam, ref.elem);
    if (vam->putseries(ref.elem, x.data(), 0) != 0) return CMD_ERR;
    return before.commit(vam);
}

CmdStatus vupdatecmd(VamFile* vam, CmdSource* src, int) {
    FILE* fp = src ? src->fp : nullptr;
    char word[LINEBUF_SIZE];
    if (gettoken(word, fp, 0, 78) != TK_WORD) {
        rprintf("No name in vupdate command.\n");
        return CMD_ERR;
    }
    const ElemRef ref(word);
    if (ref.load(vam) != 0) {
        if (ref.matrix())
            rprintf("\nError:  Cannot find matrix %s.\n", word);
        else
            rprintf("\nError:  Cannot find vector %s.\n", word);
        return CMD_ERR;
    }
    std::vector<float> x = seriesbuffer(vam, MISSING);
    // Data that could not be read are not half stored: the values before
    // the bad token would go in while the add file went on as if all had.
    if (readdata(x.data(), src, vam->firstkdate().frequency) != 0) {
        rprintf("\nError:  error while reading vector %s in vupdate command.\n", ref.stem);
        return CMD_ERR;
    }
    if (!elementinview(vam, ref, "vupdate")) return CMD_ERR;
    if (vam->tovamdates(x.data()) != 0) return CMD_ERR;
    const ColumnBefore before(vam, ref.elem);
    const int nper = std::min(vam->getNumPeriods(), vam->viewlines());
    for (int p = 1; p <= nper; ++p)
        if (!ismissing(x[static_cast<size_t>(p - 1)])) vam->viewat(p, ref.elem) = x[static_cast<size_t>(p - 1)];
    vam->setmodified();
    return before.commit(vam);
}

CmdStatus loadcmdroute(VamFile* vam, CmdSource* src, int) {
    FILE* fp = src ? src->fp : nullptr;
    char name[LINEBUF_SIZE], tok[LINEBUF_SIZE], num[LINEBUF_SIZE];
    auto usage = [] {
        rprintflong("Usage: load <name> <view> <line>\r\n");
        rprintflong("where name is name of vector or matrix\r\n");
        rprintflong("      view is r, c or y  if name is a matrix\r\n");
        rprintflong("      line is row, column, or year, if a matrix\r\n");
        return CMD_ERR;
    };
    const int nk = gettoken(name, fp, 0, 78);
    if (nk != TK_WORD) {
        if (nk != TK_EOL && nk != TK_EOF && nk != TK_ABORT) skipline(fp);
        return usage();
    }
    const int i = vam->find(name);
    if (i < 0) {
        rprintflong("No vector or matrix %s in the Vam file.\r\n", name);
        return CMD_ERR;
    }
    if (vam->rows(i) < 2 || vam->getCols(i) < 2) return vam->loadcmd(name, 'x', 0.0f) == 0 ? CMD_OK : CMD_ERR;
    const int k = gettoken(tok, fp, 0, 78);
    if (k == TK_WORD && (tok[0] == 'r' || tok[0] == 'c' || tok[0] == 'y') &&
        gettoken(num, fp, 0, 78) == TK_NUMBER)
        return vam->loadcmd(name, tok[0], static_cast<float>(std::atol(num))) == 0 ? CMD_OK : CMD_ERR;
    return usage();
}
