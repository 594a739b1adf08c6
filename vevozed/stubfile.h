// The stub-file processor: reads the stub through stubReader and builds the
// tables. For now it only takes the stub over from the dialogue and closes it
// at its end; the stub commands come with their own steps.
#pragma once

#include <cstdio>

namespace vz {

struct TableLine;

// Closes *stub and sets it to null at the end of the stub; 0, or -1 on failure.
short processStub(FILE** stub, TableLine* table);

}  // namespace vz
