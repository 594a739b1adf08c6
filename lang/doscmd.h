// The dos command: runs a command line, or a block of lines as a script, in
// the POSIX shell and shows what it printed.
#pragma once

#include <functional>

#include "lang/cmdtable.h"

// The longest command text dos reads from its line.
constexpr int MAXDOSTEXT = 2999;

// The window's console (File>Open DOS Window), run by dos with no text.
extern std::function<void()> dosconsolehook;

CmdStatus doscmd(CmdSource* src, const CmdEntry& e);

// Prints what a command wrote into the file fd (read from its start), as
// dos shows it: an empty line, the lines, an empty line.
void showdosoutput(int fd);
