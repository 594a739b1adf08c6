// do blocks and user functions: a braced block run at once like an add file
// (with arguments and groups), or stored under a name that then works as a
// command.
#pragma once

#include <map>
#include <string>

#include "lang/tokens.h"

// The user functions, by name in ascending text order; each body is the list
// of lines its block was collected into.
extern std::map<std::string, LineList> userfuncs;
