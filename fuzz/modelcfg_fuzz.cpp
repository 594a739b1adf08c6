// Fuzz target of the readers of the model tools' files: the input is read as
// tables.in, as Build.cfg, as a fix tool's configuration and as a model's run
// configuration. Whatever the bytes, the values stay in their ranges and the
// command language's reading state (line, position, source kind, echo) is as
// it was before.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lang/tokens.h"
#include "fuzz/fuzzkit.h"
#include "shell/modelcfg.h"

namespace {
FILE* open(std::vector<char>& buf) { return buf.empty() ? nullptr : fmemopen(buf.data(), buf.size(), "r"); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readerstart();
    std::vector<char> buf(data, data + size);
    const InputState before = InputState::save();
    const int echo = addprintflag;

    if (FILE* f = open(buf)) {
        TablesAnswers a;
        readTablesAnswers(f, a);
        if (a.count < 0 || a.count > kTablesMaxBanks) std::abort();
        if (a.count == 0 && (a.type[0] || a.stub || !a.error)) std::abort();
        for (int i = 0; i < kTablesMaxBanks; ++i) {
            if (a.type[i] && (*a.type[i] < 0 || *a.type[i] > 5 || i >= a.count)) std::abort();
            if (a.name[i] && !a.type[i]) std::abort();
        }
        if (a.mode && (*a.mode < 0 || *a.mode > 2 || a.count < 2)) std::abort();
        if (a.out && !a.stub) std::abort();
    }
    keptinput(before);

    if (FILE* f = open(buf)) {
        BuildCfgValues v;
        readBuildCfgValues(f, v);
        for (const auto* s : {&v.ws, &v.hist, &v.path, &v.rd1, &v.dby, &v.obs})
            if (*s && (*s)->find_first_of("\r\n") != std::string::npos) std::abort();
        if (v.rd3 && v.rd3FromRd2) std::abort();
    }
    keptinput(before);

    if (FILE* f = open(buf)) {
        std::optional<std::string> v[4];
        readFixToolValues(f, v);
        for (const auto& s : v)
            if (s && s->find_first_of(".\r\n") != std::string::npos) std::abort();
    }
    keptinput(before);

    if (FILE* f = open(buf)) {
        ModelRunValues v;
        readModelRunValues(f, v);
        // A line that fails passes on the value before it, so only the
        // largest limit bounds them all.
        for (int i = 0; i < 12; ++i)
            if (v.head[i].size() > kModelRunLimits[0] || v.head[i].find_first_of("\r\n") != std::string::npos ||
                (!v.error && v.head[i].size() > kModelRunLimits[i]))
                std::abort();
        // Parameters only with the type they belong to.
        if (!v.opt.empty() && v.type != SimType::Optimizing) std::abort();
        if (!v.draws.empty() && v.type != SimType::Stochastic) std::abort();
        if (v.opt.size() > kModelRunLimits[12] || v.draws.size() > kModelRunLimits[13]) std::abort();
        if (v.stochComplete && (!v.addErr || !v.coefErr || v.type != SimType::Stochastic)) std::abort();
    }
    keptinput(before);
    if (addprintflag != echo) std::abort();
    return 0;
}
