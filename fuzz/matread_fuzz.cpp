// Fuzz target of the matrix commands that read script text: the input's first
// byte picks a command (the data readers vmatdata, matin, matin5 and fvread
// above all, and the matrix commands whose arguments are read the same way),
// the rest is the script that follows the command word: its arguments and
// data lines. A small VAM file is made afresh for every input, so that a
// crash reproduces from the input alone.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "command/datecmds.h"
#include "command/tokens.h"
#include "fuzz/fuzzkit.h"
#include "matrix/matcmds.h"
#include "matrix/vamfile.h"

namespace {
struct Setup {
    std::string dir;
    std::vector<char> pristine;
    Setup() {
        dir = bankscratch("matread");
        const std::string cfg = dir + "/m.cfg";
        FILE* f = std::fopen(cfg.c_str(), "w");
        if (!f) std::abort();
        std::fputs("2000 2002\nx 3 1 0 t.ttl\nio 3 3 0 t.ttl t.ttl\nm 2 3 0 t.ttl t.ttl\nw 3 4 0 t.ttl t.ttl\n", f);
        std::fclose(f);
        addprintflag = 0;
        { VamFile made((dir + "/m").c_str(), cfg.c_str()); }
        f = std::fopen((dir + "/m.vam").c_str(), "rb");
        if (!f) std::abort();
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) pristine.insert(pristine.end(), buf, buf + n);
        std::fclose(f);
    }
};

const VamHandler handlers[] = {vmatdatacmd, matincmd, matin5cmd, fvreadcmd, coefcmd, flowcmd, linvcmd,
                               minvcmd,     mtranscmd, maddcmd,  mmultcmd,  IO2expIOcmd, expIO2IOcmd};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size < 1) return 0;
    const std::string vam = setup.dir + "/m.vam", script = setup.dir + "/s.add";
    FILE* f = std::fopen(vam.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(setup.pristine.data(), 1, setup.pristine.size(), f);
    std::fclose(f);
    f = std::fopen(script.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    setfdate(0, 2000);
    setfdate(1, 2002);
    VamFile v((setup.dir + "/m").c_str(), 1);
    if (!v.isopen()) std::abort();
    FILE* fp = std::fopen(script.c_str(), "rb");
    if (!fp) return 0;
    resetinput();
    addprintflag = 0;
    boxinput = 'n';
    CmdSource src;
    src.fp = fp;
    handlers[data[0] % (sizeof handlers / sizeof handlers[0])](&v, &src, 0);
    // The reader goes on after the command, as the command loop would.
    char tok[80];
    for (int i = 0; i < 4 && gettoken(tok, fp, 0, 78) != TK_EOF; ++i) {
    }
    std::fclose(fp);
    resetinput();
    return 0;
}
