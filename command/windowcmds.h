// clear (cls) and help (h): commands of the main window. The window installs
// the hooks that empty its results pane and open the help index; without a
// window clear has nothing to empty (what was printed is on the console
// already) and help names the help index.
#pragma once

#include <functional>

#include "command/cmdtable.h"

extern std::function<void()> clearhook;
extern std::function<void()> helphook;

CmdStatus clearcmd(CmdSource* src, const CmdEntry& e);
CmdStatus helpcmd(CmdSource* src, const CmdEntry& e);
