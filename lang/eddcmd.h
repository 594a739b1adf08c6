// The edd command (also e and editor): opens a file in an editor window. The
// editor lives in the window; the engine only holds the word and the hook that
// the window installs, so the console program answers it with a refusal.
#pragma once

#include <functional>

#include "lang/cmdstatus.h"
#include "lang/cmdtable.h"

// Installed by the window; reads its own arguments from the source.
extern std::function<CmdStatus(CmdSource* src)> eddhook;

CmdStatus eddcmd(CmdSource* src, const CmdEntry& e);
