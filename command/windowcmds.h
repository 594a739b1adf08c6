// clear (cls) and help (h): commands of the main window. The window installs
// the hooks that empty its results pane and open the help index; without a
// window clear has nothing to empty (what was printed is on the console
// already) and help names the help index.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "lang/cmdtable.h"

extern std::function<void()> clearhook;
extern std::function<void()> helphook;

// The folder of the running program, or an empty text.
std::string programfolder();

// The places of the help index, in the order they are tried: index.html in
// the help folder of k.cfg (a relative folder stays relative to the working
// folder), then the pages
// installed beside the program (share/kuvo/help in its folder, then in the
// folder above it).
std::vector<std::string> helpindexplaces();

// The first of those places that holds the index, or an empty text.
std::string helpindex();

CmdStatus clearcmd(CmdSource* src, const CmdEntry& e);
CmdStatus helpcmd(CmdSource* src, const CmdEntry& e);
