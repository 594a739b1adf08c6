// %-macro expansion of script lines: %1 to %99, %%, %{expression}, %functions.
#pragma once

#include <string>
#include <vector>

// Argument strings of the running add file, do block or user function:
// slot n-1 holds %n; a null pointer or an empty optional means missing.
struct AddArgs {
    std::vector<std::string> args;
    std::vector<bool> present;
};
extern AddArgs* addargs;

// Expands the %-item at text[pos] in place. On 0 the item is replaced by
// value and pos stands at the value's start; -1 error; 27 cancelled.
int expandpct(std::string& value, std::string& text, size_t& pos);
