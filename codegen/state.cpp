// Owner of the shared settings, switches and counters declared in state.h.
#include "codegen/state.h"

namespace vq {

Settings cfg;
int curFreq = 0;
std::vector<CheckPair> checks;
int reportedErrors = 0;

void fatalExit(int code) { throw FatalExit{code}; }

std::vector<float> newSeries(float v) {
    return std::vector<float>(static_cast<size_t>(cfg.allocLen), v);
}

void resetState() {
    cfg = Settings{};
    curFreq = 0;
    checks.clear();
    reportedErrors = 0;
}

}  // namespace vq
