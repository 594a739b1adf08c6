// Time of writing a .wk1 worksheet of 2,000 table rows for 3 alternatives
// over 20 value columns through the worksheet writer's buffered stream: per
// table row a row-title label and 3 rows of 20 numbers, then the used range
// and EOF. Prints the time and the file's size; run by hand.
#include <chrono>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "vevozed/wk1sheet.h"

int main() {
    char folder[] = "/tmp/vevozed-wk1-bench-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) return 1;
    const int kRows = 2000, kAlts = 3, kColumns = 20, kRounds = 5;
    double best = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        {
            vz::Wk1Sheet w("tables", "");
            if (!w.isOpen()) return 1;
            w.writeColWidth(0, 32);
            for (int c = 1; c <= kColumns; ++c) w.writeColWidth(c, 7);
            int row = 0;
            for (int r = 0; r < kRows; ++r) {
                const std::string title = "Row " + std::to_string(r);
                w.writeLabel(row, 0, title.c_str(), '\'');
                for (int a = 0; a < kAlts; ++a, ++row)
                    for (int c = 0; c < kColumns; ++c)
                        w.writeNumber(row, c + 1, 100.0 + r * 0.5 + a + c * 0.25, 1);
            }
            w.writeRange(0, 0, row, kColumns);
        }
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds < best) best = seconds;
    }
    struct stat st {};
    stat("tables.wk1", &st);
    std::printf("wk1 writer: %d rows x %d alternatives x %d columns (%lld bytes): best of %d %.4f s\n", kRows, kAlts,
                kColumns, static_cast<long long>(st.st_size), kRounds, best);
    unlink("tables.wk1");
    if (chdir("/") == 0) rmdir(folder);
    return 0;
}
