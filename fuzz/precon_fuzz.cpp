// Fuzz target of the RAS preconditions file: the input's first byte picks the
// table's size (1 to 8 rows and columns) and whether the selections leave a
// row and a column out; the rest is written as the file, read, and, when the
// reader takes it, applied in its remove, enforce and restore phases to a
// small table. Whatever the bytes, the reader ends, puts the token reader
// back as it found it, keeps its cells inside the selections, and a failure
// leaves no entries behind.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "balancing/ras.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "fuzz/fuzzkit.h"
#include "platform/fpu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dir = bankscratch("precon");
    if (size < 1 || size > 4096) return 0;
    const int n = 1 + (data[0] & 7);
    const bool partial = (data[0] & 8) != 0 && n > 1;
    const std::string file = dir + "/p.txt";
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);

    resetinput();
    resetoutput();
    addprintflag = 0;
    macromode = 0;
    setboxline("after");

    RasTable m;
    m.nrow = m.ncol = n;
    m.a.assign(static_cast<size_t>(n) * static_cast<size_t>(n), 1.0);
    std::vector<double> rc(static_cast<size_t>(n) + 1, 5.0), cc(static_cast<size_t>(n) + 1, 5.0);
    std::vector<int16_t> rs, cs;
    for (int i = partial ? 2 : 1; i <= n; ++i) rs.push_back(static_cast<int16_t>(i));
    for (int j = 1; j <= (partial ? n - 1 : n); ++j) cs.push_back(static_cast<int16_t>(j));
    bool eqpt = false, celltype = false;
    int counter = 0;
    FixedCells fixed;
    const KDate year(1995.0f);
    const int obs = year.wsindex() + 1;
    const int r = readprecon(m, rc.data(), cc.data(), rs, cs, obs, file.c_str(), eqpt, celltype, counter, PRECON_READ,
                             year, fixed);
    // The command line is where it was.
    char tok[80];
    if (gettoken(tok, nullptr, 0, 78) != TK_WORD || std::strcmp(tok, "after") != 0) std::abort();
    if (r != 0) {
        if (!preconlist.empty()) std::abort();
    } else {
        if (static_cast<int>(preconlist.size()) != counter) std::abort();
        for (const PreconEntry& e : preconlist) {
            if (e.word == "fdates") continue;
            for (const auto& [row, col] : e.cells)
                if (row < 1 || row > n || col < 1 || col > n || (partial && (row == 1 || col == n))) std::abort();
        }
        if (eqpt) readprecon(m, rc.data(), cc.data(), rs, cs, obs, file.c_str(), eqpt, celltype, counter,
                             PRECON_REMOVE, year, fixed);
        if (celltype && !preconlist.empty())
            readprecon(m, rc.data(), cc.data(), rs, cs, obs, file.c_str(), eqpt, celltype, counter, PRECON_ENFORCE,
                       year, fixed);
        if (eqpt && !preconlist.empty())
            readprecon(m, rc.data(), cc.data(), rs, cs, obs, file.c_str(), eqpt, celltype, counter,
                       PRECON_RESTORE, year, fixed);
    }
    preconclear();
    resetinput();
    fpclear();
    return 0;
}
