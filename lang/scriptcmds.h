// Handlers of the script commands: add files and their relatives, blocks and
// control flow, do and user functions, and the free-text echo commands.
#pragma once

#include "lang/cmdtable.h"

// Add files (addfile.cpp).
CmdStatus addcmd(CmdSource* src, const CmdEntry& e);
CmdStatus faddcmd(CmdSource* src, const CmdEntry& e);
CmdStatus colonskip(CmdSource* src, const CmdEntry& e);
CmdStatus addpausecmd(CmdSource* src, const CmdEntry& e);

// Blocks and control flow (blocks.cpp).
CmdStatus ifcmd(CmdSource* src, const CmdEntry& e);
CmdStatus trycmd(CmdSource* src, const CmdEntry& e);
CmdStatus returncmd(CmdSource* src, const CmdEntry& e);
CmdStatus continuecmd(CmdSource* src, const CmdEntry& e);
CmdStatus breakcmd(CmdSource* src, const CmdEntry& e);

// do blocks and user functions (dofunc.cpp).
CmdStatus docmd(CmdSource* src, const CmdEntry& e);
CmdStatus functioncmd(CmdSource* src, const CmdEntry& e);

// Free text into the save file or the results pane (smallcmds.cpp).
CmdStatus iccmd(CmdSource* src, const CmdEntry& e);
CmdStatus textcmd(CmdSource* src, const CmdEntry& e);
CmdStatus cccmd(CmdSource* src, const CmdEntry& e);
