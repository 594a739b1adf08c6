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
#include "matrix/pmatrix.h"
#include "matrix/vampunch.h"
#include "matrix/vamfile.h"
#include "platform/binio.h"
#include "series/workspace.h"

namespace {
// A VAM file for 1990..1994 with the vector gdp (2) and the packed coef,
// written field by field.
void writevam(const std::string& name) {
    std::vector<unsigned char> b(102 + 32 + 2 * 3 + 4 * 2 + 2 * 2 + 2 * 2 + 2 * 2 + 2 + 9 + 60 * 2);
    unsigned char* p = b.data();
    putf32(p, 1990), putf32(p + 4, 1994), puti32(p + 8, 2);
    puti32(p + 12, static_cast<int32_t>(b.size()));
    puti16(p + 16, 2), puti16(p + 18, 9), puti16(p + 20, 1);
    p += 102;
    std::memcpy(p, "z.pmx", 5);
    p += 32;
    putu16(p, 0), putu16(p + 2, 4), putu16(p + 4, 9);
    p += 6;
    putu32(p, 2), putu32(p + 4, 9);
    p += 8;
    putu16(p, 2), putu16(p + 2, 3);
    p += 4;
    putu16(p, 1), putu16(p + 2, 3);
    p += 4;
    puti16(p, 0), puti16(p + 2, 0);
    p += 4;
    p[0] = 'v', p[1] = 'p';
    p += 2;
    std::memcpy(p, "gdp\0coef\0", 9);
    for (int t = 0; t < 5 * 2; ++t) {
        unsigned char f[4];
        putf32(f, static_cast<float>(t));
        b.insert(b.end(), f, f + 4);
    }
    FILE* fp = std::fopen(name.c_str(), "wb");
    std::fwrite(b.data(), 1, b.size(), fp);
    std::fclose(fp);
}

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
    FILE* f = std::fopen("z.pmx", "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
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
