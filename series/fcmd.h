// The f command (also fdup and fex): f name [{date1[-date2]}] [op]= expression.
#pragma once

#include "lang/cmdtable.h"

CmdStatus fcmd(CmdSource* src, const CmdEntry& e);
