// The window font and colour words (mainfontname .. edfontstrikeout): each
// reads one value and changes the font state of command/windowfonts.h.
#pragma once

#include "lang/cmdtable.h"

// One handler for the seventeen words; the entry's keyword picks the setting.
CmdStatus fontwordcmd(CmdSource* src, const CmdEntry& e);
