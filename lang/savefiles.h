// The save file, the annotation save file and the rho save file: they stay open
// across commands while their commands have them switched on.
#pragma once

#include <cstdio>
#include <string>

#include "lang/cmdtable.h"

extern char saveflag;
extern FILE* savefp;
extern std::string savename;  // full path of the open save file, empty when none
extern std::string savetype;  // head word of the series that print writes into it
extern char savetypeflag;
extern char annsaveflag;
extern FILE* annsavefp;
extern char rhosaveflag;
extern FILE* rhosavefile;

CmdStatus savecmd(CmdSource* src, const CmdEntry& e);
CmdStatus annsavecmd(CmdSource* src, const CmdEntry& e);
CmdStatus rhosavecmd(CmdSource* src, const CmdEntry& e);
