// Small pieces that the balancing commands share: the workspace observations
// of the f range and the reading of a bank prefix on a name.
#pragma once

#include "series/kdate.h"

class VamFile;

// The f range as workspace observations: first and last (an unset side is the
// workspace's own end) and the date of the first, at frequency freq when the
// range has no start of its own.
struct FRange {
    int first = 0;
    int last = 0;
    KDate start;
};
FRange frangeobs(int freq);

// True when the name starts with a bank letter and a point (b.gdp).
bool hasprefix(const char* name);

// The VAM file of the name's bank letter when the name has one and that slot
// holds a VAM file; null otherwise. The letter w names the workspace, never a
// slot, as it does for the series lookup.
VamFile* vamofprefix(const char* name);
