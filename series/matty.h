// matty and matpr: up to 100 series side by side, one row per period, into
// the results pane, the save file or a text file of their own.
#pragma once

#include "lang/cmdtable.h"

CmdStatus mattycmd(CmdSource* src, const CmdEntry& e);
