// The spreadsheet methods against the program's one real office (started by
// the office tests' environment): each case builds a workbook, saves it as
// .xlsx and reads it back with openpyxl and zipfile, which know nothing of
// our code. The saved files stay in $KUVO_TEST_OUT when it is set.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "command/tests/testkit.h"
#include "platform/tests/scratchfolder.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/uno/tests/officekit.h"

using SheetMethods = OfficeCase;

TEST_F(SheetMethods, FormulasAndRaisedCharacters) {
    // Book's xl is theExcel itself. The book is destroyed when the case's body ends, before
    // OfficeCase::TearDown, which then finds the workbook closed and just resets the settings.
    Book b;
    Excel& xl = b.xl;
    const float r1[] = {1.5f, 2.5f}, r2[] = {10, 20};
    const float* rows[] = {r1, r2};
    // The two counts are columns, then rows, and each pointer gives one row: B2 = 1.5, C2 = 2.5,
    // B3 = 10, C3 = 20. The expected results follow from these, for example F2 = 34 / 4 = 8.5.
    ASSERT_EQ(xl.WriteFloatArray("B", 2, 2, 2, rows), 0) << said(b.cap);
    ASSERT_EQ(xl.setFormula("D", 2, "D", 2, "=SUM(B2:C2)"), 0) << said(b.cap);
    // A block gets the formula of its first cell with relative references moved.
    ASSERT_EQ(xl.setFormula("E", 2, "E", 3, "=IF(B2>2,C2*2,-1)"), 0) << said(b.cap);
    ASSERT_EQ(xl.setFormula("F", 2, "F", 2, "=ROUND(AVERAGE(B2:C3),1)"), 0) << said(b.cap);
    ASSERT_EQ(xl.setFormula("A", 1, "A", 1, "abcde"), 0) << said(b.cap);
    // The position counts from 1 and is followed by a length: 4 and 2 pick "de" out of "abcde".
    // The flag chooses lowering instead of raising, as used for the 2 of H2O below.
    ASSERT_EQ(xl.Superscript("A", 1, 4, 2, false, "abcde"), 0) << said(b.cap);
    ASSERT_EQ(xl.setFormula("A", 5, "A", 5, "H2O"), 0) << said(b.cap);
    ASSERT_EQ(xl.Superscript("A", 5, 2, 1, true, "H2O"), 0) << said(b.cap);
    EXPECT_EQ(said(b.cap), "");
    // The file is loaded twice because openpyxl gives either the formulas or, with data_only, the
    // results Calc stored beside them. E2 gives -1 as 1.5 is not above 2, and E3 gives 20 * 2 =
    // 40.
    const std::string out = b.check("formula.xlsx",
        "ws = openpyxl.load_workbook(path).active\n"
        "vs = openpyxl.load_workbook(path, data_only=True).active\n"
        "for c in ('D2', 'E2', 'E3', 'F2'):\n"
        "    print(c, ws[c].value, vs[c].value)\n"
        "z = zipfile.ZipFile(path).read('xl/sharedStrings.xml').decode()\n"
        "for run in re.findall(r'<r>(.*?)</r>', z):\n"
        "    m = re.search(r'vertAlign val=\"(\\w+)\"', run)\n"
        "    print('run', re.search(r'<t[^>]*>(.*?)</t>', run).group(1), m.group(1) if m else 'baseline')\n");
    EXPECT_EQ(out,
              "D2 =SUM(B2:C2) 4\n"
              "E2 =IF(B2>2,C2*2,-1) -1\n"
              "E3 =IF(B3>2,C3*2,-1) 40\n"
              "F2 =ROUND(AVERAGE(B2:C3),1) 8.5\n"
              "run abc baseline\n"
              "run de superscript\n"
              "run H baseline\n"
              "run 2 subscript\n"
              "run O baseline\n");
    // Characters past the end of the text are refused.
    CaptureHost cap;
    // Starting at 5, three characters would reach position 7 of a text of five. The call is
    // refused as a whole rather than cut down to the last character.
    EXPECT_EQ(xl.Superscript("A", 1, 5, 3, false, "abcde"), -1);
    EXPECT_EQ(said(cap), "Error:  in Excel::Superscript().\n");
}

TEST_F(SheetMethods, NumberBlocksAndBackgrounds) {
    Book b;
    Excel& xl = b.xl;
    ASSERT_EQ(xl.setDecimals(3), 0);
    // Three values lie at or near the missing code -1e-6. -1.05e-6 is close enough to count as
    // missing and is stored as the symbol, while -1.2e-6 is kept as a number of its own.
    const float r1[] = {1.25f, -0.000001f}, r2[] = {-1.05e-6f, -1.2e-6f}, r3[] = {1000, 2.5f};
    const float* rows[] = {r1, r2, r3};
    ASSERT_EQ(xl.WriteFloatArray("B", 2, 2, 3, rows), 0) << said(b.cap);
    // With a text symbol the missing cell F2 holds the string NA. With the numeric symbol C2 and
    // B3 hold the number, but in the text format @ instead of the three decimals.
    xl.setMissingSymbol(std::string("NA"));
    const float* again[] = {r1};
    ASSERT_EQ(xl.WriteFloatArray("E", 2, 2, 1, again), 0) << said(b.cap);
    xl.setMissingSymbol(-0.000001f);
    // Colours are numbers with red in the lowest byte, the reverse of the RRGGBB in the file: 255
    // is red (FF0000) and 16711680, which is 255 * 65536, is blue (0000FF).
    ASSERT_EQ(xl.setFormatBackground("B", 2, "C", 3, "255", 'c'), 0) << said(b.cap);
    ASSERT_EQ(xl.setFormatBackground("G", 1, "G", 1, "16711680", 'c'), 0) << said(b.cap);
    ASSERT_EQ(xl.setFormatBackground("H", 1, "H", 1, "65280", 'c'), 0) << said(b.cap);
    ASSERT_EQ(xl.setFormatBackground("H", 1, "H", 1, "CLEAR", 0), 0) << said(b.cap);
    // A background that is neither a number nor CLEAR is refused without a message, and G1 keeps
    // the blue it had.
    EXPECT_EQ(xl.setFormatBackground("G", 1, "G", 1, "x", 0), -1);
    EXPECT_EQ(said(b.cap), "");
    // Nine significant digits are enough to tell any two floats apart, so the printed number
    // identifies the float written. Strings go through repr, whose quotes show that a cell holds
    // text and not a number.
    const std::string out = b.check("numbers.xlsx",
        "ws = openpyxl.load_workbook(path).active\n"
        "for c in ('B2', 'C2', 'B3', 'C3', 'B4', 'C4', 'E2', 'F2'):\n"
        "    v = ws[c].value\n"
        "    print(c, repr(v) if isinstance(v, str) else '%.9g' % v, ws[c].number_format)\n"
        "for c in ('B2', 'C3', 'D2', 'G1', 'H1'):\n"
        "    f = ws[c].fill\n"
        "    print(c, f.fill_type, f.fgColor.rgb[-6:] if f.fill_type else '-')\n");
    EXPECT_EQ(out,
              "B2 1.25 0.000\n"
              "C2 -9.99999997e-07 @\n"
              "B3 -9.99999997e-07 @\n"
              "C3 -1.20000004e-06 0.000\n"
              "B4 1000 0.000\n"
              "C4 2.5 0.000\n"
              "E2 1.25 0.000\n"
              "F2 'NA' @\n"
              "B2 solid FF0000\n"
              "C3 solid FF0000\n"
              "D2 None -\n"
              "G1 solid 0000FF\n"
              "H1 None -\n");
}

TEST_F(SheetMethods, PanesMergesAndGridlines) {
    Book b;
    Excel& xl = b.xl;
    struct Case {
        const char* sheet;
        const char* position;
        const char* rowBefore;
    } cases[] = {{"Cell", "C4", ""}, {"Row", "5", "2"}, {"Column", "D", ""}, {"Off", "B2", ""}};
    for (const auto& c : cases) {
        // The new sheet becomes the open one, so setFreeze works on it. "Off" is made last and
        // stays open: the second freeze, the merges and the gridlines below all apply to that
        // sheet.
        ASSERT_EQ(xl.CreateNew(c.sheet, "ws", "", "after"), 0) << said(b.cap);
        ASSERT_EQ(xl.setFreeze(c.position, c.rowBefore, "", "", ""), 0) << c.sheet << said(b.cap);
    }
    // Freezing twice moves the split; "off" takes it away.
    ASSERT_EQ(xl.setFreeze("C3", "", "", "", ""), 0) << said(b.cap);
    ASSERT_EQ(xl.setFreeze("off", "", "", "", ""), 0) << said(b.cap);
    ASSERT_EQ(xl.setMerge("A", "1", "C", "1", true), 0) << said(b.cap);
    ASSERT_EQ(xl.setMerge("A", "3", "B", "4", true), 0) << said(b.cap);
    // The last argument false undoes a merge. A3:B4 is merged and split again, so A1:C1 is the one
    // range left in the file.
    ASSERT_EQ(xl.setMerge("A", "3", "B", "4", false), 0) << said(b.cap);
    ASSERT_EQ(xl.setGridlines(0), 0) << said(b.cap);
    const long before = xl.backend()->calls();
    // -1 leaves the gridlines as they are: it succeeds without a single call to the office, and
    // the file still shows them switched off.
    EXPECT_EQ(xl.setGridlines(-1), 0);
    EXPECT_EQ(xl.backend()->calls(), before);
    // A row that is not a whole number and a column beyond IV are refused
    // (the unfreezing before them stays done).
    EXPECT_EQ(xl.setFreeze("5", "two", "", "", ""), -1);
    // The word that ends freezing is the lower-case "off". In capitals it is read as a column,
    // number 15 * 676 + 6 * 26 + 6 = 10302, far beyond IV, which is 256.
    EXPECT_EQ(xl.setFreeze("OFF", "", "", "", ""), -1);
    EXPECT_EQ(said(b.cap), "Error:  in Excel::Freeze().\nError:  in Excel::Freeze().\n");
    // openpyxl gives None for a split that is not there, hence the "or 0". A pane at C4 means two
    // columns and three rows frozen; topLeftCell shows which row the frozen part starts with.
    const std::string out = b.check("panes.xlsx",
        "wb = openpyxl.load_workbook(path)\n"
        "for n in ('Cell', 'Row', 'Column', 'Off'):\n"
        "    ws = wb[n]\n"
        "    v = ws.sheet_view\n"
        "    split = '%g %g' % (v.pane.xSplit or 0, v.pane.ySplit or 0) if v.pane else '-'\n"
        "    print(n, ws.freeze_panes, v.topLeftCell, split, v.showGridLines, sorted(str(r) for r in ws.merged_cells.ranges))\n");
    // Row 5 with row 2 shown first freezes the three rows 2 to 4 above it.
    EXPECT_EQ(out,
              "Cell C4 A1 2 3 True []\n"
              "Row A5 A2 0 3 True []\n"
              "Column D1 A1 3 0 True []\n"
              "Off None A1 - False ['A1:C1']\n");
}

TEST_F(SheetMethods, Borders) {
    Book b;
    Excel& xl = b.xl;
    XLBorderSetting all;
    all.weight = "thin";
    // Without an edge the setting goes to the outline and the inner lines alike. The calls after
    // it change one kind of edge each, so the thin lines still in the file show what those calls
    // left alone.
    ASSERT_EQ(xl.CellBorder("B", 2, "D", 4, all), 0) << said(b.cap);
    XLBorderSetting inner;
    inner.edge = "insideh";
    inner.weight = "thick";
    inner.lineStyle = "double";
    inner.color = 16711680;  // blue
    // An inside horizontal line is shared by two cells, so the file gives it both as the bottom of
    // one row and as the top of the next: C3 has it on both sides, C2 and C4 on one.
    ASSERT_EQ(xl.CellBorder("B", 2, "D", 4, inner), 0) << said(b.cap);
    XLBorderSetting top;
    top.edge = "TOP";
    top.clear = "clear";
    // Edge words are taken in capitals too. Clearing the top removes the outer line above row 2
    // and leaves the inner lines below it.
    ASSERT_EQ(xl.CellBorder("B", 2, "D", 4, top), 0) << said(b.cap);
    // Black cannot be given: colour 0 leaves the red of the right edge.
    XLBorderSetting right;
    right.edge = "right";
    right.color = 255;
    ASSERT_EQ(xl.CellBorder("B", 2, "D", 4, right), 0) << said(b.cap);
    right.color = 0;
    right.lineStyle = "dash";
    // This call changes the style alone: the edge turns dashed and is still red, as D3 shows in
    // the file.
    ASSERT_EQ(xl.CellBorder("B", 2, "D", 4, right), 0) << said(b.cap);
    XLBorderSetting left;
    left.edge = "left";
    left.weight = "thick";
    ASSERT_EQ(xl.CellBorder("B", 2, "D", 4, left), 0) << said(b.cap);
    XLBorderSetting diag;
    diag.edge = "diagonald";
    diag.weight = "medium";
    ASSERT_EQ(xl.CellBorder("F", 2, "F", 2, diag), 0) << said(b.cap);
    // Words outside the tables fail without a message.
    XLBorderSetting hair;
    hair.weight = "hair";
    // No edge is named, so an accepted weight would have changed the whole block. The thin lines
    // found in the file show that the refusal came before anything was drawn.
    EXPECT_EQ(xl.CellBorder("B", 2, "D", 4, hair), -1);
    XLBorderSetting cut;
    cut.edge = "diagonaldow";
    // The edge words are a fixed list, not free abbreviations: "diagonald" was accepted above, but
    // the longer "diagonaldow" is not.
    EXPECT_EQ(xl.CellBorder("B", 2, "D", 4, cut), -1);
    EXPECT_EQ(said(b.cap), "");
    const std::string out = b.check("borders.xlsx",
        "ws = openpyxl.load_workbook(path).active\n"
        "def side(s):\n"
        "    return '%s/%s' % (s.style, s.color.rgb[-6:] if s.style and s.color is not None and s.color.rgb else '-')\n"
        "for c in ('B2', 'C2', 'C3', 'C4', 'D3', 'F2'):\n"
        "    d = ws[c].border\n"
        "    print(c, 'top', side(d.top), 'bottom', side(d.bottom), 'left', side(d.left), 'right', side(d.right),\n"
        "          'down', d.diagonalDown, side(d.diagonal))\n");
    // Lines drawn without a colour are black, which the file leaves unsaid.
    EXPECT_EQ(out,
              "B2 top None/- bottom double/0000FF left thick/- right thin/- down False None/-\n"
              "C2 top None/- bottom double/0000FF left thin/- right thin/- down False None/-\n"
              "C3 top double/0000FF bottom double/0000FF left thin/- right thin/- down False None/-\n"
              "C4 top double/0000FF bottom thin/- left thin/- right thin/- down False None/-\n"
              "D3 top double/0000FF bottom double/0000FF left thin/- right dashed/FF0000 down False None/-\n"
              "F2 top None/- bottom None/- left None/- right None/- down True medium/-\n");
}

TEST_F(SheetMethods, PageSetUpAndPrinting) {
    Book b;
    Excel& xl = b.xl;
    ASSERT_EQ(xl.CreateNew("Area", "ws", "", "after"), 0);
    ASSERT_EQ(xl.setFormula("A", 1, "A", 1, "printed"), 0);
    ASSERT_EQ(xl.setWorksheetPrintArea("A", 1, "H", 40), 0) << said(b.cap);
    ASSERT_EQ(xl.setWorksheetOrientation("landscape"), 0) << said(b.cap);
    ASSERT_EQ(xl.CreateNew("None", "ws", "", "after"), 0);
    ASSERT_EQ(xl.setWorksheetPrintArea("A", 1, "C", 3), 0) << said(b.cap);
    // Row 0 takes the print area away again, so the file has none for this sheet although A1:C3
    // was set just before.
    ASSERT_EQ(xl.setWorksheetPrintArea("a", 0, "a", 0), 0) << said(b.cap);
    // The word is matched in lower case. With a capital L the call still returns 0, but the sheet
    // stays portrait, as the file shows.
    ASSERT_EQ(xl.setWorksheetOrientation("Landscape"), 0) << said(b.cap);
    ASSERT_EQ(xl.OpenWorksheet("Area"), 0);
    const std::string pdf = b.dir.path() + "/sheet.pdf";
    setenv("KUVO_PRINT_FILE", pdf.c_str(), 1);
    // EXPECT and not ASSERT: an early return would skip the unsetenv, and later prints in this
    // process would still go to this case's file.
    EXPECT_EQ(xl.PrintSheet(), 0) << said(b.cap);
    unsetenv("KUVO_PRINT_FILE");
    EXPECT_EQ(fileText(pdf).substr(0, 5), "%PDF-");
    EXPECT_EQ(said(b.cap), "");
    const std::string out = b.check("pages.xlsx",
        "wb = openpyxl.load_workbook(path)\n"
        "for n in ('Area', 'None'):\n"
        "    ws = wb[n]\n"
        "    print(n, ws.print_area, ws.page_setup.orientation)\n");
    EXPECT_EQ(out, "Area ['$A$1:$H$40'] landscape\nNone None portrait\n");
}

// A print the office cannot deliver is a failure, not a quiet success: here
// the print file names a folder, which the office leaves as it was.
TEST_F(SheetMethods, PrintingToAFolderFails) {
    Book b;
    Excel& xl = b.xl;
    ASSERT_EQ(xl.setFormula("A", 1, "A", 1, "printed"), 0);
    const std::string folder = b.dir.path() + "/prints";
    std::filesystem::create_directory(folder);
    setenv("KUVO_PRINT_FILE", folder.c_str(), 1);
    EXPECT_EQ(xl.PrintSheet(), -1);
    unsetenv("KUVO_PRINT_FILE");
    EXPECT_EQ(said(b.cap), "Error:  in Excel::PrintSheet().\n");
    // The folder must also have stayed empty: a file dropped into it under some other name would
    // be a print that was reported as failed and yet delivered.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

TEST_F(SheetMethods, ChartsAndTheirTitles) {
    Book b;
    Excel& xl = b.xl;
    // Two series laid out in rows: a name, then three periods.
    ASSERT_EQ(xl.setFormula("B", 1, "B", 1, "1990"), 0);
    ASSERT_EQ(xl.setFormula("C", 1, "C", 1, "1991"), 0);
    ASSERT_EQ(xl.setFormula("D", 1, "D", 1, "1992"), 0);
    ASSERT_EQ(xl.setFormula("A", 2, "A", 2, "GDP"), 0);
    ASSERT_EQ(xl.setFormula("A", 3, "A", 3, "CPI"), 0);
    const float r1[] = {1, 2, 3}, r2[] = {4, 5, 6};
    const float* rows[] = {r1, r2};
    ASSERT_EQ(xl.WriteFloatArray("B", 2, 3, 2, rows), 0);
    std::string worksheet;
    xl.getWorksheetName(worksheet);
    XLSeries series[XL_MAXSERIES];
    // The first range takes in the header row: A2 is the name, B1:D1 the periods and B2:D2 the
    // values. The second range is row 3 alone, and its series shares the periods of the first, as
    // the file shows.
    series[0] = {"", "A", 1, "D", 2};
    series[1] = {"", "A", 3, "D", 3};
    series[3] = {"", "A", 9, "D", 9};  // after the first empty entry: not used
    ASSERT_EQ(xl.setGraph(series, Excel::chartTypeCode("line"), "Output\nand prices", "", "Index", "and prices", "r"), 0)
        << said(b.cap);
    // The worksheet is the open and the active sheet again; no chart sheet is open.
    std::string name;
    ASSERT_EQ(xl.getWorksheetName(name), 0);
    EXPECT_EQ(name, worksheet);
    EXPECT_FALSE(xl.chartOpen());
    // setGraph made a chart sheet in between, so this write checks that the worksheet really takes
    // cells again. The script looks for the text in F1 of the active sheet.
    ASSERT_EQ(xl.setFormula("F", 1, "F", 1, "still here"), 0);
    // A refused chart type fails the method; the chart sheet made before
    // the refusal stays in the workbook.
    CaptureHost cap;
    EXPECT_EQ(xl.setGraph(series, 12345, "x", "", "", "", "r"), -1);
    EXPECT_EQ(said(cap), "Error:  in Excel::setGraph().\n");
    // The chart's title, set with a font and read back.
    ASSERT_EQ(xl.OpenChart("1"), 0) << said(b.cap);
    std::string title = "GDP";
    KFont font;
    // Both a size and a point are set to see which one counts: the file gives 1000, in hundredths
    // of a point, so it is the 10 of setPoint.
    font.setSize(14);
    font.setPoint(10);
    font.setBold(1);
    font.setColor("red");
    ASSERT_EQ(xl.setGraphTitle(title, font), 0) << said(b.cap);
    std::string back;
    // The title goes in by reference and works both ways: a text in it is set on the chart, while
    // an empty string is filled with the title the chart has.
    ASSERT_EQ(xl.setGraphTitle(back, font), 0) << said(b.cap);
    EXPECT_EQ(back, "GDP");
    ASSERT_EQ(xl.OpenWorksheet(worksheet), 0);
    // The package holds two charts, because the refused setGraph left its sheet behind. The script
    // picks the one with the most series, not the first by name.
    const std::string out = b.check("charts.xlsx",
        kChartFunctions +
        "z = zipfile.ZipFile(path)\n"
        "charts = chart_parts(z)\n"
        "print(len(charts), 'charts')\n"
        // The chart left empty by the refusal may come first in the package.
        "x = max((z.read(c).decode() for c in charts), key=lambda t: t.count('<c:ser>'))\n"
        "print(len(re.findall('<c:ser>', x)), 'series', 'line' if '<c:lineChart>' in x else 'other')\n"
        "print(re.findall(r'<c:tx><c:strRef><c:f>([^<]*)</c:f>', x))\n"
        "print(re.findall(r'<c:cat>.*?<c:f>([^<]*)</c:f>', x, re.S))\n"
        "r = title_run(x)\n"
        "print(run_text(r), re.findall(r'sz=\"(\\d+)\"', r), run_bold(r))\n"
        "wb = openpyxl.load_workbook(path)\n"
        "print(wb.active.title == '" + worksheet + "', wb.active['F1'].value)\n");
    EXPECT_EQ(out,
              "2 charts\n"
              "2 series line\n"
              "['" + worksheet + "!$A$2', '" + worksheet + "!$A$3']\n"
              "['" + worksheet + "!$B$1:$D$1', '" + worksheet + "!$B$1:$D$1']\n"
              // The title set last, alone: the extra title is not drawn.
              "GDP ['1000'] ['1']\n"
              "True still here\n");
}

TEST_F(SheetMethods, ConditionalFormats) {
    Book b;
    Excel& xl = b.xl;
    XLConditFormatSetting old;
    old.type = "v";
    old.conditionOperator = ">";
    old.formula1 = "0";
    // This rule is here to be replaced: the next call on the same block removes it, and no
    // "greater than 0" shows up in the file.
    ASSERT_EQ(xl.ConditionalFormat("B", 2, "C", 5, 1, &old), 0) << said(b.cap);
    XLConditFormatSetting s[3];
    s[0].type = "v";
    // The operators are the program's own signs: >< is between and <> is not between, which takes
    // two formulas and does not mean "not equal".
    s[0].conditionOperator = "><";
    s[0].formula1 = "5";
    s[0].formula2 = "10";
    s[0].font.setBold(1);
    s[0].font.setColor("red");
    // Red is again the lowest byte: 65535 is 255 + 255 * 256, so red and green are full and the
    // file says FFFF00.
    s[0].background = 65535;  // yellow
    s[1].type = "v";
    s[1].conditionOperator = "==";
    s[1].formula1 = "100";
    s[2].type = "v";
    s[2].conditionOperator = "<>";
    // With the IsCell flag set the formula is a cell written as column:row. B:4 becomes the
    // absolute $B$4, so the bound stays the same for every cell of the block.
    s[2].formula1 = "B:4";
    s[2].formula1IsCell = 1;
    s[2].formula2 = "C:4";
    s[2].formula2IsCell = 1;
    ASSERT_EQ(xl.ConditionalFormat("B", 2, "C", 5, 3, s), 0) << said(b.cap);
    // An expression: no operator, added with its formula.
    XLConditFormatSetting f;
    f.type = "f";
    f.formula1 = "=MOD(E2,2)=0";
    f.font.setItalic(1);
    ASSERT_EQ(xl.ConditionalFormat("E", 2, "E", 9, 1, &f), 0) << said(b.cap);
    // An operator outside the table fails without a message, after the old
    // formats have gone.
    XLConditFormatSetting bad = s[1];
    bad.conditionOperator = "=>";
    EXPECT_EQ(xl.ConditionalFormat("G", 1, "G", 1, 1, &bad), -1);
    // Four formats are refused without a message. The array has three entries, so the count has to
    // be turned down before a fourth one is read.
    EXPECT_EQ(xl.ConditionalFormat("G", 1, "G", 1, 4, s), -1);
    EXPECT_EQ(said(b.cap), "");
    const std::string out = b.check("conditions.xlsx", kListConditionalFormats);
    EXPECT_EQ(out,
              "B2:C5 cellIs between ['5', '10'] bold FF0000 fill FFFF00\n"
              "B2:C5 cellIs equal ['100'] \n"
              "B2:C5 cellIs notBetween ['$B$4', '$C$4'] \n"
              "E2:E9 expression None ['MOD(E2,2)=0'] italic\n");
}

TEST_F(SheetMethods, CellKindsAsCalcHoldsThem) {
    Book b;
    Excel& xl = b.xl;
    // setFormula takes a text as if it were typed in: 12.5 becomes a number and NA stays text. Row
    // 1 is left empty on purpose, to see how an empty cell is read.
    ASSERT_EQ(xl.setFormula("A", 2, "A", 2, "12.5"), 0);
    ASSERT_EQ(xl.setFormula("A", 3, "A", 3, "NA"), 0);
    ASSERT_EQ(xl.setFormula("A", 4, "A", 4, "1"), 0);
    ASSERT_EQ(xl.setFormula("A", 5, "A", 5, "36526"), 0);
    ASSERT_EQ(xl.setFormula("A", 6, "A", 6, "=NA()"), 0);
    ASSERT_EQ(xl.setFormula("A", 7, "A", 7, "=\"-99\""), 0);
    ASSERT_EQ(xl.setFormula("A", 8, "A", 8, "=1/0"), 0);
    ASSERT_EQ(xl.setFormula("A", 9, "A", 9, "0.1"), 0);
    CellBlock block;
    block.sheet = xl.backend()->activeSheet(xl.backend()->documents().back());
    // TRUE and 2000-01-01 are numbers that Calc shows by their formats.
    block.row1 = block.row2 = 4;
    xl.backend()->setNumberFormat(block, "BOOLEAN");
    block.row1 = block.row2 = 5;
    // 36526 is the number of days from 1899-12-30 to 2000-01-01. The value stays the same; the
    // date format is what makes cellToNumber answer 'd' instead of 'n'.
    xl.backend()->setNumberFormat(block, "YYYY-MM-DD");
    block.row1 = 1;
    block.row2 = 9;
    const std::vector<CellValue> cells = xl.backend()->values(block);
    ASSERT_EQ(cells.size(), 9u);
    struct Want {
        int kind;
        double number;
        const char* text;
    };
    // n starts at 7, a value no cell holds, so a 7 afterwards shows that cellToNumber left the
    // number alone, as it does for texts and errors. The cells are read once and go through again
    // under new settings.
    auto read = [&](const std::vector<Want>& want, const char* codes) {
        for (size_t i = 0; i < want.size(); ++i) {
            double n = 7;
            std::string t;
            EXPECT_EQ(xl.cellToNumber(cells[i], n, t), want[i].kind) << codes << " row " << i + 1;
            EXPECT_EQ(n, want[i].number) << codes << " row " << i + 1;
            EXPECT_EQ(t, want[i].text) << codes << " row " << i + 1;
        }
    };
    // Without missing codes an empty cell gives the replace value, TRUE gives -1, and the errors
    // of rows 6 and 8 give -1 as the kind, with nothing printed.
    read({{'n', static_cast<double>(-0.000001f), ""},
          {'n', 12.5, ""},
          {'a', 7, "NA"},
          {'n', -1, ""},
          {'d', 36526, ""},
          {-1, 7, ""},
          {'a', 7, "-99"},
          {-1, 7, ""},
          {'n', 0.1, ""}},
         "no codes");
    EXPECT_EQ(said(b.cap), "");
    xl.addMissingText("NA");
    xl.addMissingNumber(-99);
    // The cell holds the double 0.1, while 0.1f is about 0.1000000015. Row 9 must still match the
    // code, so an exact comparison of doubles would not do.
    xl.addMissingNumber(0.1f);
    // -5 is the value of no cell, so each -5 below must have come from the replacement.
    // OfficeCase::TearDown puts the settings back for the next case.
    xl.setReplaceValue(-5);
    read({{'n', -5, ""},
          {'n', 12.5, ""},
          {'n', -5, ""},
          {'n', -1, ""},
          {'d', 36526, ""},
          {'n', -5, ""},
          {'n', -5, ""},  // the text -99 stands for the number code -99
          {'n', -5, ""},
          {'n', -5, ""}},
         "NA -99 0.1");
    // One message each for =NA() and =1/0. Once codes are registered, an error cell is reported
    // and replaced instead of failing; the empty cell and the matched codes are replaced without a
    // word.
    EXPECT_EQ(said(b.cap), "Error:  in spreadsheet.  Inserting missing value code and continuing...\n"
                           "Error:  in spreadsheet.  Inserting missing value code and continuing...\n");
}
