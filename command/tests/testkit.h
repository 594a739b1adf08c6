// Shared fixture for the command-language tests: a capturing host and a
// script source made from a text.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lang/cmdtable.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "platform/host.h"

struct CaptureHost {
    HeadlessHost h;
    CaptureHost() {
        h.setEcho(false);
        h.setCapture(true);
        setHost(&h);
        resetoutput();
        resetinput();
        h.clearEscape();
    }
    ~CaptureHost() { setHost(nullptr); }
    std::vector<std::string>& lines() { return h.lines(); }
};

// A script source over a text, read as an add file is read.
struct ScriptText {
    FILE* fp;
    std::string text;
    explicit ScriptText(const std::string& t) : text(t) {
        fp = fmemopen(text.empty() ? nullptr : text.data(), text.size(), "r");
        if (text.empty()) fp = std::tmpfile();
        boxinput = 'n';
        listmode = 'n';
        lastch = '\n';
        pushch = 0;
        tokenback = 0;
        addprintflag = 0;
        inputfailed = false;
    }
    ~ScriptText() {
        if (fp) std::fclose(fp);
    }
};

// Runs a table entry's handler on a text read as a script line (what follows
// the command word, then any lines after it), as the command loop does.
inline int runScriptLine(const CmdEntry& e, const std::string& text) {
    ScriptText s(text);
    CmdSource src{s.fp};
    const int r = e.handler(&src, e);
    src.fp = nullptr;  // ScriptText closes it
    return r;
}
