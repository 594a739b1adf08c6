// Fuzz target of the aggregation key reader: the input's first two bytes pick
// the number of columns (0 to 21, so that the refused widths are met too) and
// the capacity in lines (-1 to 62), the rest is written as the key file and
// read. Whatever the bytes, the reader ends (no read goes on after the input
// is used up), leaves the token reader as it found it, and a key it accepts
// yields concordances whose lists hold distinct targets within their
// classification, counted right.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "balancing/resector.h"
#include "lang/tokens.h"
#include "fuzz/fuzzkit.h"

namespace {
void checkpair(const ReSector& rs, int nfrom, int nto) {
    const int mapped = rs.NumMapped(nfrom, nto);
    if (mapped < 0 || mapped > rs.nlines()) std::abort();
    // Every linked source lies on some key line, so walking the lines finds them all.
    const int from = rs.FindScheme(nfrom);
    std::vector<int> t;
    for (int i = 1; i <= rs.nlines(); ++i) {
        const int s = rs.keyat(i, from + 1);
        const int n = rs.NumTargets(nfrom, nto, s);
        if (n < 0) std::abort();
        if (n == 0) continue;
        if (rs.GetTargets(nfrom, nto, s, t) != n || static_cast<int>(t.size()) != n) std::abort();
        for (size_t a = 0; a < t.size(); ++a) {
            if (t[a] < 1 || t[a] > nto) std::abort();
            for (size_t b = a + 1; b < t.size(); ++b)
                if (t[a] == t[b]) std::abort();
        }
        if (rs.FirstTarget(nfrom, nto, s) != t[0]) std::abort();
    }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = [] {
        quiethost();
        addprintflag = 0;
        return scratchdir("resector_key") + "/key.txt";
    }();
    if (size < 2) return 0;
    const int ncols = data[0] % 22;
    const int maxsecs = static_cast<int>(data[1] % 64) - 1;
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 2, 1, size - 2, f);
    std::fclose(f);

    setboxline("after");
    const char* before = linep;
    ReSector rs;
    const int r = rs.Create(file.c_str(), ncols, maxsecs);
    if (linep != before || std::strcmp(linep, "after\n") != 0 || boxinput != 'y' || macromode != 1) std::abort();
    if (r != 0) {
        if (rs.IsCreated()) std::abort();
        return 0;
    }
    if (rs.nlines() < 0 || rs.nlines() > maxsecs) std::abort();
    // The first three classifications against each other, themselves included.
    const int n = ncols < 3 ? ncols : 3;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            const int nfrom = rs.numsecs(a), nto = rs.numsecs(b);
            if (rs.FormAgg(nfrom, nto) != 0) std::abort();
            checkpair(rs, nfrom, nto);
        }
    return 0;
}
