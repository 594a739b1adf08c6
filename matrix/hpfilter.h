// Numeric cores of the Hodrick-Prescott filters: @hpfilter (the
// filter's linear system (I + lambda K'K) tau = y solved by the pentadiagonal
// solver pentsolve) and @prescott (Prescott's Kalman filter and smoother).
//
// The @-function dispatcher reads the arguments, evaluates x over
// the fdates range and calls these with the n values of that range; values
// outside the range are the dispatcher's business (they keep those of x).
//
// Missing values are not treated apart: a missing value
// (-0.000001) inside the range is filtered as the number it is.
#pragma once

#include "matrix/vorm.h"
#include "series/elemfuncs.h"

// The series layer's trend filters (series/elemfuncs.h), where @hpfilter
// and @prescott reach them once a program's services hand them over: the
// trend of the n values of x into out, 0, or 1 after the solver's message.
int hpfilter(const float* x, int n, int lambda, int freq, float* out);
int prescott(const float* x, int n, int lambda, int freq, float* out);

// The default smoothing parameter of a frequency (curfreq after x was
// evaluated): 14400 for monthly (12), 100 for annual (1), else 1600.
int hpdefaultlambda(int freq);

// Solves the symmetric pentadiagonal system with main diagonal d (n values),
// first off-diagonal e (n-1) and second off-diagonal f (n-2) for the right
// side y (n), all 1-based. d, e and f are overwritten (e and f first extended
// to n values with zeros) and so is y. Returns the solution, or an empty
// vector after "\nError:  Inner matrix dimensions must agree." (y and d differ
// in length) or "\nError:  a,b,c must have the same dimension.\n".
Vector<double> pentsolve(Vector<double>& y, Vector<double>& d, Vector<double>& e, Vector<double>& f);

// @hpfilter: out[0..n-1] = the HP trend of x[0..n-1] with the given lambda
// (HP_DEFAULT_LAMBDA or any negative value: hpdefaultlambda(freq)). x and out
// may be the same array. Returns 0 on success, non-zero on failure (pentsolve
// failed, or the numeric templates threw; their messages are printed, out is
// unchanged); the caller then prints "\r\n error in %s function \r\n".
// Fewer than 3 observations (K'K = 0) give out = x.
int hpfilter(const float* x, int n, int lambda, int freq, float* out);

// @prescott: the same trend by Prescott's recursion; same arguments and
// results. Fewer than 3 observations, or lambda 0, give out = x.
int prescott(const float* x, int n, int lambda, int freq, float* out);
