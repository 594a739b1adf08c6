// File names from scripts, master files and configuration files, which may be
// written for Windows: backslashes, a drive prefix, and a case that differs
// from the name on disk (HIST.VAM for hist.vam). Every program opens such
// names through here, so a rule mended here holds for all of them.
#pragma once

#include <cstdio>
#include <string>

// Backslashes become slashes and a drive prefix ("C:") is dropped; when no file
// of that name exists, a name in the same folder that differs only in case is
// taken instead (the first in folder order). Otherwise the name as normalised.
std::string hostpath(const std::string& name);

// True when a file (or folder) of the normalised name exists.
bool pathexists(const std::string& name);

// The file a PDF print job goes to in folder dir: kuvo-print-N.pdf, the first
// N from 1 that names no file yet (graphs and spreadsheets print so with
// KUVO_PRINT_PDF=DIR).
std::string nextprintpdf(const std::string& dir);

// True when the normalised name is a folder.
bool isfolder(const std::string& name);

// fopen of the normalised name; a folder is refused (null, errno EISDIR).
FILE* hostfopen(const std::string& name, const char* mode);

// True when the two names normalise to the same text, or both name one
// existing file (a link or another spelling of its folder).
bool samefile(const std::string& a, const std::string& b);

// Confines every name to the working folder: only its last component is kept
// ("." for a name that has none). The fuzz targets run scripts of arbitrary
// bytes with it, so that no such script reaches a file outside their folder.
void confinepaths(bool on);
