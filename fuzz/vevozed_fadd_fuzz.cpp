// Fuzz target of vevozed's \fadd argument files: the input is the argument
// file, each of its lines giving the arguments of one run of a fixed command
// file against a small annual bank. The command file refers to %1 alone, and
// every line that runs has at least one argument, so the missing-argument
// exit stays out of reach.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz/stubfuzz.h"
#include "platform/console.h"
#include "series/kbank.h"
#include "series/missing.h"
#include "vevozed/dates.h"
#include "vevozed/globals.h"
#include "vevozed/stubfile.h"
#include "vevozed/tableline.h"

namespace {

KBank* bank() {
    static KBank* b = [] {
        const std::string& dir = bankscratch("vevozed-fadd");
        std::string root = dir + "/alt";
        {
            KBank make(root.c_str(), "New", 1990, 30, 1, 1);
            std::vector<float> v(MAXOBS + 1, MISSING);
            for (int i = 0; i < 30; ++i) v[static_cast<size_t>(i)] = static_cast<float>(100 + 3 * i);
            make.addser("gdp", v.data());
        }
        if (chdir(dir.c_str()) != 0) return static_cast<KBank*>(nullptr);
        FILE* cmd = std::fopen("cmd.stb", "w");
        if (cmd) {
            std::fputs("x%1;%1\n;%1 text\n", cmd);
            std::fclose(cmd);
        }
        return new KBank(root.c_str(), "Read", 1965, 200, 1, 1);
    }();
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    KBank* b = bank();
    if (!b) return 0;
    FILE* args = std::fopen("args.txt", "wb");
    if (!args) return 0;
    std::fwrite(data, 1, size, args);
    std::fclose(args);
    static std::string console;
    stubrunstart(console);
    vz::TableLine t;
    t.titleWidth = 32;
    t.altCount = 1;
    t.mode = 'a';
    vz::altBanks[0] = b;
    vz::setDate(t.altStart[0], 1990, 1, 1);
    t.altValues[0].assign(vz::kAltValues, 0.0f);
    t.altTitles[0] = "Run";
    std::string text = "\\dates 1990 1995\n\\fadd cmd.stb args.txt\n";
    processstubtext(text, t);
    vz::altBanks[0] = nullptr;
    conCapture(nullptr);
    return 0;
}
