// The clock commands (time, timer, timestamp/ts), cwd, version and seed.
#pragma once

#include <string>

#include "lang/cmdtable.h"

// The present local time in words, as time prints it.
std::string timestring();

CmdStatus timecmd(CmdSource* src, const CmdEntry& e);
CmdStatus timercmd(CmdSource* src, const CmdEntry& e);
CmdStatus timestampcmd(CmdSource* src, const CmdEntry& e);
CmdStatus cwdcmd(CmdSource* src, const CmdEntry& e);
CmdStatus versioncmd(CmdSource* src, const CmdEntry& e);
CmdStatus seedcmd(CmdSource* src, const CmdEntry& e);

// Forgets the stored timer start (a fresh session or test).
void resettimer();
