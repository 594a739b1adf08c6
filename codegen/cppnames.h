// Text that goes into the generated C++: names used as identifiers must be
// identifiers, texts in string literals and comments must not end them early.
#pragma once

#include <string>

namespace vq {

// A series name as it appears in the code: every "$" becomes "_".
std::string codeName(const std::string& bankName);
// True for a C++ identifier that is not a keyword.
bool isCppIdentifier(const std::string& s);
// Contents of a string literal: "\" and double quotes escaped.
std::string cppString(const std::string& s);
// The same for a literal used as a printf format ("%" doubled too).
std::string cppFormatString(const std::string& s);
// Comment text that cannot close the comment.
std::string cppComment(const std::string& s);
// A macro name made from a file name: first "." to "_", upper case, any
// character that cannot stand in a macro name to "_".
std::string guardName(const std::string& fileName);

}  // namespace vq
