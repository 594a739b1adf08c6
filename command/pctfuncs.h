// The %-functions of script lines (%ncoef, %strlen(...), %if(...), ...): one
// table of names in the order they are tried, each with its matching rule and
// its handler. macro.cpp reaches it through the pctfunctions hook.
#pragma once

#include <string>

// Runs the %-function called name, whose arguments follow text[pos]: 0 with
// the value, -1 after a message, 27 when a nested item was cancelled, or
// PCT_UNKNOWN (macro.h) for a name that is none of the table's.
int pctfunctiontable(const std::string& name, std::string& value, std::string& text, size_t& pos);

// The number of rows of the table.
int pctfunctioncount();
