// The stub-file processor.
#include "vevozed/stubfile.h"

#include "vevozed/tableline.h"

namespace vz {

short processStub(FILE** stub, TableLine* table) {
    if (!stub || !*stub || !table) return -1;
    std::fclose(*stub);
    *stub = nullptr;
    return 0;
}

}  // namespace vz
