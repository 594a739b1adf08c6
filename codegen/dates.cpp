// Conversion of date numbers into workspace observation indices, and back.
#include "codegen/dates.h"

#include <cmath>
#include <cstdio>

#include "codegen/state.h"

namespace vq {

namespace {

// The period of the workspace's first observation within its year, at a
// frequency of 12, 4 or 2 (0 for annual dates).
long firstPeriod(long freq) {
    const long m = cfg.firstMonth;
    if (freq == 12) return m;
    if (freq == 4) return (m - 1) / 3 + 1;
    if (freq == 2) return (m - 1) / 6 + 1;
    return 0;
}

}  // namespace

int dateIndex(double date, bool* ok) {
    if (ok) *ok = true;
    float a = static_cast<float>(date + 0.0003);
    double ad = a;
    if (!std::isfinite(ad) || std::fabs(ad) > 1.0e6) {
        if (ok) *ok = false;
        return 0;
    }
    long y = static_cast<long>(ad);
    long f = static_cast<long>(1000.0 * ad - 1000.0 * static_cast<double>(y));
    long b = cfg.baseYear;
    long freq, period;
    if (f >= 1 && f <= 13) {
        freq = 12;
        period = f;
    } else if (f >= 14 && f <= 449) {
        freq = 4;
        period = f / 100;
    } else if (f >= 451) {
        freq = 2;
        period = (f - 400) / 100;
    } else if (f == 0) {
        freq = 1;
        period = 0;
    } else {
        if (ok) *ok = false;
        return 0;
    }
    curFreq = static_cast<int>(freq);
    return static_cast<int>((y - b) * freq + period - firstPeriod(freq));
}

std::string dateText(long obs) {
    long freq = curFreq;
    if (freq != 12 && freq != 4 && freq != 2) freq = 1;
    char text[64];
    if (freq == 1) {
        std::snprintf(text, sizeof text, "%ld", cfg.baseYear + obs);
        return text;
    }
    // The inverse of dateIndex: obs = (year - base) * freq + period - firstPeriod.
    long k = obs + cfg.baseYear * freq + firstPeriod(freq) - 1;
    long year = k >= 0 ? k / freq : -((-k + freq - 1) / freq);
    long period = k - year * freq + 1;
    if (freq == 12) std::snprintf(text, sizeof text, "%ld.%03ld", year, period);
    else if (freq == 4) std::snprintf(text, sizeof text, "%ld.%ld", year, period);
    else std::snprintf(text, sizeof text, "%ld.%ld", year, period + 4);
    return text;
}

}  // namespace vq
