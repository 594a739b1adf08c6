// Fuzz target of vanteq's small input files, each in a whole generator run in
// a scratch folder beside a small history bank. The first byte picks the file,
// the rest of the input is its content:
//   0 build.cfg, with a master file of one equation
//   1 an @interp table file, with the usual build.cfg and a master file that
//     maps x through it
// Names the files give stay inside the scratch folder, and no file grows past
// a few megabytes (a write beyond fails, as on a full disk).
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "codegen/startup.h"
#include "fuzz/scratch.h"
#include "fuzz/vanteqkit.h"
#include "platform/console.h"
#include "platform/paths.h"

namespace {

void writeText(const char* name, const std::string& text) { vqwritefile(name, text.data(), text.size()); }

const std::string& setUp() {
    static const std::string dir = [] {
        std::string d = scratchdir("vanteq-files");
        if (chdir(d.c_str()) != 0) abort();
        confinepaths(true);
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim{8 << 20, 8 << 20};
        setrlimit(RLIMIT_FSIZE, &lim);
        vqwritehistbank();
        conForceNonInteractive(true);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BackHome back;
    const std::string& dir = setUp();
    if (size < 1 || size > 8192) return 0;
    if (chdir(dir.c_str()) != 0) abort();
    if (data[0] % 2 == 0) {
        vqwritefile("build.cfg", data + 1, size - 1);
        writeText("m.mod", "f y = x + z\nend\n");
    } else {
        vqwritebuildcfg();
        vqwritefile("table.txt", data + 1, size - 1);
        writeText("m.mod", "f t = @interp(table.txt, x)\nf u = @interp(table.txt, x * 1e37)\nend\n");
    }
    vqrunmaster();
    emptyscratch(dir, {"hist.bnk", "hist.ind"});
    return 0;
}
