// The k.cfg processor: workspace, slot a, date ranges and workspace shape.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "series/datecmds.h"
#include "platform/fpu.h"
#include "series/kcfg.h"
#include "series/tests/serieskit.h"

namespace {
void writecfg(const std::string& bank, const std::string& limits, int base, int first, int n,
              const std::string& help = "x") {
    std::ofstream f("k.cfg");
    f << "Name of workspace; ws.bnk\nName of workspace index; ws.ind\n"
      << "Name of default bank; " << bank << "\nName of default bank index;\n"
      << "Path to help files; " << help << "\nReserved for future use; x\n"
      << "Default regression limits; " << limits << "\n"
      << "Default base year of workspace file; " << base << "\nFirst month covered; " << first << "\n"
      << "Default maximum number of observations per series in workspace; " << n << "\n"
      << "Add file to run at startup;\n";
}
}  // namespace

TEST(Kcfg, MakesTheWorkspaceAndAssignsTheDefaultBank) {
    TempFolder tmp;
    Captured cap;
    clearbankslots();
    {
        // A bank whose header gives base year 1985.
        KBank h("hist", "New", 1985, 50, 1, 0);
        h.settitle("History");
        h.setfreq(1);
        std::vector<float> v(50);
        for (int i = 0; i < 50; ++i) v[static_cast<size_t>(i)] = 1985.0f + static_cast<float>(i);
        h.addser("gdp", v.data());
    }
    writecfg("hist.bnk", "1990 2000 2010", 1990, 1, 40);
    fpclear();
    ASSERT_EQ(readcfg(0), 0);
    EXPECT_EQ(cap.text(), "History\n");
    ASSERT_NE(wsbank, nullptr);
    EXPECT_TRUE(wsbank->isopen());
    EXPECT_EQ(nobs, 40);
    EXPECT_TRUE(wsstart == KDate(1990, 1, 1, 13));
    EXPECT_EQ(banktype[0], 'w');
    EXPECT_EQ(nbanks, 1);
    EXPECT_EQ(bankaname, "hist");
    std::vector<float> got(MAXOBS, MISSING);
    ASSERT_EQ(banks[0]->getser("gdp", got.data(), -1), 0);
    for (int i = 0; i < 45; ++i) EXPECT_EQ(got[static_cast<size_t>(i)], 1990.0f + static_cast<float>(i)) << i;
    EXPECT_EQ(rdates[0], 1990.0f);
    EXPECT_EQ(rdates[1], 2000.0f);
    EXPECT_EQ(rdates[2], 2010.0f);
    EXPECT_EQ(tdates[1], 2010.0f);
    EXPECT_EQ(fdates[1], 2010.0f);
    EXPECT_EQ(fdatek[0].frequency, 1);

    // A second run replaces the workspace and slot a, and one date on line 7
    // gives middle = first + 20 and last = middle.
    writecfg("", "1980", 1970, 4, 1999);
    cap.clear();
    ASSERT_EQ(readcfg(0), 0);
    EXPECT_EQ(cap.text(), "");
    EXPECT_EQ(rdates[1], 2000.0f);
    EXPECT_EQ(rdates[2], 2000.0f);
    EXPECT_EQ(nobs, 1999);
    EXPECT_EQ(wsfirstmonth, 4);
    EXPECT_EQ(banktype[0], 'w');  // an empty line 3 leaves slot a as it is
    deleteallbanks();
}

TEST(Kcfg, LinuxPathsAreOneValue) {
    // The configuration dialog writes the help folder as a Linux path; bank
    // names may have folders too. None of them is a bad entry.
    TempFolder tmp;
    Captured cap;
    clearbankslots();
    std::filesystem::create_directory("banks");
    {
        KBank h("banks/hist", "New", 1990, 40, 1, 0);
        h.settitle("In a folder");
        h.setfreq(1);
    }
    const std::string abs = std::filesystem::current_path().string() + "/banks/hist.bnk";
    for (const std::string& bank : {std::string("banks/hist.bnk"), abs}) {
        writecfg(bank, "1990 2000 2010", 1990, 1, 40, "/usr/share/kuvo/help");
        cap.clear();
        fpclear();
        ASSERT_EQ(readcfg(0), 0) << bank;
        EXPECT_EQ(cap.text(), "In a folder\n") << bank;
        EXPECT_EQ(banktype[0], 'w') << bank;
        EXPECT_EQ(bankaname, bank.substr(0, bank.size() - 4)) << bank;
        EXPECT_EQ(rdates[2], 2010.0f) << bank;
        EXPECT_EQ(nobs, 40) << bank;
    }
    deleteallbanks();
}
