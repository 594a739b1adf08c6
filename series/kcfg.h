// The k.cfg processor: the configuration of a working folder (workspace bank,
// default bank of slot a, date ranges, workspace base year, first month and
// size, start-up add file), read at start-up and by wsreset.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "lang/cmdtable.h"

// Reads k.cfg of the current folder (flag 0): 0, or -1 when there is no k.cfg
// or a floating-point exception was raised while it was processed.
int readcfg(int flag);

// Reads up to the next ';' of k.cfg and then the value token into buf
// (maxlen bytes): 0 for a word, a number or an empty value, 101 at the end of
// the file, -1 for anything else.
int cfgentry(char* buf, FILE* cfg, int maxlen);

// The help folder named by line 5 of k.cfg, as written there ("x" and an
// empty value name none); set each time k.cfg is read.
extern std::string kcfghelpdir;

// The window's side of wsreset: the configuration dialog, shown modally when
// no k.cfg path is given, and the remembered configuration path, which takes
// the folder a folder word has entered (as a whole path, k.cfg after it when
// the word named it). Nothing is shown without a window.
extern std::function<void()> kconfigdialoghook;
extern std::function<void(const std::string& path)> kconfigpathhook;

// The wsreset command: a new, empty workspace from k.cfg.
CmdStatus wsresetcmd(CmdSource* src, const CmdEntry& e);

// Start-up: empty slots, the bank deletion at shutdown, then k.cfg of the
// working folder (a folder without one gets its message box and no workspace).
// The program registers it as the first start-up hook.
CmdStatus startupbanks();
