// The Excel object on the in-memory spreadsheet: start values, missing codes,
// cell kinds, workbooks and sheets, save formats, cell formats, and how many
// calls a block costs.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "command/tests/testkit.h"
#include "platform/tests/scratchfolder.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/tests/fakebackend.h"

namespace {

// Runs the Excel object against an in-memory program and checks three things: return codes,
// captured text, and the calls and cells left in the fake. A test makes a CaptureHost, then a
// FakeExcel whose factory hands Excel a FakeBackend, drives Excel's methods and looks into the
// fake through its raw pointer. This helper joins the captured lines, ending each with a newline,
// and adds the pending output that has no line end yet. Reading does not empty the capture, so a
// second check on the same CaptureHost repeats the earlier text, and a test that wants a clean
// start makes another one.
std::string excelsaid(CaptureHost& cap) {
    std::string all;
    for (const auto& l : cap.lines()) all += l + "\n";
    return all + pendingoutput();
}

// An Excel object whose program is a fresh FakeBackend.
struct FakeExcel {
    // Borrowed pointer to the newest backend. Excel owns the backend, so the pointer dangles once
    // Excel closes or replaces the program.
    FakeBackend* fake = nullptr;
    int made = 0;
    // Copied into a backend at the moment it is made. A test must fill this before the call that
    // starts the program, because later entries do not reach a running backend.
    std::map<std::string, std::vector<std::string>> files;
    Excel xl;
    FakeExcel() {
        Excel::setBackendFactory([this](bool) {
            auto b = std::make_unique<FakeBackend>();
            fake = b.get();
            ++made;
            b->files = files;
            return b;
        });
    }
    // Closes the program first, while the object and its factory still exist, then clears the
    // factory so that no lambda holding a dead this stays behind for the next test.
    ~FakeExcel() {
        xl.CloseExcel();
        Excel::setBackendFactory(nullptr);
    }
    // Looks at the active sheet of the document with the lowest handle, closed or not. With
    // several documents that is the oldest one. The fake does not log this access, so checks made
    // through it leave the call log unchanged.
    FakeCell& at(int row, int col) { return fake->cell(fake->docs.begin()->second.active, row, col); }
};

}  // namespace

TEST(Excel, StartValuesAndNoProgram) {
    CaptureHost cap;
    Excel xl;
    EXPECT_EQ(xl.getYear(), "2000");
    EXPECT_EQ(xl.getQuarter(), "1");
    EXPECT_EQ(xl.getMonth(), "1");
    EXPECT_EQ(xl.getDay(), "0");
    EXPECT_EQ(xl.dateText(0), "-1");
    EXPECT_EQ(xl.underlineCode(), 2);
    // Without a program the status is -1, but closing still counts as success, and neither prints
    // anything. Only the attempt to hide a program that is not there gives a warning.
    EXPECT_EQ(xl.CheckExcelStatus(), -1);
    EXPECT_EQ(xl.CloseExcel(), 0);
    EXPECT_EQ(excelsaid(cap), "");
    EXPECT_EQ(xl.setVisible(false), -1);
    EXPECT_EQ(excelsaid(cap), "Warning:  Excel is not running, so cannot make invisible.\n");
    // No program to start: the standard failure.
    CaptureHost cap2;
    // With no factory set, opening has nothing to start. The line also makes the test independent
    // of what ran before it, since the factory outlives a single Excel object.
    Excel::setBackendFactory(nullptr);
    EXPECT_EQ(xl.OpenExcel(), -1);
    EXPECT_EQ(excelsaid(cap2), "\nError:  cannot open Excel server application.\n");
}

TEST(Excel, ConnectingTwice) {
    CaptureHost cap;
    FakeExcel fx;
    ASSERT_EQ(fx.xl.OpenExcel(), 0);
    FakeBackend* first = fx.fake;
    EXPECT_EQ(fx.xl.CheckExcelStatus(), 0);  // no workbook: no call at all
    // Opening costs exactly these two calls. The status check in between added none, because it
    // has no workbook to ask about.
    EXPECT_EQ(first->log, (std::vector<std::string>{"setVisible", "setScreenUpdating"}));
    bool quitted = false;
    // The flag lives in the test because the second open destroys the first backend. After that
    // call, first must not be used again.
    first->quitSeen = &quitted;
    ASSERT_EQ(fx.xl.OpenExcel(), 0);
    EXPECT_TRUE(quitted);  // the old program was told to quit
    EXPECT_EQ(fx.made, 2);
    // The fake starts with both flags true, so finding false here proves that the reopened program
    // was hidden and its screen updating stopped.
    EXPECT_FALSE(fx.fake->vis);
    EXPECT_FALSE(fx.fake->updating);
    EXPECT_EQ(excelsaid(cap), "\nWarning:  Excel already is running.  Closing and reopening Excel...\n");
    // Before it quits, the program is shown with its alerts on.
    fx.fake->log.clear();
    ASSERT_EQ(fx.xl.CloseExcel(), 0);
    EXPECT_EQ(fx.xl.backend(), nullptr);
}

TEST(Excel, MissingCodes) {
    Excel xl;
    EXPECT_EQ(xl.addMissingText("1"), 0);
    EXPECT_EQ(xl.addMissingNumber(1.0f), 0);  // "1" and 1 are two codes
    // Text and number codes share one count: the text "1" and the number 1 make two entries.
    EXPECT_EQ(xl.missingCount(), 2);
    EXPECT_EQ(xl.addMissingText("1"), 0);  // the same code again is not added
    EXPECT_EQ(xl.addMissingNumber(1.0f), 0);
    EXPECT_EQ(xl.missingCount(), 2);
    // Eight more codes fill the list: 1 text + 1 number + 8 texts = 10. The next code of either
    // kind is refused with -1 and the count stays at 10.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(xl.addMissingText("na" + std::to_string(i)), 0);
    EXPECT_EQ(xl.missingCount(), 10);
    EXPECT_EQ(xl.addMissingText("eleventh"), -1);
    EXPECT_EQ(xl.addMissingNumber(99), -1);
    EXPECT_EQ(xl.missingCount(), 10);
    // The value 7 is set first so that the later check shows clearing does two jobs: it empties
    // the list and puts the replacement value back to its start value, -0.000001f.
    xl.setReplaceValue(7);
    xl.clearMissing();
    EXPECT_EQ(xl.missingCount(), 0);
    EXPECT_EQ(xl.replaceValue(), -0.000001f);
}

TEST(Excel, CellKinds) {
    CaptureHost cap;
    Excel xl;
    xl.setReplaceValue(-99);
    // The returned kind tells which output counts: 'n' a number, 'd' a date serial, 'a' text, and
    // -1 an error cell. For 'a' and -1 the number is expected to stay at the 0 it was given.
    struct Case {
        CellValue v;
        int kind;
        double number;
        const char* text;
    } plain[] = {
        {CellValue{}, 'n', -99, ""},
        {CellValue::num(2.5), 'n', 2.5, ""},
        {CellValue{CellValue::Boolean, 1, {}}, 'n', -1, ""},  // the automation true
        {CellValue{CellValue::Boolean, 0, {}}, 'n', 0, ""},
        {CellValue{CellValue::Date, 32874, {}}, 'd', 32874, ""},
        {CellValue::str("abc"), 'a', 0, "abc"},
        {CellValue::str(""), 'n', -99, ""},
        {CellValue{CellValue::Error, 0, {}}, -1, 0, ""},
    };
    for (const auto& c : plain) {
        double n = 0;
        std::string t;
        EXPECT_EQ(xl.cellToNumber(c.v, n, t), c.kind) << c.v.kind;
        EXPECT_EQ(n, c.number) << c.v.kind;
        EXPECT_EQ(t, c.text) << c.v.kind;
    }
    EXPECT_EQ(excelsaid(cap), "");
    // With codes held: a code in the cell's own kind gives the replacement value,
    // so does a text that wholly reads as a number code; a date is never
    // compared, and an error cell becomes missing with a note.
    xl.addMissingText("NA");
    xl.addMissingNumber(0.1f);
    // Text codes must match exactly, so "NA " with its trailing blank stays text. Number codes are
    // matched by value, so " 0.10 " equals the code 0.1, while "0.1x" does not read as a number to
    // its end and stays text.
    struct Coded {
        CellValue v;
        int kind;
        double number;
    } coded[] = {
        {CellValue::str("NA"), 'n', -99},
        {CellValue::num(0.1), 'n', -99},  // compared in single precision
        {CellValue{CellValue::Date, 0.1, {}}, 'd', 0.1},
        {CellValue::str("0.1"), 'n', -99},
        {CellValue::str(" 0.10 "), 'n', -99},
        {CellValue::str("0.1x"), 'a', 0},
        {CellValue::str("NA "), 'a', 0},
        {CellValue{CellValue::Error, 0, {}}, 'n', -99},
    };
    for (const auto& c : coded) {
        double n = 0;
        std::string t;
        EXPECT_EQ(xl.cellToNumber(c.v, n, t), c.kind) << c.v.kind << c.v.text;
        EXPECT_EQ(n, c.number) << c.v.kind << c.v.text;
    }
    EXPECT_EQ(excelsaid(cap), "Error:  in spreadsheet.  Inserting missing value code and continuing...\n");
}

TEST(Excel, WorkbooksAndWorksheets) {
    CaptureHost cap;
    FakeExcel fx;
    Excel& xl = fx.xl;
    // The second argument picks a workbook ("wb") or a sheet ("ws" or "worksheet"); the last one
    // places a new sheet before or after the open one, where "a" is accepted for "after".
    ASSERT_EQ(xl.CreateNew("", "wb", "", ""), 0);
    EXPECT_TRUE(fx.fake->log.size() > 0);
    EXPECT_FALSE(fx.fake->vis);  // the program works hidden
    ASSERT_TRUE(xl.worksheetOpen());
    std::string name;
    ASSERT_EQ(xl.CreateNew("Data", "ws", "", "after"), 0);
    ASSERT_EQ(xl.getWorksheetName(name), 0);
    EXPECT_EQ(name, "Data");
    // A name in use gets a number, starting at 2: Data, then Data-2, then Data-3. The fake accepts
    // duplicate names, so the numbering has to come from Excel itself.
    ASSERT_EQ(xl.CreateNew("Data", "worksheet", "", "a"), 0);
    xl.getWorksheetName(name);
    EXPECT_EQ(name, "Data-2");
    EXPECT_EQ(xl.getLastString(), "Data-2");
    ASSERT_EQ(xl.CreateNew("Data", "ws", "", "before"), 0);
    xl.getWorksheetName(name);
    EXPECT_EQ(name, "Data-3");
    // This renames the open sheet, Data-3, to My-Data. No sheet is called My, yet asking for My
    // gives My-2, so a name that starts with the wanted name and a hyphen counts as in use.
    ASSERT_EQ(xl.setWorksheetName("My-Data"), 0);
    ASSERT_EQ(xl.CreateNew("My", "ws", "", "a"), 0);
    xl.getWorksheetName(name);
    EXPECT_EQ(name, "My-2");
    EXPECT_EQ(excelsaid(cap), "");
    // An empty position is no place for a sheet.
    EXPECT_EQ(xl.CreateNew("X", "ws", "", ""), -1);
    EXPECT_EQ(excelsaid(cap), "\nError:  cannot create new Excel worksheet.\n");

    CaptureHost cap2;
    // A name made of digits is taken as a position. A failed open also lets go of the sheet that
    // was open before, but the workbook stays connected, so its sheets can still be counted.
    EXPECT_EQ(xl.OpenWorksheet("9"), -1);
    EXPECT_EQ(excelsaid(cap2), "\nError:  There is no worksheet \"9\" in this workbook.\n");
    EXPECT_FALSE(xl.worksheetOpen());
    // The five are Sheet1, Data, Data-2, My-Data and My-2. The refused sheet X left nothing
    // behind.
    EXPECT_EQ(xl.worksheetCount(), 5);
    EXPECT_EQ(xl.OpenWorksheet("data-2"), 0);  // names ignore case
    xl.getWorksheetName(name);
    EXPECT_EQ(name, "Data-2");
    EXPECT_EQ(xl.openSheetKind(), 1);  // found after other sheets, and open as a worksheet
    EXPECT_EQ(xl.OpenWorksheet("2"), 0);
    EXPECT_EQ(xl.OpenWorksheet("nosuch"), -1);
    EXPECT_FALSE(xl.worksheetOpen());
    EXPECT_EQ(xl.openSheetKind(), 0);
    EXPECT_EQ(excelsaid(cap2), "\nError:  There is no worksheet \"9\" in this workbook.\n"
                          "\nError:  Cannot open sheet \"nosuch\".\n");
    // An empty name means sheet number 1. Charts are counted apart from worksheets, so this fails
    // although the workbook has five sheets.
    EXPECT_EQ(xl.OpenChart(""), -1);  // no chart sheets: number 1 is missing
    EXPECT_EQ(xl.chartCount(), 0);
}

TEST(Excel, AnEmptyNameOpensANewWorkbook) {
    CaptureHost cap;
    FakeExcel fx;
    ASSERT_EQ(fx.xl.OpenWorkbook(""), 0);
    EXPECT_TRUE(fx.xl.worksheetOpen());
    // Failing the call by name lets the old workbook close normally before the new one fails,
    // which is the order the three messages confirm. The first handle the fake gives out is 1,
    // hence the title Untitled 1.
    fx.fake->failOn = "newDocument";
    EXPECT_EQ(fx.xl.OpenWorkbook(""), -1);  // the failure is not reported as success
    EXPECT_EQ(excelsaid(cap), "Warning:  Workbook already is open.  Closing and continuing....\n"
                         "Warning:  closing Untitled 1 without saving.\n"
                         "\nError:  cannot create new Excel workbook.\n");
}

TEST(Excel, OpeningFilesByPath) {
    ScratchFolder dir("kuvo-xl");
    std::filesystem::create_directories(dir.path() + "/run/deep");
    // The files are put on disk here and entered in the fake's own table further down. The fake
    // looks a path up by its exact text, so a case passes only if Excel turns the name into the
    // full path with its ".." steps resolved.
    for (const char* f : {"/book.xls", "/run/in.xls"}) std::ofstream(dir.path() + f) << "x";
    struct Case {
        const char* cwd;
        std::string name;
        int result;
        std::string message;
    } cases[] = {
        {"run/deep", "../in.xls", 0, "Opening " + dir.path() + "/run/in.xls\n"},
        {"run/deep", "../../book.xls", 0, "Opening " + dir.path() + "/book.xls\n"},
        {"run", "in.xls", 0, "Opening " + dir.path() + "/run/in.xls\n"},
        {"run", "..\\book.xls", 0, "Opening " + dir.path() + "/book.xls\n"},
        {"run", dir.path() + "/book.xls", 0, ""},
        {"run", "nosuch.xls", -1,
         "Warning:  Excel file cannot be found.  Try providing the full path, including the drive letter.\n"
         "The file nosuch.xls does not exist.\n"},
        {"run", dir.path() + "/nosuch.xls", -1,
         "\nWarning:  File " + dir.path() + "/nosuch.xls not found in XL command.\n"
         "Check the path, and include full path with drive letter if problem persists.\n\n"},
    };
    for (const auto& c : cases) {
        // The working folder belongs to the whole process, so it is set again for each case
        // instead of being carried over from the one before.
        std::filesystem::current_path(dir.path() + "/" + c.cwd);
        CaptureHost cap;
        FakeExcel fx;
        // Filled before OpenWorkbook, which is what starts the program and copies the table into
        // the new backend.
        fx.files[dir.path() + "/book.xls"] = {"One", "Two"};
        fx.files[dir.path() + "/run/in.xls"] = {"In"};
        EXPECT_EQ(fx.xl.OpenWorkbook(c.name), c.result) << c.name;
        EXPECT_EQ(excelsaid(cap), c.message) << c.name;
        EXPECT_EQ(fx.xl.worksheetOpen(), c.result == 0) << c.name;
        if (c.result != 0) {
            EXPECT_EQ(fx.xl.backend(), nullptr) << c.name;  // the connection is closed
        }
    }
    // Names longer than any fixed buffer would hold open as well.
    const std::string longdir = std::string(120, 'd') + "/" + std::string(120, 'e');
    std::filesystem::create_directories(dir.path() + "/" + longdir);
    std::ofstream(dir.path() + "/" + longdir + "/" + std::string(100, 'f') + ".xls") << "x";
    {
        std::filesystem::current_path(dir.path());
        CaptureHost cap;
        FakeExcel fx;
        const std::string full = dir.path() + "/" + longdir + "/" + std::string(100, 'f') + ".xls";
        fx.files[full] = {"Long"};
        EXPECT_EQ(fx.xl.OpenWorkbook(longdir + "/" + std::string(100, 'f') + ".xls"), 0);
        EXPECT_EQ(excelsaid(cap), "Opening " + full + "\n");
    }
    // More ".." than the working folder has levels.
    std::filesystem::current_path("/");
    std::string ups;
    for (int i = 0; i < 2; ++i) ups += "../";
    CaptureHost cap;
    FakeExcel fx;
    EXPECT_EQ(fx.xl.OpenWorkbook(ups + "x.xls"), -1);
    EXPECT_EQ(excelsaid(cap), "\n\nError:  In \"xl open\" command.\nCannot open ../../x.xls\n in directory /.\n\n");
    // Moves the process out of the root folder again, back into the scratch folder that the test
    // began with.
    std::filesystem::current_path(dir.path());
}

TEST(Excel, SaveFormats) {
    ScratchFolder dir("kuvo.xl");  // a working folder with a point in its name
    const std::string wd = dir.path() + "/";
    // The path and filter are what the fake must receive from Excel. An empty path and filter go
    // with a failure, where nothing may be stored.
    struct Case {
        const char* name;
        const char* keyword;
        int result;
        std::string path;
        std::string filter;
        std::string message;
    } cases[] = {
        {"out", "csv", 0, wd + "out.csv", "Text - txt - csv (StarCalc)", ""},
        {"out.txt", "CSV", 0, wd + "out.txt", "Text - txt - csv (StarCalc)", ""},
        {"run.dir/out", "csv", 0, wd + "run.dir/out", "Text - txt - csv (StarCalc)", ""},
        {"out", "", 0, wd + "out.xls", "MS Excel 97", ""},
        {"out.xlsx", "", 0, wd + "out.xlsx", "Calc MS Excel 2007 XML", ""},
        {"out.ods", "whatever", 0, wd + "out.ods", "calc8", ""},
        {"out", "excel5", 0, wd + "out.xls", "MS Excel 97",
         "Warning:  excel5 is written in the Excel 97 format.\n"},
        {"out", "Template", 0, wd + "out.xltx", "Calc MS Excel 2007 XML Template", ""},
        {"out", "unicodetext", 0, wd + "out.txt", "Text - txt - csv (StarCalc)", ""},
        {"/tmp/abs.html", "html", 0, "/tmp/abs.html", "HTML (StarCalc)", ""},
        {"out", "WK1", -1, "", "",
         "\nError:  file format WK1 cannot be written.\n\nError:  in Excel::Save Worksheet().\n"},
        // Into folders that do not exist: nothing is made on the way.
        {"no/such/out.xlsx", "", -1, "", "", "\nError:  in Excel::Save Worksheet().\n"},
        {"/no-such-kuvo-folder/out", "csv", -1, "", "", "\nError:  in Excel::Save Worksheet().\n"},
    };
    std::filesystem::create_directory("run.dir");
    for (const auto& c : cases) {
        CaptureHost cap;
        // A fresh program for each case keeps its document the first and only one, so docs.begin()
        // below is the right one and its list of stores starts empty.
        FakeExcel fx;
        ASSERT_EQ(fx.xl.CreateNew("", "wb", "", ""), 0);
        EXPECT_EQ(fx.xl.SaveWorksheet(c.name, c.keyword, 2), c.result) << c.name << " " << c.keyword;
        EXPECT_EQ(excelsaid(cap), c.message) << c.name << " " << c.keyword;
        const auto& stores = fx.fake->docs.begin()->second.stores;
        if (c.result == 0) {
            // An assertion that ends the test, because the next two lines index the first entry
            // and would read past the end of an empty list.
            ASSERT_EQ(stores.size(), 1u) << c.name;
            EXPECT_EQ(stores[0].first, c.path);
            EXPECT_EQ(stores[0].second, c.filter);
        } else {
            EXPECT_TRUE(stores.empty());
        }
    }
    EXPECT_FALSE(std::filesystem::exists("no"));
    EXPECT_FALSE(std::filesystem::exists("/no-such-kuvo-folder"));
}

TEST(Excel, ReplacingAFileAsks) {
    ScratchFolder dir("kuvo-xl");
    // The name "old" gets the extension .xls and so meets this file. The fake records a store
    // without writing to disk, so the file is unchanged for the second answer.
    std::ofstream("old.xls") << "x";
    for (auto answer : {HeadlessHost::Answer::Cancel, HeadlessHost::Answer::Ok}) {
        CaptureHost cap;
        cap.h.setAnswer(answer);
        FakeExcel fx;
        ASSERT_EQ(fx.xl.CreateNew("", "wb", "", ""), 0);
        const bool ok = answer == HeadlessHost::Answer::Ok;
        // Mode 1 asks before it replaces a file. Cancel makes the save fail with -1 and no store;
        // Ok lets one store through.
        EXPECT_EQ(fx.xl.SaveAs("old", "", 1), ok ? 0 : -1);
        EXPECT_EQ(fx.fake->docs.begin()->second.stores.size(), ok ? 1u : 0u);
        EXPECT_EQ(excelsaid(cap), ok ? "" : "\nError:  in Excel::Save Worksheet().\n");
        // Mode 2 replaces without asking.
        cap.h.setAnswer(HeadlessHost::Answer::Cancel);
        EXPECT_EQ(fx.xl.SaveAs("old", "", 2), 0);
    }
}

TEST(Excel, ClosingWarnsAboutUnsavedWork) {
    ScratchFolder dir("kuvo-xl");
    CaptureHost cap;
    FakeExcel fx;
    ASSERT_EQ(fx.xl.CreateNew("", "wb", "", ""), 0);
    FakeBackend* fake = fx.fake;
    EXPECT_EQ(fx.xl.CloseWorkbook(), 0);  // never saved: closed, and said so
    EXPECT_EQ(excelsaid(cap), "Warning:  closing Untitled 1 without saving.\n");
    // The fake keeps closed documents in its table with open set to false, so their state can
    // still be examined after closing.
    EXPECT_FALSE(fake->docs[1].open);
    // Saved once and changed since: closing stores it to its own file.
    ASSERT_EQ(fx.xl.CreateNew("keep", "wb", "", ""), 0);
    // Handles grow with time, so the last entry of the map is the newest document.
    const SheetHandle doc = fake->docs.rbegin()->first;
    fake->docs[doc].modified = true;
    EXPECT_EQ(fx.xl.CloseWorkbook(), 0);
    ASSERT_EQ(fake->docs[doc].stores.size(), 2u);
    // The word "own" is the fake's mark for a plain store to the document's existing path, as
    // opposed to a save under a chosen name and filter.
    EXPECT_EQ(fake->docs[doc].stores[1].second, "own");
    // Saved and unchanged since: closing writes nothing (a text file such as
    // a CSV would lose what the office does not keep of it).
    ASSERT_EQ(fx.xl.CreateNew("same", "wb", "", ""), 0);
    const SheetHandle same = fake->docs.rbegin()->first;
    EXPECT_EQ(fx.xl.CloseWorkbook(), 0);
    EXPECT_EQ(fake->docs[same].stores.size(), 1u);
    EXPECT_FALSE(fake->docs[same].open);
    // A modified document left open in the program is named at quit.
    CaptureHost cap2;
    ASSERT_EQ(fx.xl.CreateNew("", "wb", "", ""), 0);
    // With the worksheet closed first, CloseWorkbook only drops Excel's connection. The document
    // stays open in the program, so the warning about it comes later, when the program quits.
    fx.xl.CloseWorksheet();
    EXPECT_EQ(fx.xl.CloseWorkbook(), 0);  // only disconnected
    // The title must be copied before CloseExcel, which destroys the backend that fake points to.
    const std::string title = fake->docs.rbegin()->second.title;
    bool quitted = false;
    fake->quitSeen = &quitted;
    EXPECT_EQ(fx.xl.CloseExcel(), 0);
    EXPECT_TRUE(quitted);
    EXPECT_EQ(excelsaid(cap2), "Warning:  closing " + title + " without saving.\n");
}

TEST(Excel, SetFormatItems) {
    CaptureHost cap;
    FakeExcel fx;
    Excel& xl = fx.xl;
    ASSERT_EQ(xl.CreateNew("", "wb", "", ""), 0);
    // The code selects the item to format and the value says how. The expected list names the
    // calls in order, so an extra or missing call fails the case as well as a wrong result.
    struct Case {
        const char* value;
        char code;
        std::vector<std::string> calls;
        int underline, hAlign, vAlign;
    } cases[] = {
        {"Bold", 1, {"setBold"}, 0, 0, 0},
        {"CLEAR", 'x',
         {"setBold", "setItalic", "setUnderline", "setHAlign", "setVAlign", "setColor", "setFontName", "setFontSize"},
         -4142, 0, 0},
        {"=", 'u', {"setUnderline"}, -4119, 0, 0},
        {"", 'u', {"setUnderline"}, -4142, 0, 0},
        {"underline", 'u', {"setUnderline"}, 2, 0, 0},
        {"Underline", 'F', {"setUnderline"}, 2, 0, 0},  // the kept code
        {"centre", 'h', {"setHAlign"}, 0, -4108, 0},
        {"x", 'h', {"setHAlign"}, 0, 0, 0},             // the kept code, 0 until set
        {"v", 'v', {"setVAlign"}, 0, 0, 0},
        {"vcenter", 'v', {"setVAlign"}, 0, 0, -4108},
        {"Bottom", 'v', {"setVAlign"}, 0, 0, -4107},
        {"0.00", 'F', {"setNumberFormat"}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Replacing the whole cell clears what the case before left. The log is emptied afterwards
        // so that it holds just the calls of this setFormat.
        fx.at(2, 2) = FakeCell{};
        fx.fake->log.clear();
        EXPECT_EQ(xl.setFormat("B", 2, "B", 2, c.value, c.code), 0) << c.value;
        EXPECT_EQ(fx.fake->log, c.calls) << c.value;
        EXPECT_EQ(fx.at(2, 2).underline, c.underline) << c.value;
        EXPECT_EQ(fx.at(2, 2).hAlign, c.hAlign) << c.value;
        EXPECT_EQ(fx.at(2, 2).vAlign, c.vAlign) << c.value;
    }
    EXPECT_EQ(fx.at(2, 2).format, "0.00");
    EXPECT_EQ(xl.setFormat("B", 2, "B", 2, "bold", 0), 0);
    // The cell was reset before the last case, so bold was at -1, not set. Finding 0 shows that
    // bold was actively turned off and not merely left alone.
    EXPECT_EQ(fx.at(2, 2).bold, 0);
    EXPECT_EQ(xl.setFormat("B", 2, "B", 2, "x", 'q'), -1);  // unknown code: quietly refused
    EXPECT_EQ(excelsaid(cap), "");
    // This changes the kept horizontal code, so the unknown value "x" that gave 0 in the table now
    // gives the code for right.
    xl.setHAlign("right");
    EXPECT_EQ(xl.setFormat("B", 2, "B", 2, "x", 'h'), 0);
    EXPECT_EQ(fx.at(2, 2).hAlign, -4152);
    // The decimals format, and cells that do not exist.
    const std::pair<int, const char*> decimals[] = {{0, "0"}, {3, "0.000"}};
    for (const auto& [n, pattern] : decimals) {
        EXPECT_EQ(xl.setFormatDecimal("A", 1, "C", 4, n), 0);
        // Row 4, column 3 is C4, the far corner of the block A1 to C4, so the check also shows
        // that the format reaches the block's end.
        EXPECT_EQ(fx.at(4, 3).format, pattern);
    }
    EXPECT_EQ(xl.setRowHeight("abc", 20), -1);
    EXPECT_EQ(xl.setFormat("1A", 1, "B", 2, "bold", 1), -1);
    EXPECT_EQ(excelsaid(cap), "\nError:  in Excel setRowHeight() function.\nError:  in Excel::setFormat().\n");
    EXPECT_EQ(xl.setColWidth("B", 256), -1);
    // Comparing NaN with a limit is false in either direction, so a range check has to be written
    // so that NaN fails it. Just being neither below nor above the limits is not enough.
    EXPECT_EQ(xl.setColWidth("B", std::nanf("")), -1);
    EXPECT_EQ(xl.setRowHeight("3", 1e30f), -1);
    EXPECT_EQ(excelsaid(cap), "\nError:  in Excel setRowHeight() function.\nError:  in Excel::setFormat().\n"
                         "\nError:  in Excel setColWidth() function.\n\nError:  in Excel setColWidth() function.\n"
                         "\nError:  in Excel setRowHeight() function.\n");
    EXPECT_EQ(xl.setColWidth("B", 20), 0);
    // Widths are kept by column number, so column B is entry 2.
    EXPECT_EQ(fx.fake->sheetsById[fx.fake->docs.begin()->second.active].widths[2], 20);
    xl.CloseWorksheet();
    CaptureHost cap2;
    EXPECT_EQ(xl.setFormat("B", 2, "B", 2, "bold", 1), -1);
    EXPECT_EQ(xl.setColWidth("B", 20), -1);
    EXPECT_EQ(excelsaid(cap2), "Error:  in 'setFormatText,' worksheet is not open.\n"
                          "Error:  in \"Excel::setColWidth()\",\nworksheet is not open.\n");
}

TEST(Excel, DeletingColumnsAndRows) {
    CaptureHost cap;
    FakeExcel fx;
    ASSERT_EQ(fx.xl.CreateNew("", "wb", "", ""), 0);
    const float v[3] = {1, 2, 3};
    // Rows 1 and 2 both hold 1, 2, 3 in columns A to C. Without column B the old C moves left, so
    // column 2 holds 3.
    ASSERT_EQ(fx.xl.WriteNumberArray("A", 1, 'r', 3, v, 0), 0);
    ASSERT_EQ(fx.xl.WriteNumberArray("A", 2, 'r', 3, v, 0), 0);
    ASSERT_EQ(fx.xl.deleteCol("B"), 0);
    EXPECT_EQ(fx.at(1, 2).value.number, 3);
    ASSERT_EQ(fx.xl.deleteRow("1"), 0);
    EXPECT_EQ(fx.at(1, 1).value.number, 1);
    EXPECT_EQ(fx.at(1, 2).value.number, 3);
    // Both rows had the same values, so row 1 looks alike before and after the deletion. The empty
    // row 2 is what proves that the lower row moved up.
    EXPECT_EQ(fx.at(2, 1).value.kind, CellValue::Empty);
    EXPECT_EQ(excelsaid(cap), "");
    EXPECT_EQ(fx.xl.deleteRow("x"), -1);
    EXPECT_EQ(fx.xl.deleteCol("1"), -1);
    EXPECT_EQ(excelsaid(cap), "\nError:  in Excel deleteRow() function.\n\nError:  in Excel deleteCol() function.\n");
    fx.xl.CloseWorksheet();
    CaptureHost cap2;
    EXPECT_EQ(fx.xl.deleteCol("B"), -1);
    EXPECT_EQ(fx.xl.deleteRow("2"), -1);
    EXPECT_EQ(fx.xl.setRowHeight("2", 20), -1);
    EXPECT_EQ(excelsaid(cap2), "Error:  in \"Excel::deleteCol()\",\nworksheet is not open.\n"
                          "Error:  in \"Excel::deleteRow()\",\nworksheet is not open.\n"
                          "Error:  in \"Excel::setRowHeight()\",\nworksheet is not open.\n");
}

TEST(Excel, FormatCellAppliesTheSetItemsInOrder) {
    CaptureHost cap;
    FakeExcel fx;
    ASSERT_EQ(fx.xl.CreateNew("", "wb", "", ""), 0);
    KFont font;
    font.setUnderline("=");
    font.setBold(1);
    font.setHorizontal("center");
    font.setName("Arial");
    font.setSize(12);
    // Size and point set the same item. The later 14 replaces 12, and the log below shows a single
    // setFontSize call.
    font.setPoint(14);
    font.setColor("red");
    font.setNumberFormat("number", 2);
    fx.fake->log.clear();
    ASSERT_EQ(fx.xl.formatCell("A", 1, "B", 3, font), 0);
    EXPECT_EQ(fx.fake->log, (std::vector<std::string>{"setUnderline", "setBold", "setHAlign", "setFontName",
                                                      "setFontSize", "setColor", "setNumberFormat"}));
    // Row 3, column 2 is B3, the last cell of the block A1 to B3.
    const FakeCell& c = fx.at(3, 2);
    EXPECT_EQ(c.underline, -4119);
    EXPECT_EQ(c.bold, 1);
    EXPECT_EQ(c.italic, -1);  // not set, not touched
    EXPECT_EQ(c.hAlign, -4108);
    EXPECT_EQ(c.size, 14);
    // Red comes out as 255, so the red part sits in the lowest byte; with red in the highest of
    // three bytes it would be 16711680.
    EXPECT_EQ(c.color, 255);
    EXPECT_EQ(c.format, "0.00");
    // Unlike a direct setFormat, formatCell carries the font's underline over into the kept code.
    EXPECT_EQ(fx.xl.underlineCode(), -4119);
    fx.fake->log.clear();
    EXPECT_EQ(fx.xl.formatCell("A", 1, "B", 3, KFont{}), 0);  // an empty font changes nothing
    EXPECT_TRUE(fx.fake->log.empty());
    // The first item that fails stops the rest.
    fx.fake->failOn = "setBold";
    EXPECT_EQ(fx.xl.formatCell("A", 1, "B", 3, font), -1);
    EXPECT_EQ(excelsaid(cap), "Error:  in Excel::setFormat().\n\nError:  cannot set format to \"bold\" in Excel file.\n");
    // The fake logs a call before it throws, so the failed setBold is the last entry and nothing
    // was tried after it.
    EXPECT_EQ(fx.fake->log.back(), "setBold");
}

TEST(Excel, BlocksAreOneCall) {
    CaptureHost cap;
    FakeExcel fx;
    ASSERT_EQ(fx.xl.CreateNew("", "wb", "", ""), 0);
    KFont font;
    font.setBold(1);
    fx.xl.setFont(font);
    // The same 200 cells are written again in each pass, so a later pass must also overwrite what
    // the earlier one left in them.
    for (int missing : {0, 1, 7}) {
        std::vector<float> v(200);
        // Halves are exact in both float and double, so the values can be compared for equality
        // after the way to the sheet and back.
        for (int i = 0; i < 200; ++i) v[static_cast<size_t>(i)] = static_cast<float>(i) + 0.5f;
        // Missing values go 13 cells apart, at 0, 13, up to 78 for seven of them. Spread out like
        // this they cannot be handled as one run.
        for (int i = 0; i < missing; ++i) v[static_cast<size_t>(i * 13)] = -0.000001f;
        const long before = fx.fake->calls();
        ASSERT_EQ(fx.xl.WriteNumberArray("B", 3, 'd', 200, v.data(), 0), 0);
        // The budget does not depend on the 200 values, just on the missing ones: 5 calls with
        // none, 8 with one, 26 with seven. Writing cell by cell would need at least 200.
        EXPECT_LE(fx.fake->calls() - before, 5 + 3 * missing) << missing;
        std::vector<float> back(200);
        const long before2 = fx.fake->calls();
        ASSERT_EQ(fx.xl.ReadNumberArray("B", 3, 'd', 200, back.data(), false), 0);
        // A read takes exactly one call however many missing values it contains; they are
        // recognised afterwards in the returned block.
        EXPECT_EQ(fx.fake->calls() - before2, 1);
        for (int i = 0; i < 200; ++i) {
            const float want = (missing && i % 13 == 0 && i / 13 < missing) ? -0.000001f : v[static_cast<size_t>(i)];
            ASSERT_EQ(back[static_cast<size_t>(i)], want) << i;
        }
    }
    // The block starts in row 3, so the 200th value is in row 3 + 199 = 202.
    EXPECT_EQ(fx.at(202, 2).format, "0.00");
    EXPECT_EQ(fx.at(3, 2).format, "@");  // a missing value's cell holds the symbol as text
    EXPECT_EQ(fx.at(202, 2).bold, 1);
    EXPECT_EQ(excelsaid(cap), "");
}

TEST(Excel, WritingDirectionsAndDates) {
    CaptureHost cap;
    FakeExcel fx;
    ASSERT_EQ(fx.xl.CreateNew("", "wb", "", ""), 0);
    const float v[5] = {1, -0.000001f, 3, 4, 5};
    fx.xl.setMissingSymbol(std::string("NA"));
    // Writing up from row 7 puts the five values in rows 7, 6, 5, 4 and 3. The second value is the
    // missing one, so row 6 holds the symbol as text.
    ASSERT_EQ(fx.xl.WriteNumberArray("B", 7, 'u', 5, v, 0), 0);
    const double want[5] = {1, 0, 3, 4, 5};
    for (int k = 0; k < 5; ++k)
        if (k != 1) {
            EXPECT_EQ(fx.at(7 - k, 2).value.number, want[k]) << k;
        }
    EXPECT_EQ(fx.at(6, 2).value.text, "NA");
    // Five values to the left of E end exactly in column A, the last start that fits. The same
    // count from C runs out after C, B and A.
    ASSERT_EQ(fx.xl.WriteNumberArray("E", 2, 'l', 5, v, 0), 0);
    EXPECT_EQ(fx.at(2, 5).value.number, 1);
    EXPECT_EQ(fx.at(2, 1).value.number, 5);
    EXPECT_EQ(excelsaid(cap), "");
    EXPECT_EQ(fx.xl.WriteNumberArray("C", 2, 'l', 5, v, 0), -1);  // would pass column A
    // Values step left one column at a time and stop before A.
    EXPECT_EQ(excelsaid(cap), "\nError:  in Excel::ColMinusOne().\n\nCannot access column before 'A'.\n");
    // Quarterly dates from 1990 Q2: April, July, October 1990, January 1991.
    const float start[1] = {1990.004f};
    const long before = fx.fake->calls();
    ASSERT_EQ(fx.xl.WriteNumberArray("D", 10, 'd', 4, start, 4), 0);
    EXPECT_LE(fx.fake->calls() - before, 2);
    // The steps follow the calendar and are not equal: 91 days from April to July, then 92 and 92.
    const double serials[4] = {32964, 33055, 33147, 33239};  // 1990-04-01 ... 1991-01-01
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(fx.at(10 + k, 4).value.kind, CellValue::Date);
        EXPECT_EQ(fx.at(10 + k, 4).value.number, serials[k]) << k;
    }
    EXPECT_EQ(fx.at(10, 4).format, "mmm-yy");
    CaptureHost cap2;
    // Thirteen is not an accepted step for a date series, so the write is refused with a message.
    EXPECT_EQ(fx.xl.WriteNumberArray("D", 10, 'd', 4, start, 13), -1);
    EXPECT_EQ(excelsaid(cap2), "Error:  Cannot set date series in Excel::WriteNumberArray().\n");
}
