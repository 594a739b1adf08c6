// The handlers of the VAM router: the commands that work on the default VAM
// file reach them through the router (command/vamrouter.cpp), which finds that
// file first and picks the row by the entry's name ("Lintcmd") or keyword.
#pragma once

#include "lang/cmdtable.h"

class VamFile;

// Handler of a routed command: the default VAM file, the command source and
// the variant constant of its row.
using VamHandler = CmdStatus (*)(VamFile* vam, CmdSource* src, int mode);

// The vamcr and vamcreate commands: "vamcr <cfg file> <bank>" creates
// <bank>.vam from the configuration file (with the VAM file creator).
CmdStatus vamcrcmd(CmdSource* src, const CmdEntry& e);

// The default VAM file when slot defvam holds one; otherwise defvam is reset
// to -1 (the slot was closed or reassigned) and the result is null.
VamFile* defaultvam();
