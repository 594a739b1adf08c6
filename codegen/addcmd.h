// The add command (nested add files with %1 to %9) and the addprint echo
// switch.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "codegen/reader.h"

namespace vq {

int addCmd(Source src);

// Add files may nest this deep; a file that adds itself stops there instead
// of exhausting the stack.
inline constexpr int kMaxAddDepth = 50;
// Enters one more add level; false (after the message) when too deep.
bool enterAddFile(const std::string& name);
void leaveAddFile();
void resetAddDepth();

// One open add file: closed, its depth left and the enclosing argument list
// restored however the level ends (a fatal error unwinds through it too).
struct AddLevel {
    explicit AddLevel(FILE* f) : file(f) {}
    ~AddLevel();
    AddLevel(const AddLevel&) = delete;
    AddLevel& operator=(const AddLevel&) = delete;
    void useArguments(const std::vector<std::string>* args);
    FILE* file;
    const std::vector<std::string>* outer = nullptr;
    bool argsSet = false;
};
int addprintCmd(Source src);

}  // namespace vq
