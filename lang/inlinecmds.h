// The commands that the language runs by itself (back, quit, pause, add, ...),
// named by the command table like any other.
#pragma once

#include "lang/cmdtable.h"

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
