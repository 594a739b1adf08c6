// The save file, the annotation save file and the rho save file: they stay open
// across commands while their commands have them switched on.
#pragma once

#include <cstdio>
#include <string>

extern char saveflag;
extern FILE* savefp;
extern std::string savename;
extern char annsaveflag;
extern FILE* annsavefp;
extern char rhosaveflag;
extern FILE* rhosavefile;
