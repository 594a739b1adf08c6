// Conversion of date numbers into workspace observation indices.
#include "codegen/dates.h"

#include <cmath>

#include "codegen/state.h"

namespace vq {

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
    long b = cfg.baseYear, m = cfg.firstMonth;
    long freq, period, offset;
    if (f >= 1 && f <= 13) {
        freq = 12;
        period = f;
        offset = m;
    } else if (f >= 14 && f <= 449) {
        freq = 4;
        period = f / 100;
        offset = (m - 1) / 3 + 1;
    } else if (f >= 451) {
        freq = 2;
        period = (f - 400) / 100;
        offset = (m - 1) / 6 + 1;
    } else if (f == 0) {
        freq = 1;
        period = 0;
        offset = 0;
    } else {
        if (ok) *ok = false;
        return 0;
    }
    curFreq = static_cast<int>(freq);
    return static_cast<int>((y - b) * freq + period - offset);
}

}  // namespace vq
