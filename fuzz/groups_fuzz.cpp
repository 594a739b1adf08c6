// Fuzz target of the groups.bin reader: the input is written as groups.bin
// and loaded. Whatever the bytes, the store holds at most 300 groups of at
// most 1500 members from 0 to 1499 with names of 1 to 20 characters, and
// writing it back and loading that again gives the same groups.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzzkit.h"
#include "series/groups.h"

namespace {
void check(const GroupHome& h) {
    if (h.ngroups() < 0 || h.ngroups() > GROUP_MAXGROUPS) std::abort();
    for (int i = 0; i < h.ngroups(); ++i) {
        const GroupDefn& g = h.group(i);
        if (g.name.empty() || g.name.size() > static_cast<size_t>(GROUP_MAXNAME)) std::abort();
        if (g.members.size() > static_cast<size_t>(GROUP_MAXMEMBERS)) std::abort();
        for (int m : g.members)
            if (m < 0 || m > GROUP_MAXMEMBER) std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = [] {
        quiethost();
        return scratchdir("groups") + "/groups.bin";
    }();
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    std::vector<GroupDefn> first;
    {
        GroupHome h(file);
        check(h);
        for (int i = 0; i < h.ngroups(); ++i) first.push_back(h.group(i));
        if (h.ngroups() > 0 && (h.writegroups() != 0 || h.writeheader() != 0)) std::abort();
    }
    GroupHome again(file);
    check(again);
    if (static_cast<size_t>(again.ngroups()) != first.size()) std::abort();
    for (size_t i = 0; i < first.size(); ++i) {
        const GroupDefn& g = again.group(static_cast<int>(i));
        if (g.name != first[i].name || g.members != first[i].members) std::abort();
    }
    return 0;
}
