// The functions of if conditions that read series (eval and exists), for the
// condition language's ifseriesfunctions hook.
#pragma once

#include <string>

#include "lang/cmdstatus.h"

// eval(...) and exists(...) when tok names one: the number as tok and
// TK_NUMBER, or IFCOND_FAILED after a message; any other word gives kind back.
int seriesiffunction(std::string& tok, int kind, CmdSource* src);

// Whether a series of that name can be found (the exists function).
bool seriesexists(const std::string& name);
