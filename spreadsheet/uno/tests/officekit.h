// Helpers of the office tests: what a case printed, and a file's bytes.
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "command/tests/testkit.h"

// The lines captured so far, then what is still waiting to be printed.
inline std::string said(CaptureHost& cap) {
    std::string all;
    for (const auto& l : cap.lines()) all += l + "\n";
    return all + pendingoutput();
}

inline std::string fileText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
