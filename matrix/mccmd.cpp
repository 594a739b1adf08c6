// mc: the frame of the matrix command. It names and checks the target and
// rewrites it period by period through the numeric templates; a right-hand
// side evaluator fits into the loop. Until one does, a right-hand side is
// refused rather than skipped, so that no script believes it was computed.
#include "matrix/mccmd.h"

#include <string>
#include <vector>

#include "lang/output.h"
#include "lang/tokens.h"
#include "matrix/matconv.h"
#include "matrix/pmatrix.h"
#include "matrix/vamfile.h"
#include "matrix/vamio.h"
#include "matrix/vorm.h"
#include "series/datecmds.h"
#include "series/workspace.h"

namespace {

int fail(FILE* fp, int kind) {
    if (kind != TK_EOL && kind != TK_EOF && kind != TK_ABORT) skipline(fp);
    return CMD_ERR;
}

// A subscript "[" elements "]" (numbers, ranges and group names): read
// through its "]"; false after a message when it is empty or not closed.
bool skipsubscript(FILE* fp, char* tok) {
    int n = 0;
    for (;;) {
        const int k = gettoken(tok, fp, 0, 90);
        if (k == ']') break;
        if (k == TK_EOL || k == TK_EOF || k == TK_ABORT || k == '=') {
            rprintf("\nError:  in mc command, a subscript must end with ].\n");
            return false;
        }
        if (k == TK_NUMBER || k == TK_WORD) ++n;
    }
    if (n == 0) {
        rprintf("\nError:  in mc command, empty subscript.\n");
        return false;
    }
    return true;
}

// The period loop on one declared object: read and write back each period.
template <class Obj>
int rewrite(Obj& obj, VamFile* bank, const std::string& name, const PeriodSpan& span) {
    for (int k = 0; k < span.count; ++k) {
        const KDate d = span.at(k);
        if (addprintflag != 0) rprintf("Calculating %s.\n", d.text('4').c_str());
        if (vamread(obj, bank, name.c_str(), d.tofloat()) != 0) {
            rprintf("Error:  problem reading matrix data\n");
            return CMD_ERR;
        }
        if (vamwrite(obj, bank, name.c_str(), d.tofloat()) != 0) return CMD_ERR;
    }
    return CMD_OK;
}
}  // namespace

CmdStatus mccmd(VamFile* vam, CmdSource* src, int) {
    FILE* fp = fpof(src);
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, fp, 0, 90);
    if (k != TK_WORD && k != TK_STRING) {
        rprintf("\nError:  in mc command, invalid vector or matrix name on left side.\n");
        return fail(fp, k);
    }
    const std::string typed = tok;
    k = gettoken(tok, fp, 0, 90);
    if (vam->find(typed.c_str()) >= 0) {
        // Subscripts are read (and checked) but do not restrict the work yet.
        for (int s = 0; s < 2 && k == '['; ++s) {
            if (!skipsubscript(fp, tok)) return fail(fp, lastkind);
            k = gettoken(tok, fp, 0, 90);
        }
    }
    if (k == '(') {
        k = gettoken(tok, fp, 0, 90);
    } else if (k == '{') {
        k = gettoken(tok, fp, 0, 90);
        if (k == '}') k = gettoken(tok, fp, 0, 90);
        else k = 0;
    }
    if (k != '=') {
        rprintf("\nError:  in mc command, no =.\n");
        return fail(fp, k);
    }
    k = gettoken(tok, fp, 0, 90);
    if (k != TK_EOL && k != TK_EOF && k != TK_ABORT) {
        rprintf("\nError:  in mc command, the right-hand side is not evaluated in this build; nothing changed.\n");
        return fail(fp, k);
    }
    storeheld(vam);

    VamFile* bank = vam;
    std::string name = typed;
    if (typed.size() > 2 && typed[1] == '.') {
        const int slot = typed[0] >= 'a' && typed[0] <= 'z' ? typed[0] - 'a' : -1;
        if (slot < 0 || !banks[slot] || banktype[slot] != 'v') {
            rprintf("Error:  No banks loaded in slot %c\r\n", typed[0]);
            return CMD_ERR;
        }
        bank = static_cast<VamFile*>(banks[slot]);
        name = typed.substr(2);
    }
    const int idx = bank->find(name.c_str());
    if (idx < 0) {
        rprintf("\nError:  in mc, cannot find vector or matrix %s.\n", name.c_str());
        return CMD_ERR;
    }
    const PeriodSpan span = matperiods(0, {vam});
    if (span.count <= 0) {
        rprintf("\nError:  in mc command, the f dates %s to %s lie outside the Vam file's dates %s to %s.\n",
                fdatek[0].text('4').c_str(), fdatek[1].text('4').c_str(), vam->firstkdate().text('4').c_str(),
                KDate(vam->getLastYear()).text('4').c_str());
        return CMD_ERR;
    }

    const char type = bank->getType(idx);
    try {
        if (type == 'v' || type == 'l') {
            Vector<float> v;
            if (vamdeclare(v, bank, name.c_str()) != 0) return CMD_ERR;
            return rewrite(v, bank, name, span);
        }
        if (type == 'p' || type == 'P') {
            const char* stored = bank->getPmFile(bank->getLag(idx));
            const std::string path = pmfilepath(*bank, stored ? stored : "");
            // A file that is not there is named as the other packed-matrix
            // readers name it (declare is silent about an empty name).
            if (path.empty()) {
                rprintf("Cannot open %s to define Packed Matrix.\n", stored ? stored : "");
                return CMD_ERR;
            }
            Pmatrix pm;
            if (pm.declare(*bank, name.c_str(), 0, 0, path.c_str()) != 0) return CMD_ERR;
            for (int p = 0; p < span.count; ++p) {
                const KDate d = span.at(p);
                if (addprintflag != 0) rprintf("Calculating %s.\n", d.text('4').c_str());
                if (pm.read(path.c_str(), d.tofloat()) != 0) {
                    rprintf("Error:  problem reading packed matrix data\n");
                    return CMD_ERR;
                }
                if (pm.store(path.c_str(), d.tofloat()) != 0) return CMD_ERR;
            }
            return CMD_OK;
        }
        Matrix<float> m;
        if (vamdeclare(m, bank, name.c_str()) != 0) return CMD_ERR;
        return rewrite(m, bank, name, span);
    } catch (const MemFatal&) {
        return CMD_ERR;
    }
}
