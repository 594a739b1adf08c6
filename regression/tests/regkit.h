// Fixture of the regression tests: a workspace of annual series from 2000, a
// capturing host, and helpers that store, fetch and run commands.
#pragma once

#include <string>
#include <vector>

#include "command/datecmds.h"
#include "command/options.h"
#include "command/session.h"
#include "regression/chow.h"
#include "regression/regress.h"
#include "series/getseries.h"
#include "series/savefiles.h"
#include "series/tests/serieskit.h"

struct RegWorkspace {
    TempFolder tmp;
    Captured cap;
    Workspace ws;
    explicit RegWorkspace(int n = 20) : ws(2000, 1, n) {
        addprintflag = 0;
        normalityflag = 'n';
        predictflag = 'y';
        hlmode = 'n';
        zipflag = 'n';
        clearregresults(regresults);
        chowtable = ChowTable{};
        limits(2000, 2009, 2011);
    }
    static void limits(float a, float b, float c) {
        rdates[0] = a;
        rdates[1] = b;
        rdates[2] = c;
    }
    static void put(const std::string& name, const std::vector<double>& v) {
        std::vector<float> s(WORKLEN, MISSING);
        for (size_t i = 0; i < v.size(); ++i) s[i] = static_cast<float>(v[i]);
        wssetfreq(1);
        wsaddser(name.c_str(), s.data());
    }
    static std::vector<float> get(const std::string& name) {
        std::vector<float> s(WORKLEN);
        if (getseries(name.c_str(), s.data(), nullptr, nullptr, 0) != 0) s.clear();
        return s;
    }
    std::string run(const std::string& line, CmdStatus* status = nullptr) {
        cap.clear();
        CmdStatus s = runtoplevel(line);
        // A typed line that ran to its end reports CMD_ONE.
        if (status) *status = s == CMD_ONE ? CMD_OK : s;
        return cap.text();
    }
};

// The example data: x = 1..12, y a noisy line.
inline std::vector<double> exx() {
    std::vector<double> v;
    for (int i = 1; i <= 12; ++i) v.push_back(i);
    return v;
}
inline std::vector<double> exy() { return {3.25, 4.75, 7.5, 8.75, 11, 13.25, 14.75, 17.25, 19, 20.75, 23.5, 25}; }
