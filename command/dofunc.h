// User functions: named bodies of lines run like add files.
#pragma once

#include <string>
#include <unordered_map>

#include "command/tokens.h"

extern std::unordered_map<std::string, LineList> userfuncs;
