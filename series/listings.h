// The bank and name listings: lb (the assigned bank slots) and listnames /
// listnamescol (the series names of the workspace or of a bank that match a
// wildcard, listed, written to the save file or kept as string variables).
#pragma once

#include <string>
#include <vector>

#include "lang/cmdtable.h"

// The workspace as a location of collectnames.
constexpr int WS_SLOT = 22;

// The extension word of a bank type letter of banktype ("bnk" for 'w', ...;
// empty for a free slot or a letter it does not know), as lb and the Bank
// menu's list show it.
const char* banktypeword(char t);

CmdStatus listbankscmd(CmdSource* src, const CmdEntry& e);
// The row's k1 is 'w' for the wide form (five names a line), 'c' for one a line.
CmdStatus listnamescmd(CmdSource* src, const CmdEntry& e);

// Fills list with the names of the workspace (WS_SLOT) or of bank slot 0..25
// that match wildcard, sorted as the option letters (s, r, v, g) say; 0, or
// -1 for a slot outside 0..25 or a free slot.
int collectnames(std::vector<std::string>& list, const char* options, const char* wildcard, int slot);
