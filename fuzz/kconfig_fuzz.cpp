// Fuzz target of the configuration dialog's reader of k.cfg: whatever the
// bytes, every value is one line, the start-up line keeps at most 100
// characters, and the command language's reading state and echo are as they
// were before.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "command/tokens.h"
#include "fuzz/fuzzkit.h"
#include "shell/kconfigfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readerstart();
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
    return 0;
}
