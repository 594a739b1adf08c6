// Printer control: one keyword of the stub language turned into its PCL 5
// sequence in the table file.
#pragma once

namespace vz {

struct TableLine;

// 1 recognised (and written when the table file is open), 0 unknown or
// printer control off, -1 a missing or out-of-range number.
short writePcl(TableLine* table, const char* keyword, int store);

}  // namespace vz
