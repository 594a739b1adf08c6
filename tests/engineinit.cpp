// Linked straight into the test, fuzz and benchmark programs of the engine
// (never from a library, so the linker keeps it): installs the engine before
// main runs, as kuvo does first thing in its main.
#include "command/engine.h"

namespace {
[[maybe_unused]] const bool installed = [] {
    installengine();
    return true;
}();
}  // namespace
