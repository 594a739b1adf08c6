// Time of a vevozed run that opens ten alternatives on banks of 10,000 series
// each (the dialogue, each bank's header and index read once, the titles).
// Prints the time; run by hand.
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
    char folder[] = "/tmp/vevozed-bench-XXXXXX";
    if (!mkdtemp(folder) || chdir(folder) != 0) return 1;
    const int kBanks = 10, kSeries = 10000, kObs = 40;
    std::vector<float> values(MAXOBS, 1.0f);
    std::string answers = std::to_string(kBanks) + "\n";
    for (int b = 0; b < kBanks; ++b) {
        std::string root = "run" + std::to_string(b);
        KBank bank(root.c_str(), "New", 1990, kObs, 1, 1);
        for (int s = 0; s < kSeries; ++s) bank.addser(("s" + std::to_string(s)).c_str(), values.data(), 'n');
        bank.writeindex();
        answers += "w\n" + root + "\n";
    }
    answers += "d\nt.stb\nout.txt\n";
    FILE* f = std::fopen("tables.in", "w");
    std::fputs(answers.c_str(), f);
    std::fclose(f);
    f = std::fopen("t.stb", "w");
    std::fputs("\n", f);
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
    std::printf("vevozed run over %d banks of %d series: %.1f ms (result %d)\n", kBanks, kSeries,
                std::chrono::duration<double, std::milli>(t1 - t0).count(), rc);
    std::string cmd = std::string("rm -rf '") + folder + "'";
    return std::system(cmd.c_str()) == 0 && rc == 0 ? 0 : 1;
}
