// @rand and @normal (random series without frequency), @zero (missing values
// become 0) and @miss (values at zero become missing).
#pragma once

#include "lang/cmdstatus.h"

// arg: 'u' @rand, 'n' @normal.
int atrand(float* result, CmdSource* src, char*& cursor, int arg);
// arg: 'z' @zero, 'm' @miss.
int atzero(float* result, CmdSource* src, char*& cursor, int arg);
