// The engine's side of clear and help.
#include "command/windowcmds.h"

#include "command/output.h"

std::function<void()> clearhook;
std::function<void()> helphook;

CmdStatus clearcmd(CmdSource*, const CmdEntry&) {
    if (clearhook) clearhook();
    return CMD_OK;
}

CmdStatus helpcmd(CmdSource*, const CmdEntry&) {
    if (helphook)
        helphook();
    else
        rprintf("The help pages open from the window; without it, open share/kuvo/help/index.html beside kuvo in a browser.\n");
    return CMD_OK;
}
