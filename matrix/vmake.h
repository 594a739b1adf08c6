// vmake, vplus and vminus: selected lines of a vector or matrix of the
// default VAM file are replaced by, increased by or decreased by selected
// lines of vectors and matrices of any assigned VAM file, over a range of
// periods. All reading and writing goes through the files' loaded views.
#pragma once

#include "lang/cmdstatus.h"

class VamFile;

// mode 0 vmake (replace), 1 vplus (add), 2 vminus (subtract); 0 or -1.
CmdStatus vmakecmd(VamFile* vam, CmdSource* src, int mode);

// The line records and the source list are bounded as the usage text
// promises; a command that asks for more is refused, not truncated.
constexpr int VMAKE_MAXLINES = 3500;
constexpr int VMAKE_MAXSOURCES = 200;
