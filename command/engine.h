// The top of the engine: the command table, and the services of the whole
// engine that a program running commands starts from (spreadsheet/services.h:
// the command table to the loop, the %-functions to the macro expander, and
// the services of the layers below).
#pragma once

#include <span>

#include "lang/cmdtable.h"
#include "spreadsheet/services.h"

// The command table of the language, in the order that decides abbreviations.
std::span<const CmdEntry> kuvocommands();

// The engine's own services: the layers' (layerservices) with the command
// table and the %-functions. A program adds its host and the services from
// outside the engine, and hands the whole to installengine.
EngineServices engineservices();
