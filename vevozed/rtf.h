// Rich-text output: the prolog of the document and the text of its lines.
// The document declares code page 1252 and one fallback character per
// Unicode escape, so every character outside printable ASCII is escaped and
// the braces and backslash of a title cannot end a group or start a word.
#pragma once

#include <cstdio>
#include <string>

namespace vz {

// Writes the two prolog texts; returns 0.
int rtfHeader(FILE* file);
// The text as rich text: '\', '{' and '}' escaped, a valid UTF-8 sequence as
// \uN? (a signed 16-bit N, two escapes for characters past 0xFFFF), any other
// byte outside printable ASCII as \'hh, and a form feed as \page.
std::string rtfText(const std::string& text);

}  // namespace vz
