// Filling gaps of a series by linear interpolation.
#pragma once

// Fills the first run of gaps at or after start and before end (mode 0: zeros
// are gaps, 1: missing values, 2: either) between its neighbours. Returns the
// index at which the run ended, or end when there was none or it reached end.
int lintfill(float* values, int start, int end, int mode);
// A value within 0.0000001 of zero.
int iszero(float v);
