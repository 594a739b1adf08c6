// Start-up and the whole run of the generator: the fixed files, build.cfg, the
// start-up add statement, the command loop and the exit status.
#pragma once

#include <string>
#include <vector>

namespace vq {

// The program: options --help and --version, then the run. Returns the exit
// status.
int vanteqMain(int argc, char** argv);
// One run in the working folder with these arguments (no option handling).
int runVanteq(const std::vector<std::string>& args);
int init(const std::vector<std::string>& args);

}  // namespace vq
