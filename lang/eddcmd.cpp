// The engine's side of edd: hands the command to the window's editor, or
// refuses it when there is no window.
#include "lang/eddcmd.h"

#include "lang/output.h"

std::function<CmdStatus(CmdSource* src)> eddhook;

CmdStatus eddcmd(CmdSource* src, const CmdEntry&) {
    if (eddhook) return eddhook(src);
    rprintf("Error:  the edd command needs the window.\n");
    return CMD_ERR;
}
