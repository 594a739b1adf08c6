// Fuzz target of the packed-matrix text readers: the input's first byte
// picks pmatin or pmatin1 and the packed entry, the rest is the text of the
// lines after the command line, which both passes read. The command line
// itself is fixed, so that the output file is always out.pmx in the scratch
// folder (a fuzzed file name could name any file). A small VAM file with
// packed entries is made afresh for every input.
#include <unistd.h>

#include "fuzz/vamfuzz.h"
#include "matrix/elemcmds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const VamScratch setup("pmatin", "p", "2000 2002\nx 3 1 0 t.ttl\npm 3 3 p t.ttl t.ttl\nwide 2 20 p t.ttl t.ttl\n");
    if (size < 1) return 0;
    // The packed-matrix files the script names land in the scratch folder.
    static const bool moved = [] { return ::chdir(setup.dir.c_str()) == 0; }();
    if (!moved) std::abort();
    return runvamscript(setup, data[0] & 2 ? "wide out.pmx\n" : "pm out.pmx\n", data + 1, size - 1,
                        [&](VamFile* v, CmdSource* src) {
                            if (data[0] & 1)
                                pmatin1cmd(v, src, 0);
                            else
                                pmatincmd(v, src, 0);
                        });
}
