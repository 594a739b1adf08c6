// Fuzz target of the two readers of k.cfg: the configuration dialog's, and the
// start-up's (the workspace, the default bank, the dates and the start-up
// command). The dialog's reader must give every value as one line and keep
// the start-up line to 100 characters; both must leave the command
// language's reading state as it was, and the dialog's reader the echo too.
// The start-up reader runs in a scratch folder that the names in the file
// cannot leave, and no file it makes grows past a few megabytes.
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lang/tokens.h"
#include "fuzz/fuzzkit.h"
#include "platform/paths.h"
#include "series/kcfg.h"
#include "shell/kconfigfile.h"

namespace {
using FuzzHost = PollingHost;

FuzzHost& start() {
    static FuzzHost* h = [] {
        auto* fh = new FuzzHost;
        setHost(fh);
        setboxline("width 4");
        confinepaths(true);
        if (chdir(scratchdir("kconfig").c_str()) != 0) std::abort();
        if (!std::freopen("/dev/null", "r", stdin)) std::abort();
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim{8 << 20, 8 << 20};
        setrlimit(RLIMIT_FSIZE, &lim);
        return fh;
    }();
    return *h;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BackHome back;
    FuzzHost& h = start();
    std::vector<char> buf(data, data + size);
    const InputState before = InputState::save();
    const int echo = addprintflag;
    FILE* f = buf.empty() ? nullptr : fmemopen(buf.data(), buf.size(), "r");
    const KcfgValues k = readKcfgValues(f, "/help");
    for (const std::string& v : k.v)
        if (v.find_first_of("\r\n") != std::string::npos) std::abort();
    if (k.v[KC_ADDFILE].size() > kKcfgAddMax) std::abort();
    if (!f && k.v[KC_PATH] != "/help") std::abort();
    keptinput(before);
    if (addprintflag != echo) std::abort();

    // The same bytes as the k.cfg of the working folder at start-up.
    if (chdir(scratchdir("kconfig").c_str()) != 0) std::abort();
    if (FILE* cfg = std::fopen("k.cfg", "wb")) {
        if (size) std::fwrite(data, 1, size, cfg);
        std::fclose(cfg);
        h.polls = 0;
        readcfg(0);
        keptinput(before);
    }
    emptyscratch(scratchdir("kconfig"));
    return 0;
}
