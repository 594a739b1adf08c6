// What the office refuses, or would take and then lose, is reported as the
// command's failure against the real office: sheet names it will not take,
// saves into folders that are not there, font settings that are not settings,
// cells beyond IV; and what it must keep: a number code matching its text, a
// text file that quotes only where it must.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lang/tokens.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/uno/tests/officekit.h"
#include "spreadsheet/xlline.h"

namespace {

int refusalrun(const std::string& text) {
    addprintflag = 0;
    return xlLine(text);
}

// Lines printed since the last call, and forgets them.
std::string fresh(Book& b) {
    std::string s = said(b.cap);
    b.cap.lines().clear();
    resetoutput();
    return s;
}

}  // namespace

using XlRefusals = OfficeCase;

TEST_F(XlRefusals, SheetNamesTheOfficeRefuses) {
    Book b;
    Excel& xl = b.xl;
    ASSERT_EQ(refusalrun("create ws Data"), 0) << said(b.cap);
    ASSERT_EQ(refusalrun("create ws Other"), 0) << said(b.cap);
    // A name in use, and one with a character a sheet name cannot hold.
    for (const char* line : {"name ws Data", "name ws \"a[b]\"", "name ws \"x:y\""}) {
        EXPECT_EQ(refusalrun(line), -1) << line;
        EXPECT_EQ(fresh(b), "\nError:  cannot set worksheet name.\n") << line;
        std::string name;
        ASSERT_EQ(xl.getWorksheetName(name), 0);
        EXPECT_EQ(name, "Other") << line;
    }
    EXPECT_EQ(refusalrun("name ws Renamed"), 0);
    EXPECT_EQ(fresh(b), "");

    // Chart sheets: a second Plot becomes Plot-2, a third Plot-3, as worksheets
    // do; a chart sheet named like a worksheet counts it too (one set of names).
    std::string name;
    for (const char* want : {"Plot", "Plot-2", "Plot-3"}) {
        ASSERT_EQ(refusalrun("create ch Plot"), 0) << said(b.cap);
        ASSERT_EQ(xl.getChartName(name), 0);
        EXPECT_EQ(name, want);
    }
    ASSERT_EQ(refusalrun("create ch Data"), 0) << said(b.cap);
    ASSERT_EQ(xl.getChartName(name), 0);
    EXPECT_EQ(name, "Data-2");
    EXPECT_EQ(fresh(b), "");
    EXPECT_EQ(refusalrun("name ch Renamed"), -1);
    EXPECT_EQ(fresh(b), "\nError:  cannot set chart sheet name.\n");
    ASSERT_EQ(xl.getChartName(name), 0);
    EXPECT_EQ(name, "Data-2");
}

TEST_F(XlRefusals, SavingIntoFoldersThatAreNotThere) {
    Book b;
    ASSERT_EQ(refusalrun("write A 1 \"kept\""), 0);
    for (const char* line : {"save \"no/such/out.xlsx\"", "save \"no/out\" csv"}) {
        EXPECT_EQ(refusalrun(line), -1) << line;
        EXPECT_EQ(fresh(b), "\nError:  in Excel::Save Worksheet().\n") << line;
    }
    EXPECT_FALSE(std::filesystem::exists(b.dir.path() + "/no"));
    // The workbook is still there to be saved where it can be.
    EXPECT_EQ(b.check("kept.xlsx", "print(openpyxl.load_workbook(path).active['A1'].value)\n"), "kept\n");
}

TEST_F(XlRefusals, FontSettingsThatAreNotSettings) {
    Book b;
    for (const char* line : {"write A 1 \"a\"", "write A 2 \"b\"", "write A 3 \"c\"", "write A 4 \"1.5\""})
        ASSERT_EQ(refusalrun(line), 0);
    // The underline words are taken as written: in lower case the font refuses
    // the word, says so, and the command goes on without touching the cells.
    ASSERT_EQ(refusalrun("font A 1 A 1 UnderlineDouble"), 0);
    ASSERT_EQ(refusalrun("font A 2 A 2 UnderlineSingle"), 0);
    EXPECT_EQ(refusalrun("font A 2 A 2 underlinedouble bold"), 0);
    EXPECT_EQ(fresh(b), "Error:  cannot set underline for font.\n");
    // A size of 0 would hide the text: refused, with the settings before it kept.
    for (const char* line : {"font A 3 A 3 italic point0", "font A 3 A 3 0", "font A 3 A 3 size 0", "font A 3 A 3 pitch0"}) {
        EXPECT_EQ(refusalrun(line), -1) << line;
        EXPECT_EQ(fresh(b).rfind("\nError:  in \"xl font\" command, \nthe font size syntax is incorrect.\nSyntax is\n", 0),
                  0u)
            << line;
    }
    // format( ) takes one word or one quoted text: 0.00 is a number.
    EXPECT_EQ(refusalrun("font A 4 A 4 format(0.00)"), -1);
    EXPECT_EQ(fresh(b).rfind("\nError:  in \"xl font\" command, \nthe format syntax is incorrect (i.e. \"format(<format>)\").\n",
                             0),
              0u);
    EXPECT_EQ(refusalrun("font A 4 A 4 format(\"0.000\")"), 0);
    EXPECT_EQ(fresh(b), "");
    EXPECT_EQ(b.check("fonts.xlsx",
                      "ws = openpyxl.load_workbook(path).active\n"
                      "for r in range(1, 5):\n"
                      "    c = ws.cell(row=r, column=1)\n"
                      "    print(c.font.u, c.font.b, c.font.i, c.font.sz, c.number_format)\n"),
              "double False False 10.0 @\n"
              "single True False 10.0 @\n"
              "None False True 10.0 @\n"
              "None False False 10.0 0.000\n");
}

TEST_F(XlRefusals, NothingBeyondColumnIV) {
    Book b;
    Excel& xl = b.xl;
    const float v[6] = {1, 2, 3, 4, 5, 6};
    // A run of values going right past IV is refused before a cell is written.
    EXPECT_EQ(xl.WriteNumberArray("IU", 2, 'r', 6, v, 0), -1);
    EXPECT_EQ(fresh(b), "\nError:  cannot have columns before \"A\" or beyond \"IV\".\n");
    EXPECT_EQ(xl.WriteNumberArray("IU", 2, 'r', 2, v, 0), 0);
    EXPECT_EQ(refusalrun("write ZZ 3 \"zz\""), -1);
    EXPECT_EQ(fresh(b), "\nError:  cannot have columns before \"A\" or beyond \"IV\".\nError:  in Excel::WriteString().\n");
    EXPECT_EQ(refusalrun("write IW 1 \"iw\""), -1);
    EXPECT_EQ(refusalrun("write IV 1 \"iv\""), 0);
    fresh(b);
    // Nothing lies beyond IV to be lost when the workbook is saved as .xls.
    std::vector<CellValue> row;
    CellBlock block;
    block.sheet = xl.backend()->activeSheet(xl.backend()->documents().back());
    block.col1 = 250;
    block.col2 = 300;
    block.row1 = 1;
    block.row2 = 3;
    row = xl.backend()->values(block);
    int filled = 0;
    for (const auto& c : row) filled += c.kind != CellValue::Empty;
    EXPECT_EQ(filled, 3);  // IV1, IU2 and IV2
}

TEST_F(XlRefusals, NumberCodeMatchesItsText) {
    Book b;
    Excel& xl = b.xl;
    ASSERT_EQ(xl.setFormula("A", 1, "A", 1, "=\"-99\""), 0);  // the text -99
    ASSERT_EQ(xl.setFormula("A", 2, "A", 2, "5"), 0);
    ASSERT_EQ(xl.setFormula("A", 3, "A", 3, "-99"), 0);
    ASSERT_EQ(refusalrun("missing -99"), 0);
    float v[3] = {0, 0, 0};
    ASSERT_EQ(xl.ReadNumberArray("A", 1, 'd', 3, v, false), 0) << said(b.cap);
    EXPECT_EQ(v[0], -0.000001f);
    EXPECT_EQ(v[1], 5.0f);
    EXPECT_EQ(v[2], -0.000001f);
    EXPECT_EQ(said(b.cap), "");
}

TEST_F(XlRefusals, TextFilesQuoteOnlyWhereNeeded) {
    Book b;
    Excel& xl = b.xl;
    ASSERT_EQ(refusalrun("write A 1 \"x\""), 0);
    ASSERT_EQ(refusalrun("write B 1 \"a,b\""), 0);
    ASSERT_EQ(xl.WriteString("C", 1, "say \"hi\""), 0);
    ASSERT_EQ(xl.WriteString("D", 1, "two\nlines"), 0);
    ASSERT_EQ(xl.WriteString("E", 1, "a\tb"), 0);
    const float v[2] = {1.5f, -3};
    ASSERT_EQ(xl.WriteNumberArray("A", 2, 'r', 2, v, 0), 0);
    ASSERT_EQ(refusalrun("save out csv"), 0);
    EXPECT_EQ(fileText(b.dir.path() + "/out.csv"), "x,\"a,b\",\"say \"\"hi\"\"\",\"two\nlines\",a\tb\n1.50,-3.00,,,\n");
    ASSERT_EQ(refusalrun("save tabs TextWindows"), 0);
    EXPECT_EQ(fileText(b.dir.path() + "/tabs.txt"), "x\ta,b\t\"say \"\"hi\"\"\"\t\"two\nlines\"\t\"a\tb\"\n1.50\t-3.00\t\t\t\n");
    EXPECT_EQ(said(b.cap), "Workbook saved:  out\nWorkbook saved:  tabs\n");
}
