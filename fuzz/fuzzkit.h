// Shared by the fuzz targets: a silent host for the engine and a scratch
// folder; the readers' check that the command language's reading state is
// left alone; the start and the run of a vevozed stub.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "command/tokens.h"
#include "fuzz/scratch.h"
#include "platform/console.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "series/kdate.h"
#include "series/workspace.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/tests/fakebackend.h"
#include "vevozed/globals.h"
#include "vevozed/stubfile.h"
#include "vevozed/tableline.h"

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

// A stub may write, rename or delete the files it names and open a workbook:
// names from the input stay inside the scratch folder tag (the working
// folder from now on), and a workbook is the in-memory spreadsheet of the
// tests, never an office started by the fuzzer.
inline void confinestubfiles(const char* tag) {
    confinepaths(true);
    if (chdir(scratchdir(tag).c_str()) != 0) std::abort();
    Excel::setBackendFactory([](bool) { return std::make_unique<FakeBackend>(); });
}

// The start of a stub run as the table command makes it: the console's
// output kept in console (cleared first), the run's state reset, no answers.
inline void stubrunstart(std::string& console) {
    console.clear();
    conCapture(&console);
    vz::resetRunState();
    vz::answersFile = nullptr;
}

// Processes text as a stub file into the table t, its output going to /dev/null.
inline void processstubtext(std::string& text, vz::TableLine& t) {
    FILE* stub = fmemopen(text.data(), text.size(), "r");
    FILE* out = std::fopen("/dev/null", "w");
    if (stub && out) {
        t.tableFile = out;
        vz::processStub(&stub, &t);
        t.tableFile = nullptr;
    }
    if (stub) std::fclose(stub);
    if (out) std::fclose(out);
}
