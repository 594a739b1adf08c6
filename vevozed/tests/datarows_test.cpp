// Data rows, text rows and page breaks of a stub, evaluated in real banks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vevozed/tests/stubkit.h"
#include "vevozed/wk1file.h"

using namespace vz;
using vztest::Series;
using vztest::StubRun;

namespace {

const std::vector<std::vector<Series>> kTwoRuns = {
    {{"gdp", {100, 104, 108}}, {"cons", {60, 62, 64}}},
    {{"gdp", {100, 106, 112}}},  // no cons in the second run
};

std::string b(int n) { return std::string(static_cast<size_t>(n), ' '); }

// The table without its page start, which ends with an empty line (the rows
// of these stubs hold none).
std::string body(const std::string& table) {
    size_t p = table.rfind("\n\n");
    return p == std::string::npos ? table : table.substr(p + 2);
}

}  // namespace

TEST(DataRows, EachRunEvaluatedAndAFailingOneShownAsZeros) {
    StubRun s(kTwoRuns, 'a');
    std::string table;
    EXPECT_EQ(s.run("\\dates 1990 1992\n&\ngdp*2;GDP twice\ncons;Consumption\n(gdp+cons)/2 ; Mean\n", &table), 101);
    EXPECT_EQ(body(table), b(32) + "   1990   1992\n" +
                               "GDP twice" + b(23) + "  200.0  216.0\n" + b(32) + "  200.0  224.0\n" +
                               "Consumption" + b(21) + "   60.0   64.0\n" + b(32) + "    0.0    0.0\n" +
                               " Mean" + b(27) + "   80.0   86.0\n" + b(32) + "    0.0    0.0\n");
    // The engine's own message, then the bank's number counted from 1.
    EXPECT_NE(s.console.find("(This is in bank 2.)  Continuing...\n"), std::string::npos) << s.console;
    EXPECT_EQ(s.t.altFlags[1], 1);
    EXPECT_EQ(s.t.altFlags[0], 0);
    EXPECT_EQ(s.t.expression, "(gdp+cons)/2");
}

TEST(DataRows, DivisorKeepsMissingValuesAndTotalsAddUp) {
    StubRun s({{{"x", {1000, 2000}}}}, 'a');
    s.t.totalOpen = 1;
    std::string table;
    s.run("\\div 1000\n\\dates 1990 1991 1992\nx;X\nx*2;Y\n", &table);
    EXPECT_EQ(body(table), "X" + b(31) + "    1.0    2.0   -0.0\nY" + b(31) + "    2.0    4.0   -0.0\n");
    ASSERT_EQ(s.t.altTotals[0].size(), static_cast<size_t>(kAltValues));
    EXPECT_FLOAT_EQ(s.t.altTotals[0][0], 3.0f);
    EXPECT_FLOAT_EQ(s.t.altTotals[0][1], 6.0f);
    EXPECT_TRUE(ismissing(s.t.altValues[0][2]));
}

TEST(DataRows, TextRowsBadRowsAndLongFields) {
    StubRun s({{{"x", {1, 2}}}}, 'a');
    std::string table;
    const std::string longTitle(301, 't');
    const std::string longExpr = "x" + std::string(597, '+') + "1";
    s.run("\\dates 1990\n;  A text row\n" + std::string("x\n;") + longTitle + "\nx;" + longTitle + "\n" + longExpr +
              ";E\nx;last, no line feed",
          &table);
    EXPECT_EQ(body(table), "A text row\nlast, no line feed" + b(14) + "    1.0\n");
    EXPECT_EQ(s.console, "\nBad line in stub file:\nx\n  Skipping ...\n"
                         "\nError:  text row longer than 300 characters, page 1 line 6.  Line skipped.\n"
                         "\nError:  row title longer than 300 characters, page 1 line 6.  Line skipped.\n"
                         "\nError:  expression longer than 597 characters, page 1 line 6.  Line skipped.\n");
}

TEST(DataRows, PageBreakLines) {
    struct Case {
        short line;
        const char* stub;
        short pageAfter;
        short lineAfter;
    } cases[] = {
        {40, "* 5\n", 1, 40},          // 40 + 5 x 3 = 55, at most 66 - 9
        {40, "* 6\n", 1, 66},          // 58 > 57: the page counts as full
        {40, "* 6 2\n", 2, 13},        // with m the new page starts at once, without its dates row
        {40, "*\n", 2, 13},
    };
    for (const Case& c : cases) {
        StubRun s(std::vector<std::vector<Series>>(3), 'd');
        s.run("\\dates 1990\n&\n");
        ASSERT_EQ(pageLine, 14);
        pageLine = c.line;
        s.run(c.stub);
        EXPECT_EQ(pageNumber, c.pageAfter) << c.stub;
        EXPECT_EQ(pageLine, c.lineAfter) << c.stub;
    }
}

namespace {

// A worksheet writer that notes what it is given.
struct NotingWriter : WK1File {
    std::vector<std::string> calls;
    int writeLabel(int row, int column, const char* text, char prefix) override {
        calls.push_back("label " + std::to_string(row) + "," + std::to_string(column) + " " + prefix + text);
        return 0;
    }
    int writeNumber(int row, int column, double value, int decimals) override {
        calls.push_back("number " + std::to_string(row) + "," + std::to_string(column) + " " +
                        std::to_string(value).substr(0, 5) + "/" + std::to_string(decimals));
        return 0;
    }
    int writeInteger(int, int, long) override { return 0; }
    int writeColWidth(int column, int width) override {
        calls.push_back("width " + std::to_string(column) + " " + std::to_string(width));
        return 0;
    }
    int setDefaultFont(const KFont&) override { return 0; }
    int setMissingSymbol(const char*) override { return 0; }
    int newSheet(const char*, int) override { return 0; }
    int writeDates(int, int, const KDate&, int) override { return 0; }
};

}  // namespace

TEST(DataRows, AWorksheetTakesTheRowsInPlaceOfTheTextFile) {
    StubRun s({{{"x", {1, 2}}}}, 'a');
    NotingWriter w;
    s.t.toSpreadsheet = 1;
    s.t.wk1Writer = &w;
    s.t.pageNumbers = 0;
    std::string table;
    s.run("\\dates 1990 1991\n&\nx;X\n", &table);
    s.t.wk1Writer = nullptr;
    EXPECT_EQ(table, "\x1b&l0O");  // the printer set-up alone reaches the text file
    // The page start: three top lines, the (empty) heading on two rows at the
    // row of the page's last line, one empty line; then the dates row and the row.
    const std::vector<std::string> want = {"label 2,0 '", "width 1 7", "width 2 7", "label 6,1 \"   1990",
                                           "label 6,2 \"   1991", "label 7,0 'X", "number 7,1 1.000/1",
                                           "number 7,2 2.000/1"};
    EXPECT_EQ(w.calls, want);
}
