// Shared by the vevozed benchmarks: their answer file, the banks of the
// alternatives, writing a small text file and one timed, silent run of the
// program in the current folder.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/console.h"
#include "series/kbank.h"
#include "series/missing.h"
#include "vevozed/startup.h"

// Writes `text` to `file`; a file that will not open is left unwritten, and
// the run that needs it then fails and says so in its result.
inline void writebenchtext(const char* file, const std::string& text) {
    FILE* f = std::fopen(file, "w");
    if (!f) return;
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

// The answers to vevozed's opening dialogue for the alternatives whose kinds
// and roots are given (a "w\nrun0\n" line pair each, "v\n..." for a VAM run),
// then the stub t.stb and the output out.txt, written to tables.in.
inline void writeanswers(int alternatives, const std::string& choices) {
    writebenchtext("tables.in", std::to_string(alternatives) + "\n" + choices + "d\nt.stb\nout.txt\n");
}

// Writes the annual banks run0 .. run<banks-1>, each of `series` series s0,
// s1, ... of `obs` values from 1990, and the answers that open them.
// fill(b, s, values) sets the values of series s of bank b; the buffer keeps
// what the last call left in it, and starts as ones.
template <class Fill>
void writebanks(int banks, int series, int obs, Fill fill) {
    std::vector<float> values(MAXOBS, 1.0f);
    std::string choices;
    for (int b = 0; b < banks; ++b) {
        std::string root = "run" + std::to_string(b);
        KBank bank(root.c_str(), "New", 1990, obs, 1, 1);
        for (int s = 0; s < series; ++s) {
            fill(b, s, values.data());
            bank.addser(("s" + std::to_string(s)).c_str(), values.data(), 'n');
        }
        bank.writeindex();
        choices += "w\n" + root + "\n";
    }
    writeanswers(banks, choices);
}

// The stub rows s<k>;Row r for `rows` rows, the series k spread over a bank
// of `series` by a large prime stride so that the reads jump about the bank.
inline std::string spreadrows(int rows, int series) {
    std::string text;
    for (int r = 0; r < rows; ++r) {
        int s = (r * 7919) % series;
        text += "s" + std::to_string(s) + ";Row " + std::to_string(r) + "\n";
    }
    return text;
}

// One silent run of vevozed on tables.in (the console captured and dropped);
// its result in *rc, its time in milliseconds returned.
inline double timevevozed(int* rc) {
    std::string sink;
    conCapture(&sink);
    char prog[] = "vevozed", in[] = "tables.in", quiet[] = "-s";
    char* argv[] = {prog, in, quiet, nullptr};
    char* envp[] = {nullptr};
    auto t0 = std::chrono::steady_clock::now();
    *rc = vz::runVevozed(3, argv, envp);
    auto t1 = std::chrono::steady_clock::now();
    conCapture(nullptr);
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// Removes the bench's temporary folder; true when it went.
inline bool removefolder(const char* folder) {
    std::string cmd = std::string("rm -rf '") + folder + "'";
    return std::system(cmd.c_str()) == 0;
}
