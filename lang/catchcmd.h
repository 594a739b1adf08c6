// The catch command: copies every finished output line into a file.
#pragma once

#include "lang/cmdtable.h"

CmdStatus catchcmd(CmdSource* src, const CmdEntry& e);
