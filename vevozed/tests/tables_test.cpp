// Comparison tables end to end: banks made by the test, tables.in, a stub,
// the vevozed program run as the batch file runs it, and the table file and
// console compared with what the tables must show.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "series/kbank.h"
#include "series/missing.h"
#include "vevozed/tests/runkit.h"

namespace fs = std::filesystem;

namespace {

using vztest::Outcome;
using vztest::readAll;
using vztest::tableBody;
using vztest::writeText;

struct Folder : vztest::RunFolder {
    Folder() : RunFolder("vztables") {}
    // Runs vevozed silently on tables.in with the stub text.
    Outcome run(const std::string& stub, const std::string& answers = "2\nw\nbase\nw\nalt\nd\nt.stb\nout.txt\n") const {
        writeText(dir / "t.stb", stub);
        writeText(dir / "tables.in", answers);
        return exec();
    }
};

std::string b(int n) { return std::string(static_cast<size_t>(n), ' '); }

bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

const std::string kStub = "\\dates 1990 1995 1990-1995\n&\ngdp;GDP\ncons;Consumption\n";

// The page start of a two-run table in mode d, up to the dates row.
std::string pageStart(const std::string& setup = "\x1b&l0O", int pageCol = 124) {
    return setup + "\n\n\n" + b(pageCol) + "Page  1\n\n" + b(5) + "Titles of Alternate Runs\n" + b(5) +
           "Line 1: Base run\n" + b(5) + "Line 2: High growth - difference from base\n\n" + b(12) +
           "\nAlternatives are shown in deviations from base values.\n\n";
}

const std::string kRows = b(32) + "   1990   1995  90-95\n" + "GDP" + b(29) + "  100.0  121.0    3.8\n" + b(32) +
                          "    0.0   12.1    1.9\n" + "Consumption" + b(21) + "   60.0   70.0    3.1\n" + b(32) +
                          "    0.0    5.0    1.4\n";

}  // namespace

TEST(VevozedTables, TwoRunsInDeviationsWithGrowthRange) {
    Folder f;
    Outcome r = f.run(kStub);
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_EQ(r.table, pageStart() + kRows);
    int lines = 0;
    for (char c : r.table) lines += c == '\n';
    EXPECT_EQ(lines, 17);
}

TEST(VevozedTables, RefusedLinesAndTheStoppingPrintbase) {
    Folder f;
    // A tab-led line is rejected with the page and line reached; a row
    // without a semicolon is skipped; both let the table go on.
    Outcome r = f.run(kStub + "\tgdp;GDP\nnosemicolon\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.table, pageStart() + kRows);
    EXPECT_NE(r.console.find("\nLine beginning \t not recognized, page 1 line 17."), std::string::npos) << r.console;
    EXPECT_NE(r.console.find("\nBad line in stub file:\nnosemicolon\n  Skipping ...\n"), std::string::npos);

    // An argument printbase does not know ends the stub and the run.
    r = f.run("\\printbase maybe\n" + kStub);
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.console.find("\nError:  invalid argument for printbase.\n"), std::string::npos) << r.console;
    EXPECT_EQ(r.table, "");
}

TEST(VevozedTables, PrinterSetUpOfLinesPerPageAndLandscape) {
    Folder f;
    Outcome r = f.run("\\lpp 66\n" + kStub);
    EXPECT_EQ(r.table, pageStart("\x1b&l0O\x1b&l7.2727C") + kRows);
    r = f.run("\\landscape\n" + kStub);
    EXPECT_EQ(r.table, pageStart("\x1b&l1O", 159) + kRows);
    // Sixty lines a page: the motion index 480 / 60.
    r = f.run("\\lpp 60\n\\landscape off\n" + kStub);
    EXPECT_EQ(r.table.substr(0, 15), "\x1b&l0O\x1b&l8.0000C");
}

TEST(VevozedTables, ABlockPastTheFootStartsAPageWithItsDatesRow) {
    Folder f;
    // Page length 20 and bottom margin 2 leave 18 lines: the dates row is
    // line 13, the blocks take 14-15 and 16-17, and a third block would end
    // on line 19, so the page is closed first (the bottom margin, a form
    // feed) and the next one repeats its heading and dates row.
    Outcome r = f.run("\\pl 20\n\\bm 2\n" + kStub + "gdp;GDP\n");
    const std::string page2 = b(32) + "   1990   1995  90-95\n" + "GDP" + b(29) + "  100.0  121.0    3.8\n" +
                              b(32) + "    0.0   12.1    1.9\n";
    std::string second = pageStart();
    second.replace(second.find("Page  1"), 7, "Page  2");
    EXPECT_EQ(r.table, pageStart() + kRows + "\n\n\f" + second + page2) << r.console;
}

TEST(VevozedTables, DatesAskedForComeFromTheAnswersFile) {
    Folder f;
    Outcome r = f.run("&\ngdp;GDP\n", "2\nw\nbase\nw\nalt\nd\nt.stb\nout.txt\n1990 1995 \n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_NE(r.console.find("\nPlease give the dates of the periods to list.\n"), std::string::npos) << r.console;
    EXPECT_EQ(r.table, pageStart() + b(32) + "   1990   1995\n" + "GDP" + b(29) + "  100.0  121.0\n" + b(32) +
                           "    0.0   12.1\n");
}

// A number wider than its field fills the field with '*': the columns stay in
// line and no cut number passes for a real one, with and without commas.
TEST(VevozedTables, ANumberWiderThanItsFieldIsShownAsStars) {
    Folder f;
    Outcome r = f.run("\\dates 1990 1995\n&\ngdp*100000;Big\ngdp*100;Fits\n\\commas on\ngdp*100000;Commas\n");
    EXPECT_EQ(r.code, 0) << r.console;
    const std::string stars(7, '*');
    EXPECT_EQ(tableBody(r),
              b(32) + "   1990   1995\n" + "Big" + b(29) + stars + stars + "\n" + b(32) + "    0.0" + stars + "\n" +
                  "Fits" + b(28) + "10000.012100.0\n" + b(32) + "    0.0 1210.0\n" + "Commas" + b(26) + stars +
                  stars + "\n" + b(32) + "    0.0" + stars + "\n");
}

// An infinite value (an overflowing \\f) reads inf in its cell with \\commas on
// as without it: the grouping has no digits to group and never empties the cell.
TEST(VevozedTables, InfiniteValuesShowUnderCommas) {
    Folder f;
    const std::string one = "1\nw\nbase\nt.stb\nout.txt\n";
    const std::string rows = "\\f h = gdp*1E30*1E10\n\\f k = 0-h\n\\field 12\n\\dates 1990 1995\n&\nh;Inf\nk;Minus\n";
    Outcome plain = f.run(rows, one);
    Outcome commas = f.run("\\commas on\n" + rows, one);
    EXPECT_EQ(commas.code, 0) << commas.console;
    const std::string want = "Inf" + b(29) + b(9) + "inf" + b(9) + "inf\n" + "Minus" + b(27) + b(8) + "-inf" + b(8) +
                             "-inf\n";
    EXPECT_TRUE(contains(commas.table, want)) << commas.table;
    EXPECT_TRUE(contains(plain.table, want)) << plain.table;
}

// \threshhold is compared with the values as shown after \div: GDP divided by
// 10 (10.0 to 12.1) reaches 5 and stays, a row of 0.1 is left out.
TEST(VevozedTables, TheThresholdHoldsForTheDividedValues) {
    Folder f;
    Outcome r = f.run("\\div 10\n\\threshhold 5\n\\dates 1990 1995\n&\ngdp;GDP\ngdp/100;Small\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_EQ(tableBody(r),
              b(32) + "   1990   1995\n" + "GDP" + b(29) + "   10.0   12.1\n" + b(32) + "    0.0    1.2\n");
}

namespace {

// The lines of the table under the row titled title: its own line and the
// other runs' lines after it (count lines in all).
std::vector<std::string> rowLines(const std::string& table, const std::string& title, int count) {
    std::vector<std::string> out;
    size_t at = table.find("\n" + title + " ");
    if (at == std::string::npos) return out;
    for (++at; static_cast<int>(out.size()) < count && at < table.size();) {
        size_t end = table.find('\n', at);
        if (end == std::string::npos) end = table.size();
        out.push_back(table.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

std::string cells(int n, const std::string& cell) {
    std::string s;
    for (int i = 0; i < n; ++i) s += cell;
    return s;
}

}  // namespace

// A run compared with itself differs by exactly 0 in every kind of column:
// growth ranges, averages and sums over values that a float does not hold
// exactly (133.1 in 1995), and one-period growth rates, in both modes.
TEST(VevozedTables, ARunComparedWithItselfDiffersByExactlyZero) {
    Folder f;
    struct Case {
        const char* mode;
        const char* columns;
        int count;
    } cases[] = {
        {"d", "\\dates 1990 1995 1990-1995 1990|1995 1990+1995\n", 5},
        {"p", "\\dates 1990 1995 1990-1995 1990|1995 1990+1995\n", 5},
        {"d", "\\g\n\\dates 1991:1995\n", 5},
        {"p", "\\g\n\\dates 1991:1995\n", 5},
        {"d", "\\dates 1990-1995 1993-1995 1990|1995\n", 3},
    };
    for (const Case& c : cases) {
        const bool nine = c.count == 5;
        const std::string stub = std::string("\\noformat\n") + (nine ? "\\decs 9\n\\gd 9\n\\field 15\n\\gw 15\n" : "") +
                                 c.columns + "&\ngdp;GDP\ncons;Consumption\n";
        Outcome r = f.run(stub, std::string("2\nw\nalt\nw\nalt\n") + c.mode + "\nt.stb\nout.txt\n");
        EXPECT_EQ(r.code, 0) << r.console;
        const std::string zeros = b(32) + cells(c.count, nine ? b(4) + "0.000000000" : b(4) + "0.0");
        for (const char* title : {"GDP", "Consumption"}) {
            std::vector<std::string> lines = rowLines(r.table, title, 2);
            ASSERT_EQ(lines.size(), 2u) << c.columns << r.table;
            EXPECT_EQ(lines[1], zeros) << c.mode << " " << c.columns << title << "\n" << r.table;
        }
    }
}

// When the base run's column cannot be had (a date before its bank starts,
// a series its bank lacks) it shows 0 with the message, and the other runs
// have nothing to be compared with: the missing value in modes d and p,
// their own levels in mode a.
TEST(VevozedTables, AColumnTheBaseRunLacksIsMissingForTheOthers) {
    Folder f;
    // From 1993, and without consumption.
    vztest::makeBank(f.dir, "late", "Late run", {112, 116, 121}, {}, 1993);
    struct Case {
        const char* mode;
        std::string gdp, cons;  // the other run's lines
    } cases[] = {
        {"d", "   -0.0   12.1", "   -0.0   -0.0"},
        {"p", "   -0.0   10.0", "   -0.0   -0.0"},
        {"a", "  106.0  133.1", "   63.0   75.0"},
    };
    for (const Case& c : cases) {
        Outcome r = f.run("\\noformat\n\\dates 1991 1995\n&\ngdp;GDP\ncons;Consumption\n",
                          std::string("2\nw\nlate\nw\nalt\n") + c.mode + "\nt.stb\nout.txt\n");
        EXPECT_EQ(r.code, 0) << r.console;
        EXPECT_NE(r.console.find("Date 1991 specified is before starting date for alternative 0.\n"),
                  std::string::npos)
            << r.console;
        std::vector<std::string> gdp = rowLines(r.table, "GDP", 2), cons = rowLines(r.table, "Consumption", 2);
        ASSERT_EQ(gdp.size(), 2u) << r.table;
        ASSERT_EQ(cons.size(), 2u) << r.table;
        EXPECT_EQ(gdp[0], "GDP" + b(29) + "    0.0  121.0") << c.mode;
        EXPECT_EQ(gdp[1], b(32) + c.gdp) << c.mode;
        EXPECT_EQ(cons[0], "Consumption" + b(21) + "    0.0    0.0") << c.mode;
        EXPECT_EQ(cons[1], b(32) + c.cons) << c.mode;
    }
}
