// build.cfg: the workspace files, the default bank, the regression limits and
// the workspace range, written by the model-builder dialog.
#pragma once

#include <string>

namespace vq {

// Reads build.cfg, creates the workspace files and assigns the default bank.
// Exits on a missing file, an unopenable workspace or an unknown bank type;
// -1 when the bank assignment failed. A start-up add line (line 13) is kept
// for init to run once the generated files are open.
int readBuildCfg();
extern std::string startupAdd;

}  // namespace vq
