// Fuzz target: a whole generator run on an arbitrary master file, with a
// small history bank and build.cfg, in a scratch folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "codegen/startup.h"
#include "fuzz/scratch.h"
#include "fuzz/vanteqkit.h"
#include "platform/console.h"

namespace {

void writeFile(const char* name, const void* data, size_t n) { vqwritefile(name, data, n); }

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    if (chdir(scratchdir("vanteq-master").c_str()) != 0) abort();
    vqwritebuildcfg();
    vqwritehistbank();
    conForceNonInteractive(true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    writeFile("m.mod", data, size);
    vqrunmaster();
    return 0;
}
