// gvras: balancing an input-output table in the expanded layout whose row
// and column totals (the gross values) are themselves uncertain.
#pragma once

#include "lang/cmdstatus.h"

class VamFile;

// gvras matrix nsec nva nfd ngv yr [maxiter] [precon]: 0 after a converged
// balancing (the year stored), -1 otherwise. Writes gvras.log in the working folder.
CmdStatus gvrascmd(VamFile* vam, CmdSource* src, int mode);
