// The look command's letter checks, the stub file's name, what a stub line
// asks for, and the action on a chosen line with its print and graph dates.
#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/session.h"
#include "graphs/lookcmd.h"
#include "series/tests/serieskit.h"

namespace {
bool has(const std::string& text, const std::string& line) { return text.find(line) != std::string::npos; }

void makebank(const char* root) {
    KBank h(root, "New", 1990, 40, 1, 0);
    h.setfreq(1);
    std::vector<float> v(40, 7.0f);
    h.addser("gdp", v.data());
}
}  // namespace

TEST(Look, StubFileIsTheBankFileWithItsLastExtensionReplaced) {
    const struct {
        const char* bank;
        const char* stub;
    } cases[] = {
        {"c:\\banks\\us.bnk", "c:\\banks\\us.stb"},
        {"..\\us.bnk", "..\\us.stb"},
        {"./us.bnk", "./us.stb"},
        // A point in a folder name is not the extension.
        {"/my.data/x.bnk", "/my.data/x.stb"},
        {"/data/Model.BNK", "/data/Model.stb"},
        {"kb", "kb.stb"},
        {"hist.vam.bak", "hist.stb"},
    };
    for (const auto& c : cases) EXPECT_EQ(stubname(c.bank), c.stub) << c.bank;
}

TEST(Look, StubLineGivesTitleAndName) {
    const struct {
        const char* line;
        const char* title;
        const char* name;
    } cases[] = {
        {"   gdp ; Gross output", "   gdp ; Gross output", "gdp"},
        {"gdp", "gdp", "gdp"},
        {"gdp;x # note  \t", "gdp;x", "gdp"},
        {"\tpop\t; people  ", "\tpop\t; people", "pop"},
        {"   ", "", ""},
        {"1990 data", "1990 data", ""},
        {"# a comment", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const StubLine s = parsestubline(c.line);
        EXPECT_EQ(s.title, c.title) << c.line;
        EXPECT_EQ(s.name, c.name) << c.line;
    }
    // The title keeps 89 characters; a ';' past the 80th character of the
    // name's part is not looked for.
    const std::string longline = "x" + std::string(100, 'a') + ";b";
    const StubLine s = parsestubline(longline);
    EXPECT_EQ(s.title.size(), 89u);
    EXPECT_EQ(s.name, longline);
    EXPECT_EQ(parsestubline("gdp" + std::string(70, ' ') + ";t").name, "gdp");
}

TEST(Look, LetterChecks) {
    TempFolder tmp;
    Captured cap;
    Workspace ws;
    auto run = [&](const char* line) {
        cap.clear();
        const CmdStatus s = runtoplevel(line);
        return std::make_pair(s, cap.text());
    };
    EXPECT_EQ(run("look"), std::make_pair(int{CMD_ERR}, std::string(" No bank found to examine.  Assign a bank first!\n")));
    makebank("kb");
    runtoplevel("bank kb b");
    runtoplevel("bank kb d");
    EXPECT_EQ(run("look W"), std::make_pair(int{CMD_ERR}, std::string("No bank is assigned at position W\n"
                                                                 " No bank found to examine.  Assign a bank first!\n")));
    EXPECT_EQ(run("look c"), std::make_pair(int{CMD_ERR}, std::string("No bank is assigned at position c\n"
                                                                 " No bank found to examine.  Assign a bank first!\n")));
    EXPECT_EQ(run("look w"),
              std::make_pair(int{CMD_ERR}, std::string("The workspace bank currently cannot be viewed with the look command.\n")));
    EXPECT_EQ(run("look bd"), std::make_pair(int{CMD_ERR}, std::string("Use one letter to represent the bank.\n")));
    // Without a window the checked letter goes no further.
    EXPECT_EQ(run("l b"), std::make_pair(int{CMD_ERR}, std::string("Error:  the look command needs the window.\n")));

    char asked = 0;
    lookhook = [&](char letter) {
        asked = letter;
        return CMD_OK;
    };
    EXPECT_EQ(run("loo").first, CMD_ONE);
    EXPECT_EQ(asked, 'd');
    EXPECT_EQ(lookbank, 'd');
    EXPECT_EQ(bankaname, "kb.bnk");
    EXPECT_EQ(run("look b").first, CMD_ONE);
    EXPECT_EQ(asked, 'b');
    lookhook = nullptr;
}

TEST(Look, StubLinePrintsAndDrawsWithDatesRestored) {
    TempFolder tmp;
    Captured cap;
    Workspace ws;
    runtoplevel("fdates 1990.1 1991.4");
    runtoplevel("f q = 5");
    runtoplevel("tdates 1990 1994");
    runtoplevel("gdates 1990 1992 1994");
    const float t0 = tdates[0], t1 = tdates[1], g0 = gdates[0], g1 = gdates[1], g2 = gdates[2];
    cap.clear();
    lookbank = 'w';
    EXPECT_EQ(lookstubline("   q ; quarterly  # five"), CMD_OK);
    const std::string out = cap.text();
    EXPECT_TRUE(has(out, "   q ; quarterly  # five\n")) << out;
    EXPECT_TRUE(has(out, "\nw.q\n")) << out;
    // The annual print dates became 1990.1 to 1994.4 for the series.
    EXPECT_TRUE(has(out, "  1990.1   5.000000   5.000000   5.000000   5.000000\n")) << out;
    EXPECT_TRUE(has(out, "  1994.1 ")) << out;
    EXPECT_FALSE(has(out, "  1995.1 ")) << out;
    EXPECT_EQ(titlebuf, "   q ; quarterly");
    EXPECT_EQ(tdates[0], t0);
    EXPECT_EQ(tdates[1], t1);
    EXPECT_EQ(gdates[0], g0);
    EXPECT_EQ(gdates[1], g1);
    EXPECT_EQ(gdates[2], g2);

    // A line naming no series of the bank: the error, the dates untouched.
    cap.clear();
    EXPECT_EQ(lookstubline("nosuch ; x"), CMD_ERR);
    EXPECT_EQ(cap.text(), "nosuch ; x\nError:  cannot find series \"w.nosuch\" in Look.\n");
    // A line of blanks, or one that begins with a digit, prints itself alone.
    cap.clear();
    EXPECT_EQ(lookstubline("1990 note"), CMD_OK);
    EXPECT_EQ(cap.text(), "1990 note\n");
    EXPECT_EQ(tdates[0], t0);
}
