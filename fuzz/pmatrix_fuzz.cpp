// Fuzz target of the packed-matrix reader: the input is the packed-matrix
// file of the entry coef (3 x 3) of a fixed VAM file for 1990 to 1994. The
// matrix is declared, read and stored for a period, and loaded and stored in
// each view of the VAM file, written out by the punch writers (pmpunch's
// layout from the loaded view, punch5's from the file itself), all within
// the scratch folder.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz/fuzzkit.h"
#include "fuzz/fuzzsplit.h"
#include "fuzz/pmfuzz.h"
#include "matrix/pmatrix.h"
#include "matrix/vampunch.h"
#include "matrix/vamfile.h"
#include "platform/binio.h"
#include "series/workspace.h"

namespace {
struct Setup {
    std::string dir;
    Setup() {
        dir = bankscratch("pmatrix");
        InScratch here(dir);
        writevam("z.vam");
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    InScratch here(setup.dir);
    if (!writefuzzedpmx(data, size)) return 0;
    VamFile v("z", 1);
    if (!v.isopen()) std::abort();
    Pmatrix m;
    if (m.declare(v, "coef", 'y', 'n', "z.pmx") == 0 && m.read("z.pmx", 1991) == 0) {
        m.set(1, 1, 2.0f);
        (void)m(1, 2);
        m.rowsums();
        m.colsums();
        m.store("z.pmx", 1991);
    }
    for (char view : {'y', 'r', 'c'}) {
        if (v.loadcmd("coef", view, view == 'y' ? 1992.0f : 2.0f) == 0) {
            v.setmodified();
            v.store();
        }
    }
    if (FILE* out = std::fopen("punch.txt", "w")) {
        if (v.loadcmd("coef", 'y', 1991.0f) == 0) pmpunchperiod(v, out, 1991.0f, 3);
        dropview(v);
        punch5packed(v, out, "coef", 1994.0f, 9, 3, 4);
        std::fclose(out);
    }
    const float row[3] = {1, 2, 3};
    writearow(v, "z.pmx", 1993, 3, row, 3);
    return 0;
}
