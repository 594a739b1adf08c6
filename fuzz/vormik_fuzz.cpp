// Fuzz target of the Vormik reader: the input is split into the description
// file, the macro-name file, the history file and the forecast file; the bank
// is opened and, when it opens, every listed name fetched.
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz/fuzzkit.h"
#include "fuzz/fuzzsplit.h"
#include "series/missing.h"
#include "series/vormik.h"
#include "series/workspace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string& dir = bankscratch("vormik");
    InScratch here(dir);
    splitinput(data, size, {"vormik.dat", "macros.bin", "hist.dhs", "run.vmk"});
    Vormik b("run", "vormik.dat");
    if (!b.isopen()) return 0;
    std::vector<std::string> names;
    b.namelist(names, "", 0);
    std::vector<float> v(MAXOBS);
    for (size_t i = 0; i < names.size() && i < 2048; ++i) b.getser(names[i].c_str(), v.data(), -1);
    b.getser("nosuch", v.data(), -1);
    return 0;
}
