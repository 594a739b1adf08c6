// The annotation commands read from a script, and the tables they fill drawn
// on the next graph only.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lang/cmdloop.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "graphs/tests/graphkit.h"

namespace {

// Runs the text as a script; returns the loop's status.
CmdStatus runscript(const std::string& text) {
    // The stream reads from this copy's own bytes, so t must live until closesource has run; both
    // end inside this function.
    std::string t = text;
    CmdSource src;
    src.fp = fmemopen(t.data(), t.size(), "r");
    boxinput = 'n';
    listmode = 'n';
    lastch = '\n';
    // A character or token pushed back by an earlier script would otherwise be read as the start
    // of this one.
    pushch = 0;
    tokenback = 0;
    addprintflag = 0;
    CmdStatus s = cmdloop(&src);
    closesource(&src);
    resetinput();
    return s;
}

// The blank between the second number and the text belongs to the text, hence " Peak". An arrow
// needs the ">": the trailing x of the last line gives arrow 0.
TEST(Annotations, TextKeepsItsLeadingBlankAndTheLineEnds) {
    RecordingHost h;
    GraphEnv env;
    resetoutput();
    EXPECT_EQ(runscript("anntext 0.5 0.1 Peak\nannline 0 1 1 0 >\nannline 0 0 1 1 x\n"), 0);
    ASSERT_EQ(nanntexts, 1);
    EXPECT_EQ(anntexts[0].text, " Peak");
    EXPECT_FLOAT_EQ(anntexts[0].x, 0.5f);
    EXPECT_FLOAT_EQ(anntexts[0].y, 0.1f);
    ASSERT_EQ(nannlines, 2);
    EXPECT_EQ(annlines[0].arrow, 1);
    EXPECT_FLOAT_EQ(annlines[0].y1, 1.0f);
    EXPECT_EQ(annlines[1].arrow, 0);
}

TEST(Annotations, FullTablesRefuseTheNext) {
    RecordingHost h;
    GraphEnv env;
    resetoutput();
    std::string lines;
    for (int i = 0; i < MAXANNLINES; ++i) lines += "annline 0 0 1 1\n";
    EXPECT_EQ(runscript(lines), 0);
    EXPECT_EQ(nannlines, MAXANNLINES);
    EXPECT_EQ(runscript("annline 0 1 0 1 >\n"), -1);
    EXPECT_EQ(h.text(), "\nToo many annotations.\n");
    EXPECT_EQ(nannlines, MAXANNLINES);

    std::string texts;
    // The index makes both the place and the text, so i = 3 gives "anntext 0.3 0.5 t3".
    for (int i = 0; i < MAXANNTEXTS; ++i) texts += "anntext 0." + std::to_string(i) + " 0.5 t" + std::to_string(i) + "\n";
    EXPECT_EQ(runscript(texts), 0);
    // The message of the refused line is still recorded and would spoil the exact comparison
    // below.
    h.lines().clear();
    EXPECT_EQ(runscript("anntext 0 0 eleventh\n"), -1);
    EXPECT_EQ(h.text(), "\nToo many annotations.\n");

    // The next graph draws the ten texts and empties both tables.
    GraphSpec g;
    g.series.push_back({"x", annualseries(1971, {1, 2, 3})});
    Drawn d = drawgraph(g);
    // The pattern takes in the leading blank and the closing quote, so a text must match whole.
    for (int i = 0; i < MAXANNTEXTS; ++i)
        EXPECT_NE(d.dump.find("\" t" + std::to_string(i) + "\"\n"), std::string::npos) << i;
    EXPECT_EQ(d.dump.find("eleventh"), std::string::npos);
    EXPECT_EQ(nanntexts, 0);
    EXPECT_EQ(nannlines, 0);
}

}  // namespace
