// Writes 2,000 series of 200 periods into a real LibreOffice through the xl
// command (xl write ... right, one series a row) and reads them back into new
// series (xl read ... right), then prints the calls made on the office and the
// time. A series should cost a couple of calls whatever its length: one block
// of values (plus its number format) going out, one block coming back.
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
#include "series/getseries.h"
#include "series/kbank.h"
#include "series/missing.h"
#include "series/workspace.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/xlcmd.h"
#include "spreadsheet/xlline.h"

int main() {
    constexpr int nseries = 2000, periods = 200, first = 1800;
    char dir[] = "/tmp/kuvo-xlwrite-XXXXXX";
    if (!intotempfolder(dir)) return 1;
    quiethost();

    annualworkspace(first, periods);
    if (!addrampseries(0, nseries - 1, periods)) return 1;
    const std::string range = " " + std::to_string(first) + " " + std::to_string(first + periods - 1);

    const auto t0 = BenchClock::now();
    if (xlLine("open") != 0 || xlLine("open wb") != 0) return 1;
    const auto t1 = BenchClock::now();
    const long c0 = theExcel.backend()->calls();
    for (int s = 0; s < nseries; ++s)
        if (xlLine("write A " + std::to_string(s + 1) + " right s" + std::to_string(s) + range) != 0) return 1;
    const auto t2 = BenchClock::now();
    const long c1 = theExcel.backend()->calls();
    for (int s = 0; s < nseries; ++s)
        if (xlLine("read A " + std::to_string(s + 1) + " right r" + std::to_string(s) + range) != 0) return 1;
    const auto t3 = BenchClock::now();
    const long c2 = theExcel.backend()->calls();

    long wrong = 0;
    std::vector<float> a(WORKLEN), b(WORKLEN);
    for (int s = 0; s < nseries; ++s) {
        getseries(("s" + std::to_string(s)).c_str(), a.data(), nullptr, nullptr, 0);
        getseries(("r" + std::to_string(s)).c_str(), b.data(), nullptr, nullptr, 0);
        for (int i = 0; i < periods; ++i)
            if (a[static_cast<size_t>(i)] != b[static_cast<size_t>(i)]) ++wrong;
    }
    std::printf("office start and new workbook: %.0f ms\n", millis(t0, t1));
    std::printf("xl write: %d series of %d periods: %ld calls (%.2f a series), %.0f ms (%.3f ms a series)\n", nseries,
                periods, c1 - c0, double(c1 - c0) / nseries, millis(t1, t2), millis(t1, t2) / nseries);
    std::printf("xl read:  %d series of %d periods: %ld calls (%.2f a series), %.0f ms (%.3f ms a series)\n", nseries,
                periods, c2 - c1, double(c2 - c1) / nseries, millis(t2, t3), millis(t2, t3) / nseries);
    std::printf("values read back wrong: %ld\n", wrong);
    xlLine("close");
    xlLine("exit");
    leavebenchfolder(dir, {"/ws.bnk", "/ws.ind"});
    return wrong == 0 ? 0 : 1;
}
