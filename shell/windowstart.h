// The windowed kuvo as the console program sees it: whether to open the
// window, and its entry. Free of Qt, so the console program's entry can
// include it.
#pragma once

#include <string>

// A display is named (DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM) and can
// be reached.
bool windowWanted();
// The windowed program; file is the add file of the command line (empty for
// none). Returns the exit status.
int runWindow(int argc, char** argv, const std::string& file);
// The same two under plain names, for a kuvo that loads its window side
// only when it needs it.
extern "C" bool kuvo_window_wanted();
extern "C" int kuvo_run_window(int argc, char** argv, const char* file);
