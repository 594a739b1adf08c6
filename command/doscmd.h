// The dos command: runs a command line, or a block of lines as a script, in
// the POSIX shell and shows what it printed.
#pragma once

#include "command/cmdtable.h"

// The longest command text dos reads from its line.
constexpr int MAXDOSTEXT = 2999;

CmdStatus doscmd(CmdSource* src, const CmdEntry& e);
