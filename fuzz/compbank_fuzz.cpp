// Fuzz target of the .cbk/.cin reader: the input is split into a .cin and a
// .cbk file, opened and, when it opens, every series fetched by name and the
// names listed.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzzkit.h"
#include "fuzz/fuzzsplit.h"
#include "series/compbank.h"
#include "series/missing.h"
#include "series/workspace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string& dir = bankscratch("compbank");
    const std::string root = dir + "/z";
    splitinput(data, size, {root + ".cin", root + ".cbk"});
    CompBank b(root.c_str(), 1);
    if (!b.isopen()) return 0;
    std::vector<float> v(MAXOBS);
    for (int i = 0; i < b.count() && i < 4096; ++i) b.getser(b.nameat(i), v.data(), -1);
    std::vector<std::string> names;
    b.namelist(names, "", 0);
    return 0;
}
