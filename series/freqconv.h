// Frequency conversion of series expressions. Down: blocks of n observations
// (quarters to years or half-years, months to quarters or years) reduced to
// their average, sum, extreme or last value. Up: piecewise cubics through
// neighbouring source values, as period averages (the sub-periods average to
// the source value) or as end-of-period levels, and along an indicator.
#pragma once

#include "lang/cmdstatus.h"

// The settings of one down-conversion member packed into its table argument:
// block length, reduction ('n' average, 's' sum, 'y' last value, 'x' maximum,
// 'i' minimum) and the frequency of the result.
constexpr int convdownarg(int n, char reduction, int freq) { return n << 16 | freq << 8 | reduction; }
int atconvdown(float* result, CmdSource* src, char*& cursor, int arg);

// The engine of the down-conversions: reads "(x)" into x and reduces it in
// place. mode 'n' average, 's' sum, 'y' last value; extreme "max" or "min"
// (mode 'n') reduces each block to its extreme, anything else (or null) not.
int convdown(float* x, CmdSource* src, char*& cursor, int n, char mode, const char* extreme);

// An up-conversion member: target 'q' (4 sub-periods), 's' (2) or 'm' (3)
// and form 'n' (period averages) or 'y' (end-of-period levels).
constexpr int convuparg(char target, char form) { return target << 8 | form; }
int atconvup(float* result, CmdSource* src, char*& cursor, int arg);
int convup(float* x, CmdSource* src, char*& cursor, char target, char form);

// @atoqi: annual to quarterly along a quarterly indicator.
int atatoqi(float* result, CmdSource* src, char*& cursor, int arg);
int inint(float* x, CmdSource* src, char*& cursor, int F);

// Weights at x of the cubic through four nodes t[0..3]: w[i] is the product
// over the other nodes j of (x - t[j]) / (t[i] - t[j]). -1 (w untouched) when
// two nodes lie within 0.0000001 of each other, else 0.
int lagweights(double x, const double t[4], double w[4]);
