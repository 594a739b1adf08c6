// xl cf, xl graph and xl printer as a script runs them, against the real
// office: the saved workbook read back with openpyxl and zipfile, the printed
// page with a few lines of Python over the PDF file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "lang/tokens.h"
#include "platform/tests/scratchfolder.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/uno/tests/officekit.h"
#include "spreadsheet/xlline.h"

namespace {

// An xl line and the lines after it, run as a script without echo.
int run(const std::string& text) {
    addprintflag = 0;
    return xlLine(text);
}

}  // namespace

using XlCommands = OfficeCase;

TEST_F(XlCommands, ConditionalFormatsFromTheirLines) {
    Book b;
    ASSERT_EQ(run("cf B 2 B 20 2\n"
                     "value > 100 font bold red background yellow\n"
                     "value >= 1 <= 10 font italic"),
              0)
        << said(b.cap);
    ASSERT_EQ(run("cf D 2 D 9 1\nvalue < 1 > 10"), 0) << said(b.cap);
    ASSERT_EQ(run("cf E 2 E 9 1\nvalue == B2 font bold"), 0) << said(b.cap);
    // A quoted value is a text to compare with, not a name for the office to look up.
    ASSERT_EQ(run("cf G 2 G 9 1\nvalue != \"abc\" font italic"), 0) << said(b.cap);
    EXPECT_EQ(said(b.cap), "");
    EXPECT_EQ(run("cf F 2 F 9 1\nvalue = 5"), -1);
    const std::string out = b.check("cf.xlsx", kListConditionalFormats);
    EXPECT_EQ(out,
              "B2:B20 cellIs greaterThan ['100'] bold FF0000 fill FFFF00\n"
              "B2:B20 cellIs between ['1', '10'] italic\n"
              "D2:D9 cellIs notBetween ['1', '10'] \n"
              "E2:E9 cellIs equal ['$B$2'] bold\n"
              "G2:G9 cellIs notEqual ['\"abc\"'] italic\n");
}

TEST_F(XlCommands, GraphsOfColumnsOnChartSheets) {
    Book b;
    Excel& xl = b.xl;
    ASSERT_EQ(xl.setFormula("B", 1, "B", 1, "GDP"), 0);
    ASSERT_EQ(xl.setFormula("C", 1, "C", 1, "CPI"), 0);
    ASSERT_EQ(xl.setFormula("D", 1, "D", 1, "POP"), 0);
    float r[11][3];
    const float* rows[11];
    for (int i = 0; i < 11; ++i) {
        for (int j = 0; j < 3; ++j) r[i][j] = static_cast<float>(10 * j + i);
        rows[i] = r[i];
    }
    ASSERT_EQ(xl.WriteFloatArray("B", 2, 3, 11, rows), 0);
    std::string sheet;
    xl.getWorksheetName(sheet);
    ASSERT_EQ(run("graph B 1 D 1 down 1990 2000 LineMarkers"), 0) << said(b.cap);
    ASSERT_EQ(run("graph C 1 down 1990 2000 Line"), 0) << said(b.cap);
    // A run along a row: its name on the left, eleven periods to the right.
    ASSERT_EQ(xl.setFormula("B", 20, "B", 20, "ROW"), 0);
    const float* across[] = {r[10]};
    ASSERT_EQ(xl.WriteFloatArray("C", 20, 3, 1, across), 0);
    ASSERT_EQ(run("graph B 20 right 1990 2000 Area"), 0) << said(b.cap);
    // The first chart sheet open: its title, set with a font and read back.
    ASSERT_EQ(run("open ch 1"), 0) << said(b.cap);
    ASSERT_EQ(run("graph title \"GDP\" font bold red"), 0) << said(b.cap);
    xl.setLastString("");
    ASSERT_EQ(run("graph title"), 0) << said(b.cap);
    EXPECT_EQ(xl.getLastString(), "GDP");
    ASSERT_EQ(xl.OpenWorksheet(sheet), 0);
    EXPECT_EQ(said(b.cap), "");
    const std::string out = b.check("graph.xlsx",
        kChartFunctions +
        "z = zipfile.ZipFile(path)\n"
        "charts = chart_parts(z)\n"
        "found, titles = [], []\n"
        "for n in charts:\n"
        "    x = z.read(n).decode()\n"
        "    kind = 'line' if '<c:lineChart>' in x else 'other'\n"
        "    vals = re.findall(r'<c:val><c:numRef><c:f>([^<]*)</c:f>', x)\n"
        "    names = re.findall(r'<c:tx><c:strRef><c:f>([^<]*)</c:f>', x)\n"
        // A line chart shows markers where it says so and no series turns
        // them off with the symbol none.
        "    marks = 'markers' if '<c:marker val=\"1\"/>' in x and '<c:symbol val=\"none\"/>' not in x else 'no markers'\n"
        "    found.append(' '.join([kind, marks] + names + vals))\n"
        "    r = title_run(x)\n"
        "    if r:\n"
        "        titles.append(' '.join([run_text(r)] + run_bold(r) +\n"
        "                                [c.upper() for c in re.findall(r'srgbClr val=\"(\\w+)\"', r)]))\n"
        "for f in sorted(found):\n"
        "    print(f)\n"
        "print(titles)\n");
    EXPECT_EQ(out, "line markers " + sheet + "!$B$1 " + sheet + "!$D$1 " + sheet + "!$B$2:$B$12 " + sheet +
                       "!$D$2:$D$12\n"
                       "line no markers " +
                       sheet + "!$C$1 " + sheet + "!$C$2:$C$12\n"
                       "other no markers " +
                       sheet + "!$B$20 " + sheet + "!$C$20:$M$20\n"
                       "['GDP 1 FF0000']\n");
}

TEST_F(XlCommands, PrinterToAPdfFile) {
    ScratchFolder pdfs("kuvo-xlprint");
    Book b;
    Excel& xl = b.xl;
    ASSERT_EQ(xl.setFormula("A", 1, "A", 1, "printed"), 0);
    // Beyond the print area: printed, it would add pages.
    ASSERT_EQ(xl.setFormula("AZ", 300, "AZ", 300, "far"), 0);
    std::string sheet;
    xl.getWorksheetName(sheet);
    ASSERT_EQ(xl.CreateNew("Other", "ws", "", "after"), 0);
    ASSERT_EQ(xl.setFormula("A", 1, "A", 1, "not printed"), 0);
    ASSERT_EQ(xl.OpenWorksheet(sheet), 0);
    setenv("KUVO_PRINT_PDF", pdfs.path().c_str(), 1);
    const int printed = run("printer landscape area A 1 H 40 print");
    unsetenv("KUVO_PRINT_PDF");
    ASSERT_EQ(printed, 0) << said(b.cap);
    EXPECT_EQ(said(b.cap), "");
    EXPECT_TRUE(std::filesystem::exists(pdfs.path() + "/kuvo-print-1.pdf"));
    EXPECT_FALSE(std::filesystem::exists(pdfs.path() + "/kuvo-print-2.pdf"));
    const std::string pdf = b.check("printed.xlsx",
        "d = open('" + pdfs.path() + "/kuvo-print-1.pdf', 'rb').read()\n"
        "pages = len(re.findall(rb'/Type\\s*/Page[^s]', d))\n"
        "w, h = [float(v) for v in re.search(rb'/MediaBox\\s*\\[\\s*[\\d.]+\\s+[\\d.]+\\s+([\\d.]+)\\s+([\\d.]+)', d).groups()]\n"
        "print(pages, 'landscape' if w > h else 'portrait')\n" +
            printSetupOf(sheet));
    EXPECT_EQ(pdf, "1 landscape\n['$A$1:$H$40'] landscape\n");
    ASSERT_EQ(run("printer area off portrait"), 0) << said(b.cap);
    const std::string cleared = b.check("cleared.xlsx", printSetupOf(sheet));
    EXPECT_EQ(cleared, "None portrait\n");
}
