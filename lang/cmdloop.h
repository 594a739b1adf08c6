// The command loop: runs the commands of one source until it is used up or a
// command stops it, and dispatches each command word.
#pragma once

#include <functional>

#include "lang/cmdstatus.h"

CmdStatus cmdloop(CmdSource* src);

// Command loops run inside each other (the typed line's is the first): an add
// file, a do block, a user function or a block past MAXCMDNESTING is refused
// with a message and CMD_ERR. The limit keeps the deepest nesting, with an
// expression and a condition inside it, well within an 8 MB stack, also in
// the sanitizer build.
constexpr int MAXCMDNESTING = 1000;
extern int cmdnesting;

// Runs one command word: the first table entry that accepts it, else a user
// function of that name, else "Not a K command.".
CmdStatus dispatch(const char* word, CmdSource* src);

// What a command asks of the loop that runs it besides its status.
enum class LoopAction { None, Back, Return, Quit, StepFailed, FontError };
extern LoopAction loopaction;

extern int stepmode;
// The step dialog: 0 run, 10 run and stop stepping, anything else cancels.
// Without one (headless) every command runs.
extern std::function<int(const char* word)> stepdialog;

// Shutdown routine of quit/exit: runs the registered hooks (banks, files).
int closeProgram();
// Asked by quit before anything is released: a window holding unsaved work
// answers true to keep the program running, and quit then ends its script as
// a cancelled command (27) with the banks still assigned. Unset headless.
extern std::function<bool()> quitrefused;
void addshutdownhook(std::function<void()> hook);

// Text of the working folder line printed by pwd, cd and wsreset.
void showcwd();
