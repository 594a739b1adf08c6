// The default VAM file and the bank slots: a slot that no longer holds a VAM
// file is never taken for the default one, whoever reassigned it.
#include <gtest/gtest.h>

#include "command/handlers.h"
#include "matrix/vamrouter.h"
#include "matrix/tests/vamkit.h"
#include "matrix/vamfile.h"
#include "series/kcfg.h"

using namespace vamkit;

namespace {
std::string kcfg(const char* bank) {
    return std::string("Name of workspace; ws.bnk\nName of workspace index; ws.ind\nName of default bank; ") + bank +
           "\nName of default bank index;\nPath to help files; x\nReserved for future use; x\n"
           "Default regression limits; 1990 1994 1998\nDefault base year of workspace file; 1990\n"
           "First month covered; 1\nDefault maximum number of observations per series in workspace; 9\n"
           "Add file to run at startup;\n";
}
}  // namespace

TEST(VamSlots, KcfgThatReplacesSlotAResetsTheDefault) {
    TempFolder tmp;
    Captured cap;
    writetext("hist.vam", RawVam::build(1990, 1991, {{"gdp", 2, 1, 0, 'v'}}, 2, [](int, long) { return 1.0f; }));
    writetext("k.cfg", kcfg("hist.vam"));
    ASSERT_EQ(readcfg(0), 0);
    ASSERT_EQ(banktype[0], 'v');
    defvam = 0;
    // The same file again keeps the default.
    ASSERT_EQ(readcfg(0), 0);
    EXPECT_EQ(defvam, 0);
    EXPECT_NE(defaultvam(), nullptr);
    writetext("k.cfg", kcfg("nosuch.vam"));
    ASSERT_EQ(readcfg(0), 0);
    EXPECT_EQ(banktype[0], ' ');
    EXPECT_EQ(defvam, -1);
}

TEST(VamSlots, RouterChecksTheSlotType) {
    TempFolder tmp;
    Captured cap;
    CmdEntry e{"store", Match::Exact, 0, vamcmd};
    for (int slot : {3, 30}) {
        defvam = slot;
        cap.clear();
        EXPECT_EQ(vamcmd(nullptr, e), CMD_ERR);
        EXPECT_EQ(cap.text(),
                  "No default Vam file has been assigned.\n"
                  "Use vam command to assign a Vam file, then dvam to make it the default.\n");
        EXPECT_EQ(defvam, -1);
    }
    writetext("hist.vam", RawVam::build(1990, 1991, {{"gdp", 2, 1, 0, 'v'}}, 2, [](int, long) { return 1.0f; }));
    banks[2] = new VamFile("hist", 1);
    banktype[2] = 'v';
    nbanks = 1;
    defvam = 2;
    cap.clear();
    EXPECT_EQ(vamcmd(nullptr, e), CMD_OK);
    EXPECT_EQ(cap.text(), "No vector loaded, so none stored.\n");
    CmdEntry lint{"lint", Match::Exact, 0, vamcmd, 0, 0, 0, "Lintcmd"};
    cap.clear();
    // The typed word lint reaches its handler as Lintcmd: with no items it
    // has nothing to do.
    EXPECT_EQ(vamcmd(nullptr, lint), CMD_OK);
    EXPECT_EQ(cap.text(), "");
    CmdEntry odd{"nosuchword", Match::Exact, 0, vamcmd};
    cap.clear();
    EXPECT_EQ(vamcmd(nullptr, odd), CMD_OK);
    EXPECT_EQ(cap.text(), "Unrecognized command: nosuchword .\n");
}
