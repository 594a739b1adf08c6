// Printer control. The keyword vocabulary is not here yet: every keyword
// reads as unknown, so the font switches around rows and page parts write
// nothing.
#include "vevozed/pcl.h"

#include "vevozed/tableline.h"

namespace vz {

short writePcl(TableLine* table, const char* keyword, int) {
    if (!table || !keyword || table->noFormat) return 0;
    return 0;
}

}  // namespace vz
