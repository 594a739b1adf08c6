// Fuzz target of vanteq's small input files, each in a whole generator run in
// a scratch folder beside a small history bank. The first byte picks the file,
// the rest of the input is its content:
//   0 build.cfg, with a master file of one equation
//   1 an @interp table file, with the usual build.cfg and a master file that
//     maps x through it
// Names the files give stay inside the scratch folder, and no file grows past
// a few megabytes (a write beyond fails, as on a full disk).
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "codegen/startup.h"
#include "fuzz/scratch.h"
#include "platform/console.h"
#include "platform/paths.h"

namespace {

const char kBuildCfg[] =
    "Name of workspace; ws.bnk\nName of workspace index; ws.ind\nName of default; hist.bnk\n"
    "Name of default index; hist.ind\nPath to files for inclusion; inc\nReserved for future use; none\n"
    "Default regression limits; 1980 1995 2005\nDefault base year of workspace file; 1970\n"
    "First month covered; 1\nDefault maximun number of observations per series in workspace; 40\n"
    "Do you wish to supply convergence test and subdivision manually?; n\n"
    "Is there a global declaration file \"global.inc\" to be included?; n\n";

void writeFile(const char* name, const void* data, size_t n) {
    FILE* f = fopen(name, "wb");
    if (!f) abort();
    if (n) fwrite(data, 1, n, f);
    fclose(f);
}

void writeText(const char* name, const std::string& text) { writeFile(name, text.data(), text.size()); }

const std::string& setUp() {
    static const std::string dir = [] {
        std::string d = scratchdir("vanteq-files");
        if (chdir(d.c_str()) != 0) abort();
        confinepaths(true);
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim{8 << 20, 8 << 20};
        setrlimit(RLIMIT_FSIZE, &lim);
        // hist.bnk with x and z, 30 annual observations from 1970.
        unsigned char bnk[86 + 2 * (1 + 4 * 30)] = {0xb2, 0x07, 1, 0, 30, 0};
        size_t at = 86;
        for (int s = 0; s < 2; ++s) {
            bnk[at++] = 1;
            for (int i = 0; i < 30; ++i) {
                float v = static_cast<float>(s * 10 + i + 1);
                unsigned char b[4];
                __builtin_memcpy(b, &v, 4);
                for (unsigned char c : b) bnk[at++] = c;
            }
        }
        writeFile("hist.bnk", bnk, sizeof bnk);
        const unsigned char ind[] = {2, 0, 0, 0, 2, 0, 4, 0, 'x', 0, 'z', 0};
        writeFile("hist.ind", ind, sizeof ind);
        conForceNonInteractive(true);
        return d;
    }();
    return dir;
}

// Empties the scratch folder but for the history bank.
void tidy(const std::string& dir) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string n = e.path().filename().string();
        if (n == "hist.bnk" || n == "hist.ind") continue;
        std::filesystem::remove_all(e.path(), ec);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The fuzzer's own folder, where it finds its corpus, before the set-up
    // moves into the scratch folder.
    static const std::string home = std::filesystem::current_path().string();
    struct BackHome {
        ~BackHome() {
            if (chdir(home.c_str()) != 0) abort();
        }
    } back;
    const std::string& dir = setUp();
    if (size < 1 || size > 8192) return 0;
    if (chdir(dir.c_str()) != 0) abort();
    if (data[0] % 2 == 0) {
        writeFile("build.cfg", data + 1, size - 1);
        writeText("m.mod", "f y = x + z\nend\n");
    } else {
        writeText("build.cfg", kBuildCfg);
        writeFile("table.txt", data + 1, size - 1);
        writeText("m.mod", "f t = @interp(table.txt, x)\nf u = @interp(table.txt, x * 1e37)\nend\n");
    }
    writeFile("in.txt", "", 0);
    static std::string sink;
    sink.clear();
    FILE* in = fopen("in.txt", "r");
    conCapture(&sink);
    conSetInput(in);
    vq::runVanteq({"m.mod"});
    conCapture(nullptr);
    conSetInput(nullptr);
    if (in) fclose(in);
    tidy(dir);
    return 0;
}
