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

int getSeries(const std::string& name, std::vector<float>& buf, Source src, bool quiet);
int readSuffix(std::vector<float>& buf, Source src);

}  // namespace vq
