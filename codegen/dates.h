// Date numbers (1990, 1990.2, 1990.011, 1990.5) as observation indices of the
// workspace, and the indices as dates again.
#pragma once

#include <string>

namespace vq {

// Observation index of a date number; sets the current frequency. A date whose
// thousandths are 450 has no frequency: ok is then false and 0 returned.
int dateIndex(double date, bool* ok = nullptr);

// The date of workspace observation obs at the current frequency, written as
// data lines write it (1995, 1995.2, 1995.011, 1995.6 for a second half).
std::string dateText(long obs);

}  // namespace vq
