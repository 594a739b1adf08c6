// Fixture of the @-function tests: a workspace, series put into it with a
// frequency, and one expression evaluated from text with its printed output.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "series/datecmds.h"
#include "lang/options.h"
#include "series/getseries.h"
#include "series/missing.h"
#include "series/random.h"
#include "series/rhs.h"
#include "series/tests/serieskit.h"
#include "series/workspace.h"

struct AtEval {
    int code = 0;
    std::vector<float> v;
    std::string text;  // the expression text the evaluator wrote
    std::string out;   // what was printed, CR removed
    int freq = 0;
};

struct AtFixture {
    TempFolder tmp;
    Captured cap;
    Workspace ws;
    explicit AtFixture(int n = 16, int base = 1990) : ws(base, 1, n) {
        setfdate(0, -1);
        setfdate(1, -1);
        resetrandom();
        // No arithmetic flag pending, as the command loop hands a command none.
        fpclear();
    }
    // values from index 0, the rest of the workspace missing.
    void put(const char* name, int freq, const std::vector<float>& values) {
        std::vector<float> a(WORKLEN, MISSING);
        std::copy(values.begin(), values.end(), a.begin());
        wssetfreq(freq);
        wsaddser(name, a.data());
    }
    AtEval eval(const std::string& expr) {
        std::string text = expr + "\n";
        FILE* fp = fmemopen(text.data(), text.size(), "r");
        CmdSource src;
        src.fp = fp;
        boxinput = 'n';
        listmode = 'n';
        lastch = '\n';
        pushch = 0;
        tokenback = 0;
        addprintflag = 0;
        cap.clear();
        AtEval r;
        r.v.assign(WORKLEN, 0.0f);
        char buf[512];
        char* cur = buf;
        buf[0] = 0;
        r.code = rhs(r.v.data(), &src, cur, buf + sizeof buf);
        r.v.resize(static_cast<size_t>(nobs));
        r.text = buf;
        r.freq = curfreq;
        for (char c : cap.text())
            if (c != '\r') r.out += c;
        std::fclose(fp);
        return r;
    }
    // A stored workspace series as the evaluator reads it.
    std::vector<float> series(const char* name) {
        std::vector<float> a(WORKLEN, 0.0f);
        if (getseries(name, a.data(), nullptr, nullptr, 0) != 0) return {};
        a.resize(static_cast<size_t>(nobs));
        return a;
    }
};

// Every value of want within a relative tol of got, a missing value in want
// asking for a missing value in got.
inline void expectseries(const std::vector<float>& got, const std::vector<float>& want, const std::string& what,
                         double tol = 1e-5) {
    ASSERT_GE(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); ++i) {
        if (ismissing(want[i]))
            EXPECT_TRUE(ismissing(got[i])) << what << " at " << i << ": " << got[i];
        else
            EXPECT_NEAR(got[i], want[i], tol * std::max(1.0, std::fabs(static_cast<double>(want[i]))))
                << what << " at " << i;
    }
}
