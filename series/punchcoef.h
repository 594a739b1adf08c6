// Punch files of regression coefficients: the punch file (punch, filled by
// pch and ipch) and the equation punch file (eqpunch, filled by titpch and
// tpch), both kept open across commands. The writers read the coefficient
// series rcoef (or rcoef<n>) that the regression printer stores.
#pragma once

#include <cstdio>

#include "lang/cmdtable.h"

extern char punchflag;  // 'y' while the punch file is open
extern FILE* punchfp;
extern char eqpunchflag;  // 'y' while the equation punch file is open
extern FILE* eqpunchfp;

CmdStatus punchcmd(CmdSource* src, const CmdEntry& e);
CmdStatus eqpunchcmd(CmdSource* src, const CmdEntry& e);
CmdStatus pchcmd(CmdSource* src, const CmdEntry& e);
CmdStatus ipchcmd(CmdSource* src, const CmdEntry& e);
CmdStatus titpchcmd(CmdSource* src, const CmdEntry& e);
CmdStatus tpchcmd(CmdSource* src, const CmdEntry& e);
