// Table rows: the cells of a value line, zero and missing values, spacing,
// the base line, and the growth-data and one-per-line layouts.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <unistd.h>
#include <string>
#include <vector>

#include "platform/console.h"
#include "series/missing.h"
#include "vevozed/dates.h"
#include "vevozed/globals.h"
#include "vevozed/tableline.h"
#include "vevozed/tablerows.h"

using namespace vz;

namespace {

// Rows printed in the middle of a page (no page start), the table file kept.
struct Rows {
    TableLine t;
    std::string console;
    FILE* out = std::tmpfile();
    Rows(const char* dates, int alts = 1) {
        conCapture(&console);
        resetRunState();
        pageLine = 10;
        t.pageLength = 1000;
        t.titleWidth = 4;
        t.altCount = alts;
        t.tableFile = out;
        t.setDates(dates);
        t.datesGiven = 1;
        for (int a = 0; a < alts; ++a) {
            setDate(t.altStart[a], 1990, 1, 1);
            t.altValues[a].assign(kAltValues, MISSING);
        }
        t.rowTitle = "row";
    }
    ~Rows() {
        std::fclose(out);
        conCapture(nullptr);
        resetRunState();
    }
    std::string print(std::vector<std::vector<float>> values) {
        for (size_t a = 0; a < values.size(); ++a) std::copy(values[a].begin(), values[a].end(), t.altValues[a].begin());
        std::rewind(out);
        EXPECT_EQ(ftruncate(fileno(out), 0), 0);
        EXPECT_EQ(t.printRow(), 0);
        std::fflush(out);
        std::rewind(out);
        std::string text;
        for (int c = std::getc(out); c != EOF; c = std::getc(out)) text.push_back(static_cast<char>(c));
        return text;
    }
};

}  // namespace

TEST(TableRows, Cells) {
    struct Case {
        const char* what;
        float value;
        std::function<void(TableLine&)> set;
        const char* cell;  // the line after the 4-character title field "row "
    } cases[] = {
        {"default width and decimals", 1234.56f, [](TableLine&) {}, " 1234.6"},
        {"too wide: a field of stars, never a cut number", 12345678.9f, [](TableLine&) {}, "*******"},
        {"missing", MISSING, [](TableLine&) {}, "   -0.0"},
        {"missing text of the stub", MISSING, [](TableLine& t) { std::snprintf(t.missingText, 16, "n.a."); }, "   n.a."},
        {"missing text cut to the field", MISSING,
         [](TableLine& t) { std::snprintf(t.missingText, 16, "not available"); }, "not ava"},
        {"commas", 1234567.8f,
         [](TableLine& t) {
             t.commas = 1;
             t.fieldWidth = 12;
         },
         " 1,234,567.8"},
        {"commas, negative", -1234.5f,
         [](TableLine& t) {
             t.commas = 1;
             t.fieldWidth = 12;
         },
         "    -1,234.5"},
        {"zero shown", 0.0f, [](TableLine&) {}, "    0.0"},
        {"small value shown", 0.00001f, [](TableLine& t) { t.blankZeroes = 1; }, "    0.0"},
        {"decimals", 2.5f, [](TableLine& t) { t.decimals = 3; }, "  2.500"},
        {"coefficient decimals of matrix rows", 2.5f, [](TableLine& t) { t.matlistRows = 1; }, " 2.5000"},
        {"divided by nothing: a plain figure", -3.25f, [](TableLine& t) { t.fieldWidth = 9; }, "     -3.2"},
    };
    for (const auto& c : cases) {
        Rows r("1990 ");
        c.set(r.t);
        EXPECT_EQ(r.print({{c.value}}), std::string("row ") + c.cell + "\n") << c.what;
    }
    // Blank zeroes: the zero's field is blanks, so a line of one zero is the title alone.
    for (float z : {0.0f, 0.0000005f, -0.0000004f}) {
        Rows r("1990 1991 ");
        r.t.blankZeroes = 1;
        EXPECT_EQ(r.print({{z, 5}}), "row " + std::string(7, ' ') + "    5.0\n") << z;
    }
    EXPECT_EQ(formatWithCommas(1234567.8, 12, 1), "1,234,567.8");
    EXPECT_EQ(formatWithCommas(-1234.5, 12, 1), "-1,234.5");
    EXPECT_EQ(formatWithCommas(999, 5, 0), "999");
    EXPECT_EQ(formatWithCommas(1000, 7, 0), "1,000");
    EXPECT_EQ(formatWithCommas(-0.5, 7, 2), "-0.50");
}

TEST(TableRows, BlocksOfLines) {
    {
        // A row of zeros: left out with nozerorows, printed without it.
        Rows r("1990 ", 2);
        r.t.skipZeroRows = 1;
        EXPECT_EQ(r.print({{0}, {0}}), "");
        EXPECT_EQ(pageLine, 10);
        r.t.skipZeroRows = 0;
        EXPECT_EQ(r.print({{0}, {0}}), "row     0.0\n        0.0\n");
    }
    {
        // Spacing 2 with three runs: three value lines and one empty line.
        Rows r("1990 ", 3);
        r.t.spacing = 2;
        r.t.mode = 'a';
        EXPECT_EQ(r.print({{1}, {2}, {3}}), "row     1.0\n        2.0\n        3.0\n\n");
        EXPECT_EQ(pageLine, 14);
    }
    {
        // Without the base line only the other run's line is written.
        Rows r("1990 s3 1991 ", 2);
        r.t.printBase = false;
        r.t.mode = 'd';
        EXPECT_EQ(r.print({{1, 2}, {4, 8}}), "        3.0       6.0\n");
        EXPECT_EQ(pageLine, 11);
    }
    {
        // The printer-file layout quotes the title fields.
        Rows r("1990 ", 2);
        r.t.prn = 1;
        r.t.mode = 'a';
        EXPECT_EQ(r.print({{1}, {2}}), "\"ro\"    1.0\n\"  \"    2.0\n");
    }
    {
        // A row below the threshold is not written.
        Rows r("1990 ");
        r.t.threshold = 10;
        EXPECT_EQ(r.print({{9}}), "");
        EXPECT_EQ(r.print({{10}}), "row    10.0\n");
    }
    {
        // Growth columns next to growth ranges stop the table.
        Rows r("1990-1991 ");
        r.t.growth = 'g';
        EXPECT_EQ(r.t.printRow(), -1);
        EXPECT_EQ(r.console, " You cannot specify the \\g command in the stub file and also \n"
                             "   give growth rate ranges in the \\dates command.\n");
    }
}

TEST(TableRows, GrowthDataAndOnePerLine) {
    Rows r("1990 1995 ");
    r.t.gdata = 1;
    r.t.gdataCount = 4;
    r.t.yearFormat = 3;
    r.t.expression = "gdp";
    EXPECT_EQ(r.print({{1, 2, 3, 4, 5, 6}}), "# row\ndata gdp\n 1990      1.0    2.0    3.0    4.0\n 1994      5.0    6.0\n");
    EXPECT_EQ(pageLine, 10);  // not counted
    EXPECT_EQ(r.print({{0, 0, 0, 0, 0, 0.00005f}}), "");
    EXPECT_EQ(r.t.printGdataRow("x"), 1);  // a zero row is left out

    Rows o("1990 1995 ");
    o.t.onePerLine = 1;
    o.t.yearFormat = 3;
    EXPECT_EQ(o.print({{1, 2, 3, 4, 5, 6}}), "row 1990    1.0\nrow 1995    6.0\n");
    EXPECT_EQ(pageLine, 12);
}
