// Commands on the workspace bank: wsbank, del, rename, wsi and zap.
#pragma once

#include "command/cmdtable.h"

CmdStatus wsbankcmd(CmdSource* src, const CmdEntry& e);
CmdStatus delrenamecmd(CmdSource* src, const CmdEntry& e);
CmdStatus wsicmd(CmdSource* src, const CmdEntry& e);
CmdStatus zapcmd(CmdSource* src, const CmdEntry& e);
