// Fuzz target of the expression evaluator: the input is evaluated as
// expression text (over as many lines as it runs) against a small workspace
// holding annual and quarterly series.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "series/datecmds.h"
#include "lang/tokens.h"
#include "fuzz/scratch.h"
#include "platform/host.h"
#include "series/kbank.h"
#include "series/rhs.h"
#include "series/workspace.h"

namespace {
struct Setup {
    HeadlessHost quiet;
    Setup() {
        quiet.setEcho(false);
        quiet.setAnswer(HeadlessHost::Answer::Ok);
        setHost(&quiet);
        std::string dir = scratchdir("expr");
        wsbaseyear = 1990;
        wsfirstmonth = 1;
        nobs = 12;
        wsstart = KDate(1990, 1, 1, 13);
        wsbank = new KBank((dir + "/ws").c_str(), "New", 1990, 12, 1, 1);
        std::vector<float> v(MAXOBS);
        for (int i = 0; i < 12; ++i) v[i] = static_cast<float>(i) - 3.5f;
        v[5] = -0.000001f;
        wsbank->setfreq(1);
        wsbank->addser("a", v.data());
        wsbank->addser("b", v.data());
        wsbank->setfreq(4);
        wsbank->addser("q", v.data());
        setfdate(0, 1991);
        setfdate(1, 1999);
        rdates[0] = 1990;
        rdates[1] = 1995;
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    if (size > 4096) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    FILE* fp = fmemopen(text.empty() ? nullptr : text.data(), text.size(), "r");
    if (!fp) fp = std::tmpfile();
    resetinput();
    boxinput = 'n';
    addprintflag = 0;
    // %-items are the macro expander's business, fuzzed on their own.
    macromode = 0;
    lastch = '\n';
    CmdSource src;
    src.fp = fp;
    std::vector<float> out(WORKLEN);
    char label[300];
    char* cur = label;
    rhs(out.data(), &src, cur, label + sizeof label);
    std::fclose(fp);
    resetinput();
    return 0;
}
