// The folder commands: dir lists files, cd changes the working folder.
#pragma once

#include <cstdint>
#include <string>

#include "lang/cmdtable.h"

// The one place that changes the working folder (cd, and wsreset with a
// folder): "Invalid directory: NAME" and -1 when it cannot; 0 otherwise.
int changefolder(const std::string& folder);

// The working folder as cd last left it.
extern std::string workdir;

// The size column of dir: bytes below 1 KB, then KB, MB or GB (1024-based).
std::string sizetext(uint64_t size);

CmdStatus dircmd(CmdSource* src, const CmdEntry& e);
CmdStatus cdcmd(CmdSource* src, const CmdEntry& e);
