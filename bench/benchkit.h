// Shared by the benchmarks that fill the workspace: an annual workspace and
// a run of made-up series in it.
#pragma once

#include <string>
#include <vector>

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
