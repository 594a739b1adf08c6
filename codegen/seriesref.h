// Series references of equations and data statements: a name looked up in the
// workspace and then in the assigned bank, with its lag or date suffix.
#pragma once

#include <string>
#include <vector>

#include "codegen/reader.h"

namespace vq {

// Index returned for a bank series that a fex equation read without copying
// it into the workspace.
inline constexpr int kBankOnly = 1 << 30;

// The lag of the series reference read most recently.
extern int lastLag;

// The lookup alone, without a suffix: the workspace index, kBankOnly, -1 when
// the name is nowhere, -2 when it could not be read. A vector element found in
// the bank gives 0 with vectorElem set.
int lookupSeries(const std::string& name, std::vector<float>& buf, bool quiet, bool* vectorElem = nullptr);
int getSeries(const std::string& name, std::vector<float>& buf, Source src, bool quiet);
int readSuffix(std::vector<float>& buf, Source src);

}  // namespace vq
