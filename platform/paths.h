// File names from scripts and configuration files, which may be written for
// Windows: backslashes, a drive prefix, and a case that differs from the name
// on disk (HIST.VAM for hist.vam).
#pragma once

#include <string>

// Backslashes become slashes and a drive prefix ("C:") is dropped; when no file
// of that name exists, a name in the same folder that differs only in case is
// taken instead (the first in folder order). Otherwise the name as normalised.
std::string hostpath(const std::string& name);

// True when a file (or folder) of the normalised name exists.
bool pathexists(const std::string& name);

// Confines every name to the working folder: only its last component is kept
// ("." for a name that has none). The fuzz targets run scripts of arbitrary
// bytes with it, so that no such script reaches a file outside their folder.
void confinepaths(bool on);
