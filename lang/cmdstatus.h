// Command sources and the status codes that every command handler returns.
#pragma once

#include <cstdio>

// The script being read: null for the command box, menu commands and line lists.
// Whoever ends the source closes the file and writes null here.
struct CmdSource {
    FILE* fp = nullptr;
};

// The file a handler reads the rest of its line from (null for a typed line).
inline FILE* fpof(CmdSource* src) { return src ? src->fp : nullptr; }

using CmdStatus = int;

enum : int {
    CMD_OK = 0,
    CMD_ERR = -1,
    CMD_ESC = 27,
    CMD_CONTINUE = 15,
    CMD_BREAK = 18,
    CMD_ONE = 49,
    CMD_END = 101,
    CMD_QUIT = 113,
};

// The stop codes close the running script and travel up until a runner takes them.
inline bool isstopcode(int s) {
    return s == CMD_ERR || s == CMD_ESC || s == CMD_CONTINUE || s == CMD_BREAK;
}

// Closes the source's script file, if any, and clears it.
inline void closesource(CmdSource* src) {
    if (src && src->fp) {
        std::fclose(src->fp);
        src->fp = nullptr;
    }
}

// The source of the command box and of the main window's menu commands.
extern CmdSource boxsource;
