// The data-entry commands driven from text: what they store and the status
// they give back, above all when the data lines stop early.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lang/cmdtable.h"
#include "series/dataentry.h"
#include "series/tests/atexpr.h"

namespace {
struct Entry : AtFixture {
    Entry() : AtFixture(12, 1990) {}
    // Runs handler on the rest of a command line (and the lines after it).
    int run(CmdHandler handler, const std::string& text) {
        std::string t = text;
        FILE* fp = fmemopen(t.data(), t.size(), "r");
        CmdSource src;
        src.fp = fp;
        boxinput = 'n';
        listmode = 'n';
        lastch = '\n';
        pushch = 0;
        tokenback = 0;
        addprintflag = 1;
        cap.clear();
        const CmdEntry e{"x", Match::Exact, 0, handler};
        const int r = handler(&src, e);
        std::fclose(fp);
        return r;
    }
};
}  // namespace

TEST(DataEntry, UpdateKeepsWhatWasReadAndReportsTheStop) {
    Entry f;
    f.put("x", 1, {1, 2, 3, 4});
    struct Case {
        const char* text;
        int status;
        float second;  // value at 1991 afterwards
        bool inputfailed;  // the reader stopped on an error of its own
    } cases[] = {
        {"x 1991 20 30;\n", 0, 20, false},
        {"x 1991 21 junk 5\n", -1, 21, false},
        // An Escape byte in the line is not read as a cancel: the reader
        // stops there on an error, which fails the command, and what was
        // read before it is not stored.
        {"x 1991 22 \x1b 9\n", -1, 21, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(f.run(updatecmd, c.text), c.status) << c.text;
        EXPECT_EQ(takeinputfailure(), c.inputfailed) << c.text;
        const auto x = f.series("x");
        EXPECT_EQ(x[1], c.second) << c.text;
        EXPECT_EQ(x[3], 4.0f) << c.text;
    }
    EXPECT_EQ(f.run(updatecmd, "nosuch 1990 1;\n"), -1);
}

TEST(DataEntry, DataStoresOnlyAWholeBlock) {
    Entry f;
    EXPECT_EQ(f.run(datacmd, "y 1990 1 - 5 ? 7;\n"), 0);
    const auto y = f.series("y");
    EXPECT_EQ(y[0], 1.0f);
    EXPECT_EQ(y[1], -5.0f);
    EXPECT_TRUE(ismissing(y[2]));
    EXPECT_EQ(y[3], 7.0f);
    EXPECT_EQ(f.run(datacmd, "z 1990 1 2 junk\n"), -1);
    EXPECT_TRUE(f.series("z").empty());
    // Values past the workspace's end (and so past the array's 2000 places)
    // are refused, and nothing is stored.
    EXPECT_EQ(f.run(datacmd, "big 3988 1 2 3;\n"), -1);
    EXPECT_NE(f.cap.text().find("past the end of the workspace"), std::string::npos);
    EXPECT_TRUE(f.series("big").empty());
    // Undated lines each begin with their date; a word ends the block.
    EXPECT_EQ(f.run(datacmd, "u\n1991 5 6\n1995 7\nnext\n"), 0);
    const auto u = f.series("u");
    EXPECT_TRUE(ismissing(u[0]));
    EXPECT_EQ(u[1], 5.0f);
    EXPECT_EQ(u[2], 6.0f);
    EXPECT_EQ(u[5], 7.0f);
}

TEST(DataEntry, MonthsToQuartersStartFromTheMissingCode) {
    Entry f;
    f.put("q", 4, std::vector<float>(12, 0.0f));
    EXPECT_EQ(f.run(monupcmd, "q\n1990.1 1 2 3 4 5 6\n;\n"), 0);
    const auto q = f.series("q");
    EXPECT_EQ(q[0], static_cast<float>((1.0 + 2 + 3 + static_cast<double>(MISSING)) / 3));
    EXPECT_EQ(q[1], static_cast<float>((4.0 + 5 + 6 + static_cast<double>(MISSING)) / 3));
    EXPECT_TRUE(ismissing(q[2]));
    EXPECT_EQ(f.run(monupcmd, "q\n1990.1 1 2\n;\n"), -1);
    EXPECT_NE(f.cap.text().find("All observations for a quarter must be on the same line."), std::string::npos);
}

TEST(DataEntry, DefaultFrequency) {
    Entry f;
    for (int n : {0, 1, 2, 4, 6, 12}) {
        EXPECT_EQ(f.run(dfreqcmd, std::to_string(n) + "\n"), 0);
        EXPECT_EQ(dfreq, n);
    }
    EXPECT_EQ(f.run(dfreqcmd, "3\n"), -1);
    EXPECT_EQ(dfreq, 12);
    EXPECT_EQ(f.run(dfreqcmd, "x\n"), -1);
}
