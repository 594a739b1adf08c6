// Shared by the fuzz targets of vanteq's runs: the usual build.cfg and a small
// history bank (hist.bnk with x and z, 30 annual observations from 1970)
// written into the working folder, and a run on a master file.
#pragma once

#include <cstdio>
#include <string>

#include "codegen/startup.h"
#include "platform/console.h"

inline void vqwritefile(const char* name, const void* data, size_t n) {
    FILE* f = std::fopen(name, "wb");
    if (!f) return;
    if (n) std::fwrite(data, 1, n, f);
    std::fclose(f);
}

constexpr char kVqBuildCfg[] =
    "Name of workspace; ws.bnk\nName of workspace index; ws.ind\nName of default; hist.bnk\n"
    "Name of default index; hist.ind\nPath to files for inclusion; inc\nReserved for future use; none\n"
    "Default regression limits; 1980 1995 2005\nDefault base year of workspace file; 1970\n"
    "First month covered; 1\nDefault maximun number of observations per series in workspace; 40\n"
    "Do you wish to supply convergence test and subdivision manually?; n\n"
    "Is there a global declaration file \"global.inc\" to be included?; n\n";

inline void vqwritebuildcfg() { vqwritefile("build.cfg", kVqBuildCfg, sizeof kVqBuildCfg - 1); }

inline void vqwritehistbank() {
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
    vqwritefile("hist.bnk", bnk, sizeof bnk);
    const unsigned char ind[] = {2, 0, 0, 0, 2, 0, 4, 0, 'x', 0, 'z', 0};
    vqwritefile("hist.ind", ind, sizeof ind);
}

// A generator run on m.mod with empty keyboard input, its console output
// kept and dropped.
inline void vqrunmaster() {
    vqwritefile("in.txt", "", 0);
    static std::string sink;
    sink.clear();
    FILE* in = std::fopen("in.txt", "r");
    conCapture(&sink);
    conSetInput(in);
    vq::runVanteq({"m.mod"});
    conCapture(nullptr);
    conSetInput(nullptr);
    if (in) std::fclose(in);
}
