// Expressions evaluated for one alternative: names come from its scratch bank
// first, then from its bank, over the bank's range; the workspace and the
// bank slots are as they were once the scope ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "series/datecmds.h"
#include "series/atfuncs.h"
#include "series/rhs.h"
#include "series/tests/serieskit.h"
#include "vevozed/evalscope.h"
#include "vevozed/kmessage.h"

using namespace vz;

namespace {

std::vector<float> ramp(int n, float start, float step) {
    std::vector<float> v(MAXOBS, MISSING);
    for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = start + step * static_cast<float>(i);
    return v;
}

std::vector<float> evaluate(const std::string& expression, int& code) {
    Expr e(expression);
    std::vector<float> v(WORKLEN);
    char text[RHS_TEXTMIN];
    char* cur = text;
    code = rhs(v.data(), &e.src, cur, text + sizeof text);
    return v;
}

}  // namespace

TEST(EvalScope, ScratchBankFirstThenTheBankOverItsRange) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(1990, 1, 40);
    KBank* const workspace = wsbank;
    {
        KBank make("alt", "New", 1980, 12, 1, 1);
        ASSERT_TRUE(make.isopen());
        make.addser("x", ramp(12, 1, 1).data());
        make.addser("y", ramp(12, 100, 0).data());
    }
    KBank alt("alt", "Read", 1965, 200, 1, 1);
    ASSERT_TRUE(alt.isopen());
    KBank scratch("scr", "New", 1980, 12, 1, 1);
    scratch.addser("y", ramp(12, 5, 0).data());

    {
        EvalScope scope(&alt, nullptr);
        EXPECT_EQ(scope.observations(), 12);
        int code = 0;
        std::vector<float> v = evaluate("x*2+y\n", code);
        EXPECT_EQ(code, RHS_EOL) << cap.text();
        EXPECT_FLOAT_EQ(v[0], 102);
        EXPECT_FLOAT_EQ(v[11], 124);
    }
    {
        EvalScope scope(&alt, &scratch);
        int code = 0;
        std::vector<float> v = evaluate("x*2+y\n", code);
        EXPECT_EQ(code, RHS_EOL) << cap.text();
        EXPECT_FLOAT_EQ(v[0], 7);  // y of the scratch bank
        EXPECT_FLOAT_EQ(v[11], 29);
    }
    // Everything is back: the workspace, its range and the slots.
    EXPECT_EQ(wsbank, workspace);
    EXPECT_EQ(nobs, 40);
    EXPECT_EQ(wsbaseyear, 1990);
    EXPECT_EQ(banks[0], nullptr);
    EXPECT_EQ(banktype[0], ' ');
}

TEST(EvalScope, LshortBridgesInnerGapsByStraightLines) {
    TempFolder tmp;
    Captured cap;
    Workspace ws(1990, 1, 40);
    addatfunction("lshort", atlshort);
    {
        KBank make("alt", "New", 1980, 12, 1, 1);
        ASSERT_TRUE(make.isopen());
        // 0 0 | 2 m m 8 | m 10 | m m : the leading zeros and the open end stay.
        std::vector<float> g(MAXOBS, MISSING);
        const float vals[10] = {0, 0, 2, MISSING, MISSING, 8, MISSING, 10, MISSING, MISSING};
        for (int i = 0; i < 10; ++i) g[static_cast<size_t>(i)] = vals[i];
        make.addser("g", g.data());
    }
    KBank alt("alt", "Read", 1965, 200, 1, 1);
    ASSERT_TRUE(alt.isopen());
    EvalScope scope(&alt, nullptr);
    int code = 0;
    std::vector<float> v = evaluate("@lshort(g)\n", code);
    EXPECT_EQ(code, RHS_EOL) << cap.text();
    const float want[10] = {0, 0, 2, 4, 6, 8, 9, 10, MISSING, MISSING};
    for (int i = 0; i < 10; ++i) EXPECT_FLOAT_EQ(v[static_cast<size_t>(i)], want[i]) << i;
    code = 0;
    evaluate("@lshort(g, g)\n", code);
    EXPECT_EQ(code, -1);
}
