// Fuzz target of the .vam reader: the input is written as a .vam file and
// opened; when it opens, every entry is asked for as element series and loaded
// in each view (also at a line and a date taken from the input's last bytes,
// any float at all), read and written as a vector or matrix for both dates
// and that one, and a loaded view is stored back, all within the file. A file
// that opens must span at least one period from its first to its last date.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "lang/options.h"
#include "matrix/vamfile.h"
#include "matrix/vamio.h"
#include "fuzz/fuzzkit.h"
#include "series/missing.h"
#include "series/workspace.h"

namespace {
struct Setup {
    std::string dir;
    Setup() {
        dir = bankscratch("vam");
        vammode = 's';
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    const std::string root = setup.dir + "/z";
    FILE* f = std::fopen((root + ".vam").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    VamFile v(root.c_str(), 1);
    if (!v.isopen()) return 0;
    // Dates out of order, or none at all, are refused when the header is read.
    const KDate first(v.getFirstYear()), last(v.getLastYear());
    if (first.frequency == 0 || v.getNumPeriods() < 1 || v.getNumPeriods() != (last - first) + 1) std::abort();
    // Any float as a line or a date: the input's last four bytes.
    float odd = 0;
    if (size >= 4) std::memcpy(&odd, data + size - 4, 4);
    std::vector<float> values(MAXOBS);
    const int n = v.nelements() < 64 ? v.nelements() : 64;
    for (int i = 0; i < n; ++i) {
        const std::string name = v.getName(i);
        const int rows = v.getRows(i), cols = v.getCols(i);
        for (const std::string& e : {name, name + "1", name + std::to_string(rows), name + "1.1",
                                     name + std::to_string(rows) + "." + std::to_string(cols)})
            v.getser(e.c_str(), values.data(), -1);
        v.loadcmd(name.c_str(), 'x', 0);
        v.loadcmd(name.c_str(), 'r', 1);
        v.loadcmd(name.c_str(), 'c', static_cast<float>(cols));
        v.loadcmd(name.c_str(), 'y', v.getLastYear());
        v.loadcmd(name.c_str(), 'r', odd);
        v.loadcmd(name.c_str(), 'c', odd);
        v.loadcmd(name.c_str(), 'y', odd);
        if (v.loaded()) {
            v.setmodified();
            v.store();
        }
        const float dates[] = {v.getFirstYear(), v.getLastYear(), odd};
        if (rows == 1 || cols == 1) {
            Vector<float> vec;
            if (vamdeclare(vec, &v, name.c_str()) == 0)
                for (float d : dates)
                    if (vamread(vec, &v, name.c_str(), d) == 0) vamwrite(vec, &v, name.c_str(), d);
        }
        if (static_cast<long long>(rows) * cols <= 4096) {
            Matrix<float> mat;
            if (vamdeclare(mat, &v, name.c_str()) == 0)
                for (float d : dates)
                    if (vamread(mat, &v, name.c_str(), d) == 0) vamwrite(mat, &v, name.c_str(), d);
        }
    }
    v.getser("l1", values.data(), -1);
    std::vector<std::string> names;
    v.namelist(names, "", 0);
    return 0;
}
