// Shared by the fuzz targets of the matrix commands that read script text: a
// small VAM file made once in the scratch folder and copied back before every
// input, and the run of one command on the script that follows it, so that a
// crash reproduces from the input alone.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "series/datecmds.h"
#include "lang/tokens.h"
#include "fuzz/fuzzkit.h"
#include "matrix/vamfile.h"

// The scratch folder of tag, the VAM file name in it (made from the
// configuration text cfgtext) and the bytes the file had when made.
struct VamScratch {
    std::string dir, base;
    std::vector<char> pristine;
    VamScratch(const char* tag, const char* name, const char* cfgtext) {
        dir = bankscratch(tag);
        base = dir + "/" + name;
        const std::string cfg = base + ".cfg";
        FILE* f = std::fopen(cfg.c_str(), "w");
        if (!f) std::abort();
        std::fputs(cfgtext, f);
        std::fclose(f);
        addprintflag = 0;
        { VamFile made(base.c_str(), cfg.c_str()); }
        f = std::fopen((base + ".vam").c_str(), "rb");
        if (!f) std::abort();
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) pristine.insert(pristine.end(), buf, buf + n);
        std::fclose(f);
    }
};

// Puts the VAM file back as made, writes head (when not null) and then
// body[0..size) as the script s.add, opens both for the years 2000 to 2002 and
// calls run(&vam, &src) with the script as the command source. The reader goes
// on after the command, as the command loop would.
template <class Run>
int runvamscript(const VamScratch& s, const char* head, const uint8_t* body, size_t size, Run run) {
    const std::string vam = s.base + ".vam", script = s.dir + "/s.add";
    FILE* f = std::fopen(vam.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(s.pristine.data(), 1, s.pristine.size(), f);
    std::fclose(f);
    f = std::fopen(script.c_str(), "wb");
    if (!f) return 0;
    if (head) std::fputs(head, f);
    std::fwrite(body, 1, size, f);
    std::fclose(f);
    setfdate(0, 2000);
    setfdate(1, 2002);
    VamFile v(s.base.c_str(), 1);
    if (!v.isopen()) std::abort();
    FILE* fp = std::fopen(script.c_str(), "rb");
    if (!fp) return 0;
    resetinput();
    addprintflag = 0;
    boxinput = 'n';
    CmdSource src;
    src.fp = fp;
    run(&v, &src);
    char tok[80];
    for (int i = 0; i < 4 && gettoken(tok, fp, 0, 78) != TK_EOF; ++i) {
    }
    std::fclose(fp);
    resetinput();
    return 0;
}
