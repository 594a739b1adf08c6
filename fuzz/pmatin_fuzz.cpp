// Fuzz target of the packed-matrix text readers: the input's first byte
// picks pmatin or pmatin1 and the packed entry, the rest is the text of the
// lines after the command line, which both passes read. The command line
// itself is fixed, so that the output file is always out.pmx in the scratch
// folder (a fuzzed file name could name any file). A small VAM file with
// packed entries is made afresh for every input.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <unistd.h>

#include "command/datecmds.h"
#include "command/tokens.h"
#include "fuzz/fuzzkit.h"
#include "matrix/elemcmds.h"
#include "matrix/vamfile.h"

namespace {
struct Setup {
    std::string dir;
    std::vector<char> pristine;
    Setup() {
        dir = bankscratch("pmatin");
        const std::string cfg = dir + "/p.cfg";
        FILE* f = std::fopen(cfg.c_str(), "w");
        if (!f) std::abort();
        std::fputs("2000 2002\nx 3 1 0 t.ttl\npm 3 3 p t.ttl t.ttl\nwide 2 20 p t.ttl t.ttl\n", f);
        std::fclose(f);
        addprintflag = 0;
        { VamFile made((dir + "/p").c_str(), cfg.c_str()); }
        f = std::fopen((dir + "/p.vam").c_str(), "rb");
        if (!f) std::abort();
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) pristine.insert(pristine.end(), buf, buf + n);
        std::fclose(f);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size < 1) return 0;
    // The packed-matrix files the script names land in the scratch folder.
    static const bool moved = [] { return ::chdir(setup.dir.c_str()) == 0; }();
    if (!moved) std::abort();
    const std::string vam = setup.dir + "/p.vam", script = setup.dir + "/s.add";
    FILE* f = std::fopen(vam.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(setup.pristine.data(), 1, setup.pristine.size(), f);
    std::fclose(f);
    f = std::fopen(script.c_str(), "wb");
    if (!f) return 0;
    std::fputs(data[0] & 2 ? "wide out.pmx\n" : "pm out.pmx\n", f);
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
    setfdate(0, 2000);
    setfdate(1, 2002);
    VamFile v((setup.dir + "/p").c_str(), 1);
    if (!v.isopen()) std::abort();
    FILE* fp = std::fopen(script.c_str(), "rb");
    if (!fp) return 0;
    resetinput();
    addprintflag = 0;
    boxinput = 'n';
    CmdSource src;
    src.fp = fp;
    if (data[0] & 1)
        pmatin1cmd(&v, &src, 0);
    else
        pmatincmd(&v, &src, 0);
    // The reader goes on after the command, as the command loop would.
    char tok[80];
    for (int i = 0; i < 4 && gettoken(tok, fp, 0, 78) != TK_EOF; ++i) {
    }
    std::fclose(fp);
    resetinput();
    return 0;
}
