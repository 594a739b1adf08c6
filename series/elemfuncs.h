// Element-wise, change and level @-functions: exp, log, sqrt, sq, fabs, sign,
// sin, pos, ifpos, round, pow, diff, dlog, pct/gr, pcl, sum and lint; and the
// Hodrick-Prescott trends.
#pragma once

#include "lang/cmdstatus.h"

// arg: 'e' exp, 'l' log, 'r' sqrt, 'q' sq, 'a' fabs, 's' sign, 'n' sin, 'p' pos, 'i' ifpos.
int atelem(float* result, CmdSource* src, char*& cursor, int arg);
// arg: 'd' diff, 'l' dlog, 'p' pct and gr.
int atdiff(float* result, CmdSource* src, char*& cursor, int arg);
int atround(float* result, CmdSource* src, char*& cursor, int arg);
int atpow(float* result, CmdSource* src, char*& cursor, int arg);
int atpcl(float* result, CmdSource* src, char*& cursor, int arg);
int atsum(float* result, CmdSource* src, char*& cursor, int arg);
int atlint(float* result, CmdSource* src, char*& cursor, int arg);
// arg: 'h' @hpfilter, 'p' @prescott.
int athp(float* result, CmdSource* src, char*& cursor, int arg);

// Passed as lambda: take the default of the frequency.
constexpr int HP_DEFAULT_LAMBDA = -1;

// The numeric cores of @hpfilter and @prescott solve with the vector
// templates of the matrix layer (matrix/hpfilter.h), which installs them at
// start-up: x[0..n-1] in, the trend out, 0 on success. Unset, both functions
// fail as a failed filter does.
using TrendFilter = int (*)(const float* x, int n, int lambda, int freq, float* out);
extern TrendFilter hpfiltercore;
extern TrendFilter prescottcore;
