// The intvar command: interval counter series between given dates.
#pragma once

#include "lang/cmdtable.h"

// The most dates one intvar command takes.
constexpr int MAXINTVARDATES = 50;

CmdStatus intvarcmd(CmdSource* src, const CmdEntry& e);
