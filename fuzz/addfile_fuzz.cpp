// Arbitrary bytes run as an add file through the token reader and the command
// loop: no crash, no hang, no read past a buffer.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "lang/addfile.h"
#include "lang/cmdloop.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "fuzz/fuzzkit.h"
#include "fuzz/scratch.h"
#include "platform/host.h"
#include "platform/paths.h"

namespace {
using FuzzHost = PollingHost;

FuzzHost* fuzzhost() {
    static FuzzHost* h = [] {
        auto* fh = new FuzzHost;
        setHost(fh);
        // Scripts of arbitrary bytes must not reach files outside the scratch folder.
        confinepaths(true);
        // Commands run inside a scratch folder, and "keyboard" reads nothing.
        if (chdir(scratchdir("addfile").c_str()) != 0) std::abort();
        if (!std::freopen("/dev/null", "r", stdin)) std::abort();
        return fh;
    }();
    return h;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    fuzzhost()->polls = 0;
    resetinput();
    resetoutput();
    FILE* fp = fmemopen(nullptr, size + 1, "w+");
    if (!fp) return 0;
    std::fwrite(data, 1, size, fp);
    std::rewind(fp);
    // fmemopen in w+ reads up to what was written.
    boxinput = 'n';
    lastch = '\n';
    CmdSource src{fp};
    cmdloop(&src);
    if (src.fp) std::fclose(src.fp);
    resetoutput();
    return 0;
}
