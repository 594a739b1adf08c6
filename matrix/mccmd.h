// The matrix command mc of the VAM router: its left side and period loop.
#pragma once

#include "lang/cmdstatus.h"

class VamFile;

// mc name [subscripts] [( or {}] = : reads the target for every period of
// the f dates and writes it back. 0 or -1.
CmdStatus mccmd(VamFile* vam, CmdSource* src, int mode);
