// The top of the engine: the command table, and the start-up that hands the
// lower layers what they declare but cannot reach themselves (the command
// table to the loop, the %-functions to the macro expander, the series
// functions of if conditions, VAM banks to the bank opener, the trend filters
// to the @-functions, the start-up hooks of banks and groups in their order).
#pragma once

#include <span>

#include "lang/cmdtable.h"

// The command table of the language, in the order that decides abbreviations.
std::span<const CmdEntry> kuvocommands();

// Installs all of the above; every program calls it once before it runs a
// command (later calls do nothing).
void installengine();
