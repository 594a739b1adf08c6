// Time of a vevozed run that sorts 5,000 data rows of 2 alternatives whose
// banks hold 10,000 series each (\startsort, the rows, \endsort, \printsort),
// beside the same rows printed in stub order: the difference is the cost of
// collecting the keys, sorting them and reading each line again. Prints the
// times; run by hand.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/console.h"
#include "series/kbank.h"
#include "series/missing.h"
#include "vevozed/startup.h"

namespace {

double runStub(const std::string& stub, int* rc) {
    FILE* f = std::fopen("t.stb", "w");
    std::fputs(stub.c_str(), f);
    std::fclose(f);
    std::string sink;
    conCapture(&sink);
    char prog[] = "vevozed", in[] = "tables.in", quiet[] = "-s";
    char* argv[] = {prog, in, quiet, nullptr};
    char* envp[] = {nullptr};
    auto t0 = std::chrono::steady_clock::now();
    *rc = vz::runVevozed(3, argv, envp);
    auto t1 = std::chrono::steady_clock::now();
    conCapture(nullptr);
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

}  // namespace

int main() {
    char folder[] = "/tmp/vevozed-sort-bench-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) return 1;
    const int kBanks = 2, kSeries = 10000, kObs = 40, kRows = 5000;
    std::vector<float> values(MAXOBS, 1.0f);
    std::string answers = std::to_string(kBanks) + "\n";
    for (int b = 0; b < kBanks; ++b) {
        std::string root = "run" + std::to_string(b);
        KBank bank(root.c_str(), "New", 1990, kObs, 1, 1);
        for (int s = 0; s < kSeries; ++s) {
            // Keys in no order: a scrambled level per series.
            float level = static_cast<float>((s * 7877) % 10007);
            for (int i = 0; i < kObs; ++i) values[static_cast<size_t>(i)] = level + static_cast<float>(i * (b + 1));
            bank.addser(("s" + std::to_string(s)).c_str(), values.data(), 'n');
        }
        bank.writeindex();
        answers += "w\n" + root + "\n";
    }
    answers += "d\nt.stb\nout.txt\n";
    FILE* f = std::fopen("tables.in", "w");
    std::fputs(answers.c_str(), f);
    std::fclose(f);
    std::string rows;
    for (int r = 0; r < kRows; ++r) {
        int s = (r * 7919) % kSeries;
        rows += "s" + std::to_string(s) + ";Row " + std::to_string(r) + "\n";
    }
    const std::string head = "\\dates 1990 2000 2010 1990-2010\n&\n";
    int rcPlain = 0, rcSorted = 0;
    double plain = runStub(head + rows, &rcPlain);
    double sorted =
        runStub(head + "\\startsort 2000 " + std::to_string(kRows) + "\n" + rows + "\\endsort\n\\printsort a\n", &rcSorted);
    std::printf("vevozed %d rows x %d alternatives, banks of %d series: in stub order %.1f ms, sorted %.1f ms "
                "(results %d %d)\n",
                kRows, kBanks, kSeries, plain, sorted, rcPlain, rcSorted);
    std::string cmd = std::string("rm -rf '") + folder + "'";
    return std::system(cmd.c_str()) == 0 && rcPlain == 0 && rcSorted == 0 ? 0 : 1;
}
