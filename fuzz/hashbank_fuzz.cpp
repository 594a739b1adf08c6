// Fuzz target of the .hbk/.hin reader: the input is split into a .hin and an
// .hbk file, opened and, when it opens, every name of every bucket listed and
// fetched.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzzkit.h"
#include "fuzz/fuzzsplit.h"
#include "series/hashbank.h"
#include "series/missing.h"
#include "series/workspace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string& dir = bankscratch("hashbank");
    const std::string root = dir + "/z";
    splitinput(data, size, {root + ".hin", root + ".hbk"});
    HashBank b(root.c_str(), 1);
    if (!b.isopen()) return 0;
    std::vector<std::string> names;
    b.namelist(names, "", 0);
    std::vector<float> v(MAXOBS);
    for (size_t i = 0; i < names.size() && i < 4096; ++i) b.getser(names[i].c_str(), v.data(), -1);
    return 0;
}
