// Time of a vevozed run that lists every one of 500 sectors (\matlist 1-500)
// of three VAM runs holding a 500 x 500 matrix and two vectors of 500 over 30
// years: one read of the sector's row per period and run, the vectors read
// once a command, every title fetched by one seek. Prints the time; run by hand.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/vevozedkit.h"

namespace {

// The stub in main spells out 1-500 and 2019 as text, so a change to kSectors or kYears must be
// made there too.
constexpr int kSectors = 500, kYears = 30, kRuns = 3;

// Appends the low n bytes of v, lowest byte first whatever the host's order: 500 in two bytes
// becomes F4 01.
void put(std::string& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b += static_cast<char>((v >> (8 * i)) & 0xff);
}

bool writeVam(const std::string& file, float level) {
    // P is the length of the name text, each name with its closing zero: "q" takes 2 bytes, "fd"
    // and "AM" 3 each.
    const uint32_t n = 3, P = 2 + 3 + 3;
    // Floats in one year's block: 500 + 500 + 250,000 = 251,000.
    const uint32_t F = 2 * kSectors + kSectors * kSectors;
    std::string h;
    float first = 1990, last = 1990 + kYears - 1;
    uint32_t u;
    // The years go in as the bit patterns of floats, so they are copied to an integer, not
    // converted.
    std::memcpy(&u, &first, 4);
    put(h, u, 4);
    std::memcpy(&u, &last, 4);
    put(h, u, 4);
    put(h, F, 4);
    // Header length, where the first year's block begins: 104 + 73 * 3 + 8 = 331 bytes. The
    // appends below must add up to exactly this.
    put(h, 104 + 73 * n + P, 4);
    put(h, n, 2);
    put(h, P, 2);
    put(h, 0, 2);
    h.append(80, '\0');
    // Start of each name within the name text, then its end: 0, 2, 5, 8.
    put(h, 0, 2);
    put(h, 2, 2);
    put(h, 5, 2);
    put(h, 8, 2);
    put(h, kSectors, 4);
    put(h, kSectors, 4);
    put(h, kSectors * kSectors, 4);
    put(h, kSectors, 2);
    put(h, kSectors, 2);
    put(h, kSectors, 2);
    put(h, 1, 2);
    put(h, 1, 2);
    put(h, kSectors, 2);
    h.append(6, '\0');
    h += "vvm";
    h += std::string("q") + '\0' + "fd" + '\0' + "AM" + '\0';
    h.append(180, '\0');
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    std::fwrite(h.data(), 1, h.size(), f);
    std::vector<float> block(F);
    for (int t = 0; t < kYears; ++t) {
        for (int i = 0; i < kSectors; ++i) {
            block[static_cast<size_t>(i)] = level * (1.0f + 0.01f * static_cast<float>(t));
            block[static_cast<size_t>(kSectors + i)] = 0.3f * level;
        }
        // The matrix follows both vectors, row by row, so cell (i, j), counted from 0, sits at
        // 1000 + 500 * i + j.
        for (int i = 0; i < kSectors; ++i)
            for (int j = 0; j < kSectors; ++j)
                block[static_cast<size_t>(2 * kSectors + i * kSectors + j)] =
                    0.00005f * static_cast<float>((i * 31 + j * 17 + t) % 100);
        std::fwrite(block.data(), sizeof(float), block.size(), f);
    }
    return std::fclose(f) == 0;
}

}  // namespace

int main() {
    char folder[] = "/tmp/vevozed-matlist-bench-XXXXXX";
    // mkdtemp fills in the X's in place, hence the writable array; the relative file names below
    // depend on the chdir.
    if (!mkdtemp(folder) || chdir(folder) != 0) return 1;
    std::string choices;
    for (int r = 0; r < kRuns; ++r) {
        std::string root = "run" + std::to_string(r);
        if (!writeVam(root + ".vam", 100.0f * static_cast<float>(r + 1))) return 1;
        choices += "v\n" + root + "\n";
    }
    writeanswers(kRuns, choices);
    std::string titles;
    for (int i = 1; i <= kSectors; ++i) titles += std::to_string(i) + " \"Sector number " + std::to_string(i) + "\"\n";
    writebenchtext("sec.ttl", titles);
    writebenchtext(
        "matlist.cfg",
        "Sales identity; q = AM * q + fd\n\"sec.ttl\" \"sec.ttl\"\n\"Output\" \"Intermediate sales\" \"Final demand\"\n");
    writebenchtext("t.stb", "\\dates 1990 1995 2000 2005 2010 2015 2019 1990-2019\n\\cutoff 0.004\n\\matlist 1-500\n");

    int rc = 0;
    const double took = timevevozed(&rc);
    long lines = 0;
    if (FILE* f = std::fopen("out.txt", "r")) {
        for (int c = std::getc(f); c != EOF; c = std::getc(f)) lines += c == '\n';
        std::fclose(f);
    }
    std::printf("vevozed \\matlist of %d sectors, %d x %d matrix, %d years, %d runs: %.1f ms, %ld table lines (result %d)\n",
                kSectors, kSectors, kSectors, kYears, kRuns, took, lines, rc);
    // removefolder stands first so that the folder is cleared even when the run failed.
    return removefolder(folder) && rc == 0 ? 0 : 1;
}
