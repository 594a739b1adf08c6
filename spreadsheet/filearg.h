// The file name of xl open, xl save and p123: read up to the next blank,
// quoted or not, so that sub/x.xlsx and ../x reach their folders; and the
// refusal of a folder given where a file is wanted. Kept here for these
// commands: they name workbooks and sheets, whose paths often hold folders.
#pragma once

#include <cstdio>
#include <string>

// Reads the next argument as a file name into name: a word or path runs on to
// the next blank, a quoted text is taken as it stands. Returns the token kind
// (TK_WORD for a name read on, TK_STRING for a quoted one, TK_NUMBER for a
// bare number, else what the token reader gave, with name its text).
int sheetfiletoken(FILE* src, std::string& name);

// True, after "\nError:  %s is a folder, not a file.\n" with the name as
// given, when path names a folder (or ends in a slash).
bool refusefolder(const std::string& path, const std::string& given);
