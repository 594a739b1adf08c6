// Fuzz target of vevozed's matrix-listing readers: the input is split into a
// titles file, a matlist.cfg and the sector list of a \matlist line, read
// against a small VAM file (q and fd of 6 elements, AM 6 x 6, 1995 to 2000)
// and listed into /dev/null. Titles-file names stay inside the scratch
// folder ('/' becomes '_'), and a titles file that cannot be read returns
// rather than ending the program.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "fuzz/fuzzkit.h"
#include "fuzz/fuzzsplit.h"
#include "matrix/vamfile.h"
#include "platform/console.h"
#include "vevozed/chopper.h"
#include "vevozed/dates.h"
#include "vevozed/globals.h"
#include "vevozed/matlist.h"
#include "vevozed/tableline.h"
#include "vevozed/titlefile.h"

namespace {

// Appends the low n bytes of v, least significant first, whatever the host's byte order: put(b,
// 48, 4) gives 48, 0, 0, 0. n must not exceed 4, as a wider shift of a 32-bit value is undefined.
void put(std::string& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b += static_cast<char>((v >> (8 * i)) & 0xff);
}

// The VAM file laid out field by field: header, directory, six periods.
void writeVam(const char* file) {
    struct E {
        const char* name;
        int rows, cols;
        char type;
    };
    const E es[] = {{"q", 6, 1, 'v'}, {"fd", 6, 1, 'v'}, {"AM", 6, 6, 'm'}};
    std::string b;
    float first = 1995, last = 2000;
    uint32_t u;
    std::memcpy(&u, &first, 4);
    put(b, u, 4);
    std::memcpy(&u, &last, 4);
    put(b, u, 4);
    // F is the floats in one period, 6 + 6 + 36 = 48; P is the bytes of the three names with their
    // terminators; n is the number of elements. All three must follow any change to es.
    const uint32_t F = 48, P = 2 + 3 + 3, n = 3;
    put(b, F, 4);
    // Offset of the first period's data: 104 bytes of header, padding and leading zero offset,
    // then 73 per element (2 + 4 + 2 + 2 + 2 + 1 + 60) and the names, here 104 + 219 + 8 = 331.
    // Adding or resizing a field below means changing this sum.
    put(b, 104 + 73 * n + P, 4);
    put(b, n, 2);
    put(b, P, 2);
    put(b, 0, 2);
    b.append(80, '\0');
    unsigned off = 0;
    put(b, 0, 2);
    // Running ends of the names: 2, 5 and 8. With the zero written before them, each name starts
    // where the one before it ends.
    for (const E& e : es) put(b, off += static_cast<unsigned>(std::strlen(e.name)) + 1, 2);
    for (const E& e : es) put(b, static_cast<uint32_t>(e.rows * e.cols), 4);
    for (const E& e : es) put(b, static_cast<uint32_t>(e.rows), 2);
    for (const E& e : es) put(b, static_cast<uint32_t>(e.cols), 2);
    for (size_t i = 0; i < 3; ++i) put(b, 0, 2);
    for (const E& e : es) b += e.type;
    for (const E& e : es) b += std::string(e.name) + '\0';
    b.append(60 * 3, '\0');
    for (int t = 0; t < 6; ++t)
        for (uint32_t k = 0; k < F; ++k) {
            // Floats follow the order of es: q is 100 throughout, fd rises from 10 in 1995 to 15
            // in 2000, and AM holds 0.00 to 0.06, its first cell (k = 12) being 0.05.
            float v = k < 6 ? 100.0f : k < 12 ? 10.0f + static_cast<float>(t) : 0.01f * static_cast<float>(k % 7);
            std::memcpy(&u, &v, 4);
            put(b, u, 4);
        }
    FILE* f = std::fopen(file, "wb");
    if (!f) return;
    std::fwrite(b.data(), 1, b.size(), f);
    std::fclose(f);
}

// Both pointers stay null when the scratch folder can't be entered, and the target then skips the
// input. Once made, the objects are shared by later inputs and kept until the process ends.
struct Setting {
    VamFile* vam = nullptr;
    vz::TableLine* table = nullptr;
};

Setting& setting() {
    static Setting s = [] {
        Setting made;
        const std::string& dir = bankscratch("vevozed-matlist");
        if (chdir(dir.c_str()) != 0) return made;
        writeVam("base.vam");
        made.vam = new VamFile("base", 1);
        made.table = new vz::TableLine;
        made.table->altCount = 1;
        made.table->titleWidth = 32;
        made.table->altValues[0].assign(vz::kAltValues, 0.0f);
        vz::setDate(made.table->altStart[0], 1995, 1, 1);
        made.table->tableFile = std::fopen("/dev/null", "w");
        made.table->setDates(" 1995 2000 ");
        vz::titleFileFailed = [](int) {};
        return made;
    }();
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Setting& s = setting();
    if (!s.vam || !s.vam->isopen() || !s.table || !s.table->tableFile || size < 1) return 0;
    static std::string sink;
    sink.clear();
    conCapture(&sink);
    const uint8_t flags = data[0];
    splitinput(data + 1, size - 1, {"sec.ttl", "matlist.cfg", "sectors.txt"});
    // Keep the names that the configuration opens inside the folder.
    {
        FILE* f = std::fopen("matlist.cfg", "rb");
        std::string cfg;
        if (f) {
            // c is an int so that a 0xff byte is not mistaken for EOF. A name such as ../x becomes
            // .._x.
            for (int c = std::getc(f); c != EOF; c = std::getc(f)) cfg.push_back(c == '/' ? '_' : static_cast<char>(c));
            std::fclose(f);
        }
        f = std::fopen("matlist.cfg", "wb");
        if (f) {
            std::fwrite(cfg.data(), 1, cfg.size(), f);
            std::fclose(f);
        }
    }
    // Clears what the previous input left in the globals; the flags are set afterwards so that the
    // resets can't undo them.
    vz::resetRunState();
    vz::resetMatlistSettings();
    // Bits 0 to 2 are switches, bits 3 and 4 give a cutoff of 0 to 0.15, and bit 6 sets the cutoff
    // year. Flags 0x58 leave the switches off, with cutoff 0.15 and year 1997.
    vz::matlistByRow = static_cast<short>(flags & 1);
    vz::matlistFlows = static_cast<short>((flags >> 1) & 1);
    vz::noSubtotals = static_cast<short>((flags >> 2) & 1);
    vz::cutoffRate = static_cast<float>((flags >> 3) & 3) * 0.05f;
    vz::cutoffYear = (flags & 0x40) ? 1997 : -1;
    vz::altBanks[0] = s.vam;
    vz::allVam = 1;
    std::snprintf(vz::matlistCfg, sizeof vz::matlistCfg, "%s", "matlist.cfg");

    {
        vz::TitleFile titles("sec.ttl");
        char buf[vz::kTitleBuf];
        // Runs one past the count to try a number beyond the last title; the limit of 50 bounds
        // the work on long files.
        for (int n = 0; n <= titles.count() + 1 && n < 50; ++n) titles.getTitle(buf, n);
    }
    FILE* list = std::fopen("sectors.txt", "r");
    if (list) {
        vz::Chopper reader(list);
        vz::matlist(reader, s.table);
        std::fclose(list);
    }
    vz::altBanks[0] = nullptr;
    conCapture(nullptr);
    return 0;
}
