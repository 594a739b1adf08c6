// Logarithm, exponential and square root that keep the missing value and stay
// within the float range; used wherever series values meet these functions.
#pragma once

double safelog(double x);
double safeexp(double x);
double safesqrt(double x);
