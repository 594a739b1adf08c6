// Fuzz target: a whole generator run on an arbitrary master file, with a
// small history bank and build.cfg, in a scratch folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "codegen/startup.h"
#include "fuzz/scratch.h"
#include "platform/console.h"

namespace {

void writeFile(const char* name, const void* data, size_t n) {
    FILE* f = fopen(name, "wb");
    if (!f) return;
    fwrite(data, 1, n, f);
    fclose(f);
}

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    if (chdir(scratchdir("vanteq-master").c_str()) != 0) abort();
    const char cfg[] =
        "Name of workspace; ws.bnk\nName of workspace index; ws.ind\nName of default; hist.bnk\n"
        "Name of default index; hist.ind\nPath to files for inclusion; inc\nReserved for future use; none\n"
        "Default regression limits; 1980 1995 2005\nDefault base year of workspace file; 1970\n"
        "First month covered; 1\nDefault maximun number of observations per series in workspace; 40\n"
        "Do you wish to supply convergence test and subdivision manually?; n\n"
        "Is there a global declaration file \"global.inc\" to be included?; n\n";
    writeFile("build.cfg", cfg, sizeof cfg - 1);
    // hist.bnk with x and z, 30 annual observations from 1970.
    unsigned char bnk[86 + 2 * (1 + 4 * 30)] = {0xb2, 0x07, 1, 0, 30, 0};
    size_t at = 86;
    for (int s = 0; s < 2; ++s) {
        bnk[at++] = 1;
        for (int i = 0; i < 30; ++i) {
            float v = static_cast<float>(s * 10 + i + 1);
            unsigned char b[4];
            __builtin_memcpy(b, &v, 4);
            for (unsigned char c : b) bnk[at++] = c;
        }
    }
    writeFile("hist.bnk", bnk, sizeof bnk);
    const unsigned char ind[] = {2, 0, 0, 0, 2, 0, 4, 0, 'x', 0, 'z', 0};
    writeFile("hist.ind", ind, sizeof ind);
    conForceNonInteractive(true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    writeFile("m.mod", data, size);
    writeFile("in.txt", "", 0);
    static std::string sink;
    sink.clear();
    FILE* in = fopen("in.txt", "r");
    conCapture(&sink);
    conSetInput(in);
    vq::runVanteq({"m.mod"});
    conCapture(nullptr);
    conSetInput(nullptr);
    if (in) fclose(in);
    return 0;
}
