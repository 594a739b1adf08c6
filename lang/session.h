// The top level of a kuvo session: start-up, one typed line at a time, and the
// add line that runs a script from the program's command line.
#pragma once

#include <string>
#include <vector>

#include "lang/cmdstatus.h"

#define KUVO_VERSION_TEXT "0.1.0"

// Start-up of the engine: options, bank slots, k.cfg in the working folder.
CmdStatus startsession();

// Runs one line as typed in the command box: echoed, the token reader reset,
// the command loop run on the box source. Escape is released first. A line of
// MAX_SCRIPT_LINE characters or more gets the reader's over-long line warning
// and runs in pieces of that length, as a script line would; the status is
// that of the last piece run (a piece that stops ends the line).
CmdStatus runtoplevel(const std::string& line);

// Drops what the run before left behind for the next to trip over: an Escape
// latched while it ran (a graph pause answered with the Escape key), and a
// failure of its input or of its catch file. Every run from the top (a typed
// line, a run from an editor) starts with it.
void startrun();

// Start-up hooks that later parts of the engine register (k.cfg processing).
void addstartuphook(CmdStatus (*hook)());

// "add FILE ARGS..." with the file name quoted so that any path reads as one name.
std::string addline(const std::string& file, const std::vector<std::string>& args);
