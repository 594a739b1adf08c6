// A stub run inside the test program: annual banks made in a scratch folder,
// a TableLine of its own with the dialogue's settings, the stub handed to
// processStub, and the console text and the table file kept.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "series/kbank.h"
#include "series/missing.h"
#include "series/tests/serieskit.h"
#include "vevozed/dates.h"
#include "vevozed/globals.h"
#include "vevozed/stubfile.h"
#include "vevozed/tableline.h"

namespace vztest {

// Writes the stub to t.stb in the current folder and hands it to processStub
// with t, the table going to a scratch file whose text ends in table (when
// given); processStub's result returned. Shared by every fixture that runs a
// stub, whatever its alternatives are made of.
inline short runStub(vz::TableLine& t, const std::string& stub, std::string* table = nullptr) {
    std::FILE* out = std::tmpfile();
    t.tableFile = out;
    std::FILE* in = std::fopen("t.stb", "w");
    std::fputs(stub.c_str(), in);
    std::fclose(in);
    in = std::fopen("t.stb", "r");
    short result = vz::processStub(&in, &t);
    if (in) std::fclose(in);
    std::string text;
    std::rewind(out);
    for (int c = std::getc(out); c != EOF; c = std::getc(out)) text.push_back(static_cast<char>(c));
    std::fclose(out);
    t.tableFile = nullptr;
    if (table) *table = text;
    return result;
}

struct Series {
    const char* name;
    std::vector<float> values;
};

struct StubRun {
    TempFolder tmp;
    Captured cap;
    std::string console;
    vz::TableLine t;
    std::vector<std::unique_ptr<KBank>> banks;

    // alts banks "alt0", "alt1", ... each annual from 1990 with the series of its entry.
    explicit StubRun(const std::vector<std::vector<Series>>& alts = {{}}, char mode = 'd') {
        conCapture(&console);
        vz::resetRunState();
        t.titleWidth = 32;
        t.altCount = static_cast<int>(alts.size());
        t.mode = mode;
        t.showAltTitles = 1;
        for (size_t i = 0; i < alts.size(); ++i) {
            std::string root = "alt" + std::to_string(i);
            {
                KBank make(root.c_str(), "New", 1990, 40, 1, 1);
                make.settitle(("Run " + std::to_string(i + 1)).c_str());
                for (const Series& s : alts[i]) {
                    std::vector<float> v(MAXOBS + 1, MISSING);
                    std::copy(s.values.begin(), s.values.end(), v.begin());
                    make.addser(s.name, v.data());
                }
            }
            banks.push_back(std::make_unique<KBank>(root.c_str(), "Read", 1965, 200, 1, 1));
            vz::altBanks[i] = banks.back().get();
            vz::setDate(t.altStart[i], banks.back()->baseyear(), 1, 1);
            t.altValues[i].assign(vz::kAltValues, 0.0f);
            t.altTitles[i] = "Run " + std::to_string(i + 1);
        }
    }
    ~StubRun() {
        for (int i = 0; i < vz::kMaxAlternatives; ++i) vz::altBanks[i] = nullptr;
        conCapture(nullptr);
    }

    // Runs the stub; the table file's text in table.
    short run(const std::string& stub, std::string* table = nullptr) { return runStub(t, stub, table); }
};

}  // namespace vztest
