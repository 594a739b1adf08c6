// Commands that work directly on assigned VAM banks, outside the VAM command
// router: vp prints a vector or a matrix line over the periods, mcopy copies
// entries between VAM banks, lv and lvc list entry names. Also the helpers
// that they share with the punch commands: the bank prefix of an entry name
// and the f range cut to a file.
#pragma once

#include <string>

#include "lang/cmdtable.h"

class VamFile;

CmdStatus vpcmd(CmdSource* src, const CmdEntry& e);
CmdStatus mcopycmd(CmdSource* src, const CmdEntry& e);
// lv and listvecs (k1 1 name a line), lvc and listvecsc (k1 5).
CmdStatus lvcmd(CmdSource* src, const CmdEntry& e);

// An entry name with its optional bank prefix ("b.flows"): the slot of the
// prefix, or deflt without one; the name after the prefix.
struct VamRef {
    int slot = -1;
    std::string name;
};
VamRef splitvamname(const char* text, int deflt);

// The f range cut to the periods of the file: first and last period index
// (0 = the file's first period); false when nothing of the range is in it.
bool vamrange(const VamFile& vam, int& t0, int& t1);
// The date number of period t of the file.
float vamperioddate(const VamFile& vam, int t);
