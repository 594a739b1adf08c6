// Date numbers (1990, 1990.2, 1990.011, 1990.5) as observation indices of the
// workspace.
#pragma once

namespace vq {

// Observation index of a date number; sets the current frequency. A date whose
// thousandths are 450 has no frequency: ok is then false and 0 returned.
int dateIndex(double date, bool* ok = nullptr);

}  // namespace vq
