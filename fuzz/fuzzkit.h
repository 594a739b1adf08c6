// Shared by the fuzz targets: a silent host for the engine and a scratch
// folder; the readers' check that the command language's reading state is
// left alone.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "lang/cmdloop.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "fuzz/scratch.h"
#include "platform/host.h"
#include "series/kdate.h"
#include "series/workspace.h"

// Installs (once) and returns a host that shows and keeps nothing.
inline HeadlessHost& quiethost() {
    static HeadlessHost* h = [] {
        auto* q = new HeadlessHost;
        q->setEcho(false);
        q->setCapture(false);
        setHost(q);
        return q;
    }();
    return *h;
}

// A silent host for inputs that run commands: it waits for nothing and presses
// Escape after enough polls, as a user would, since a few bytes can describe
// a loop of millions of passes.
class PollingHost : public HeadlessHost {
public:
    PollingHost() {
        setEcho(false);
        setCapture(false);
    }
    void sleepMs(long) override {}
    bool escapePressed() override { return ++polls > 20000 || HeadlessHost::escapePressed(); }
    long polls = 0;
};

// The common start of the bank readers' targets: a silent host, a scratch
// folder (returned) and a workspace of 40 annual observations from 1990.
inline const std::string& bankscratch(const char* tag) {
    static const std::string dir = [tag] {
        std::string d = scratchdir(tag);
        quiethost();
        wsstart = KDate(1990, 1, 1, 13);
        nobs = 40;
        return d;
    }();
    return dir;
}

// The start of the targets of the files' readers: a silent host, and a line
// in the input state as the command box leaves one (a reader must not touch it).
inline void readerstart() {
    static bool ready = [] {
        quiethost();
        setboxline("width 4");
        return true;
    }();
    (void)ready;
}

// Aborts unless the command language's reading state (line, position,
// pushed-back character and token, source kind) is still what before was.
inline void keptinput(const InputState& before) {
    const InputState a = InputState::save();
    const InputState& b = before;
    if (a.linebuf != b.linebuf || a.linep_offset != b.linep_offset || a.lastch != b.lastch || a.pushch != b.pushch ||
        a.tokenback != b.tokenback || a.boxinput != b.boxinput || a.listmode != b.listmode ||
        a.linelist != b.linelist || a.macromode != b.macromode)
        std::abort();
}

// Runs script lines through the command loop, as an add file would, from a
// fresh reader and with the results pane emptied before and after.
inline void runscripttext(const std::string& text) {
    resetinput();
    resetoutput();
    std::string copy = text;
    FILE* fp = fmemopen(copy.data(), copy.size(), "r");
    if (!fp) return;
    boxinput = 'n';
    addprintflag = 0;
    lastch = '\n';
    CmdSource src{fp};
    cmdloop(&src);
    if (src.fp) std::fclose(src.fp);
    resetoutput();
}
