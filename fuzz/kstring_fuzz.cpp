// Fuzz target of the string text file: the lines that "string open" and
// "string getline" read from a file of any bytes, and what the other string
// sub-commands and a %-argument then make of them. The first byte picks the
// script, the rest of the input is the file:
//   0 lines read into named strings, then split, trimmed, changed by a
//     regular expression and printed
//   1 lines read without names to the end of the file, the file opened
//     again while open, and read after it is closed
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzzkit.h"
#include "lang/cmdloop.h"
#include "lang/kstring.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "platform/console.h"

namespace {

const std::string& kstringsetup() {
    static const std::string dir = [] {
        static PollingHost host;
        setHost(&host);
        const std::string d = scratchdir("kstring");
        if (!std::freopen("/dev/null", "r", stdin)) std::abort();
        conForceNonInteractive(true);
        return d;
    }();
    return dir;
}


std::string namedlines() {
    // Each name holds a text before it is read into, so that a file of few
    // lines still takes every command to the end.
    std::string s;
    for (int i = 1; i <= 8; ++i) s += "string l" + std::to_string(i) + " = \"-\"\n";
    s += "string open lines.txt\n";
    for (int i = 1; i <= 8; ++i) {
        const std::string n = "l" + std::to_string(i);
        s += "string getline " + n + "\n";
        s += "string parse " + n + " \", ;\t\" p" + std::to_string(i) + "\n";
        s += "string trim " + n + "\n";
        s += "string replace " + n + " \"[a-z]+\" \"<$&>\"\n";
    }
    s += "string print\nstring close\n";
    return s;
}

const char* const kUnnamed =
    "string open lines.txt\n"
    "string getline\nstring getline\nstring getline\nstring getline\n"
    "string open lines.txt\n"
    "string getline\nstring getline x\nstring parse x\n"
    "string getline\nstring getline\nstring getline\nstring getline\nstring getline\nstring getline\n"
    "string print\nstring close\nstring getline y\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BackHome back;
    const std::string& dir = kstringsetup();
    if (size < 1 || size > 16384) return 0;
    if (chdir(dir.c_str()) != 0) std::abort();
    static_cast<PollingHost&>(host()).polls = 0;
    FILE* f = std::fopen("lines.txt", "wb");
    if (!f) std::abort();
    if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    static const std::string named = namedlines();
    runscripttext(data[0] % 2 == 0 ? named : std::string(kUnnamed));
    // Nothing of one input reaches the next: the file is closed and the
    // strings are gone.
    runscripttext("string close\nstring clear\n");
    emptyscratch(dir);
    return 0;
}
