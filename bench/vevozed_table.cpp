// Time of a vevozed run that prints a stub of 2,000 data rows over 10 date
// columns for 3 alternatives whose banks hold 10,000 series each: every row is
// evaluated once per alternative (a name found by the bank's index, one read
// of its record) and printed as one block. Prints the time; run by hand.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "bench/vevozedkit.h"

int main() {
    char folder[] = "/tmp/vevozed-table-bench-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) return 1;
    const int kBanks = 3, kSeries = 10000, kObs = 40, kRows = 2000;
    writebanks(kBanks, kSeries, kObs, [](int b, int s, float* values) {
        for (int i = 0; i < kObs; ++i) values[i] = static_cast<float>(s + i * (b + 1));
    });
    writebenchtext("t.stb", "\\dates 1990 1995 2000 2005 2010 2015 2020 2025 1990-2020 2000-2025\n&\n" +
                                spreadrows(kRows, kSeries));

    int rc = 0;
    const double took = timevevozed(&rc);
    std::printf("vevozed table of %d rows x 10 columns x %d alternatives, banks of %d series: %.1f ms (result %d)\n",
                kRows, kBanks, kSeries, took, rc);
    return removefolder(folder) && rc == 0 ? 0 : 1;
}
