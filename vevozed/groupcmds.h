// Sector groups in a comparison run: the number-range list of \group, the
// named groups kept in groups.bin by the engine's group store, and the
// listings of \listgroups and \grouplist. The store's dynamic group is the
// run's current member list, which \group fills and the matrix listing reads.
#pragma once

#include <vector>

namespace vz {

class Chopper;

// A number-range selection holds one flag for each of this many numbers from
// the first one given (index 1 is the first number; index 0 is not used).
constexpr int kRangeFlags = 300;
// The current member list holds at most this many members.
constexpr int kMaxCurrentMembers = 3500;
// Sector numbers of the member flags run from 1 to this.
constexpr int kMaxSector = 649;

// Reads a number-range list (1-10 (4-7) 13) from the reader into
// selection[1..kRangeFlags - 1] relative to offset (set to the first number
// minus one); returns the highest index set. Numbers outside that window are
// reported and ignored.
int parseRange(Chopper& r, char* selection, int& offset);

// Where a number-range list stands as its words are read: whether numbers
// are now included (each parenthesis flips it), how deep the parentheses
// nest, and the kind of the last word.
struct RangeReading {
    char include = 1;
    int depth = 0;
    int lastKind = 0;
};

// Reads past the commas and parentheses of a range list to its next item
// (a number, a -, or anything else the caller words), whose kind goes to k;
// false at the end of the list: the end of the text, the end of a line not
// continued by a comma, or an unmatched ")". \group and the matrix listing
// read their lists alike through this.
bool nextRangeItem(Chopper& r, RangeReading& at, int& k);

// \group: a number list becomes the current member list (the highest index
// selected is returned); a name defines a group in the store and rewrites
// groups.bin (0). Anything else: 0.
int groupCmd(Chopper& r);

// Prints the members of a named group, fifteen to a row; 0, -1 no such group,
// -2 more than 500 members.
int groupListCmd(const char* name);

// Member flags of a named group: flags (kMaxSector + 1 entries) cleared, then
// 1 at every member number up to kMaxSector; the member count, -1 when there
// is no such group.
int groupFlags(const char* name, std::vector<char>& flags);

// The current member list.
const std::vector<int>& currentMembers();

}  // namespace vz
