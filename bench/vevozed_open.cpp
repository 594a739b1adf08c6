// Time of a vevozed run that opens ten alternatives on banks of 10,000 series
// each (the dialogue, each bank's header and index read once, the titles).
// Prints the time; run by hand.
#include <cstdio>
#include <unistd.h>

#include "bench/vevozedkit.h"

int main() {
    char folder[] = "/tmp/vevozed-bench-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) return 1;
    const int kBanks = 10, kSeries = 10000, kObs = 40;
    // Every series holds the same ones: the run reads headers and indexes, not values.
    writebanks(kBanks, kSeries, kObs, [](int, int, float*) {});
    writebenchtext("t.stb", "\n");

    int rc = 0;
    const double took = timevevozed(&rc);
    std::printf("vevozed run over %d banks of %d series: %.1f ms (result %d)\n", kBanks, kSeries, took, rc);
    return removefolder(folder) && rc == 0 ? 0 : 1;
}
