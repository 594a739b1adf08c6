// The ctrl command: imposes a control series on the series <root><n> of a
// group of sectors, period by period over the f range, and stores them back in
// the workspace or, for a root with the default VAM file's letter, into the
// elements of a vector of that file.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "balancing/balancekit.h"
#include "balancing/pscale.h"
#include "balancing/scalecmds.h"
#include "series/datecmds.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "matrix/vamrouter.h"
#include "lang/tokens.h"
#include "matrix/vamfile.h"
#include "series/getseries.h"
#include "lang/groupspec.h"
#include "series/missing.h"
#include "series/workspace.h"

namespace {
// Scales a group of series so that in each period they add up to a control series. ctrlcmd parses
// the line, reads the control and then every member into one table, and works through the f range
// a period at a time: it gathers the members that have data, has them scaled to the control and
// copies the result back into the table. Storing starts only after the last period, so a quit at a
// prompt stores no scaled value. The results then go to the default VAM file through
// storemembersinvam or to the workspace.
CmdStatus ctrlformat() {
    rprintflong("\nFormat: ctrl <x> <rootname> <group>\n");
    rprintflong("\nwhere <x> is the control variable\n");
    rprintflong("        <rootname> is the first part of a series name\n");
    rprintflong("        <group> is a list sectors to be scaled\n");
    rprintflong("\nFor example, the call\n");
    rprintflong("\n    ctrl tot out (1-10 (4-7) 13 15)\n");
    rprintflong("\nwould impose the values of series tot as control totals on the listed sectors\n");
    rprintflong("of out, i.e. sectors 1 to 10, except for 4 through 7, then 13 and 15\n");
    return CMD_ERR;
}

CmdStatus groupfailed() {
    rprintf("\nError:  A valid <group> of sectors must be specified\n");
    rprintf("\n");
    return CMD_ERR;
}

// Writes every member's series into its element of vector <root> of the
// default VAM file over the f range.
CmdStatus storemembersinvam(VamFile* vam, const char* root, const std::vector<int16_t>& members,
                     const std::vector<float>& table) {
    // At least WORKLEN long to take a whole table row, and longer when the file has more periods,
    // since tovamdates works on it in place.
    std::vector<float> buf(static_cast<size_t>(std::max(WORKLEN, vam->getNumPeriods() + 1)));
    char stem[LINEBUF_SIZE];
    for (size_t s = 1; s <= members.size(); ++s) {
        const int num = members[s - 1];
        // A negative member is not read, not scaled and not stored; the same test stands in each
        // loop over the members.
        if (num < 0) continue;
        const std::string elem = kformat("%s%d", root, num);
        int row = -1;
        // Root and number are joined and split again, which gives the vector's name for find and
        // loadcmd and the element number for putseries.
        const int e = splitelem(elem.c_str(), stem, &row);
        const int idx = vam->find(stem);
        if (idx < 0) {
            rprintf("\r\nError:  in ctrl commmand.  No such vector as %s\r\n", stem);
            return CMD_ERR;
        }
        if (vam->getType(idx) != 'v' && vam->getType(idx) != 'l') {
            rprintf("\nError:  In ctrl command, the variable to be controlled is not\na vector in the specified bank.\n");
            return CMD_ERR;
        }
        if (vam->loadcmd(stem, 'x', 0) != 0) {
            rprintf("\nError:  in ctrl command, cannot load vector.\n");
            return CMD_ERR;
        }
        // The buffer is reused and the previous member's dates were shifted in it, so it is
        // cleared before each copy.
        std::fill(buf.begin(), buf.end(), MISSING);
        std::copy_n(table.begin() + static_cast<long>(s) * WORKLEN, WORKLEN, buf.begin());
        if (vam->tovamdates(buf.data()) != 0 || vam->putseries(e, buf.data(), 0) != 0) {
            rprintf("\nError:  in ctrl command, cannot store vector.\n");
            return CMD_ERR;
        }
        // Each member is stored before the next is looked up, so an error at a later member leaves
        // the earlier ones written.
        vam->store();
    }
    return CMD_OK;
}
}  // namespace

CmdStatus ctrlcmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = src ? src->fp : nullptr;
    char xname[LINEBUF_SIZE], root[LINEBUF_SIZE], tok[LINEBUF_SIZE];
    if (gettoken(xname, fp, 0, 78) != TK_WORD) return ctrlformat();
    std::vector<float> control(WORKLEN, MISSING);
    if (getseries(xname, control.data(), nullptr, src, 1) != 0) {
        rprintf("\nCannot find control total %s in data bank.\n", xname);
        return CMD_ERR;
    }
    // Kept now because each later getseries sets curfreq anew.
    const int cfreq = curfreq;
    if (gettoken(root, fp, 0, 78) != TK_WORD) {
        rprintf("\r\nSyntax error in ctrl command.\nPlease supply a valid root name.");
        return CMD_ERR;
    }
    // The opening parenthesis is optional: it is used up when present, and any other token is put
    // back for readgroup.
    if (gettoken(tok, fp, 0, 78) != '(') ungettoken();
    std::vector<int16_t> members;
    const int n = readgroup(src, nullptr, members);
    // The scaling routines take counts and positions as int16_t, which sets the upper bound.
    if (n <= 0 || n > INT16_MAX) return groupfailed();
    bool rd = false;
    // A further word beginning with r selects rdscale in place of pscalefloat; anything else is
    // put back.
    if (gettoken(tok, fp, 0, 20) == TK_WORD && tok[0] == 'r') {
        rd = true;
        if (addprintflag != 0) rprintf("Right direction controlling\n");
    } else {
        ungettoken();
    }

    // Row s of the table holds member s over the whole workspace.
    std::vector<float> table, work;
    std::vector<int16_t> list;
    std::vector<int> freqs;
    try {
        // Members are numbered from 1, so there are n + 1 rows and row 0 stays unused.
        table.assign(static_cast<size_t>(n + 1) * WORKLEN, MISSING);
        work.assign(static_cast<size_t>(n + 1), 0.0f);
        list.assign(static_cast<size_t>(n), 0);
        freqs.assign(static_cast<size_t>(n + 1), cfreq);
    } catch (const std::bad_alloc&) {
        rprintf("Out of memory in ctrl.\n");
        return CMD_ERR;
    }
    auto at = [&](int s, int t) -> float& { return table[static_cast<size_t>(s) * WORKLEN + static_cast<size_t>(t)]; };
    for (int s = 1; s <= n; ++s) {
        const int num = members[static_cast<size_t>(s - 1)];
        if (num < 0) continue;
        const std::string name = kformat("%s%d", root, num);
        if (getseries(name.c_str(), &at(s, 0), nullptr, nullptr, 0) != 0) {
            rprintf("Error reading series %s from bank.\n", name.c_str());
            return CMD_ERR;
        }
        // The frequency found with each member is kept so that the member is stored back with its
        // own.
        freqs[static_cast<size_t>(s)] = curfreq;
    }

    // The periods are the workspace observations of the f dates, whatever
    // the frequency.
    const FRange r = frangeobs(cfreq);
    // The f dates may reach outside the workspace, so both ends are held to the table's columns.
    // The date text still counts from the unclamped r.first, which is the observation r.start
    // belongs to.
    for (int t = std::max(r.first, 0); t <= std::min(r.last, WORKLEN - 1); ++t) {
        const std::string date = (r.start + (t - r.first)).text('4');
        const float c = control[static_cast<size_t>(t)];
        if (ismissing(c)) {
            rprintf("\nThe control total for period %s is missing.\n", date.c_str());
            rprintf("The listed sectors for %s will not be scaled.\n", root);
            rprintf("\n");
            if (okcancel("OK to continue, Cancel to quit", "Warning") == 27) return CMD_ERR;
            // Without a control the period is left alone, and the members keep the values they
            // were read with.
            continue;
        }
        // A missing member is left out of the scaling and stays missing: the
        // others are scaled to the whole control.
        int count = 0;
        for (int s = 1; s <= n; ++s) {
            const int num = members[static_cast<size_t>(s - 1)];
            // Loaded before the skips below, because all of work is copied back after the scaling;
            // a skipped member would otherwise receive its value from the previous period.
            work[static_cast<size_t>(s)] = at(s, t);
            if (num < 0) continue;
            if (ismissing(work[static_cast<size_t>(s)])) {
                // A missing member numbered 0 is left out without a prompt.
                if (num != 0) {
                    rprintf("\n%s%d is missing in %s. If the algorithm continues,\n", root, num, date.c_str());
                    rprintf("the other series in the group will be scaled to the total\n");
                    rprintf("\n");
                    if (okcancel("OK to continue, Cancel to quit", "") == 27) return CMD_ERR;
                }
                continue;
            }
            // The list holds positions in work, not sector numbers: with members 3, 7 and 9 and 7
            // missing, it is 1, 3 and count is 2.
            list[static_cast<size_t>(count++)] = static_cast<int16_t>(s);
        }
        if (pscalecheck() != 0) return CMD_ERR;
        float factor = 0;
        const int16_t nn = static_cast<int16_t>(n), cc = static_cast<int16_t>(count);
        const int code = rd ? rdscale(work.data(), nn, list.data(), cc, c, factor)
                            : pscalefloat(work.data(), nn, list.data(), cc, c, factor);
        if (pscalecheck() != 0) return CMD_ERR;
        // A failed scaling gets its lead-in once, with its explanation below.
        if (addprintflag == 1 && code == PSCALE_OK)
            rprintf("For %s, the sum of the elements already equals the control.\n", date.c_str());
        else if (addprintflag == 1 && code >= PSCALE_ABS)
            rprintf("For %s, the proportional scaling factor is %7.4f.\n", date.c_str(), static_cast<double>(factor));
        // These codes get an explanation and a prompt. RDSCALE_DONE lies in the upper range too
        // but is excepted. If the user continues, whatever the routine left in work is taken over.
        if (code == PSCALE_ERROR || (code >= PSCALE_NEGFLIP && code != RDSCALE_DONE)) {
            rprintf("For %s, ", date.c_str());
            scalemsg(code);
            if (okcancel("OK to continue, Cancel to quit", "") == 27) return CMD_ERR;
        }
        for (int s = 1; s <= n; ++s) at(s, t) = work[static_cast<size_t>(s)];
    }

    if (VamFile* vam = vamofprefix(root)) {
        // Another bank's vectors may be read as members, but results are written to the default
        // VAM file only.
        if (vam != defaultvam()) {
            rprintf("\nError:  in ctrl command.  If a bank letter is specified\n");
            rprintf("for the variable to be controlled, and if that bank is a Vam\n");
            rprintf("bank, then the bank must be the default Vam bank.\n");
            return CMD_ERR;
        }
        return storemembersinvam(vam, root + 2, members, table);
    }
    // A letter of a bank that is not a VAM file serves for reading only: b.out with member 7 is
    // stored in the workspace as out7.
    const char* stem = hasprefix(root) ? root + 2 : root;
    for (int s = 1; s <= n; ++s) {
        const int num = members[static_cast<size_t>(s - 1)];
        if (num < 0) continue;
        // The frequency is set before the series is added, since the members may differ in it.
        wssetfreq(freqs[static_cast<size_t>(s)]);
        if (wsaddser(kformat("%s%d", stem, num).c_str(), &at(s, 0)) < 0) return CMD_ERR;
    }
    return CMD_OK;
}
