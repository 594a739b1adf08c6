// Fuzz target of the row reads and writes of index and lint in a packed-matrix
// file: the input is the packed-matrix file of the entry coef (3 x 3) of a
// fixed VAM file for 1990 to 1994. Every row is filled by lint and indexed
// from 1991 by a series guide and by a VAM guide, within the scratch folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/fuzzkit.h"
#include "fuzz/fuzzsplit.h"
#include "fuzz/pmfuzz.h"
#include "matrix/elemcmds.h"
#include "matrix/vamfile.h"
#include "series/datecmds.h"
#include "series/workspace.h"

namespace {
struct Setup {
    std::string dir;
    IndexGuide series, vam;
    Setup() {
        dir = bankscratch("indexlint");
        InScratch here(dir);
        writevam("z.vam");
        series.series.assign(MAXOBS, 2.0f);
        series.series[1] = 4.0f;
        // Three guide values a period for the file's five periods, one 0 at the base.
        vam.kind = 2;
        vam.name = "g";
        vam.lines = 5;
        vam.width = 3;
        vam.first = KDate(1990.0f);
        vam.table = {1, 2, 3, 2, 0, 6, 3, 6, 9, 4, 8, 12, 5, 10, 15};
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    InScratch here(setup.dir);
    if (!writefuzzedpmx(data, size)) return 0;
    VamFile v("z", 1);
    if (!v.isopen()) std::abort();
    setfdate(0, 1990);
    setfdate(1, 1994);
    addprintflag = 0;
    pmlint(&v, "z.pmx");
    pmxrow(&v, "z.pmx", 1991, setup.series, 1, 3);
    pmxrow(&v, "z.pmx", 1991, setup.vam, 1, 3);
    // Rows the header may not have.
    pmxrow(&v, "z.pmx", 1992, setup.vam, 0, 40);
    return 0;
}
