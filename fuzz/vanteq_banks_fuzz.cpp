// Fuzz target: the standard, compressed and hashed bank readers on arbitrary
// files. The input is cut into the data file and its index at the first two
// bytes' offset; the first byte chooses the format.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "codegen/banks.h"
#include "codegen/reader.h"
#include "codegen/state.h"
#include "fuzz/scratch.h"
#include "platform/console.h"

namespace {

// An empty part still truncates the file, so nothing of the previous input's bank remains under
// that name.
void writeFile(const char* name, const uint8_t* data, size_t n) {
    FILE* f = fopen(name, "wb");
    if (!f) return;
    if (n) fwrite(data, 1, n, f);
    fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        if (chdir(scratchdir("vanteq-banks").c_str()) != 0) abort();
        conForceNonInteractive(true);
        ready = true;
    }
    if (size < 3) return 0;
    static std::string sink;
    // The sink outlives the call, so it is emptied here to stop console text piling up over many
    // inputs.
    sink.clear();
    conCapture(&sink);
    // The generator's state is global and outlasts an input; resetting it makes a run depend on
    // its own bytes alone.
    vq::resetState();
    vq::resetReader();
    vq::cfg.baseYear = data[0] & 1 ? 1970 : 70;
    vq::cfg.firstMonth = 1;
    vq::cfg.nobs = 40;
    vq::cfg.allocLen = 60;
    int kind = data[0] % 3;
    // Bytes 1 and 2, low byte first, are reduced to 0..size-3, so the cut falls in 3..size and
    // either part may be empty. With size 10 and offset 9, 9 % 8 = 1 gives cut 4: one data byte,
    // six index bytes.
    size_t cut = 3 + ((static_cast<size_t>(data[1]) | (static_cast<size_t>(data[2]) << 8)) % (size - 2));
    if (cut > size) cut = size;
    const char* exts[3][2] = {{"b.bnk", "b.ind"}, {"b.cbk", "b.cin"}, {"b.hbk", "b.hin"}};
    writeFile(exts[kind][0], data + 3, cut - 3);
    writeFile(exts[kind][1], data + cut, size - cut);
    static std::string cmd;
    cmd = "b\r\n";
    vq::readerUseText(cmd);
    int r = kind == 0 ? vq::bankCmd(nullptr) : kind == 1 ? vq::cbkCmd(nullptr) : vq::hbkCmd(nullptr);
    if (r == 0) {
        std::vector<float> buf(60);
        // Fixed names are asked for whether or not the index lists them, so failed lookups run
        // too.
        const char* names[] = {"x", "z", "a", "ab", "s0", "s1", "q"};
        for (const char* n : names) vq::readFromBank(n, buf, true);
        for (const std::string& n : vq::bank.names) vq::readFromBank(n, buf, true);
    }
    vq::closeBank();
    vq::resetReader();
    conCapture(nullptr);
    return 0;
}
