// Time of a vevozed run that sorts 5,000 data rows of 2 alternatives whose
// banks hold 10,000 series each (\startsort, the rows, \endsort, \printsort),
// beside the same rows printed in stub order: the difference is the cost of
// collecting the keys, sorting them and reading each line again. Prints the
// times; run by hand.
#include <cstdio>
#include <string>
#include <unistd.h>

#include "bench/vevozedkit.h"

namespace {

double runStub(const std::string& stub, int* rc) {
    writebenchtext("t.stb", stub);
    return timevevozed(rc);
}

}  // namespace

int main() {
    char folder[] = "/tmp/vevozed-sort-bench-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) return 1;
    const int kBanks = 2, kSeries = 10000, kObs = 40, kRows = 5000;
    writebanks(kBanks, kSeries, kObs, [](int b, int s, float* values) {
        // Keys in no order: a scrambled level per series.
        float level = static_cast<float>((s * 7877) % 10007);
        for (int i = 0; i < kObs; ++i) values[i] = level + static_cast<float>(i * (b + 1));
    });
    const std::string rows = spreadrows(kRows, kSeries);
    const std::string head = "\\dates 1990 2000 2010 1990-2010\n&\n";
    int rcPlain = 0, rcSorted = 0;
    double plain = runStub(head + rows, &rcPlain);
    double sorted = runStub(
        head + "\\startsort 2000 " + std::to_string(kRows) + "\n" + rows + "\\endsort\n\\printsort a\n", &rcSorted);
    std::printf("vevozed %d rows x %d alternatives, banks of %d series: in stub order %.1f ms, sorted %.1f ms "
                "(results %d %d)\n",
                kRows, kBanks, kSeries, plain, sorted, rcPlain, rcSorted);
    return removefolder(folder) && rcPlain == 0 && rcSorted == 0 ? 0 : 1;
}
