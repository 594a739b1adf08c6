// Shared by the benchmarks that run engine commands without a window: a
// silent host, a scratch folder to work in, their clock and the best of three
// timed runs of a matrix command over a text file.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>

#include "lang/cmdstatus.h"
#include "series/datecmds.h"
#include "lang/tokens.h"
#include "platform/host.h"

using BenchClock = std::chrono::steady_clock;
inline double seconds(BenchClock::time_point a, BenchClock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}
inline double millis(BenchClock::time_point a, BenchClock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// A host that echoes nothing, so that the figures are the only output and the
// console's cost stays out of them. It lives as long as the program.
inline void quiethost() {
    static HeadlessHost quiet;
    quiet.setEcho(false);
    setHost(&quiet);
}

// Makes the folder named by the mkdtemp template `tmpl` and works in it; false
// when either fails.
inline bool intotempfolder(char* tmpl) { return mkdtemp(tmpl) && chdir(tmpl) == 0; }

// The best of three runs of cmd(src), a matrix command reading the rest of
// its text from `file` over the dates first to last, in seconds. With
// `skipword` the command word heading the file is read first, as the command
// loop would. Negative when the file will not open or the command fails (that
// said on stderr as "<name> failed").
template <class Cmd>
double bestofthree(const char* file, const char* name, int first, int last, bool skipword, Cmd cmd) {
    double best = 1e30;
    for (int r = 0; r < 3; ++r) {
        FILE* fp = std::fopen(file, "rb");
        if (!fp) return -1;
        resetinput();
        boxinput = 'n';
        if (skipword) {
            char tok[80];
            if (gettoken(tok, fp, 0, 78) != TK_WORD) {
                std::fclose(fp);
                return -1;
            }
        }
        CmdSource src;
        src.fp = fp;
        setfdate(0, static_cast<float>(first));
        setfdate(1, static_cast<float>(last));
        auto a = BenchClock::now();
        const int status = cmd(&src);
        auto b = BenchClock::now();
        std::fclose(fp);
        if (status != 0) {
            std::fprintf(stderr, "%s failed\n", name);
            return -1;
        }
        best = std::min(best, seconds(a, b));
    }
    return best;
}
