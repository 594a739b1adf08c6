// Diagonal, row-scaling and block-move commands of the VAM router, each on
// one matrix of the default VAM file.
#pragma once

#include "lang/cmdstatus.h"

class VamFile;

CmdStatus extractcmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus insertcmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus rowscalecmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus movecmd(VamFile* vam, CmdSource* src, int mode);
