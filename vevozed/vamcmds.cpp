// Stub commands of VAM runs: \load of a vector or matrix row into every
// alternative's view, the matrix-listing settings and \matlist itself. Each
// refuses to run unless every alternative is a VAM file.
#include <cstdio>
#include <cstring>
#include <string>

#include "matrix/vamfile.h"
#include "platform/console.h"
#include "series/databank.h"
#include "vevozed/chopper.h"
#include "vevozed/globals.h"
#include "vevozed/matlist.h"
#include "vevozed/stubcmds.h"
#include "vevozed/stubfile.h"
#include "vevozed/tableline.h"

namespace vz {

namespace {

// The refusal of a VAM-only command outside a VAM run; the rest of the line
// is then read as if it began a line.
bool refused(const char* message) {
    if (allVam) return false;
    conPrintf("%s", message);
    return true;
}

short setFlag(short& flag, short value, const char* refusal) {
    if (refused(refusal)) return kStubKeepRest;
    flag = value;
    return kStubDone;
}

}  // namespace

short rowCmd(TableLine*, Chopper&) {
    return setFlag(matlistByRow, 1, "\\row command only allowed on Vam Files.  Continuing...\n");
}
short colCmd(TableLine*, Chopper&) {
    return setFlag(matlistByRow, 0, "\\col command only allowed on Vam Files.  Continuing...\n");
}
short coefCmd(TableLine*, Chopper&) {
    return setFlag(matlistFlows, 0, "\\coef command only allowed on Vam Files. Continuing...\n");
}
short flowCmd(TableLine*, Chopper&) {
    return setFlag(matlistFlows, 1, "\\flow command only allowed on Vam Files. Continuing...\n");
}
short nosubtotCmd(TableLine*, Chopper&) {
    return setFlag(noSubtotals, 1, "\\nosubtot command only allowed on Vam Files. Continuing...\n");
}
short nstCmd(TableLine*, Chopper&) {
    return setFlag(noSectionTitles, 1, "\\nst command only allowed on Vam Files. Continuing...\n");
}

short cutoffCmd(TableLine*, Chopper& r) {
    if (refused("\\cutoff command only allowed on Vam Files.  Continuing...\n")) return kStubKeepRest;
    const int k = nextToken(r);
    if (k != 'n') {
        conPrintf("cutoff rate must be a number\r\n");
        // The refused rest of the line goes with it: handed back, its first
        // word would be taken for the next line's command word.
        if (k != 'f' && k != 'e') r.skipLineTokens();
        lineEnded = 1;
        return kStubDone;
    }
    const double rate = tokenValue();
    if (rate < 0 || rate > 1) conPrintf("cutoff rate is normally between zero and one.\r\n");
    cutoffRate = static_cast<float>(rate);
    if (nextToken(r) == 'n') {
        int year = tokenInt();
        if (year < 1925) year += 1900;
        cutoffYear = static_cast<short>(year);
        conPrintf("\n\rCutoff year is %d\n\r", year);
    }
    return kStubDone;
}

short loadCmd(TableLine* t, Chopper& r) {
    if (refused("\\load command only allowed on Vam Files. Continuing...\n")) return kStubKeepRest;
    const int k = nextToken(r);
    if (k != 'a') {
        conPrintf("Format for \\load command is \\load <vecname|matname> [<row>].\tContinuing...\n");
        if (k != 'f' && k != 'e') r.skipLineTokens();
        lineEnded = 1;
        return kStubDone;
    }
    const std::string name = tokenBuf;
    bool rowRead = false;
    float row = 0;
    const int alts = t && t->altCount > 0 ? (t->altCount < kMaxAlternatives ? t->altCount : kMaxAlternatives) : 1;
    for (int a = 0; a < alts; ++a) {
        auto* vam = dynamic_cast<VamFile*>(altBanks[a]);
        const int i = vam ? vam->find(name.c_str()) : -1;
        if (i < 0) {
            conPrintf("Unable to do load of %s.\n", name.c_str());
            return kStubDone;
        }
        const char type = vam->getType(i);
        const bool vector = type == 'v' || type == 'l';
        if (!vector && !rowRead) {
            if (nextToken(r) != 'n') {
                conPrintf("Must specify row for matrix on \\load command\n");
                return kStubDone;
            }
            row = static_cast<float>(tokenValue());
            rowRead = true;
        }
        if (vam->loadcmd(name.c_str(), vector ? 'x' : 'r', vector ? 0.0f : row) != 0) {
            conPrintf("Unable to do load of %s.\n", name.c_str());
            return kStubDone;
        }
    }
    return kStubDone;
}

short matlistCmd(TableLine* t, Chopper& r) {
    if (refused("\\Matlist command only allowed on Vam Files. Continuing...\n")) return kStubKeepRest;
    const int result = matlist(r, t);
    // The listing's rows start the first page (the row printer starts it):
    // the rows and dates rows after it go on on that page, as after a text
    // row, instead of starting a second one with the heading again.
    if (pageNumber > 0) firstRow(t);
    status = static_cast<short>(result);
    return result != 0 ? kStubStop : kStubDone;
}

short matcfgCmd(TableLine*, Chopper& r) {
    std::string text = textAfterBlank(r);
    text.erase(0, text.find_first_not_of(" \t"));
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.pop_back();
    if (text.size() >= sizeof matlistCfg) {
        conPrintf("\nError:  configuration file name longer than %d characters.  Not changed.\n",
                  static_cast<int>(sizeof matlistCfg) - 1);
        return kStubDone;
    }
    std::snprintf(matlistCfg, sizeof matlistCfg, "%s", text.c_str());
    return kStubDone;
}

}  // namespace vz
