// File names from master files and build.cfg may be Windows paths: one place
// turns them into names that open here.
#pragma once

#include <cstdio>
#include <string>

namespace vq {

// "\" becomes "/", a drive prefix such as "C:" is dropped, and when no file of
// the exact name exists, a file in the same folder whose last component
// matches ignoring case is taken (HIST.BNK finds hist.bnk).
std::string normalisePath(const std::string& name);

// fopen through normalisePath.
FILE* openFile(const std::string& name, const char* mode);

// True when the two names refer to the same existing file, or normalise to
// the same text.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace vq
