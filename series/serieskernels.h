// The element loops of series arithmetic: T = T * V, T = T / V and
// R = R + sign * T over n observations, with the missing-value rules of the
// evaluator. Each gives, bit for bit and with the same floating-point
// exception flags, what the plain element-by-element loop gives (computed in
// double, stored as float); on x86 they run four observations at a time.
#pragma once

// T missing stays missing; else V missing makes T missing; else T = T * V.
void seriesmul(float* T, const float* V, int n);
// As seriesmul, but a divisor strictly between -1e-7 and 1e-7 gives 0.
void seriesdiv(float* T, const float* V, int n);
// T missing makes R missing; else R missing stays missing; else
// R = R + sign * T (sign is 1 or -1).
void seriesadd(float* R, const float* T, int n, double sign);
