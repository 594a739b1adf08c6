// Add files: the add command and the runner shared by add, do blocks, user
// functions and the command-cache replay.
#pragma once

#include "command/cmdstatus.h"
#include "command/macro.h"

// Runs a script: path is a file name, "keyboard" for standard input, or null
// for the current line list. Arguments and groups come from src's line.
CmdStatus runadd(const char* path, CmdSource* src, int quiet);
