// The spreadsheet methods on the in-memory spreadsheet: which calls each
// makes, in which order and with which codes, their messages, and that none
// reaches the spreadsheet without the sheet it needs. What Calc makes of the
// calls is checked against the real office in the office tests.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "command/tests/testkit.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/tests/fakebackend.h"

namespace {

// Joins the captured lines, a newline after each, and then adds what pendingoutput() gives, so
// text not yet ended by a newline is compared too. It leaves the captured lines in place;
// Fake::output() is the one that empties them.
std::string sheetsaid(CaptureHost& cap) {
    std::string all;
    for (const auto& l : cap.lines()) all += l + "\n";
    return all + pendingoutput();
}

// An Excel object over a fresh FakeBackend with a new workbook open.
struct Fake {
    // Declared before xl, so it is constructed first and destroyed last: whatever xl does while it
    // is built or torn down happens while the capture exists.
    CaptureHost cap;
    // Does not own the backend, which the factory hands over as a unique_ptr. It stays null until
    // the factory runs, and NothingWithoutASheet relies on that.
    FakeBackend* fake = nullptr;
    Excel xl;
    // The factory captures this, so it must not outlive the object; the destructor removes it. A
    // workbook that does not open is reported with ADD_FAILURE because gtest's fatal assertions
    // return from the function and cannot be used in a constructor.
    explicit Fake(bool workbook = true) {
        Excel::setBackendFactory([this](bool) {
            auto b = std::make_unique<FakeBackend>();
            fake = b.get();
            return b;
        });
        if (workbook) {
            if (xl.CreateNew("", "wb", "", "") != 0) ADD_FAILURE() << sheetsaid(cap);
            // Opening the workbook makes calls of its own. Both records are emptied so that a
            // test's first expectation holds only the calls it made itself: trace keeps calls with
            // their arguments, log only their names.
            fake->trace.clear();
            fake->log.clear();
        }
    }
    // Excel is closed while the factory is still in place, and then the factory is taken out. Left
    // behind, its captured pointer would dangle when the next test opened a workbook.
    ~Fake() {
        xl.CloseExcel();
        Excel::setBackendFactory(nullptr);
    }
    // Returns the text printed since the last call and empties both sources, so each expectation
    // sees only the messages of the step before it.
    std::string output() {
        std::string s = sheetsaid(cap);
        cap.lines().clear();
        resetoutput();
        return s;
    }
    // Takes the row first and then the column, both counted from 1, on the active sheet of the
    // first document: at(3, 4) is D3.
    FakeCell& at(int row, int col) { return fake->cell(fake->docs.begin()->second.active, row, col); }
    // Hands over the traced calls and empties the trace, so consecutive expectations do not add
    // up. The log is not touched; tests that read it clear it themselves.
    std::vector<std::string> take() {
        std::vector<std::string> t = fake->trace;
        fake->trace.clear();
        return t;
    }
};

using Calls = std::vector<std::string>;

}  // namespace

// setFont() only stores a default; setFormula() puts it on the range and then writes the formula.
// The log proves the order and the trace proves the arguments.
TEST(SheetMethods, FormulaAfterTheDefaultFont) {
    Fake f;
    KFont font;
    font.setBold(1);
    f.xl.setFont(font);
    ASSERT_EQ(f.xl.setFormula("D", 2, "D", 3, "=SUM(B2:C2)"), 0);
    // The font is on the cells before the formula is written.
    const std::vector<std::string> order(f.fake->log.begin(), f.fake->log.end());
    // The parentheses around the braced list are needed: the preprocessor would otherwise split
    // the macro's arguments at the comma inside the braces.
    EXPECT_EQ(order, (std::vector<std::string>{"setBold", "setFormula"}));
    EXPECT_EQ(f.take(), Calls{"setFormula D2:D3 =SUM(B2:C2)"});
    // D3 is the second cell of the range D2:D3, so this shows that the font covers the whole range
    // and not just its first corner.
    EXPECT_EQ(f.at(3, 4).bold, 1);
    // An empty formula still reaches the spreadsheet, which empties the cells.
    ASSERT_EQ(f.xl.setFormula("A", 1, "A", 1, ""), 0);
    EXPECT_EQ(f.take(), Calls{"setFormula A1:A1"});

    // A font that cannot be applied leaves the cells alone.
    f.fake->failOn = "setBold";
    EXPECT_EQ(f.xl.setFormula("D", 2, "D", 2, "=1"), -1);
    // An empty trace here means the formula was never attempted once bold had failed. The three
    // messages that follow run from the general format error, through the attribute, to the method
    // that asked for it.
    EXPECT_EQ(f.take(), Calls{});
    EXPECT_EQ(f.output(), "Error:  in Excel::setFormat().\n"
                          "\nError:  cannot set format to \"bold\" in Excel file.\n"
                          "Error:  Cannot set cell format in Excel::setFormula().\n");
    // Both the forced failure and the bold default are removed, so that the next refusal can only
    // come from the bad corner.
    f.fake->failOn.clear();
    f.xl.setFont(KFont());
    // A corner that ColOffset could not place ("-1") names no cell.
    EXPECT_EQ(f.xl.setFormula("-1", 1, "A", 1, "=1"), -1);
    EXPECT_EQ(f.take(), Calls{});
    EXPECT_EQ(f.output(), "Error:  in Excel::setFormula().\n");
}

// The bool picks the direction, false raising and true lowering, and the two numbers before it are
// passed on in the order given. The cell is selected before its characters are changed, and the
// text itself does not appear in the calls.
TEST(SheetMethods, RaisedAndLoweredCharacters) {
    Fake f;
    ASSERT_EQ(f.xl.Superscript("A", 1, 4, 2, false, "abcde"), 0);
    ASSERT_EQ(f.xl.Superscript("B", 7, 2, 1, true, "H2O"), 0);
    EXPECT_EQ(f.take(), (Calls{"select A1:A1", "raiseCharacters A1:A1 4 2 raise", "select B7:B7",
                               "raiseCharacters B7:B7 2 1 lower"}));
    f.fake->failOn = "raiseCharacters";
    EXPECT_EQ(f.xl.Superscript("A", 1, 9, 2, false, "abcde"), -1);
    EXPECT_EQ(f.output(), "Error:  in Excel::Superscript().\n");
}

TEST(SheetMethods, NothingWithoutASheet) {
    // The false keeps the fixture from opening a workbook, so its own factory is replaced below
    // before it has ever been run.
    Fake f(false);
    // Without an office program nothing opens, and every method says why
    // it cannot act in its own words.
    Excel::setBackendFactory([](bool) { return std::unique_ptr<SheetBackend>(); });
    // The factory now returns an empty pointer. Both ways of opening must turn that into -1
    // instead of going on with no backend.
    EXPECT_EQ(f.xl.OpenExcel(), -1);
    EXPECT_EQ(f.xl.CreateNew("", "wb", "", ""), -1);
    // Throws away what the two failed openings printed, so the loop compares only each method's
    // own message.
    f.output();
    std::string title;
    XLBorderSetting border;
    // This weight, like the operator and the chart type used below, is a value other tests here
    // show to be accepted, so the -1 points to the missing sheet and not to a bad argument.
    border.weight = "thin";
    XLConditFormatSetting cf;
    cf.type = "v";
    cf.conditionOperator = "==";
    XLSeries series[2];
    series[0].startColumn = series[0].endColumn = "A";
    series[0].startRow = 1;
    series[0].endRow = 3;
    const float v[1] = {1};
    const float* rows[] = {v};
    // The methods differ in their parameters, so each call is wrapped in a function without any.
    // The lambdas capture by reference and use the locals above, which must live until the loop
    // ends. An empty message means that the method refuses without printing.
    struct Case {
        const char* what;
        std::function<int()> call;
        const char* message;
    } cases[] = {
        {"background", [&] { return f.xl.setFormatBackground("A", 1, "A", 1, "255", 'c'); },
         "Error:  in 'setFormatBackground,' worksheet is not open.\n"},
        {"formula", [&] { return f.xl.setFormula("A", 1, "A", 1, "=1"); },
         "Error:  in 'setFormula,' worksheet is not open.\n"},
        {"freeze", [&] { return f.xl.setFreeze("C4", "", "", "", ""); }, "Error:  in 'setFreeze,' worksheet is not open.\n"},
        {"merge", [&] { return f.xl.setMerge("A", "1", "C", "1", true); }, "Error:  in 'setMerge,' worksheet is not open.\n"},
        {"superscript", [&] { return f.xl.Superscript("A", 1, 1, 1, false, "x^2"); },
         "Error:  in 'XL Superscript \"x^2\",\nworksheet is not open.\n"},
        {"gridlines", [&] { return f.xl.setGridlines(0); }, ""},
        {"border", [&] { return f.xl.CellBorder("A", 1, "B", 2, border); }, ""},
        {"print area", [&] { return f.xl.setWorksheetPrintArea("A", 1, "H", 40); }, ""},
        {"orientation", [&] { return f.xl.setWorksheetOrientation("landscape"); }, ""},
        {"print", [&] { return f.xl.PrintSheet(); }, ""},
        {"chart title", [&] { return f.xl.setGraphTitle(title, KFont()); }, ""},
        {"chart", [&] { return f.xl.setGraph(series, 4, "", "", "", "", "down"); },
         "Error:  in 'setGraph,' worksheet is not open.\n"},
        {"conditional format", [&] { return f.xl.ConditionalFormat("A", 1, "A", 1, 1, &cf); }, ""},
        {"numbers", [&] { return f.xl.WriteFloatArray("A", 1, 1, 1, rows); },
         "\nError:  in xl writing routine, worksheet is not open.\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(), -1) << c.what;
        // output() also clears, so a message printed by one method cannot be counted for the next.
        EXPECT_EQ(f.output(), c.message) << c.what;
    }
    // No office was started, and none was called.
    EXPECT_EQ(f.fake, nullptr);
}

TEST(SheetMethods, Backgrounds) {
    Fake f;
    // With mode 'c' the setting is read as a number: leading blanks are skipped and reading stops
    // at the first other character, so "  -12abc" gives -12. The word clear, in any case and under
    // any mode listed here, gives -1. Without 'c', "x" is refused before any call.
    struct Case {
        const char* setting;
        char mode;
        int result;
        Calls calls;
    } cases[] = {
        {"255", 'c', 0, {"setBackground B2:C3 255"}},
        {"  -12abc", 'c', 0, {"setBackground B2:C3 -12"}},
        {"red", 'c', 0, {"setBackground B2:C3 0"}},  // no digits: black
        {"CLEAR", 0, 0, {"setBackground B2:C3 -1"}},
        {"Clear", 'x', 0, {"setBackground B2:C3 -1"}},
        {"x", 0, -1, {}},
    };
    for (const auto& c : cases) {
        // The corners are given the wrong way round, C3 before B2, and must still come out as
        // B2:C3.
        EXPECT_EQ(f.xl.setFormatBackground("C", 3, "B", 2, c.setting, c.mode), c.result) << c.setting;
        EXPECT_EQ(f.take(), c.calls) << c.setting;
    }
    // Covers the refused "x" as well: an unknown setting returns -1 but prints nothing. Only a
    // refusal by the spreadsheet, forced below, prints a message.
    EXPECT_EQ(f.output(), "");
    f.fake->failOn = "setBackground";
    EXPECT_EQ(f.xl.setFormatBackground("B", 2, "B", 2, "1", 'c'), -1);
    EXPECT_EQ(f.output(), "Error:  in Excel::setFormatBackground().\n");
}

// Old panes are taken off first, then the window is scrolled, the split is selected and the freeze
// is made. The scroll has to come before the freeze because it decides which rows and columns stay
// visible in the frozen part.
TEST(SheetMethods, FreezeSequences) {
    Fake f;
    // A number alone freezes above that row and selects A5:Z5; letters alone freeze left of that
    // column and select D1:D1000; both together select the one cell D5. Column letters reach the
    // scroll calls as numbers, B as 2 and E as 5. The two "after" values scroll once more when the
    // freeze is made, and "off" ignores all four.
    struct Case {
        const char* position;
        const char* rowBefore;
        const char* columnBefore;
        const char* columnAfter;
        const char* rowAfter;
        Calls calls;
    } cases[] = {
        {"off", "9", "C", "D", "9", {"setFreezePanes off"}},
        {"5", "2", "", "", "",
         {"setFreezePanes off", "setScrollRow 2", "select A5:Z5", "setFreezePanes on", "select A5:A5"}},
        {"D", "7", "B", "", "",
         {"setFreezePanes off", "setScrollColumn 2", "select D1:D1000", "setFreezePanes on", "select D1:D1"}},
        {"D5", "3", "B", "E", "8",
         {"setFreezePanes off", "setScrollColumn 2", "setScrollRow 3", "select D5:D5", "setFreezePanes on",
          "select D5:D5", "setScrollColumn 5", "setScrollRow 8"}},
    };
    for (const auto& c : cases) {
        // After the freeze the selection shrinks to a single cell, A5:A5 for a row and D1:D1 for a
        // column, so the wide selection does not stay on the sheet.
        ASSERT_EQ(f.xl.setFreeze(c.position, c.rowBefore, c.columnBefore, c.columnAfter, c.rowAfter), 0) << c.position;
        EXPECT_EQ(f.take(), c.calls) << c.position;
    }
    EXPECT_EQ(f.output(), "");
    // The exact word "off" only; OFF is a column beyond IV. A scroll row that
    // is not a number fails after the unfreezing it follows.
    EXPECT_EQ(f.xl.setFreeze("OFF", "", "", "", ""), -1);
    // No call at all, in contrast to the bad scroll row below: the position is checked before the
    // old panes are removed, the scroll row only after.
    EXPECT_EQ(f.take(), Calls{});
    EXPECT_EQ(f.xl.setFreeze("5", "x", "", "", ""), -1);
    EXPECT_EQ(f.take(), Calls{"setFreezePanes off"});
    EXPECT_EQ(f.output(), "Error:  in Excel::Freeze().\nError:  in Excel::Freeze().\n");
}

// Rows are passed to setMerge() as text, so "one" has to be refused as no number. The range is
// selected before it is merged or split.
TEST(SheetMethods, MergesAndGridlines) {
    Fake f;
    ASSERT_EQ(f.xl.setMerge("A", "1", "C", "1", true), 0);
    ASSERT_EQ(f.xl.setMerge("A", "1", "C", "1", false), 0);
    EXPECT_EQ(f.take(), (Calls{"select A1:C1", "setMerged A1:C1 on", "select A1:C1", "setMerged A1:C1 off"}));
    EXPECT_EQ(f.xl.setMerge("A", "one", "C", "1", true), -1);
    EXPECT_EQ(f.output(), "Error:  in Excel::setMerge().\n");

    // -1 means leave the visibility as it is, 0 hides the lines and another number such as 7 shows
    // them. The colour is optional and separate: -1 with " 65280" sets only the colour, and its
    // leading blank is skipped.
    EXPECT_EQ(f.xl.setGridlines(-1), 0);
    EXPECT_EQ(f.take(), Calls{});
    EXPECT_EQ(f.xl.setGridlines(0), 0);
    EXPECT_EQ(f.xl.setGridlines(7, "255"), 0);
    EXPECT_EQ(f.xl.setGridlines(-1, " 65280"), 0);
    EXPECT_EQ(f.take(), (Calls{"setGridlines off", "setGridlines on", "setGridlineColor 255", "setGridlineColor 65280"}));
    f.fake->failOn = "setGridlines";
    EXPECT_EQ(f.xl.setGridlines(1), -1);
    EXPECT_EQ(f.output(), "\nError:  cannot change gridlines settings.\n");
}

TEST(SheetMethods, BorderWordsAndPuts) {
    // Longer forms of some words pass, as insideh and insidevertical both do, but "tops" does not
    // pass for top. Case counts, so "Top" is refused.
    for (const char* w : {"diagonaldown", "diagonalupper", "insideh", "insidevertical", "top", "border"})
        EXPECT_TRUE(Excel::isBorderEdge(w)) << w;
    for (const char* w : {"Top", "diagonal", "inside", "tops", ""}) EXPECT_FALSE(Excel::isBorderEdge(w)) << w;
    // These checks and the lookups inside CellBorder() do not accept the same words. "hair" is a
    // weight here, but a border with that weight is refused further down.
    for (const char* w : {"hair", "hairline", "thin", "thick", "medium"}) EXPECT_TRUE(Excel::isBorderWeight(w)) << w;
    for (const char* w : {"hai", "Thin", "thinner"}) EXPECT_FALSE(Excel::isBorderWeight(w)) << w;
    for (const char* w : {"continuous", "dash", "dashdotdot", "linestylenone"})
        EXPECT_TRUE(Excel::isBorderLineStyle(w)) << w;
    // The reverse also holds: "none" is no line style to this check, although CellBorder() takes
    // it and puts style -4142.
    for (const char* w : {"none", "Dash", "slant"}) EXPECT_FALSE(Excel::isBorderLineStyle(w)) << w;

    Fake f;
    // Builds a setting in the order edge, weight, style, colour, clear. An empty word or a colour
    // of 0 leaves that part out, so no call is expected for it.
    auto setting = [](const char* edge, const char* weight, const char* style, long color, const char* clear) {
        XLBorderSetting s;
        s.edge = edge;
        s.weight = weight;
        s.lineStyle = style;
        s.color = color;
        s.clear = clear;
        return s;
    };
    // Edge words become numbers, insideh 12 and top 8, while an empty edge or "BORDER" gives 0,
    // the whole range. Clearing is itself a put of style -4142, so "double" together with "CLEAR"
    // writes -4119 first and then -4142 over it.
    struct Case {
        XLBorderSetting s;
        int result;
        Calls calls;
    } cases[] = {
        // Weight, style, colour and clearing, in that order, on one target.
        {setting("insideh", "thick", "double", 16711680, ""), 0,
         {"setBorder B2:D4 12 weight 4", "setBorder B2:D4 12 style -4119", "setBorder B2:D4 12 color 16711680"}},
        {setting("", "thin", "", 0, ""), 0, {"setBorder B2:D4 0 weight 2"}},
        {setting("BORDER", "", "", 0, "clear"), 0, {"setBorder B2:D4 0 style -4142"}},
        {setting("top", "", "double", 0, "CLEAR"), 0, {"setBorder B2:D4 8 style -4119", "setBorder B2:D4 8 style -4142"}},
        {setting("diagonald", "hairline", "slantdashdot", 0, ""), 0,
         {"setBorder B2:D4 5 weight 1", "setBorder B2:D4 5 style 13"}},
        {setting("insidev", "medium", "none", 0, ""), 0,
         {"setBorder B2:D4 11 weight -4138", "setBorder B2:D4 11 style -4142"}},
        // Lookups that fail keep what was put before them.
        {setting("left", "hair", "", 0, ""), -1, {}},
        {setting("diagonaldow", "thin", "", 0, ""), -1, {}},
        {setting("right", "thin", "wavy", 0, ""), -1, {"setBorder B2:D4 10 weight 2"}},
        {setting("right", "", "", 255, "off"), -1, {"setBorder B2:D4 10 color 255"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(f.xl.CellBorder("B", 2, "D", 4, c.s), c.result) << c.s.edge << c.s.weight;
        // The trace is compared for the failing cases too, because puts are not undone: "right"
        // with the style "wavy" returns -1 after its weight has already been written.
        EXPECT_EQ(f.take(), c.calls) << c.s.edge << c.s.weight;
    }
    // Words that cannot be looked up fail silently. A message is printed only when the spreadsheet
    // itself refuses, as it is made to do next.
    EXPECT_EQ(f.output(), "");
    f.fake->failOn = "setBorder";
    EXPECT_EQ(f.xl.CellBorder("B", 2, "D", 4, setting("", "thin", "", 0, "")), -1);
    EXPECT_EQ(f.output(), "Error:  in Excel::CellBorder().\n");
}

// Swapped corners are put in order, so H40 to A1 prints the same area as A1 to H40. Corners that
// name no cells are not an error but remove the print area, and only the exact word "landscape"
// turns landscape on; "Landscape" turns it off.
TEST(SheetMethods, PageSetUpAndPrinting) {
    Fake f;
    ASSERT_EQ(f.xl.setWorksheetPrintArea("A", 1, "H", 40), 0);
    ASSERT_EQ(f.xl.setWorksheetPrintArea("H", 40, "A", 1), 0);
    ASSERT_EQ(f.xl.setWorksheetPrintArea("zz9", 0, "", 5), 0);
    ASSERT_EQ(f.xl.setWorksheetOrientation("landscape"), 0);
    ASSERT_EQ(f.xl.setWorksheetOrientation("Landscape"), 0);
    ASSERT_EQ(f.xl.PrintSheet(), 0);
    EXPECT_EQ(f.take(), (Calls{"setPrintArea A1:H40", "setPrintArea A1:H40", "setPrintArea none", "setLandscape on",
                               "setLandscape off", "printSheet Sheet1"}));
    // With a chart sheet open too, the worksheet is printed; with only the
    // chart sheet, page set-up has nothing to act on but printing works.
    ASSERT_EQ(f.xl.CreateNew("Plot", "ch", "", "after"), 0);
    ASSERT_EQ(f.xl.OpenWorksheet("1"), 0);
    // Drops the calls that opened the chart sheet and the worksheet, leaving only the prints to
    // compare.
    f.take();
    ASSERT_EQ(f.xl.PrintSheet(), 0);
    // Closes only the worksheet. The chart sheet stays open, which is why PrintSheet() can still
    // succeed and prints Plot.
    f.xl.CloseWorksheet();
    EXPECT_EQ(f.xl.setWorksheetOrientation("portrait"), -1);
    EXPECT_EQ(f.xl.setWorksheetPrintArea("A", 1, "B", 2), -1);
    ASSERT_EQ(f.xl.PrintSheet(), 0);
    EXPECT_EQ(f.take(), (Calls{"printSheet Sheet1", "printSheet Plot"}));
    EXPECT_EQ(f.output(), "");
    // The worksheet is opened again so that the failures below come from failOn and not from a
    // missing sheet, which would print nothing.
    ASSERT_EQ(f.xl.OpenWorksheet("1"), 0);
    f.fake->failOn = "printSheet";
    EXPECT_EQ(f.xl.PrintSheet(), -1);
    f.fake->failOn = "setLandscape";
    EXPECT_EQ(f.xl.setWorksheetOrientation("landscape"), -1);
    f.fake->failOn = "setPrintArea";
    EXPECT_EQ(f.xl.setWorksheetPrintArea("A", 1, "B", 2), -1);
    EXPECT_EQ(f.output(), "Error:  in Excel::PrintSheet().\nError:  in Excel::setWorksheetOrientation().\n"
                          "Error:  in Excel::setWorksheetPrintArea().\n");
}

// The title argument works both ways: with text in it the title is set, and empty it is filled
// with the title the chart has. The caller's string is therefore changed by a read.
TEST(SheetMethods, ChartTitles) {
    Fake f;
    ASSERT_EQ(f.xl.CreateNew("Plot", "ch", "", "after"), 0);
    f.take();
    std::string title;
    // A chart without a title cannot read one.
    EXPECT_EQ(f.xl.setGraphTitle(title, KFont()), -1);
    EXPECT_EQ(f.output(), "Error:  in Excel::setGraphTitle().\n");
    f.take();
    KFont font;
    // Size and point size end in the same property. Both are written, 14 first and 10 after it, so
    // the point size is the one that remains.
    font.setSize(14);
    font.setPoint(10);
    font.setColor("red");
    font.setUnderline("=");
    font.setName("Arial");
    title = "GDP";
    ASSERT_EQ(f.xl.setGraphTitle(title, font), 0);
    EXPECT_EQ(f.take(), (Calls{"setChartTitle GDP", "setChartTitleFont color 255", "setChartTitleFont underline -4119",
                               "setChartTitleFont bold 0", "setChartTitleFont italic 0", "setChartTitleFont name Arial",
                               "setChartTitleFont size 14", "setChartTitleFont size 10"}));
    // Underline, bold and italic are always put; the rest only when given.
    ASSERT_EQ(f.xl.setGraphTitle(title = "CPI", KFont()), 0);
    EXPECT_EQ(f.take(), (Calls{"setChartTitle CPI", "setChartTitleFont underline -4142", "setChartTitleFont bold 0",
                               "setChartTitleFont italic 0"}));
    title.clear();
    ASSERT_EQ(f.xl.setGraphTitle(title, font), 0);
    EXPECT_EQ(title, "CPI");
    // A single call proves that a read does not apply the font, although a full one is passed.
    EXPECT_EQ(f.take(), Calls{"chartTitle"});
    EXPECT_EQ(f.output(), "");
}

// Old conditions are deleted once, then each format is added and followed by its font and its
// fill. The number after the range in the font and fill calls is the format's position, counted
// from 1.
TEST(SheetMethods, ConditionalFormatCalls) {
    Fake f;
    XLConditFormatSetting s[3];
    // Type words become 1 for a value and 2 for a formula; "v" and "value" mean the same.
    s[0].type = "v";
    s[0].conditionOperator = "><";
    s[0].formula1 = "5";
    s[0].formula2 = "10";
    s[0].font.setColor("red");
    s[0].font.setUnderline("~");
    s[0].font.setBold(1);
    s[0].background = 65535;
    s[1].type = "value";
    s[1].conditionOperator = "<>";
    s[1].formula1 = "B:4";
    // Marks formula1 as a cell, so "B:4" is turned into the absolute reference =$B$4. formula2 has
    // no such mark and goes through as the plain text -3.
    s[1].formula1IsCell = 1;
    s[1].formula2 = "-3";
    s[2].type = "f";
    s[2].formula1 = "=A1>0";
    // 0 is a real colour and is written. The second format, whose background is never set, gets no
    // fill call, so unset and 0 must stay distinct.
    s[2].background = 0;
    ASSERT_EQ(f.xl.ConditionalFormat("B", 2, "C", 5, 3, s), 0);
    EXPECT_EQ(f.take(), (Calls{"deleteConditions B2:C5", "addCondition B2:C5 1 1 [5] [10]",
                               "setConditionFont B2:C5 1 color 255", "setConditionFont B2:C5 1 underline 5",
                               "setConditionFont B2:C5 1 bold 1", "setConditionFont B2:C5 1 italic 0",
                               "setConditionBackground B2:C5 1 65535", "addCondition B2:C5 1 2 [=$B$4] [-3]",
                               "setConditionFont B2:C5 2 underline -4142", "setConditionFont B2:C5 2 bold 0",
                               "setConditionFont B2:C5 2 italic 0", "addCondition B2:C5 2 0 [=A1>0] []",
                               "setConditionFont B2:C5 3 underline -4142", "setConditionFont B2:C5 3 bold 0",
                               "setConditionFont B2:C5 3 italic 0", "setConditionBackground B2:C5 3 0"}));
    // Every operator of the table; an unknown one is refused before any call,
    // so the range keeps its old formats.
    const char* ops[] = {"><", "<>", "==", "!=", ">", ">=", "<", "<="};
    // Matched by position with ops. The numbers are not in rising order: ">=" is 7 and "<" is 6.
    const int codes[] = {1, 2, 3, 4, 5, 7, 6, 8};
    for (int i = 0; i < 8; ++i) {
        XLConditFormatSetting c;
        c.type = "v";
        c.conditionOperator = ops[i];
        c.formula1 = "1";
        ASSERT_EQ(f.xl.ConditionalFormat("A", 1, "A", 1, 1, &c), 0) << ops[i];
        // Element 0 is the deletion of the old conditions, so the added condition is element 1.
        EXPECT_EQ(f.take()[1], "addCondition A1:A1 1 " + std::to_string(codes[i]) + " [1] []") << ops[i];
    }
    // The first format is valid and only the second is not. If formats were checked one at a time
    // while being applied, the deletion and the first condition would already show in the trace.
    XLConditFormatSetting two[2] = {s[0], s[0]};
    two[1].conditionOperator = "=>";
    EXPECT_EQ(f.xl.ConditionalFormat("A", 1, "A", 1, 2, two), -1);
    EXPECT_EQ(f.take(), Calls{});
    // Likewise a cell value in row 0 in the last format, which the office could not take.
    XLConditFormatSetting rowZero[2] = {s[0], s[1]};
    rowZero[1].formula1 = "B:0";
    EXPECT_EQ(f.xl.ConditionalFormat("A", 1, "A", 1, 2, rowZero), -1);
    EXPECT_EQ(f.take(), Calls{});
    // One message for two refusals: the unknown operator returns -1 silently, and the cell in row
    // 0 is the one that prints.
    EXPECT_EQ(f.output(), "Error:  in Excel::ConditionalFormat().\n");
    // The count must be from 1 to 3. Four has to be refused before the formats are read, since s
    // holds only three, and a null pointer is refused in the same silent way.
    EXPECT_EQ(f.xl.ConditionalFormat("A", 1, "A", 1, 0, s), -1);
    EXPECT_EQ(f.xl.ConditionalFormat("A", 1, "A", 1, 4, s), -1);
    EXPECT_EQ(f.xl.ConditionalFormat("A", 1, "A", 1, 1, nullptr), -1);
    EXPECT_EQ(f.take(), Calls{});
    EXPECT_EQ(f.output(), "");
    XLConditFormatSetting badRow = s[1];
    badRow.formula1 = "B:x";
    EXPECT_EQ(f.xl.ConditionalFormat("A", 1, "A", 1, 1, &badRow), -1);
    EXPECT_EQ(f.output(), "Error:  in Excel::ConditionalFormat().\n");
}

TEST(SheetMethods, ChartBuilder) {
    Fake f;
    XLSeries series[XL_MAXSERIES];
    // Thirty series of one row each, A1:E1 to A30:E30, fill the array to its limit.
    for (int i = 0; i < XL_MAXSERIES; ++i) series[i] = {"", "A", i + 1, "E", i + 1};
    // Drawing a chart adds a sheet, so the active sheet is remembered to check that setGraph()
    // comes back to it.
    const SheetHandle sheet = f.fake->docs.begin()->second.active;
    // Only the last call is compared, as the drawing comes last. The test for an empty trace is
    // needed because back() on an empty vector is undefined.
    auto drawn = [&] {
        Calls t = f.take();
        return t.empty() ? std::string() : t.back();
    };
    ASSERT_EQ(f.xl.setGraph(series, 4, "T\nsub", "cat", "val", "sub", "r"), 0);
    std::string all;
    for (int i = 1; i <= 30; ++i) all += "A" + std::to_string(i) + ":E" + std::to_string(i) + " ";
    EXPECT_EQ(drawn(), "drawChart Chart1 " + all + "4 rows [T\nsub|cat|val|sub]");
    // A start row of 0 ends the list. Only A1:E1 is drawn from here on, though the 28 entries
    // after this one are still filled.
    series[1].startRow = 0;
    ASSERT_EQ(f.xl.setGraph(series, 51, "", "", "", "", "right"), 0);
    EXPECT_EQ(drawn(), "drawChart Chart2 A1:E1 51 rows [|||]");
    // "r" and "right" mean rows; the capital in "Right" is enough to make it columns.
    ASSERT_EQ(f.xl.setGraph(series, 51, "", "", "", "", "Right"), 0);
    EXPECT_EQ(drawn(), "drawChart Chart3 A1:E1 51 columns [|||]");
    // The worksheet is active again; the object's open sheets are as before.
    EXPECT_EQ(f.fake->docs.begin()->second.active, sheet);
    EXPECT_TRUE(f.xl.worksheetOpen());
    EXPECT_FALSE(f.xl.chartOpen());
    EXPECT_EQ(f.output(), "");
    // A chart the spreadsheet refuses is a failure, not a success.
    f.fake->failOn = "drawChart";
    EXPECT_EQ(f.xl.setGraph(series, 4, "", "", "", "", "r"), -1);
    EXPECT_EQ(f.output(), "Error:  in Excel::setGraph().\n");
    f.fake->failOn.clear();
    series[0].startColumn = "-1";
    EXPECT_EQ(f.xl.setGraph(series, 4, "", "", "", "", "r"), -1);
    // Covers both refusals, since the trace was not taken between them: a refused drawing leaves
    // no trace, and a bad column is caught before any call.
    EXPECT_EQ(f.take(), Calls{});
    EXPECT_EQ(f.output(), "Error:  in Excel::setGraph().\n");
}

// Names are matched whole and in any case, without the xl prefix. The code for an unknown name is
// -1, but many valid codes are negative too, such as -4169, so a caller has to compare with -1 and
// not test the sign.
TEST(SheetMethods, ChartTypeNamesAndWords) {
    struct Case {
        const char* name;
        int code;
    } cases[] = {
        {"line", 4}, {"LINE", 4}, {"Line", 4}, {"linemarkers", 65}, {"xlLine", -1}, {"Lin", -1},
        {"ColumnClustered", 51}, {"PyramidCol", 112}, {"Bubble", 15}, {"Bubble3DEffect", 87},
        {"XYScatter", -4169}, {"", -1}, {"RadarFilled", 82}, {"SurfaceTopViewWireframe", 86},
        {"StockHLC", 88}, {"CylinderColClustered", 92}, {"ConeColClustered", 99}, {"PyramidColClustered", 106},
        {"3dcolumn", -4100}, {"Radar", -4151}, {"Doughnut", -4120}, {"3DArea", -4098},
    };
    for (const auto& c : cases) EXPECT_EQ(Excel::chartTypeCode(c.name), c.code) << c.name;

    // No factory or workbook is needed, as the style setters only turn a word into a code kept in
    // the object.
    Excel xl;
    struct Word {
        const char* text;
        int code;
    } underline[] = {{"=", -4119}, {"xlunderlinestyledouble", -4119}, {"XLUNDERLINESTYLEDOUBLE", -4119},
                     {"~", 5}, {"", -4142}, {"-", 2}, {"_", 4}, {"underline", -4142},
                     {"xlUnderlineStyleSingleX", -4142}, {"=x", -4119}, {"-x", 2}};
    // One object is used for all the words, so an unknown word must overwrite the code left by the
    // word before it.
    for (const auto& w : underline) {
        xl.setUnderlineStyle(w.text);
        EXPECT_EQ(xl.underlineCode(), w.code) << w.text;
    }
    // "center" gives -4130 here, the same as an unknown word; the code -4108 needs "vcenter" or
    // "v". For the horizontal words below, "Center" does give -4108 and unknown words fall back to
    // left, -4131.
    Word vertical[] = {{"center", -4130}, {"vcenter", -4108}, {"v", -4108}, {"Top", -4160}, {"b", -4107},
                       {"justify", -4130}, {"", -4130}};
    for (const auto& w : vertical) {
        xl.setVAlign(w.text);
        EXPECT_EQ(xl.vAlignCode(), w.code) << w.text;
    }
    Word horizontal[] = {{"left", -4131}, {"Center", -4108}, {"right", -4152}, {"j", -4130}, {"x", -4131}, {"", -4131}};
    for (const auto& w : horizontal) {
        xl.setHAlign(w.text);
        EXPECT_EQ(xl.hAlignCode(), w.code) << w.text;
    }
}

// A block is written in one call, then given its number format and font. Missing values are
// afterwards rewritten cell by cell as text, so each costs two more calls.
TEST(SheetMethods, NumberBlocks) {
    Fake f;
    f.xl.setDecimals(3);
    KFont font;
    font.setItalic(1);
    f.xl.setFont(font);
    // Every value missing: zeros first, then the cells column by column.
    const float m = -0.000001f;
    // Missing values are recognised with a tolerance: -1.05e-6 still counts as missing, while
    // -1.2e-6 further down is an ordinary number.
    const float r1[] = {m, m}, r2[] = {m, -1.05e-6f}, r3[] = {m, m};
    const float* rows[] = {r1, r2, r3};
    ASSERT_EQ(f.xl.WriteFloatArray("B", 2, 2, 3, rows), 0);
    const Calls order(f.fake->log.begin(), f.fake->log.end());
    Calls want = {"setNumbers", "setNumberFormat", "setItalic"};
    // Two columns by three rows make six missing cells, each with a format call followed by a
    // value call.
    for (int i = 0; i < 6; ++i) {
        want.push_back("setNumberFormat");
        want.push_back("setValues");
    }
    EXPECT_EQ(order, want);
    // "@" is the spreadsheet's text format. B2 and C4 are the first and last cells of the block.
    EXPECT_EQ(f.at(2, 2).format, "@");
    EXPECT_EQ(f.at(4, 3).format, "@");
    // C3 was given as -1.05e-6 but holds m: a value close to the marker is replaced by the marker
    // itself.
    EXPECT_EQ(f.at(3, 3).value.number, static_cast<double>(m));
    // A block without missing values: one write, the format, the font.
    f.fake->log.clear();
    const float n1[] = {1.5f, -1.2e-6f};
    const float* nrows[] = {n1};
    // Two columns from IU end exactly at IV, column 256, the last one allowed. The same width from
    // IV would need column 257 and is refused below.
    ASSERT_EQ(f.xl.WriteFloatArray("IU", 9, 2, 1, nrows), 0);
    EXPECT_EQ(Calls(f.fake->log.begin(), f.fake->log.end()), (Calls{"setNumbers", "setNumberFormat", "setItalic"}));
    EXPECT_EQ(f.at(9, 256).value.number, static_cast<double>(-1.2e-6f));
    EXPECT_EQ(f.at(9, 256).format, "0.000");
    f.xl.setMissingSymbol(std::string("NA"));
    ASSERT_EQ(f.xl.WriteFloatArray("A", 1, 1, 1, rows), 0);
    // Once a symbol is set, a missing value is written as that text in place of the marker number.
    EXPECT_EQ(f.at(1, 1).value.text, "NA");
    EXPECT_EQ(f.output(), "");
    // A block that would pass IV is refused before any call.
    f.fake->log.clear();
    EXPECT_EQ(f.xl.WriteFloatArray("IV", 1, 2, 1, nrows), -1);
    EXPECT_TRUE(f.fake->log.empty());
    EXPECT_EQ(f.output(), "\nError:  cannot have columns before \"A\" or beyond \"IV\".\n"
                          "\nError:  in Excel::WriteFloatArray().\n");
    f.fake->failOn = "setNumbers";
    EXPECT_EQ(f.xl.WriteFloatArray("A", 1, 1, 1, nrows), -1);
    EXPECT_EQ(f.output(), "\nError:  in Excel::WriteFloatArray().\n");
    f.fake->failOn = "setItalic";
    // The font comes after the numbers, so this failure is met with the block already written. It
    // returns -1 all the same, with messages that name the font step.
    EXPECT_EQ(f.xl.WriteFloatArray("A", 1, 1, 1, nrows), -1);
    EXPECT_EQ(f.output(), "Error:  in Excel::setFormat().\n"
                          "\nError:  cannot set format to \"italic\" in Excel file.\n"
                          "Error:  Cannot set cell format in Excel::WriteFloatArray().\n");
}
