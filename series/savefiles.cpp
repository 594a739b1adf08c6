// Owner of the save-file globals.
#include "series/savefiles.h"

char saveflag = 'n';
FILE* savefp = nullptr;
std::string savename;
char annsaveflag = 'n';
FILE* annsavefp = nullptr;
char rhosaveflag = 'n';
FILE* rhosavefile = nullptr;
