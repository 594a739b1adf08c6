// The spreadsheet methods on the in-memory spreadsheet: which calls each
// makes, in which order and with which codes, their messages, and that none
// reaches the spreadsheet without the sheet it needs. What Calc makes of the
// calls is checked against the real office in the office tests.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command/tests/testkit.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/tests/fakebackend.h"

namespace {

std::string said(CaptureHost& cap) {
    std::string all;
    for (const auto& l : cap.lines()) all += l + "\n";
    return all + pendingoutput();
}

// An Excel object over a fresh FakeBackend with a new workbook open.
struct Fake {
    CaptureHost cap;
    FakeBackend* fake = nullptr;
    Excel xl;
    explicit Fake(bool workbook = true) {
        Excel::setBackendFactory([this](bool) {
            auto b = std::make_unique<FakeBackend>();
            fake = b.get();
            return b;
        });
        if (workbook) {
            if (xl.CreateNew("", "wb", "", "") != 0) ADD_FAILURE() << said(cap);
            fake->trace.clear();
            fake->log.clear();
        }
    }
    ~Fake() {
        xl.CloseExcel();
        Excel::setBackendFactory(nullptr);
    }
    std::string output() {
        std::string s = said(cap);
        cap.lines().clear();
        resetoutput();
        return s;
    }
    FakeCell& at(int row, int col) { return fake->cell(fake->docs.begin()->second.active, row, col); }
    std::vector<std::string> take() {
        std::vector<std::string> t = fake->trace;
        fake->trace.clear();
        return t;
    }
};

using Calls = std::vector<std::string>;

}  // namespace

TEST(SheetMethods, FormulaAfterTheDefaultFont) {
    Fake f;
    KFont font;
    font.setBold(1);
    f.xl.setFont(font);
    ASSERT_EQ(f.xl.setFormula("D", 2, "D", 3, "=SUM(B2:C2)"), 0);
    // The font is on the cells before the formula is written.
    const std::vector<std::string> order(f.fake->log.begin(), f.fake->log.end());
    EXPECT_EQ(order, (std::vector<std::string>{"setBold", "setFormula"}));
    EXPECT_EQ(f.take(), Calls{"setFormula D2:D3 =SUM(B2:C2)"});
    EXPECT_EQ(f.at(3, 4).bold, 1);
    // An empty formula still reaches the spreadsheet, which empties the cells.
    ASSERT_EQ(f.xl.setFormula("A", 1, "A", 1, ""), 0);
    EXPECT_EQ(f.take(), Calls{"setFormula A1:A1"});

    // A font that cannot be applied leaves the cells alone.
    f.fake->failOn = "setBold";
    EXPECT_EQ(f.xl.setFormula("D", 2, "D", 2, "=1"), -1);
    EXPECT_EQ(f.take(), Calls{});
    EXPECT_EQ(f.output(), "Error:  in Excel::setFormat().\n"
                          "\nError:  cannot set format to \"bold\" in Excel file.\n"
                          "Error:  Cannot set cell format in Excel::setFormula().\n");
    f.fake->failOn.clear();
    f.xl.setFont(KFont());
    // A corner that ColOffset could not place ("-1") names no cell.
    EXPECT_EQ(f.xl.setFormula("-1", 1, "A", 1, "=1"), -1);
    EXPECT_EQ(f.take(), Calls{});
    EXPECT_EQ(f.output(), "Error:  in Excel::setFormula().\n");
}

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
    Fake f(false);
    std::string title;
    XLBorderSetting border;
    border.weight = "thin";
    XLConditFormatSetting cf;
    cf.type = "v";
    cf.op = "==";
    XLSeries series[2];
    series[0].col1 = series[0].col2 = "A";
    series[0].row1 = 1;
    series[0].row2 = 3;
    const float v[1] = {1};
    const float* rows[] = {v};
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
        EXPECT_EQ(f.output(), c.message) << c.what;
    }
    // No office was started, and none was called.
    EXPECT_EQ(f.fake, nullptr);
}
