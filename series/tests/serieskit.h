// Fixtures of the series tests: a capturing host, a fresh temporary working
// folder, and a workspace bank made as k.cfg would make it.
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "platform/fpu.h"
#include "platform/host.h"
#include "series/datecmds.h"
#include "series/kbank.h"
#include "series/workspace.h"
#include "platform/tests/scratchfolder.h"

struct Captured {
    HeadlessHost h;
    Captured() {
        h.setEcho(false);
        h.setCapture(true);
        setHost(&h);
        resetoutput();
        resetinput();
        h.clearEscape();
    }
    ~Captured() { setHost(nullptr); }
    // Everything printed so far, lines joined with '\n', the pending line last.
    std::string text() const {
        std::string s;
        for (const auto& l : const_cast<HeadlessHost&>(h).lines()) s += l + "\n";
        return s + pendingoutput();
    }
    void clear() {
        h.lines().clear();
        resetoutput();
    }
    // What text() gives, then cleared: the output of one step of a case.
    std::string take() {
        std::string t = text();
        clear();
        return t;
    }
};

struct TempFolder : ScratchFolder {
    TempFolder() : ScratchFolder("kuvo-series") {}
};

// The k.cfg of the tests that run the kuvo program: a workspace ws.bnk of
// ten years from 2000, no default bank, nothing run at start-up.
inline const char* const SMALL_KCFG =
    "Name of workspace; ws.bnk\n"
    "Name of workspace index; ws.ind\n"
    "Name of default bank;\n"
    "Name of default bank index;\n"
    "Path to help files; x\n"
    "Reserved for future use; x\n"
    "Default regression limits; 2000 2005 2009\n"
    "Default base year of workspace file; 2000\n"
    "First month covered; 1\n"
    "Default maximum number of observations per series in workspace; 10\n"
    "Add file to run at startup;\n";

inline std::vector<unsigned char> readfile(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void writefile(const std::string& name, const std::vector<unsigned char>& bytes) {
    std::ofstream f(name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline long sizeof_file(const std::string& name) { return static_cast<long>(readfile(name).size()); }

// A workspace on ws.bnk/ws.ind of the given shape, as the k.cfg processor makes it.
// The date ranges (f range, print, graph and regression dates) and the
// floating-point exception flags are put back as the test found them when it
// ends, whatever it set: the ranges steer the commands of whichever test runs
// next, and a flag left pending is reported as that test's arithmetic error.
struct Workspace {
    FpKeep fpback;
    FdatesGuard fdatesback;
    float tdatesback[2], gdatesback[3], rdatesback[3];
    KDate tdatekback[2];

    Workspace(int base = 1990, int first = 1, int n = 40) {
        std::copy(tdates, tdates + 2, tdatesback);
        std::copy(gdates, gdates + 3, gdatesback);
        std::copy(rdates, rdates + 3, rdatesback);
        std::copy(tdatek, tdatek + 2, tdatekback);
        deleteallbanks();
        clearbankslots();
        resetoptions();
        wsbaseyear = base;
        wsfirstmonth = first;
        nobs = n;
        wsstart = KDate(static_cast<short>(base), static_cast<uchar>(first), 1, 13);
        wsbank = new KBank("ws", "New", base, n, first, 0);
        curfreq = 0;
        dfreq = 0;
    }
    ~Workspace() {
        deleteallbanks();
        clearbankslots();
        std::copy(tdatesback, tdatesback + 2, tdates);
        std::copy(gdatesback, gdatesback + 3, gdates);
        std::copy(rdatesback, rdatesback + 3, rdates);
        std::copy(tdatekback, tdatekback + 2, tdatek);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;
};

// A command source reading the given text, with the token reader set to a
// line start, as the evaluator tests feed it expressions.
struct Expr {
    std::string text;
    FILE* fp;
    CmdSource src;
    explicit Expr(const std::string& t) : text(t) {
        fp = fmemopen(text.data(), text.size(), "r");
        src.fp = fp;
        boxinput = 'n';
        listmode = 'n';
        lastch = '\n';
        pushch = 0;
        tokenback = 0;
        addprintflag = 0;
    }
    ~Expr() {
        if (src.fp) std::fclose(src.fp);
    }
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;
};
