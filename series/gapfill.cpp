// Linear filling of one run of gaps.
#include "series/gapfill.h"

#include <cmath>

#include "series/missing.h"

// The bound is compared as a float, so that a value typed as 0.0000001 is zero.
int iszero(float v) { return std::fabs(v) <= 0.0000001f ? 1 : 0; }

namespace {
bool isgap(float v, int mode) {
    if (mode == 0) return iszero(v);
    if (mode == 1) return ismissing(v);
    return iszero(v) || ismissing(v);
}
}  // namespace

int lintfill(float* values, int start, int end, int mode) {
    int i = start;
    while (i < end && !isgap(values[i], mode)) ++i;
    if (i >= end) return end;
    const int p = i - 1;
    while (i < end && isgap(values[i], mode)) ++i;
    if (i >= end || p < 0) return end;
    const int q = i;
    const float step = (values[q] - values[p]) / static_cast<float>(q - p);
    for (int k = p + 1; k < q; ++k) values[k] = values[k - 1] + step;
    return q;
}
