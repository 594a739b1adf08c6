// Shared by the benchmarks that fill the workspace: an annual workspace, a
// run of made-up series in it and the tidying up after them.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/host.h"
#include "series/kbank.h"
#include "series/missing.h"
#include "series/workspace.h"

// An annual workspace of `periods` observations from the year `first`.
inline void annualworkspace(int first, int periods) {
    wsbaseyear = first;
    wsfirstmonth = 1;
    nobs = periods;
    wsstart = KDate(static_cast<short>(first), static_cast<uchar>(1), 1, 13);
    wsbank = new KBank("ws", "New", first, periods, 1, 0);
    wsbank->setfreq(1);
}

// Adds the series s<from> to s<to>: series s, period i holds s + i/64, so
// that every value differs and none is missing. False if one is refused.
inline bool addrampseries(int from, int to, int periods) {
    std::vector<float> v(WORKLEN, MISSING);
    for (int s = from; s <= to; ++s) {
        for (int i = 0; i < periods; ++i)
            v[static_cast<size_t>(i)] = static_cast<float>(s) + static_cast<float>(i) / 64.0f;
        if (wsaddser(("s" + std::to_string(s)).c_str(), v.data()) < 0) return false;
    }
    return true;
}

// Drops the banks and the host, then removes the named files (each "/name")
// of the scratch folder dir and the folder, leaving nothing behind in /tmp.
inline void leavebenchfolder(const char* dir, std::initializer_list<const char*> files) {
    deleteallbanks();
    clearbankslots();
    setHost(nullptr);
    if (chdir("/") != 0) return;
    const std::string rm = std::string(dir);
    for (const char* name : files) std::remove((rm + name).c_str());
    rmdir(dir);
}
