// The missing value of series arrays and the one test of missingness that the
// whole system uses.
#pragma once

// -0.000001 as a float (bits 0xB58637BD); written "?" in expressions.
constexpr float MISSING = -0.000001f;

// A value is missing when it lies in the closed band -1.1e-6 .. -9e-7, the
// float compared as a double. Arithmetic that lands in the band is missing too.
inline bool ismissing(float v) {
    double d = v;
    return d >= -1.1e-6 && d <= -9e-7;
}

// Size of a work array of series values (indices 0 to 1999); a caller's result
// array holds at least MAXOBS values.
constexpr int WORKLEN = 2000;
constexpr int MAXOBS = 1999;
