// The step command and the step dialog of the program without a window:
// in step mode the command loop stops before every command of a script.
#pragma once

#include <cstdio>
#include <string>

#include "lang/cmdtable.h"

CmdStatus stepcmd(CmdSource* src, const CmdEntry& e);

// The step dialog without a window (the hook stepdialog of the command loop):
// on a terminal it asks s (step), c (continue without stepping), x (cancel)
// or v (view and edit the rest of the input line); otherwise the fixed answer
// of the host decides: OK steps, Cancel stops the script. 0, 10 or 27.
int headlessstepdialog(const char* word);

// The terminal form, reading answers from in and writing prompts to out.
int terminalstepdialog(const char* word, FILE* in, FILE* out);

// The rest of the input line from the read position, without its line feed:
// what the command about to run will read its arguments from.
std::string restofinputline();

// Puts an edited rest of the line into the input line so that the command
// about to run reads its arguments from it, and prints the word and the text.
void replaceinputline(const char* word, const std::string& text);
