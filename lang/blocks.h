// Braced blocks of scripts: collected into a line list and run by a nested
// command loop, or skipped token by token.
#pragma once

#include "lang/cmdstatus.h"
#include "lang/tokens.h"

// Reads the characters after a '{' up to its matching '}' into lines (no
// echo, no %-expansion): 0, or CMD_ERR when the input ends first.
int collectblock(LineList& lines, CmdSource* src);

// Collects the block that follows and runs it; the block's status. The
// reader goes on with the rest of the line that held the closing brace.
CmdStatus runblock(CmdSource* src);

// Skips a block whose '{' is the next token: 0, or CMD_ERR when the closing
// brace is missing.
int skipblock(CmdSource* src);
