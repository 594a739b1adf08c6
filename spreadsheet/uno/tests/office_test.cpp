// The Excel object against a real LibreOffice, started once for the whole
// program and ended at its end: sheets, blocks, formats, the files Calc writes
// (read back with openpyxl), and the office that is not there.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "command/tests/testkit.h"
#include "platform/tests/scratchfolder.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/uno/tests/officekit.h"

namespace {

// The one office of this program.
class OneOffice : public ::testing::Environment {
public:
    // The ASSERT matters here: a fatal failure in an environment's SetUp makes gtest skip the
    // tests, so a missing office gives one clear failure instead of one per case.
    void SetUp() override {
        CaptureHost cap;
        ASSERT_EQ(theExcel.OpenExcel(), 0) << said(cap);
    }
    void TearDown() override {
        CaptureHost cap;
        EXPECT_EQ(theExcel.CloseExcel(), 0) << said(cap);
    }
};
// Registration has to come before RUN_ALL_TESTS, so it happens while the globals are initialised;
// the variable exists to hold that call. gtest owns the object and deletes it.
[[maybe_unused]] ::testing::Environment* const office = ::testing::AddGlobalTestEnvironment(new OneOffice);

}  // namespace

using Office = OfficeCase;

TEST_F(Office, SheetsByNameAndNumber) {
    CaptureHost cap;
    Excel& xl = theExcel;
    ASSERT_EQ(xl.CreateNew("", "wb", "", ""), 0) << said(cap);
    std::string name;
    ASSERT_EQ(xl.CreateNew("Data", "ws", "", "after"), 0) << said(cap);
    xl.getWorksheetName(name);
    EXPECT_EQ(name, "Data");
    // A name already taken is no error: the new sheet gets a number after its name, so the second
    // "Data" becomes "Data-2", and nothing is printed.
    ASSERT_EQ(xl.CreateNew("Data", "ws", "", "after"), 0) << said(cap);
    xl.getWorksheetName(name);
    EXPECT_EQ(name, "Data-2");
    EXPECT_EQ(said(cap), "");
    // Digits are taken as a position counted from 1. The sheets now stand as Sheet1, Data, Data-2,
    // so "3" is Data-2.
    ASSERT_EQ(xl.OpenWorksheet("3"), 0);
    xl.getWorksheetName(name);
    EXPECT_EQ(name, "Data-2");
    EXPECT_EQ(xl.worksheetCount(), 3);
    // Sheet names match without regard to case: "data" finds "Data".
    ASSERT_EQ(xl.OpenWorksheet("data"), 0);

    // A workbook of two worksheets has no worksheet 3.
    ASSERT_EQ(xl.CreateNew("", "wb", "", ""), 0);
    ASSERT_EQ(xl.CreateNew("Second", "ws", "", "b"), 0);
    CaptureHost cap2;
    EXPECT_EQ(xl.OpenWorksheet("3"), -1);
    EXPECT_EQ(said(cap2), "\nError:  There is no worksheet \"3\" in this workbook.\n");
    // A failed OpenWorksheet leaves no worksheet open, not the one open before. The workbook stays
    // open with its two sheets, so a later OpenWorksheet works again.
    EXPECT_FALSE(xl.worksheetOpen());
    EXPECT_EQ(xl.worksheetCount(), 2);
    EXPECT_EQ(xl.OpenWorksheet("1"), 0);
    xl.getWorksheetName(name);
    EXPECT_EQ(name, "Second") << said(cap2);  // added before the active sheet
    EXPECT_EQ(xl.OpenWorksheet("2"), 0);
    xl.getWorksheetName(name);
    EXPECT_EQ(name, "Sheet1");
    xl.CloseWorkbook();
}

TEST_F(Office, BlockRoundTripWithMissingValuesAndDates) {
    CaptureHost cap;
    Excel& xl = theExcel;
    ASSERT_EQ(xl.CreateNew("", "wb", "", ""), 0);
    std::vector<float> v(200);
    // Steps of 0.25 from -7 to 42.75 are exact in a float, so the values read back can be compared
    // with == and need no tolerance.
    for (int i = 0; i < 200; ++i) v[static_cast<size_t>(i)] = 0.25f * static_cast<float>(i) - 7;
    // These two carry the missing value code. They are written as the text NA, and read back as
    // the code because NA is also registered as a missing text and the replace value is still
    // -0.000001f from startsettings().
    v[5] = v[150] = -0.000001f;
    xl.setMissingSymbol(std::string("NA"));
    xl.addMissingText("NA");
    const long before = xl.backend()->calls();
    // The count works out as 100: from C, the third column, the cells run right to column 102,
    // which is CX. The read further down starts there.
    ASSERT_EQ(xl.WriteNumberArray("C", 2, 'r', 200 > 254 ? 254 : 100, v.data(), 0), 0) << said(cap);
    ASSERT_EQ(xl.WriteNumberArray("A", 5, 'd', 200, v.data(), 0), 0) << said(cap);
    // 300 cells were written, yet at most 10 + 9 = 19 backend calls are allowed. Writing cell by
    // cell would break this limit; the arrays must go over in blocks.
    EXPECT_LE(xl.backend()->calls() - before, 2 * 5 + 3 * (2 + 1));
    std::vector<float> back(200);
    ASSERT_EQ(xl.ReadNumberArray("A", 5, 'd', 200, back.data(), false), 0) << said(cap);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(back[static_cast<size_t>(i)], v[static_cast<size_t>(i)]) << i;
    // Deleting a row moves the rows below it up.
    ASSERT_EQ(xl.deleteRow("5"), 0) << said(cap);
    ASSERT_EQ(xl.ReadNumberArray("A", 5, 'd', 2, back.data(), false), 0) << said(cap);
    EXPECT_EQ(back[0], v[1]);
    EXPECT_EQ(back[1], v[2]);
    ASSERT_EQ(xl.setRowHeight("5", 30), 0) << said(cap);
    std::vector<float> row(100);
    // Reading left from CX turns the order round: the first value is v[99] and the last, from
    // column C, is v[0]. Row 2 lies above the deleted row 5, so it has not moved.
    ASSERT_EQ(xl.ReadNumberArray("CX", 2, 'l', 100, row.data(), false), 0) << said(cap);
    EXPECT_EQ(row[0], v[99]);
    EXPECT_EQ(row[99], v[0]);
    // A date series reads back as dates, in serial days from 1899-12-30.
    const float start[1] = {1990.004f};
    // With a last argument other than 0 the array gives just the start of a date series: one float
    // is enough for the four cells.
    ASSERT_EQ(xl.WriteNumberArray("B", 10, 'd', 4, start, 4), 0) << said(cap);
    std::vector<float> none(4);
    CaptureHost cap2;
    // Date cells are not numbers to ReadNumberArray. It fails at the first of them, and the
    // message names that cell.
    EXPECT_EQ(xl.ReadNumberArray("B", 10, 'd', 4, none.data(), false), -1);
    EXPECT_EQ(said(cap2), "\nError:  in XL read; got bad value.\nIn Excel file, Column B, Row 10.\n");
    xl.CloseWorkbook();
}

TEST_F(Office, FormatsReachTheSavedFiles) {
    ScratchFolder dir("kuvo-office");
    CaptureHost cap;
    Excel& xl = theExcel;
    ASSERT_EQ(xl.CreateNew("", "wb", "", ""), 0);
    const float v[3] = {1.5f, 2.25f, -3};
    ASSERT_EQ(xl.WriteNumberArray("B", 2, 'd', 3, v, 0), 0) << said(cap);
    KFont font;
    font.setBold(1);
    font.setColor("red");
    font.setNumberFormat("0.00", 0);
    ASSERT_EQ(xl.formatCell("B", 2, "B", 4, font), 0) << said(cap);
    ASSERT_EQ(xl.setColWidth("B", 20), 0) << said(cap);
    ASSERT_EQ(xl.SaveAs("out", "csv", 2), 0) << said(cap);
    // Text files hold what the cells show, not their stored values: 1.5 comes out as 1.50 through
    // the 0.00 format. The empty row 1 and column A are kept, as the lone comma and the leading
    // ones.
    EXPECT_EQ(fileText(dir.path() + "/out.csv"), ",\n,1.50\n,2.25\n,-3.00\n");
    ASSERT_EQ(xl.SaveAs("out.xlsx", "", 2), 0) << said(cap);
    // Tab-separated text, and the same in UTF-16.
    ASSERT_EQ(xl.SaveAs("tabs", "TextWindows", 2), 0) << said(cap);
    EXPECT_EQ(fileText(dir.path() + "/tabs.txt"), "\t\n\t1.50\n\t2.25\n\t-3.00\n");
    ASSERT_EQ(xl.SaveAs("wide", "unicodetext", 2), 0) << said(cap);
    const std::string wide = fileText(dir.path() + "/wide.txt");
    // The lengths are given because the strings contain zero bytes, low byte first. The literal is
    // split before the 5, as "\0" followed by 5 in one literal would be read as the single octal
    // escape \05.
    const std::string tab16("\t\0", 2), one16("1\0.\0" "5\0" "0\0", 8);
    EXPECT_NE(wide.find(tab16 + one16), std::string::npos);
    CaptureHost cap2;
    ASSERT_EQ(xl.SaveAs("old", "excel5", 2), 0) << said(cap2);
    EXPECT_EQ(said(cap2), "Warning:  excel5 is written in the Excel 97 format.\n");
    EXPECT_EQ(fileText(dir.path() + "/old.xls").substr(0, 4), "\xD0\xCF\x11\xE0");  // a compound document
    xl.CloseWorkbook();

    const std::string script =
        "import openpyxl\n"
        "ws = openpyxl.load_workbook('out.xlsx').active\n"
        "for r in (2, 3, 4):\n"
        "    c = ws.cell(row=r, column=2)\n"
        "    print(c.value, c.font.b, c.font.color.rgb[-6:], c.number_format)\n"
        "print(round(ws.column_dimensions['B'].width, 2))\n";
    // The stream is a temporary, so the script is flushed and closed at the end of this statement,
    // before Python opens it.
    std::ofstream("check.py") << script;
    const std::string cmd = std::string(KUVO_PYTHON3) + " check.py > check.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << fileText("check.txt");
    std::ifstream in("check.txt");
    std::string a, b, c, d;
    const char* values[3] = {"1.5", "2.25", "-3"};
    // Each printed row is four words without spaces inside (value, bold, colour, format), so >>
    // can take them apart; the column width follows as the last word.
    for (const char* want : values) {
        in >> a >> b >> c >> d;
        EXPECT_EQ(a, want);
        EXPECT_EQ(b, "True");
        EXPECT_EQ(c, "FF0000");
        EXPECT_EQ(d, "0.00");
    }
    double width = 0;
    in >> width;
    EXPECT_NEAR(width, 20, 1) << fileText("check.txt");

    // The file opens again, by a name relative to the working folder.
    CaptureHost cap3;
    ASSERT_EQ(xl.OpenWorkbook("out.xlsx"), 0) << said(cap3);
    EXPECT_EQ(said(cap3), "Opening " + dir.path() + "/out.xlsx\n");
    float back[3];
    ASSERT_EQ(xl.ReadNumberArray("B", 2, 'd', 3, back, false), 0);
    EXPECT_EQ(back[1], 2.25f);
    xl.CloseWorksheet();
    xl.CloseWorkbook();
}

TEST_F(Office, ChartSheetsAreCountedApart) {
    ScratchFolder dir("kuvo-office");
    CaptureHost cap;
    Excel& xl = theExcel;
    ASSERT_EQ(xl.CreateNew("", "wb", "", ""), 0);
    ASSERT_EQ(xl.CreateNew("Plot", "ch", "", "a"), 0) << said(cap);
    std::string name;
    ASSERT_EQ(xl.getChartName(name), 0);
    EXPECT_EQ(name, "Plot");
    // The number counts worksheets and passes over chart sheets: the workbook has two sheets, but
    // there is no worksheet 2.
    ASSERT_EQ(xl.OpenWorksheet("2"), -1);  // one worksheet only
    ASSERT_EQ(xl.OpenWorksheet(""), 0);
    ASSERT_EQ(xl.SaveAs("charts.ods", "", 2), 0) << said(cap);
    xl.CloseWorkbook();
    CaptureHost cap2;
    ASSERT_EQ(xl.OpenWorkbook(dir.path() + "/charts.ods"), 0) << said(cap2);
    EXPECT_EQ(xl.worksheetCount(), 1);
    ASSERT_EQ(xl.OpenChart("plot"), 0) << said(cap2);  // recognised again in the file
    EXPECT_EQ(xl.chartCount(), 1);
    xl.CloseWorkbook();
}

TEST_F(Office, NoOfficeProgram) {
    CaptureHost cap;
    // A second Excel object is used, so the office that theExcel runs for the other cases is not
    // touched. The checks up to unsetenv must not be ASSERTs: an early return would leave the
    // variable set for later code.
    setenv("KUVO_SOFFICE", "/nonexistent", 1);
    Excel xl;
    EXPECT_EQ(xl.OpenExcel(), -1);
    unsetenv("KUVO_SOFFICE");
    EXPECT_EQ(said(cap), "Error:  the office program /nonexistent cannot be found.\n"
                         "\nError:  cannot open Excel server application.\n");
}
