// The word table of the VAM command router, in the order the words are
// compared. A row without a handler belongs to a part of the program that is
// not in this build.
#include "command/handlers.h"
#include "matrix/vamrouter.h"

#include <cstring>

#include "balancing/gvras.h"
#include "balancing/ras.h"
#include "balancing/scalecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "matrix/diagmove.h"
#include "matrix/elemcmds.h"
#include "matrix/matcmds.h"
#include "matrix/mccmd.h"
#include "matrix/vamcmds.h"
#include "matrix/vamfile.h"
#include "matrix/vampunch.h"
#include "matrix/vccmd.h"
#include "matrix/vmake.h"
#include "series/workspace.h"

namespace {
// One row of the table: the word as typed, the function that runs it, and a mode number handed to
// that function so that several words can share it.
struct VamRoute {
    const char* word;
    VamHandler handler;
    int mode;
};

// Fits the store method of the file object to the handler signature; the source and mode are not
// needed, and its result is narrowed to 16 bits to become the status.
CmdStatus storeroute(VamFile* vam, CmdSource*, int) { return static_cast<int16_t>(vam->store()); }

// Words are compared exactly, including case, and none appears twice. Shared handlers differ by
// mode: ras, rdras and psras run rascmd with 0, 1 and 2; vmake, vplus and vminus run vmakecmd
// likewise.
const VamRoute routes[] = {
    {"vf", vfcmd, 0},         {"vdata", vdatacmd, 0},       {"vc", vccmd, 0},
    {"mc", mccmd, 0},         {"vupdate", vupdatecmd, 0},     {"vmatdata", vmatdatacmd, 0},
    {"matin", matincmd, 0},      {"matin5", matin5cmd, 0},      {"coef", coefcmd, 0},
    {"store", storeroute, 0},   {"flow", flowcmd, 0},        {"gidmake", gidmakecmd, 0},
    {"linv", linvcmd, 0},       {"madd", maddcmd, 0},        {"minv", minvcmd, 0},
    {"mmult", mmultcmd, 0},      {"mtrans", mtranscmd, 0},      {"fvread", fvreadcmd, 0},
    {"pmatin", pmatincmd, 0},     {"pmatin1", pmatin1cmd, 0},     {"pmpunch", pmpunchcmd, 0},
    {"scale", scalecmd, 0},       {"move", movecmd, 0},        {"ras", rascmd, 0},
    {"gvras", gvrascmd, 0},      {"IO2expIO", IO2expIOcmd, 0},    {"expIO2IO", expIO2IOcmd, 0},
    {"rdras", rascmd, 1},      {"psras", rascmd, 2},       {"rowscale", rowscalecmd, 0},
    {"index", indexcmd, 0},      {"diaginsert", insertcmd, 0},  {"diagextract", extractcmd, 0},
    {"load", loadcmdroute, 0},       {"Lintcmd", lintcmd, 0},     {"pmfile", pmfilecmd, 0},
    {"setveclag", setveclagcmd, 0},  {"vtitle", vtitlecmd, 0},      {"vmake", vmakecmd, 0},
    {"vplus", vmakecmd, 1},     {"vminus", vmakecmd, 2},      {"commands", commandscmd, 0},
    {"getsum", getsumcmd, 0},
};
// Adding or removing a row stops the build until this count is changed too.
static_assert(sizeof routes / sizeof routes[0] == 43);
}  // namespace

// Runs the command on the default Vam file. That file is checked before the word is looked up, so
// without one even an unknown word gets the message about assigning a file.
CmdStatus vamcmd(CmdSource* src, const CmdEntry& e) {
    // The entry's name, when set, takes precedence over its word as the lookup key.
    const char* key = e.name ? e.name : e.word;
    VamFile* vam = defaultvam();
    if (!vam) {
        rprintf("No default Vam file has been assigned.\n");
        rprintf("Use vam command to assign a Vam file, then dvam to make it the default.\n");
        return CMD_ERR;
    }
    for (const VamRoute& r : routes) {
        if (std::strcmp(r.word, key) != 0) continue;
        // Must come before the call below, which would otherwise go through a null pointer.
        if (!r.handler) {
            rprintf("Error:  the %s command is not available in this build.\n", e.word);
            return CMD_ERR;
        }
        return r.handler(vam, src, r.mode);
    }
    rprintf("Unrecognized command: %s .\n", key);
    // An unmatched word is reported but returns CMD_OK, unlike the two refusals above.
    return CMD_OK;
}
