// printf-style formatting into a string that grows to fit, never into a fixed
// buffer: the one formatter under every program's output.
#pragma once

#include <cstdarg>
#include <string>

// The text fmt and ap make; empty when the format itself is bad. ap is used
// up, as by vsnprintf.
std::string vstrprintf(const char* fmt, va_list ap);
