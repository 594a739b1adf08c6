// One xl line given as text, run as a script line would be: the tokenizer
// starts afresh on it, then the xl command reads it. For the programs that
// drive the xl command without a script (the benchmarks).
#pragma once

#include <cstdio>
#include <string>

#include "lang/cmdtable.h"
#include "lang/tokens.h"
#include "spreadsheet/xlcmd.h"

// Runs one xl line (without the word xl); the handler's status.
inline int xlLine(const std::string& line) {
    std::string text = line + "\n";
    FILE* fp = fmemopen(text.data(), text.size(), "r");
    boxinput = 'n';
    listmode = 'n';
    lastch = '\n';
    pushch = 0;
    tokenback = 0;
    CmdSource src{fp};
    const CmdEntry e{"xl", Match::Exact, 0, xlCommand};
    const int r = xlCommand(&src, e);
    std::fclose(fp);
    return r;
}
