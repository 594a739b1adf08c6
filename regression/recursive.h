// The recursive command: the same equation on samples that all end at the last
// regression limit and start one observation earlier at each step, with the
// path of every coefficient and of its standard error stored as series.
#pragma once

#include <vector>

#include "lang/cmdtable.h"

CmdStatus recurcmd(CmdSource* src, const CmdEntry& e);
// Stores rows 1..n of paths (each WORKLEN values from the workspace start) as
// the series stem1 .. stem<n>.
void storevars(const std::vector<std::vector<float>>& paths, int n, const char* stem);
