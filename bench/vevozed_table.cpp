// Time of a vevozed run that prints a stub of 2,000 data rows over 10 date
// columns for 3 alternatives whose banks hold 10,000 series each: every row is
// evaluated once per alternative (a name found by the bank's index, one read
// of its record) and printed as one block. Prints the time; run by hand.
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

int main() {
    char folder[] = "/tmp/vevozed-table-bench-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) return 1;
    const int kBanks = 3, kSeries = 10000, kObs = 40, kRows = 2000;
    std::vector<float> values(MAXOBS, 1.0f);
    std::string answers = std::to_string(kBanks) + "\n";
    for (int b = 0; b < kBanks; ++b) {
        std::string root = "run" + std::to_string(b);
        KBank bank(root.c_str(), "New", 1990, kObs, 1, 1);
        for (int s = 0; s < kSeries; ++s) {
            for (int i = 0; i < kObs; ++i) values[static_cast<size_t>(i)] = static_cast<float>(s + i * (b + 1));
            bank.addser(("s" + std::to_string(s)).c_str(), values.data(), 'n');
        }
        bank.writeindex();
        answers += "w\n" + root + "\n";
    }
    answers += "d\nt.stb\nout.txt\n";
    FILE* f = std::fopen("tables.in", "w");
    std::fputs(answers.c_str(), f);
    std::fclose(f);
    std::string stub = "\\dates 1990 1995 2000 2005 2010 2015 2020 2025 1990-2020 2000-2025\n&\n";
    for (int r = 0; r < kRows; ++r) {
        int s = (r * 7919) % kSeries;  // spread over the bank
        stub += "s" + std::to_string(s) + ";Row " + std::to_string(r) + "\n";
    }
    f = std::fopen("t.stb", "w");
    std::fputs(stub.c_str(), f);
    std::fclose(f);

    std::string sink;
    conCapture(&sink);
    char prog[] = "vevozed", in[] = "tables.in", quiet[] = "-s";
    char* argv[] = {prog, in, quiet, nullptr};
    char* envp[] = {nullptr};
    auto t0 = std::chrono::steady_clock::now();
    int rc = vz::runVevozed(3, argv, envp);
    auto t1 = std::chrono::steady_clock::now();
    conCapture(nullptr);
    std::printf("vevozed table of %d rows x 10 columns x %d alternatives, banks of %d series: %.1f ms (result %d)\n",
                kRows, kBanks, kSeries, std::chrono::duration<double, std::milli>(t1 - t0).count(), rc);
    std::string cmd = std::string("rm -rf '") + folder + "'";
    return std::system(cmd.c_str()) == 0 && rc == 0 ? 0 : 1;
}
