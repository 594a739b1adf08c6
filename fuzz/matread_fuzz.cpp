// Fuzz target of the matrix commands that read script text: the input's first
// byte picks a command (the data readers vmatdata, matin, matin5 and fvread
// above all, and the matrix commands whose arguments are read the same way),
// the rest is the script that follows the command word: its arguments and
// data lines. A small VAM file is made afresh for every input, so that a
// crash reproduces from the input alone.
#include "fuzz/vamfuzz.h"
#include "matrix/matcmds.h"

namespace {
const VamHandler handlers[] = {vmatdatacmd, matincmd, matin5cmd, fvreadcmd, coefcmd, flowcmd, linvcmd,
                               minvcmd,     mtranscmd, maddcmd,  mmultcmd,  IO2expIOcmd, expIO2IOcmd};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const VamScratch setup(
        "matread", "m", "2000 2002\nx 3 1 0 t.ttl\nio 3 3 0 t.ttl t.ttl\nm 2 3 0 t.ttl t.ttl\nw 3 4 0 t.ttl t.ttl\n");
    if (size < 1) return 0;
    return runvamscript(setup, nullptr, data + 1, size - 1, [&](VamFile* v, CmdSource* src) {
        handlers[data[0] % (sizeof handlers / sizeof handlers[0])](v, src, 0);
    });
}
