// Fuzz target of vevozed's stub processor: the input is a stub file (its
// first byte picks one or two runs and the comparison mode) processed
// against a small annual bank, the table going to /dev/null. Every line kind,
// setting, dates list and row layout is reachable; dates asked for by a '&'
// row find no answers.
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/stubfuzz.h"
#include "platform/console.h"
#include "platform/paths.h"
#include "series/kbank.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/tests/fakebackend.h"
#include "series/missing.h"
#include "vevozed/dates.h"
#include "vevozed/globals.h"
#include "vevozed/stubfile.h"
#include "vevozed/tableline.h"

namespace {

KBank* bank() {
    static KBank* b = [] {
        // \wk1, \rtf, \break and \xls write or delete files the input names.
        confinestubfiles("vevozed-stub-files");
        std::string root = bankscratch("vevozed-stub") + "/alt";
        {
            KBank make(root.c_str(), "New", 1990, 30, 1, 1);
            std::vector<float> v(MAXOBS + 1, MISSING);
            for (int i = 0; i < 30; ++i) v[static_cast<size_t>(i)] = static_cast<float>(100 + 3 * i);
            make.addser("gdp", v.data());
            v[4] = 0;
            v[5] = MISSING;
            make.addser("x", v.data());
        }
        return new KBank(root.c_str(), "Read", 1965, 200, 1, 1);
    }();
    return b;
}

// \add, \fadd and \f open files named by the stub (the console among them)
// and write scratch banks in the working folder; the argument-file target
// covers them. A backslash, blanks or a quote, then a word that passes add, fadd or
// f, is taken for one of them.
bool namesFiles(const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        if (data[i] != '\\') continue;
        size_t j = i + 1;
        while (j < size && (data[j] == ' ' || data[j] == '\t' || data[j] == '"')) ++j;
        std::string word;
        for (; j < size && (std::isalnum(data[j]) || std::strchr("._$\\:&!", data[j])) && data[j]; ++j)
            word.push_back(static_cast<char>(std::tolower(data[j])));
        if (word.rfind("ad", 0) == 0 || word.rfind("fad", 0) == 0 || word == "f") return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8192) return 0;
    if (namesFiles(data, size)) return 0;
    KBank* b = bank();
    static std::string console;
    stubrunstart(console);
    vz::TableLine t;
    t.titleWidth = 32;
    t.altCount = 1 + data[0] % 2;
    t.mode = "adpx"[(data[0] / 2) % 4];
    t.showAltTitles = 1;
    for (int i = 0; i < t.altCount; ++i) {
        vz::altBanks[i] = b;
        vz::setDate(t.altStart[i], 1990, 1, 1);
        t.altValues[i].assign(vz::kAltValues, 0.0f);
        t.altTitles[i] = "Run";
    }
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // The 501st titled table ends the program by design; a stub with fewer
    // command lines than that can never reach it.
    size_t commands = 0;
    for (char c : text) commands += c == '\\';
    if (commands >= 500) return 0;
    processstubtext(text, t);
    for (int i = 0; i < vz::kMaxAlternatives; ++i) vz::altBanks[i] = nullptr;
    conCapture(nullptr);
    return 0;
}
