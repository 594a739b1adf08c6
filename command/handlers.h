// Declarations of the command handlers that the command table names.
// Each subsystem's handlers are declared in its own header; this one gathers them.
#pragma once

#include "lang/cmdtable.h"
#include "lang/scriptcmds.h"

#include "lang/inlinecmds.h"
// The VAM router (command/vamrouter.cpp): every word it routes.
CmdStatus vamcmd(CmdSource* src, const CmdEntry& e);

#include "series/bankcmds.h"
#include "matrix/vamrouter.h"
#include "series/kbank.h"
#include "series/kcfg.h"
#include "lang/options.h"
#include "series/datecmds.h"
#include "series/fcmd.h"
#include "series/prcmd.h"
#include "lang/savefiles.h"
