// Fuzz target of the .bnk/.ind reader: the input is split into a bank file and
// an index file, opened read-only and, when it opens, every series fetched.
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz/fuzzkit.h"
#include "series/kbank.h"
#include "series/workspace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string& dir = bankscratch("bank");
    // First two bytes: length of the index part.
    size_t ilen = size >= 2 ? (data[0] | data[1] << 8) : 0;
    const uint8_t* rest = data + (size >= 2 ? 2 : size);
    size_t rlen = size >= 2 ? size - 2 : 0;
    if (ilen > rlen) ilen = rlen;
    const std::string root = dir + "/z";
    FILE* f = std::fopen((root + ".ind").c_str(), "wb");
    std::fwrite(rest, 1, ilen, f);
    std::fclose(f);
    f = std::fopen((root + ".bnk").c_str(), "wb");
    std::fwrite(rest + ilen, 1, rlen - ilen, f);
    std::fclose(f);
    KBank b(root.c_str(), "Read", 1965, 200, 1, 1);
    if (b.isopen()) {
        std::vector<float> v(MAXOBS + 1);
        for (int i = 0; i < b.count(); ++i) b.getser(b.nameat(i), v.data(), -1);
        std::vector<std::string> names;
        b.namelist(names, "", 0);
    }
    return 0;
}
