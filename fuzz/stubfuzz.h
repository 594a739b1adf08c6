// Shared by the fuzz targets of vevozed's stub files: the folder a stub's
// files stay in, the start of a run and the run of a stub text. Apart from
// fuzzkit.h so that the other targets need not see vevozed or the spreadsheet.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/fuzzkit.h"
#include "platform/console.h"
#include "platform/paths.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/tests/fakebackend.h"
#include "vevozed/globals.h"
#include "vevozed/stubfile.h"
#include "vevozed/tableline.h"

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
