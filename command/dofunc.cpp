// Owner of the user-function store.
#include "command/dofunc.h"

std::unordered_map<std::string, LineList> userfuncs;
