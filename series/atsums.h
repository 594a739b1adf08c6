// @-functions that build a series out of other series: benchmarking to a
// series of benchmark values (@bmk), the sum over the sectors of a stem
// (@csum) and the sum over the codes that extend a code (@agg).
#pragma once

#include "lang/cmdstatus.h"

int atbmk(float* result, CmdSource* src, char*& cursor, int arg);
int atcsum(float* result, CmdSource* src, char*& cursor, int arg);
int atagg(float* result, CmdSource* src, char*& cursor, int arg);

// Fills the stretch of r that starts at the benchmark index s (0 for the
// first call) from the benchmarks b and the mover m, by method 'd' (scaled
// mover, difference spread linearly) or 'g' (mover's growth plus a constant
// adjustment); returns the index where the next stretch starts.
int benchsub(float* r, const float* b, const float* m, int s, int n, char method);
