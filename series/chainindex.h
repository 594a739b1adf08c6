// Fisher chain indexes over the fdates range: @pchain and @qchain from
// quantities and prices, @pchwt and @qchwt (chain weighting) from nominal
// values and quantities. Both store their indexes in the workspace bank.
#pragma once

#include "lang/cmdstatus.h"

// arg 'p' gives the price index as the value, 'q' the quantity index.
int atchain(float* result, CmdSource* src, char*& cursor, int arg);
int atchwt(float* result, CmdSource* src, char*& cursor, int arg);
