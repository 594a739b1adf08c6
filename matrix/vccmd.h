// The vector calculator vc of the VAM command router.
#pragma once

#include "lang/cmdstatus.h"

class VamFile;
struct CmdSource;

// vc name [{d1[-d2]}] = expression: 0, -1, or the answer of the box shown
// when a floating-point exception was raised (0 or 27).
CmdStatus vccmd(VamFile* vam, CmdSource* src, int mode);
