// The guarded logarithm, exponential and square root, with their limits
// computed once and held as floats.
#include "series/safemath.h"

#include <cfloat>
#include <cmath>

#include "series/missing.h"

namespace {
struct Limits {
    float explimit = static_cast<float>(38.0 * std::log(10.0));   // about 87.4982
    float lowlimit = static_cast<float>(-37.0 * std::log(10.0));  // about -85.1956
    float bigfloat = FLT_MAX;
    float tiny = static_cast<float>(std::exp(1.0 - 37.0 * std::log(10.0)));  // e * 1e-37
    float expbig = static_cast<float>(std::exp(38.0 * std::log(10.0)));      // about 1e38
    float logbig = static_cast<float>(std::log(static_cast<double>(FLT_MAX)));
};
const Limits& limits() {
    static const Limits l;
    return l;
}
// MISSING is recognised by a narrow band around it, because a value that has passed through float
// need not compare equal to the double constant.
bool missingd(double x) { return x >= -1.1e-6 && x <= -9e-7; }
}  // namespace

double safelog(double x) {
    const Limits& l = limits();
    if (missingd(x) || x <= 0) return MISSING;
    if (x <= l.tiny) return l.lowlimit;
    // Only a double beyond the float range gets here, infinity included. A NaN fails each
    // comparison and reaches std::log.
    if (x > l.bigfloat) return l.logbig;
    return std::log(x);
}

double safeexp(double x) {
    const Limits& l = limits();
    // This test must come first: a missing value is an ordinary small exponent, and std::exp would
    // turn it into nearly 1.
    if (missingd(x)) return MISSING;
    if (x >= l.explimit) return l.expbig;
    if (x <= l.lowlimit) return l.tiny;
    return std::exp(x);
}

double safesqrt(double x) {
    if (missingd(x) || x < 0) return MISSING;
    return std::sqrt(x);
}
