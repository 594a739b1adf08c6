// Declarations of the command handlers that the command table names.
// Each subsystem's handlers are declared in its own header; this one gathers them.
#pragma once

#include "lang/cmdtable.h"
#include "lang/scriptcmds.h"

// Commands run by the dispatcher itself.
CmdStatus autocompletecmd(CmdSource* src, const CmdEntry& e);
CmdStatus backcmd(CmdSource* src, const CmdEntry& e);
CmdStatus quitcmd(CmdSource* src, const CmdEntry& e);
CmdStatus beepcmd(CmdSource* src, const CmdEntry& e);
CmdStatus pwdcmd(CmdSource* src, const CmdEntry& e);
CmdStatus checkcmd(CmdSource* src, const CmdEntry& e);
CmdStatus pmmodecmd(CmdSource* src, const CmdEntry& e);
CmdStatus pausecmd(CmdSource* src, const CmdEntry& e);
CmdStatus quoteskipcmd(CmdSource* src, const CmdEntry& e);

// Add files.
CmdStatus addcmd(CmdSource* src, const CmdEntry& e);
#include "series/bankcmds.h"
#include "matrix/vamrouter.h"
#include "series/kbank.h"
#include "series/kcfg.h"
#include "lang/options.h"
#include "series/datecmds.h"
#include "series/fcmd.h"
#include "series/prcmd.h"
#include "lang/savefiles.h"
