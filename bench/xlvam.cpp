// Writes a VAM vector of 400 sectors over 200 years into a real LibreOffice
// with xl vecwrite (years right across, sectors in rows 1 to 400: one run of
// rows, so one block), reads it back with xl vecread, and prints the calls
// made on the office and the time of each. The write should cost a handful of
// calls whatever the size; the read costs one run of cells a sector.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/benchkit.h"
#include "bench/cmdkit.h"
#include "lang/cmdtable.h"
#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "matrix/vamfile.h"
#include "series/kbank.h"
#include "series/workspace.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/xlcmd.h"
#include "spreadsheet/xlline.h"

namespace {

float valueOf(int year, int sector) { return static_cast<float>(sector) + static_cast<float>(year) / 256.0f; }

}  // namespace

int main() {
    constexpr int sectors = 400, years = 200, first = 1800, last = first + years - 1;
    char dir[] = "/tmp/kuvo-xlvam-XXXXXX";
    if (!intotempfolder(dir)) return 1;
    quiethost();

    annualworkspace(first, years);

    FILE* f = std::fopen("bench.cfg", "w");
    if (!f) return 1;
    std::fprintf(f, "%d %d\nbig %d 1 0 sec.ttl\n", first, last, sectors);
    std::fclose(f);
    { VamFile created("bench", "bench.cfg"); }
    auto* vam = new VamFile("bench", 1);
    if (!vam->isopen()) return 1;
    const int slot = 'v' - 'a';
    banks[slot] = vam;
    banktype[slot] = 'v';
    if (vam->loadcmd("big", 'x', 0) != 0 || !vam->loadeddata()) return 1;
    float* data = vam->loadeddata();
    for (int t = 0; t < years; ++t)
        for (int s = 1; s <= sectors; ++s)
            data[static_cast<size_t>(t) * sectors + static_cast<size_t>(s - 1)] = valueOf(t, s);
    if (vam->store() != 0) return 1;

    const std::string range = " " + std::to_string(first) + " " + std::to_string(last);
    const auto t0 = BenchClock::now();
    if (xlLine("open") != 0 || xlLine("open wb") != 0) return 1;
    const auto t1 = BenchClock::now();
    const long c0 = theExcel.backend()->calls();
    if (xlLine("vecwrite v.big v(1-400) c(1) r(1-400) right" + range) != 0) return 1;
    const auto t2 = BenchClock::now();
    const long c1 = theExcel.backend()->calls();
    // Clear the vector so that the read has to bring every value back.
    if (vam->loadcmd("big", 'x', 0) != 0) return 1;
    data = vam->loadeddata();
    for (size_t i = 0; i < static_cast<size_t>(years) * sectors; ++i) data[i] = 0.0f;
    if (vam->store() != 0) return 1;
    const auto t3 = BenchClock::now();
    const long c2 = theExcel.backend()->calls();
    if (xlLine("vecread c(1) r(1-400) right v.big v(1-400)" + range) != 0) return 1;
    const auto t4 = BenchClock::now();
    const long c3 = theExcel.backend()->calls();

    long wrong = 0;
    if (vam->loadcmd("big", 'x', 0) != 0) return 1;
    data = vam->loadeddata();
    for (int t = 0; t < years; ++t)
        for (int s = 1; s <= sectors; ++s)
            if (data[static_cast<size_t>(t) * sectors + static_cast<size_t>(s - 1)] != valueOf(t, s)) ++wrong;

    std::printf("office start and new workbook: %.0f ms\n", millis(t0, t1));
    std::printf("xl vecwrite: %d sectors x %d years right, one run of rows: %ld calls, %.0f ms\n", sectors, years,
                c1 - c0, millis(t1, t2));
    std::printf("xl vecread:  %d sectors x %d years right: %ld calls (%.2f a sector), %.0f ms\n", sectors, years,
                c3 - c2, double(c3 - c2) / sectors, millis(t3, t4));
    std::printf("values read back wrong: %ld\n", wrong);
    xlLine("exit");
    leavebenchfolder(dir, {"/ws.bnk", "/ws.ind", "/bench.vam", "/bench.cfg", "/bench.glb", "/bench.rsz"});
    return wrong == 0 ? 0 : 1;
}
