// The workbook output on the in-memory spreadsheet: names of the workbook
// and its sheets, the held-back row of numbers, the cells a stub run leaves
// (row titles, values, the dates row, missing values, rule rows), frozen
// panes, the chart of table rows and the stub commands' refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/excel.h"
#include "spreadsheet/tests/fakebackend.h"
#include "vevozed/chopper.h"
#include "vevozed/globals.h"
#include "vevozed/rowchart.h"
#include "vevozed/stubcmds.h"
#include "vevozed/tests/runkit.h"
#include "vevozed/tests/stubkit.h"
#include "vevozed/xlsbook.h"

namespace {

using vztest::Series;
using vztest::StubRun;

// What the workbook kept once the office is gone: its saves.
struct Saved {
    std::vector<std::pair<std::string, std::string>> stores;  // path, filter
};

class KeptBackend : public FakeBackend {
public:
    explicit KeptBackend(Saved* s) : saved(s) {}
    // The file is written, as the office writes it, with the filter for its text.
    void storeAs(SheetHandle doc, const std::string& path, const std::string& filter,
                 const std::string& options) override {
        FakeBackend::storeAs(doc, path, filter, options);
        saved->stores.push_back({path, filter});
        vztest::writeText(path, "saved as " + filter);
    }
    Saved* saved;
};

// Two runs, annual from 1990: gdp and cons throughout, inv missing in 1995.
const std::vector<std::vector<Series>> kRuns = {
    {{"gdp", {100, 104, 108, 112, 116, 121}}, {"cons", {60, 62, 64, 66, 68, 70}}, {"inv", {20, 21, 22, 23, 24}}},
    {{"gdp", {100, 106, 112, 118, 125, 133.1f}}, {"cons", {60, 63, 66, 69, 72, 75}}, {"inv", {20, 22, 24, 26, 28}}},
};

const char kTable[] = "\\dates 1990 1995 1990-1995\n&\ngdp;GDP\ncons;Consumption\ninv;Investment\n";

struct Workbook : ::testing::Test {
    FakeBackend* fake = nullptr;
    Saved saved;
    void SetUp() override {
        Excel::setBackendFactory([this](bool) {
            auto b = std::make_unique<KeptBackend>(&saved);
            fake = b.get();
            return std::unique_ptr<SheetBackend>(std::move(b));
        });
    }
    void TearDown() override { Excel::setBackendFactory(nullptr); }

    // The worksheets of the open workbook, by name, in order.
    std::vector<std::string> sheetNames() const {
        std::vector<std::string> out;
        for (const auto& [h, d] : fake->docs)
            if (d.open)
                for (SheetHandle s : d.order)
                    if (!fake->sheetsById.at(s).chart) out.push_back(fake->sheetsById.at(s).name);
        return out;
    }
    const FakeSheet& sheet(const std::string& name) const {
        for (const auto& [h, s] : fake->sheetsById)
            if (s.name == name && !s.chart) return s;
        static FakeSheet none;
        ADD_FAILURE() << "no sheet " << name;
        return none;
    }
    // The row (from 1) whose column A holds text, or 0.
    static int rowOf(const FakeSheet& s, const std::string& text) {
        for (const auto& [k, c] : s.cells)
            if (k.second == 1 && c.value.kind == CellValue::Text && c.value.text == text) return k.first;
        return 0;
    }
    static const FakeCell& at(const FakeSheet& s, int row, int col) {
        static const FakeCell empty;
        auto i = s.cells.find({row, col});
        return i == s.cells.end() ? empty : i->second;
    }
    long count(const char* call) const {
        long n = 0;
        for (const auto& l : fake->log) n += l == call;
        return n;
    }
};

bool has(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

}  // namespace

TEST(WorkbookNames, WorkNameExtensionAndSheetNames) {
    struct Case {
        const char* path;
        const char* fileType;
        const char* work;
        const char* extension;
    } cases[] = {
        {"tab", "", "tab", "xls"},
        {"Tab.XLSX", "", "Tab", "XLSX"},
        {"my.dir/Tab", "", "my.dir/Tab", "xls"},
        {"my.dir/tab.v2.ods", "", "my.dir/tab.v2", "ods"},
        {"tab.out", "", "tab", "out"},
        {"my.dir/tab.v2.ods", "xlsx", "my.dir/tab.v2", "xlsx"},
    };
    for (const Case& c : cases) {
        std::string work, ext;
        vz::workbookName(c.path, c.fileType, work, ext);
        EXPECT_EQ(work, c.work) << c.path;
        EXPECT_EQ(ext, c.extension) << c.path;
    }
    EXPECT_TRUE(vz::workbookExtensionKnown("XLS"));
    EXPECT_TRUE(vz::workbookExtensionKnown("ods"));
    EXPECT_FALSE(vz::workbookExtensionKnown("out"));
    EXPECT_FALSE(vz::workbookExtensionKnown("wk1"));

    EXPECT_EQ(vz::sheetNameOf("", "1"), "Page-1");
    EXPECT_EQ(vz::sheetNameOf("a/b:c[1]*?\\", ""), "a_b_c_1____");
    const std::string forty(40, 'x');
    EXPECT_EQ(vz::sheetNameOf(forty, ""), std::string(31, 'x'));
    EXPECT_EQ(vz::sheetNameOf(forty, "12"), std::string(29, 'x') + "12");
}

// The scenario of a stub run: row titles, values with one decimal, the dates
// row as numbers and text in the date font, a missing value shown as the
// symbol, a rule row as a formula, and the save under the name given.
TEST_F(Workbook, StubRunFillsTheFirstSheet) {
    StubRun s(kRuns, 'd');
    ASSERT_EQ(s.run(std::string("\\xls tab.xls\n") + kTable + "\\line =\n"), 101) << s.console;
    EXPECT_TRUE(has(s.console, "Writing Excel XLS spreadsheet to tab.xls.\r\n")) << s.console;
    ASSERT_EQ(sheetNames(), std::vector<std::string>{"Page-1"});
    const FakeSheet& p = sheet("Page-1");
    const int gdp = rowOf(p, "GDP"), cons = rowOf(p, "Consumption"), inv = rowOf(p, "Investment");
    ASSERT_GT(gdp, 1);
    EXPECT_EQ(cons, gdp + 2);
    EXPECT_EQ(inv, gdp + 4);
    // Levels of run 1, deviations of run 2; growth 100 ln(121/100) / 5.
    const double want[2][3] = {{100, 121, 100 * std::log(1.21) / 5},
                               {0, 12.1, 100 * (std::log(1.331) - std::log(1.21)) / 5}};
    for (int a = 0; a < 2; ++a)
        for (int c = 0; c < 3; ++c) {
            const FakeCell& x = at(p, gdp + a, 2 + c);
            ASSERT_EQ(x.value.kind, CellValue::Number) << a << " " << c;
            EXPECT_NEAR(x.value.number, want[a][c], 1e-4);
            EXPECT_EQ(x.format, "0.0");
        }
    EXPECT_NEAR(at(p, cons, 3).value.number, 70, 1e-4);
    // Investment has no 1995: its level and its growth show the symbol.
    EXPECT_NEAR(at(p, inv, 2).value.number, 20, 1e-4);
    EXPECT_EQ(at(p, inv, 3).value.text, "-0.0");
    EXPECT_EQ(at(p, inv, 4).value.text, "-0.0");
    // The dates row: two numbers without decimals and a text, bold, double
    // underline, centred.
    const int dates = gdp - 1;
    EXPECT_EQ(at(p, dates, 2).value.number, 1990);
    EXPECT_EQ(at(p, dates, 2).format, "0");
    EXPECT_EQ(at(p, dates, 3).value.number, 1995);
    EXPECT_EQ(at(p, dates, 4).value.kind, CellValue::Text);
    EXPECT_EQ(at(p, dates, 4).value.text, "90-95");
    for (int c = 2; c <= 4; ++c) {
        EXPECT_EQ(at(p, dates, c).bold, 1) << c;
        EXPECT_EQ(at(p, dates, c).underline, -4119) << c;
        EXPECT_EQ(at(p, dates, c).hAlign, -4108) << c;
    }
    // Row titles keep the base font: no underline.
    EXPECT_NE(at(p, gdp, 1).underline, -4119);
    bool rule = false;
    for (const auto& l : fake->trace) rule = rule || l == "setFormula A" + std::to_string(inv + 2) + ":A" +
                                                            std::to_string(inv + 2) + " =REPT(\"=\",600)";
    EXPECT_TRUE(rule) << ::testing::PrintToString(fake->trace);
    vz::finishWriter(&s.t);
    ASSERT_FALSE(saved.stores.empty());
    EXPECT_TRUE(saved.stores.back().first.size() > 8 &&
                saved.stores.back().first.substr(saved.stores.back().first.size() - 8) == "/tab.xls")
        << saved.stores.back().first;
    EXPECT_EQ(saved.stores.back().second, "MS Excel 97");
}

// The case of the name is kept and the extension picks the save filter; an
// extension with no filter is refused before anything is made.
TEST_F(Workbook, NameCaseAndSaveFilter) {
    {
        StubRun s(kRuns, 'd');
        ASSERT_EQ(s.run(std::string("\\xls My.Tab.XLSX\n") + kTable), 101) << s.console;
        EXPECT_TRUE(has(s.console, "Writing Excel XLS spreadsheet to My.Tab.XLSX.\r\n")) << s.console;
        vz::finishWriter(&s.t);
        ASSERT_FALSE(saved.stores.empty());
        const std::string& path = saved.stores.back().first;
        EXPECT_EQ(path.substr(path.rfind('/') + 1), "My.Tab.XLSX");
        EXPECT_EQ(saved.stores.back().second, "Calc MS Excel 2007 XML");
    }
    StubRun s(kRuns, 'd');
    fake = nullptr;
    EXPECT_EQ(s.run(std::string("\\xls tab.out\n") + kTable), -1);
    EXPECT_TRUE(has(s.console, "Unable to open tab for writing.\n")) << s.console;
    EXPECT_EQ(fake, nullptr);  // the office was never started
}

// The old workbook of the name stays until the new one is saved whole, and
// then the new one takes its place; a file that differs in case, or is named
// as typed without the extension, stays; a folder of the name ends the stub.
TEST_F(Workbook, TheOldFileOfTheName) {
    StubRun s(kRuns, 'd');
    vztest::writeText("tab.xls", "old");
    vztest::writeText("TAB.XLS", "other");
    ASSERT_EQ(s.run(std::string("\\xls tab.xls\n") + kTable), 101) << s.console;
    EXPECT_EQ(vztest::readAll("tab.xls"), "old");
    vz::finishWriter(&s.t);
    EXPECT_EQ(vztest::readAll("tab.xls"), "saved as MS Excel 97");
    EXPECT_EQ(vztest::readAll("TAB.XLS"), "other");
    vztest::writeText("plain", "notes");
    vztest::writeText("plain.xls", "old");
    ASSERT_EQ(s.run(std::string("\\xls plain\n") + kTable), 101) << s.console;
    EXPECT_EQ(vztest::readAll("plain.xls"), "old");
    vz::finishWriter(&s.t);
    EXPECT_EQ(vztest::readAll("plain"), "notes");
    EXPECT_EQ(vztest::readAll("plain.xls"), "saved as MS Excel 97");
    std::filesystem::create_directories("dir.xls/inside");
    EXPECT_EQ(s.run(std::string("\\xls dir.xls\n") + kTable), -1);
    EXPECT_TRUE(has(s.console, "\nError:  cannot delete dir.\nIf the file is open, please close it.\n")) << s.console;
}

// Every page its own sheet: the \wstitle name, then the name and the page
// number; a 40-character title is cut to 31 with a warning.
TEST_F(Workbook, PagesGetUniqueSheets) {
    StubRun s(kRuns, 'd');
    ASSERT_EQ(s.run(std::string("\\xls tab.xls\n\\wstitle Results\n") + kTable + "*\ngdp;GDP\n*\ngdp;GDP\n"), 101)
        << s.console;
    EXPECT_EQ(sheetNames(), (std::vector<std::string>{"Results", "Results2", "Results3"}));
    EXPECT_GT(rowOf(sheet("Results3"), "GDP"), 0);

    StubRun d(kRuns, 'd');
    const std::string forty = "Forty characters of title, and then some";
    ASSERT_EQ(forty.size(), 40u);
    ASSERT_EQ(d.run("\\xls tab.xls\n" + std::string(kTable) + "*\ngdp;GDP\n\\wstitle " + forty + "\n"), 101);
    EXPECT_TRUE(has(d.console, "Warning:  Abbreviating worksheet title to \"" + forty.substr(0, 31) + "\".\n"))
        << d.console;
    // Page 2's sheet takes the new name; page 1 keeps its own.
    EXPECT_EQ(sheetNames(), (std::vector<std::string>{"Page-1", forty.substr(0, 31)}));
    EXPECT_EQ(d.t.xlsName, forty.substr(0, 31));
}

// A sheet the workbook refuses ends the stub with a message: no page is
// written into the sheet before it.
TEST_F(Workbook, ARefusedSheetEndsTheStub) {
    StubRun s(kRuns, 'd');
    ASSERT_EQ(s.run("\\xls tab.xls\n" + std::string(kTable)), 101);
    fake->failOn = "addSheet";
    EXPECT_EQ(s.run("*\ngdp;GDP\ncons;Consumption\n"), -1);
    EXPECT_TRUE(has(s.console, "\nError:  cannot name worksheet.\n")) << s.console;
    fake->failOn.clear();
    EXPECT_EQ(sheetNames(), std::vector<std::string>{"Page-1"});
    EXPECT_EQ(rowOf(sheet("Page-1"), "Consumption"), rowOf(sheet("Page-1"), "GDP") + 2);
    // The pages before the refused sheet are saved.
    const size_t saves = saved.stores.size();
    vz::finishWriter(&s.t);
    EXPECT_EQ(saved.stores.size(), saves + 1);
}

// Numbers of one row with the same decimals reach the workbook as one block;
// a skipped column or other decimals start another; a column beyond IV and
// dates beyond it are refused.
TEST_F(Workbook, HeldBackRowsAndColumnsBeyondIV) {
    StubRun s;
    std::string path = "rows.xlsx";
    vz::XlsBook book(path, &s.t);
    ASSERT_TRUE(book.isOpen()) << s.console;
    EXPECT_EQ(path, "rows.xlsx");
    book.setMissingSymbol("NA");
    const long before = count("setValues");
    for (int c = 1; c <= 10; ++c) EXPECT_EQ(book.writeNumber(4, c, c * 1.5, 1), 1);
    EXPECT_EQ(count("setValues"), before);
    EXPECT_EQ(book.writeNumber(5, 1, 7, 1), 1);  // a new row sends the ten
    EXPECT_EQ(count("setValues"), before + 1);
    const FakeSheet& p = sheet("Page-1");
    for (int c = 1; c <= 10; ++c) EXPECT_EQ(at(p, 5, c + 1).value.number, c * 1.5);
    EXPECT_EQ(at(p, 5, 2).format, "0.0");
    book.writeNumber(5, 2, 8, 1);
    book.writeNumber(5, 4, 9, 1);  // gap
    book.writeNumber(5, 5, 10, 2);  // other decimals
    book.writeNumber(6, 1, -0.000001, 1);
    EXPECT_EQ(count("setValues"), before + 4);
    EXPECT_EQ(at(p, 6, 3).value.number, 8);
    EXPECT_EQ(at(p, 6, 5).value.number, 9);
    EXPECT_EQ(at(p, 6, 5).format, "0.0");
    EXPECT_EQ(book.writeNumber(7, 1, 0, 1), 1);
    EXPECT_EQ(at(p, 6, 6).format, "0.00");
    EXPECT_EQ(at(p, 7, 2).value.text, "NA");
    s.console.clear();
    EXPECT_EQ(book.writeNumber(8, 256, 1, 1), -1);
    EXPECT_EQ(book.writeLabel(8, 300, "x", '\''), -1);
    EXPECT_TRUE(has(s.console, "column 257 lies beyond IV")) << s.console;
    KDate d;
    d.year = 1990;
    d.period = 1;
    d.frequency = 1;
    EXPECT_EQ(book.writeDates(9, 200, d, 57), -1);
    EXPECT_EQ(book.writeDates(9, 200, d, 56), 0);
    EXPECT_EQ(at(p, 10, 256).value.kind, CellValue::Date);
    // A first date of no known frequency still gives a row of yearly dates,
    // never values read past the one date given.
    d.frequency = 0;
    EXPECT_EQ(book.writeDates(11, 1, d, 3), 0);
    EXPECT_EQ(at(p, 12, 4).value.kind, CellValue::Date);
}

// Frozen panes from the words of \wsfreeze: what reaches the sheet, and the
// words refused.
TEST_F(Workbook, FreezeWords) {
    StubRun s;
    std::string path = "panes.xls";
    vz::XlsBook book(path, &s.t);
    ASSERT_TRUE(book.isOpen());
    struct Case {
        std::vector<std::string> words;
        std::vector<int> kinds;
        int result;
        char kind;
        std::vector<std::string> trace;  // the calls of the freeze, in order
    } cases[] = {
        {{"off"}, {'a'}, 0, 'o', {"setFreezePanes off"}},
        {{"B5"}, {'a'}, 0, 'b', {"setFreezePanes off", "select B5:B5", "setFreezePanes on", "select B5:B5"}},
        {{"5", "3"}, {'n', 'n'}, 0, 'r',
         {"setFreezePanes off", "setScrollRow 3", "select A5:Z5", "setFreezePanes on", "select A5:A5"}},
        {{"B5", "A2", "C9"}, {'a', 'a', 'a'}, 0, 'b',
         {"setFreezePanes off", "setScrollColumn 1", "setScrollRow 2", "select B5:B5", "setFreezePanes on",
          "select B5:B5", "setScrollColumn 3", "setScrollRow 9"}},
        {{"C", "A", "D7"}, {'a', 'a', 'a'}, 0, 'c',
         {"setFreezePanes off", "setScrollColumn 1", "select C1:C1000", "setFreezePanes on", "select C1:C1",
          "setScrollColumn 4", "setScrollRow 7"}},
        {{"ZZZ5"}, {'a'}, -1, 'b', {}},
        {{"ABC5"}, {'a'}, -1, 'b', {}},   // three letters are no column of a sheet
        {{"IW"}, {'a'}, -1, 'c', {}},     // beyond IV
        {{"5", "7"}, {'n', 'n'}, -1, 'r', {}},  // the row before must lie above
        {{"5", "B"}, {'n', 'a'}, -1, 'r', {}},  // a word where a number belongs
        {{"5", "3", "A4"}, {'n', 'n', 'a'}, -1, 'r', {}},  // the cell after lies above row 5
        {{"B5", "C2"}, {'a', 'a'}, -1, 'b', {}},
        {{"C", "D"}, {'a', 'a'}, -1, 'c', {}},
        {{"0"}, {'n'}, -1, 'r', {}},
        {{"65537"}, {'n'}, -1, 'r', {}},
    };
    for (const Case& c : cases) {
        std::string words[3];
        int kinds[3] = {'f', 'f', 'f'};
        for (size_t i = 0; i < c.words.size(); ++i) {
            words[i] = c.words[i];
            kinds[i] = c.kinds[i];
        }
        fake->trace.clear();
        s.console.clear();
        char kind = 0;
        EXPECT_EQ(book.freeze(words, kinds, kind), c.result) << c.words[0];
        EXPECT_EQ(kind, c.kind) << c.words[0];
        std::vector<std::string> trace;
        for (const auto& l : fake->trace)
            if (l.rfind("activate", 0) != 0) trace.push_back(l);
        EXPECT_EQ(trace, c.trace) << c.words[0];
        EXPECT_EQ(s.console, c.result == 0 ? std::string()
                                           : "Syntax is\n\txl freeze <[r | c | rc | off]> [[r | c | rc] [rc]]>\n")
            << c.words[0];
    }
}

// \wsfreeze in a stub: a cell freezes; a column past the sheet gives the
// syntax and the trouble message; no argument gives the message alone.
TEST_F(Workbook, FreezeCommand) {
    StubRun s(kRuns, 'd');
    ASSERT_EQ(s.run("\\xls tab.xls\n" + std::string(kTable) + "\\wsfreeze B5\n"), 101) << s.console;
    EXPECT_NE(std::find(fake->trace.begin(), fake->trace.end(), "setFreezePanes on"), fake->trace.end());
    s.console.clear();
    ASSERT_EQ(s.run("\\wsfreeze ZZZ5\n\\xlfreeze\ngdp;GDP\n"), 101);
    EXPECT_EQ(s.console,
              "Syntax is\n\txl freeze <[r | c | rc | off]> [[r | c | rc] [rc]]>\n"
              "\nError:  Trouble freezing worksheet pane.\n"
              "\nError:  Trouble freezing worksheet pane.\n");
}

// A chart of the rows between two \xlgraph lines: the dates row, then each
// row's lines, the alternatives' lines named in column A; the table's own
// dates afterwards.
TEST_F(Workbook, ChartOfTableRows) {
    StubRun s(kRuns, 'd');
    ASSERT_EQ(s.run("\\xls tab.xls\n" + std::string(kTable) +
                    "\\xlgraph 1990 1995 line\n\\xlgraph title \"GDP\"\n\\xlgraph vaxtitle \"index\"\n"
                    "gdp;GDP\ncons;Consumption\n\\xlgraph\ngdp;After\n"),
              101)
        << s.console;
    const FakeSheet& p = sheet("Page-1");
    const int after = rowOf(p, "After");
    const int gdp = after - 4, cons = after - 2, dates = gdp - 1;
    ASSERT_EQ(at(p, gdp, 1).value.text, "GDP");
    EXPECT_EQ(at(p, gdp + 1, 1).value.text, "Alternative 1a");
    EXPECT_EQ(at(p, cons, 1).value.text, "Consumption");
    EXPECT_EQ(at(p, cons + 1, 1).value.text, "Alternative 2a");
    // The chart's dates: 1 January of 1990 to 1995 as serial days.
    EXPECT_EQ(at(p, dates, 1).value.kind, CellValue::Empty);
    const double jan1[6] = {32874, 33239, 33604, 33970, 34335, 34700};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(at(p, dates, 2 + c).value.kind, CellValue::Date) << c;
        EXPECT_EQ(at(p, dates, 2 + c).value.number, jan1[c]) << c;
    }
    EXPECT_NEAR(at(p, gdp, 7).value.number, 121, 1e-4);
    // The five rows follow one another: one block, its first row the dates.
    ASSERT_EQ(cons + 1, dates + 4);
    const std::string chart = "drawChart Chart1 A" + std::to_string(dates) + ":G" + std::to_string(cons + 1) +
                              " 4 rows [GDP||index|]";
    EXPECT_NE(std::find(fake->trace.begin(), fake->trace.end(), chart), fake->trace.end())
        << chart << "\n" << ::testing::PrintToString(fake->trace);
    // Three date columns again: the row after the chart has three values.
    EXPECT_EQ(s.t.columnCount, 3);
    EXPECT_EQ(s.t.dateTexts[2], "1990-1995");
    EXPECT_EQ(at(p, after, 4).value.kind, CellValue::Number);
    EXPECT_EQ(at(p, after, 5).value.kind, CellValue::Empty);
    EXPECT_FALSE(s.t.chartRecording);
}

// The refusals of \xlgraph: no workbook, a chart type not known, a bad date,
// more than 30 rows; and the too-many-dates guard.
TEST_F(Workbook, ChartRefusals) {
    {
        StubRun s(kRuns, 'd');
        EXPECT_EQ(s.run("\\wk1\n" + std::string(kTable) + "\\xlgraph 1990 1995 line\n"), -1);
        EXPECT_TRUE(has(s.console, "\nError:  Excel spreadsheet is not open.  Cannot create graph.\n")) << s.console;
        vz::finishWriter(&s.t);
        vz::excelOpen = 0;
    }
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"\\xlgraph 1990 1995 Pie3D\n", "\nError:  Invalide type for xl graph.\n"},
        {"\\xlgraph 1995 1990 line\n", "\nError:  Invalide date for xl graph.\n"},
        {"\\xlgraph line\n", "\nError:  After first \\xlgraph command, a valid date must follow.\n"},
        {"\\xlgraph 1990 1995 line\n\\xlgraph Title 5\n", "\nError:  Illegal specification for \\xlgraph Title.\n"},
        {"\\xlgraph 1990 1995 line\n\\xlgraph ,\n", "\nError:  Illegal specification for \\xlgraph.\n"},
    };
    for (const Case& c : cases) {
        StubRun s(kRuns, 'd');
        EXPECT_EQ(s.run("\\xls tab.xls\n" + std::string(kTable) + c.line), -1) << c.line;
        EXPECT_TRUE(has(s.console, c.message)) << s.console;
        vz::finishWriter(&s.t);
    }
    StubRun s(kRuns, 'd');
    std::string rows;
    for (int i = 0; i < 15; ++i) rows += "gdp;GDP\n";
    // The dates row and 15 rows of two lines: 31 series.
    ASSERT_EQ(s.run("\\xls tab.xls\n\\pl 200\n" + std::string(kTable) + "\\xlgraph 1990 1995 LINE\n" + rows +
                    "\\xlgraph\n"),
              101);
    EXPECT_TRUE(has(s.console, "\nError:  in \"xlgraph\"\ntoo many series have been specified.  The limit is 30 "
                               "series.\nSyntax is\n\txlgraph <date1><date2><graph style>\n\t...\n\txlgraph\n"))
        << s.console;
    EXPECT_EQ(std::count_if(fake->trace.begin(), fake->trace.end(),
                            [](const std::string& l) { return l.rfind("drawChart", 0) == 0; }),
              0);
    EXPECT_EQ(s.t.columnCount, 3);
    // 14 rows make 29 series and their chart.
    rows.resize(rows.size() - 8);
    ASSERT_EQ(s.run("\\xlgraph 1990 1995 line\n" + rows + "\\xlgraph\n"), 101) << s.console;
    EXPECT_EQ(std::count_if(fake->trace.begin(), fake->trace.end(),
                            [](const std::string& l) { return l.rfind("drawChart", 0) == 0; }),
              1);
    // A chart the office refuses: the builder's message in this program's wording, then the syntax.
    fake->failOn = "drawChart";
    s.console.clear();
    s.cap.clear();
    ASSERT_EQ(s.run("\\xlgraph 1990 1995 line\ngdp;GDP\n\\xlgraph\n"), 101) << s.console;
    EXPECT_EQ(s.cap.text(), "Error:  in Excel::setChart().\n");
    EXPECT_TRUE(has(s.console, "Syntax is\n\txlgraph <date1><date2><graph style>\n")) << s.console;
    fake->failOn.clear();
    s.t.columnCount = vz::kMaxColumns + 1;
    EXPECT_EQ(s.run("\\xlgraph 1990 1995 line\n"), -1);
    EXPECT_TRUE(has(s.console, "keeps at most 255 dates")) << s.console;
    s.t.columnCount = 3;
}

TEST(WorkbookDates, ParseDateRange) {
    struct Case {
        const char* text;
        int result;
        int firstYear, firstPeriod, lastYear, lastPeriod, frequency;
    } cases[] = {
        {"1995\n", 1, 1995, 1, 1995, 1, 1},
        {"1995.1 2000.4\n", 2, 1995, 1, 2000, 4, 4},
        {"2000.4 1995.1\n", -1, 0, 0, 0, 0, 0},
        {"1995 1995.2\n", -1, 0, 0, 0, 0, 0},
        {"line\n", 0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::string console;
        conCapture(&console);
        vz::Chopper r;
        r.setString(c.text);
        KDate first, last;
        EXPECT_EQ(vz::parseDateRange(r, first, last), c.result) << c.text;
        if (c.result > 0) {
            EXPECT_EQ(first.year, c.firstYear);
            EXPECT_EQ(first.period, c.firstPeriod);
            EXPECT_EQ(last.year, c.lastYear);
            EXPECT_EQ(last.period, c.lastPeriod);
            EXPECT_EQ(last.frequency, c.frequency);
        }
        if (c.result == 0) {
            char buf[vz::kChopperTokenMax + 1];
            EXPECT_EQ(r.getWord(buf, sizeof buf), 'a');  // the word is given back
            EXPECT_STREQ(buf, "line");
        }
        conCapture(nullptr);
        if (std::string(c.text) == "1995 1995.2\n") {
            EXPECT_EQ(console, "Two dates of different frequencies cannot be compared.\n");
        }
    }
}
