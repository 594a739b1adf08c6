// The files a vevozed run writes never take the place of a file it was not
// asked to replace: the run's own inputs named as its output, a bank of the
// user's that has a scratch bank's name, what an earlier writer of the same
// run wrote, an old workbook while the new one is not saved whole, and a
// workbook another program holds open. Each runs the vevozed program on
// banks made by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "series/kbank.h"
#include "spreadsheet/wk1records.h"
#include "vevozed/tests/runkit.h"

namespace fs = std::filesystem;

namespace {

using vztest::Outcome;
using vztest::readAll;
using vztest::writeText;

bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

struct SafeFolder : vztest::RunFolder {
    SafeFolder() : RunFolder("vzsafe") {}
    Outcome run(const std::string& stub, const std::string& answers = "1\nw\nbase\nt.stb\nout.txt\n") const {
        writeText(dir / "t.stb", stub);
        writeText(dir / "tables.in", answers);
        return exec();
    }
    std::string file(const std::string& name) const { return readAll(dir / name); }
    // A run (the stub saved as stubName) that must refuse to write over
    // target: it ends with an error, says said, and target stays as it was.
    Outcome refused(const std::string& stubName, const std::string& stub, const std::string& answers,
                    const std::string& target, const std::string& said) const {
        writeText(dir / stubName, stub);
        writeText(dir / "tables.in", answers);
        const std::string before = file(target);
        Outcome r = exec();
        EXPECT_EQ(r.code, 1) << target << "\n" << r.console;
        EXPECT_TRUE(contains(r.console, said)) << r.console;
        EXPECT_EQ(file(target), before) << target;
        return r;
    }
};

// The row titles of a .wk1 worksheet, in order.
std::vector<std::string> sheetTitles(const std::string& bytes) {
    std::vector<wk1::Record> recs;
    std::string why;
    EXPECT_TRUE(wk1::readRecords(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), recs, &why))
        << why;
    std::vector<std::string> out;
    for (const wk1::Record& x : recs)
        if (x.opcode == wk1::kLabel && x.column == 0 && !x.text.empty() && x.text[0] != ' ') out.push_back(x.text);
    return out;
}

}  // namespace

// An output name that is the answers file, the stub or a file of a bank the
// run compares is refused before anything is written: the file stays as it
// was and the run ends with an error.
TEST(VevozedFileSafety, TheOutputIsNeverAnInputOfTheRun) {
    SafeFolder f;
    struct Case {
        const char* output;
        const char* what;
    };
    const Case cases[] = {
        {"base.bnk", "a file of the bank of alternative 1"},
        {"alt.ind", "a file of the bank of alternative 2"},
        {"./base.ind", "a file of the bank of alternative 1"},
        {"t.stb", "the stub file"},
        {"tables.in", "the answers file"},
        {"groups.bin", "the group file of this folder"},
        {"matlist.cfg", "the matrix listing configuration"},
    };
    // kuvo's group store and a listing configuration, each held as written.
    writeText(f.dir / "groups.bin", std::string("kuvo groups\0\1\2", 14));
    writeText(f.dir / "matlist.cfg", "a listing configuration\n");
    const std::string stub = "\\dates 1990\n&\ngdp;GDP\n";
    for (const Case& c : cases) {
        f.refused("t.stb", stub, std::string("2\nw\nbase\nw\nalt\nd\nt.stb\n") + c.output + "\n", c.output,
                  std::string("\nError:  ") + c.output + " is " + c.what + "; the table is not written over it.\n");
    }
    // The banks still read as banks.
    KBank base((f.dir / "base").string().c_str(), "Read", 1965, 200, 1, 1);
    EXPECT_TRUE(base.isopen());
    // Any other name is written.
    Outcome r = f.run(stub, "2\nw\nbase\nw\nalt\nd\nt.stb\nbase.txt\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_TRUE(contains(f.file("base.txt"), "GDP"));
}

// \break onto a file the run reads (a file of a compared bank, the stub, the
// answers file) is refused like such an output name: the file stays as it was,
// the tables so far stay in the table file and the run ends with an error.
TEST(VevozedFileSafety, BreakNeverWritesOverAnInputOfTheRun) {
    SafeFolder f;
    struct Case {
        const char* target;
        const char* what;
    };
    const Case cases[] = {
        {"alt.bnk", "a file of the bank of alternative 2"},
        {"./base.ind", "a file of the bank of alternative 1"},
        {"t.stb", "the stub file"},
        {"tables.in", "the answers file"},
    };
    for (const Case& c : cases) {
        const std::string stub = std::string("\\dates 1990\n&\ngdp;GDP\n\\break ") + c.target + "\ngdp;Xrow\n";
        Outcome r = f.refused("t.stb", stub, "2\nw\nbase\nw\nalt\nd\nt.stb\nout.txt\n", c.target,
                              std::string("\nError:  ") + c.target + " is " + c.what +
                                  "; \\break does not write over it.\n");
        EXPECT_TRUE(contains(r.table, "GDP")) << r.table;
        EXPECT_FALSE(contains(r.table, "Xrow")) << r.table;
    }
    KBank alt((f.dir / "alt").string().c_str(), "Read", 1965, 200, 1, 1);
    EXPECT_TRUE(alt.isopen());
}

// The rich-text and worksheet writers take their own names from the output
// name: one that is a file the run reads (the stub as t.rtf, a bank's file) is
// refused as \break refuses it, and the file stays as it was.
TEST(VevozedFileSafety, RtfAndWorksheetNeverWriteOverAnInputOfTheRun) {
    SafeFolder f;
    struct Case {
        const char* stubname;
        const char* stub;
        const char* output;
        const char* target;
        const char* said;
    } cases[] = {
        {"t.rtf", "\\rtf\n\\dates 1990\n&\ngdp;GDP\n", "t.txt", "t.rtf",
         "\nError:  t.rtf is the stub file; \\rtf does not write over it.\n"},
        {"t.stb", "\\filetype stb\n\\wk1 t\n\\dates 1990\n&\ngdp;GDP\n", "out.txt", "t.stb",
         "\nError:  t.stb is the stub file; \\wk1 does not write over it.\n"},
    };
    for (const Case& c : cases) {
        f.refused(c.stubname, c.stub,
                  std::string("2\nw\nbase\nw\nalt\nd\n") + c.stubname + "\n" + c.output + "\n", c.target, c.said);
    }
}

// A file the stub has read (here an add file) is an input of the run too:
// \break onto it is refused and it keeps its lines; and the run's own table
// file, emptied when the run took it, is not read back as an add file.
TEST(VevozedFileSafety, FilesTheStubReadAreInputsOfTheRun) {
    SafeFolder f;
    writeText(f.dir / "rows.add", "gdp;Added\n");
    const std::string before = f.file("rows.add");
    Outcome r = f.run("\\dates 1990\n&\n\\add rows.add\n\\break rows.add\ngdp;X\n",
                      "2\nw\nbase\nw\nalt\nd\nt.stb\nout.txt\n");
    EXPECT_EQ(r.code, 1) << r.console;
    EXPECT_TRUE(contains(r.console, "\nError:  rows.add is an add file of the stub; \\break does not write over it.\n"))
        << r.console;
    EXPECT_EQ(f.file("rows.add"), before);
    EXPECT_TRUE(contains(f.file("out.txt"), "Added")) << f.file("out.txt");

    r = f.run("\\dates 1990\n&\ngdp;GDP\n\\add out.txt\ngdp;After\n", "2\nw\nbase\nw\nalt\nd\nt.stb\nout.txt\n");
    EXPECT_NE(r.code, 0) << r.console;
    EXPECT_TRUE(contains(r.console, "\nError:  out.txt is a table file of this run; it is not read as an add file.\n"))
        << r.console;
}

// A rich-text document or a .wk1 worksheet takes the output name less its last
// extension only: my.table.v2.txt never becomes my.rtf or my.wk1, so a file of
// that shorter name (another table of the user's) stays as it was.
TEST(VevozedFileSafety, TheNewExtensionReplacesOnlyTheLastOne) {
    SafeFolder f;
    struct Case {
        const char* stub;
        const char* output;
        const char* written;
        const char* said;
    };
    const Case cases[] = {
        {"\\rtf\n\\dates 1990\n&\ngdp;GDP\n", "my.table.v2.txt", "my.table.v2.rtf",
         "You gave the \\rtf command.  Output will be in my.table.v2.rtf.\n"},
        {"\\wk1\n\\dates 1990\n&\ngdp;GDP\n", "my.table.v3.txt", "my.table.v3.wk1",
         "Writing Lotus WK1 spreadsheet to my.table.v3.wk1.\n"},
        // A point in a folder's name is no extension.
        {"\\rtf\n\\dates 1990\n&\ngdp;GDP\n", "my.d/tab", "my.d/tab.rtf", "Output will be in my.d/tab.rtf.\n"},
    };
    fs::create_directory(f.dir / "my.d");
    for (const Case& c : cases) {
        writeText(f.dir / "my.rtf", "another table of the user's\n");
        writeText(f.dir / "my.wk1", "another sheet of the user's\n");
        Outcome r = f.run(c.stub, std::string("1\nw\nbase\nt.stb\n") + c.output + "\n");
        EXPECT_EQ(r.code, 0) << c.output << "\n" << r.console;
        EXPECT_TRUE(contains(r.console, c.said)) << r.console;
        EXPECT_TRUE(fs::exists(f.dir / c.written)) << c.written;
        EXPECT_EQ(f.file("my.rtf"), "another table of the user's\n") << c.output;
        EXPECT_EQ(f.file("my.wk1"), "another sheet of the user's\n") << c.output;
    }
    EXPECT_TRUE(contains(f.file("my.table.v2.rtf"), "GDP"));
    EXPECT_EQ(sheetTitles(f.file("my.table.v3.wk1")), std::vector<std::string>{"GDP"});
}

// The first \f makes the scratch banks cws0, cws1 anew. Scratch banks of an
// earlier run are replaced; a bank of the user's of that name (or any file
// there that is no bank) is left as it was, and the run ends with an error.
TEST(VevozedFileSafety, ScratchBanksNeverReplaceABankOfTheUsers) {
    SafeFolder f;
    const std::string stub = "\\dates 1990\n&\n\\f x = gdp*2\nx;Doubled\n";
    const std::string answers = "2\nw\nbase\nw\nalt\na\nt.stb\nout.txt\n";
    Outcome r = f.run(stub, answers);
    ASSERT_EQ(r.code, 0) << r.console;
    r = f.run(stub, answers);
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_TRUE(contains(r.table, "Doubled")) << r.table;

    vztest::makeBank(f.dir, "cws1", "Precious", {1, 2, 3});
    const std::string bnk = f.file("cws1.bnk"), ind = f.file("cws1.ind");
    r = f.run(stub, answers);
    EXPECT_EQ(r.code, 1) << r.console;
    EXPECT_TRUE(contains(r.console, "\nError:  the bank cws1 in the working folder is not a scratch bank of "
                                    "Vevozed; it is left as it is.\n"))
        << r.console;
    EXPECT_EQ(f.file("cws1.bnk"), bnk);
    EXPECT_EQ(f.file("cws1.ind"), ind);

    fs::remove(f.dir / "cws1.bnk");
    fs::remove(f.dir / "cws1.ind");
    writeText(f.dir / "cws0.bnk", "notes, not a bank\n");
    r = f.run(stub, answers);
    EXPECT_EQ(r.code, 1) << r.console;
    EXPECT_TRUE(contains(r.console, "the bank cws0 in the working folder is not a scratch bank")) << r.console;
    EXPECT_EQ(f.file("cws0.bnk"), "notes, not a bank\n");
}

// A writer of the run never starts again on a file that a writer of the same
// run has written: a second \rtf goes on in the document, and a \wk1 that would
// start its worksheet (or an earlier one) again is refused, the worksheet kept.
TEST(VevozedFileSafety, WritersOfARunKeepWhatTheyWrote) {
    SafeFolder f;
    Outcome r = f.run("\\dates 1990\n&\n\\rtf\ngdp;First\n\\rtf\ngdp;Second\n");
    EXPECT_EQ(r.code, 0) << r.console;
    const std::string rtf = f.file("out.rtf");
    EXPECT_TRUE(contains(rtf, "First")) << rtf;
    EXPECT_TRUE(contains(rtf, "Second")) << rtf;
    EXPECT_EQ(rtf.rfind("{\\rtf1"), 0u) << rtf;  // one prolog
    EXPECT_EQ(rtf.substr(rtf.size() - 2), "\n}");

    struct Case {
        const char* stub;
        const char* file;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {"\\wk1\n\\dates 1990\n&\ngdp;First\n\\wk1\ngdp;Second\n", "out.wk1", {"First"}},
        {"\\wk1 a.out\n\\dates 1990\n&\ngdp;First\n\\wk1 b\ngdp;Second\n\\wk1 a\ngdp;Third\n", "a.wk1", {"First"}},
    };
    for (const Case& c : cases) {
        r = f.run(c.stub);
        EXPECT_EQ(r.code, 1) << c.stub << r.console;
        EXPECT_TRUE(contains(r.console, std::string("\nError:  ") + c.file +
                                            " already holds tables of this run; \\wk1 does not write over it.\n"))
            << r.console;
        EXPECT_EQ(sheetTitles(f.file(c.file)), c.titles) << c.stub;
    }
    EXPECT_EQ(sheetTitles(f.file("b.wk1")), std::vector<std::string>{"Second"});
}

// \break back to a text table file the run wrote earlier goes on after the
// tables it holds (pages go on across the files anyway); a file from before
// the run is still started afresh. A worksheet of the run is never written
// over with text: that \break is refused and the stub stops.
TEST(VevozedFileSafety, BreakBackToAFileOfTheRunKeepsItsTables) {
    SafeFolder f;
    struct Case {
        const char* stub;
        const char* file;
        const char* rows;  // the row titles the file holds, in order
    };
    const Case cases[] = {
        // out.txt is the first table file; ./out.txt is the file in use again.
        {"\\noformat\n\\dates 1990\n&\ngdp;First\n\\break b.txt\ngdp;Second\n\\break out.txt\ngdp;Third\n"
         "\\break ./out.txt\ngdp;Fourth\n\\break b.txt\ngdp;Fifth\n",
         "out.txt", "First Third Fourth"},
        {nullptr, "b.txt", "Second Fifth"},
        // The rich-text document goes on too, and ends once.
        {"\\dates 1990\n&\n\\rtf\ngdp;First\n\\break b.txt\ngdp;Second\n\\break out.rtf\ngdp;Third\n", "out.rtf",
         "First Third"},
    };
    // The row titles in the order they stand in the file, each at most once.
    const auto rowsIn = [](const std::string& text) {
        std::vector<std::pair<size_t, std::string>> found;
        for (const char* title : {"First", "Second", "Third", "Fourth", "Fifth"}) {
            size_t at = text.find(title);
            if (at == std::string::npos) continue;
            EXPECT_EQ(text.find(title, at + 1), std::string::npos) << title << " twice in\n" << text;
            found.emplace_back(at, title);
        }
        std::sort(found.begin(), found.end());
        std::string rows;
        for (const auto& x : found) rows += (rows.empty() ? "" : " ") + x.second;
        return rows;
    };
    for (const Case& c : cases) {
        if (c.stub) {
            writeText(f.dir / "b.txt", "notes from before the run\n");
            Outcome r = f.run(c.stub);
            EXPECT_EQ(r.code, 0) << c.stub << r.console;
        }
        const std::string text = f.file(c.file);
        EXPECT_EQ(rowsIn(text), c.rows) << c.file << ":\n" << text;
        EXPECT_FALSE(contains(text, "notes from before the run")) << c.file;
    }
    const std::string rtf = f.file("out.rtf");
    EXPECT_EQ(rtf.rfind("{\\rtf1"), 0u) << rtf;
    EXPECT_EQ(rtf.substr(rtf.size() - 2), "\n}");

    // The worksheet the run is writing is not taken by \break; it keeps its rows.
    Outcome r = f.run("\\dates 1990\n&\n\\wk1\ngdp;First\n\\break out.wk1\ngdp;Second\n\\wk1 n\ngdp;Third\n");
    EXPECT_EQ(r.code, 1) << r.console;
    EXPECT_TRUE(contains(r.console, "\nError:  out.wk1 already holds tables of this run; \\break does not write "
                                    "over it.\n"))
        << r.console;
    EXPECT_EQ(sheetTitles(f.file("out.wk1")), std::vector<std::string>{"First"});
}

// A worksheet name runs to the next blank, folder and all, quoted or not.
TEST(VevozedFileSafety, SpreadsheetNamesRunToTheBlank) {
    SafeFolder f;
    fs::create_directory(f.dir / "sub");
    const std::string longName = "a_worksheet_name_longer_than_any_word_of_a_stub";
    Outcome r = f.run("\\wk1 sub/x.out\n\\dates 1990\n&\ngdp;GDP\n\\wk1 " + longName + "\ngdp;Long\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_TRUE(contains(r.console, "Writing Lotus WK1 spreadsheet to sub/x.wk1.\n")) << r.console;
    EXPECT_EQ(sheetTitles(f.file("sub/x.wk1")), std::vector<std::string>{"GDP"});
    EXPECT_EQ(sheetTitles(f.file(longName + ".wk1")), std::vector<std::string>{"Long"});
    EXPECT_FALSE(fs::exists(f.dir / "sub.wk1"));
    // The workbook's name too: without an office its message names it whole.
    setenv("KUVO_SOFFICE", (f.dir / "no-such-office").c_str(), 1);
    r = f.run("\\xls sub/x.ods\n\\dates 1990\n&\ngdp;GDP\n");
    unsetenv("KUVO_SOFFICE");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.console, "Unable to open sub/x for writing.\n")) << r.console;
}

// An old workbook stays as it was until the new one is saved whole: when the
// office cannot be started, and when another program holds it open (the
// office's lock file beside it, or a record lock on it).
TEST(VevozedFileSafety, AnOldWorkbookStaysUntilTheNewOneIsWhole) {
    SafeFolder f;
    const std::string old = "the old workbook's bytes";
    writeText(f.dir / "keep.xlsx", old);
    const std::string stub = "\\xls keep.xlsx\n\\dates 1990\n&\ngdp;GDP\n";

    setenv("KUVO_SOFFICE", (f.dir / "no-such-office").c_str(), 1);
    Outcome r = f.run(stub);
    unsetenv("KUVO_SOFFICE");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.console, "Unable to open keep for writing.\n")) << r.console;
    EXPECT_EQ(f.file("keep.xlsx"), old);

    writeText(f.dir / ".~lock.keep.xlsx#", ",ann,desk,18.12.2026 09:15,file:///home/ann/.config/office;");
    r = f.run(stub);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.console, "\nError:  the workbook keep.xlsx is in use by ann on desk since 18.12.2026 "
                                    "09:15.\nIf the file is open, please close it.\n"))
        << r.console;
    EXPECT_EQ(f.file("keep.xlsx"), old);
    fs::remove(f.dir / ".~lock.keep.xlsx#");

    // This test's process holds a record lock on it, as an office does.
    const int fd = ::open((f.dir / "keep.xlsx").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd, F_SETLK, &fl), 0);
    r = f.run(stub);
    ::close(fd);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.console, "\nError:  the workbook keep.xlsx is in use by another program.\n")) << r.console;
    EXPECT_EQ(f.file("keep.xlsx"), old);
    // Nothing is left beside it.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(f.dir)) names.push_back(e.path().filename().string());
    for (const std::string& n : names) EXPECT_FALSE(contains(n, "keep.xlsx.new")) << n;
}

// Against a real office: the workbook named with a folder and no quotes is
// written there, taking the old one's place; a row with more decimals than a
// workbook shows keeps its numbers, and so does the row after it.
TEST(VevozedFileSafety, WorkbookInAFolderReplacedWholeWithEveryRow) {
    const std::string lsan = std::string("suppressions=") + KUVO_SOURCE_DIR +
                             "/spreadsheet/uno/tests/lsan.supp:print_suppressions=0";
    setenv("LSAN_OPTIONS", lsan.c_str(), 1);
    ASSERT_EQ(std::system("command -v soffice >/dev/null"), 0) << "LibreOffice Calc is needed (scripts/deps installs it)";
    SafeFolder f;
    fs::create_directory(f.dir / "sub");
    writeText(f.dir / "sub/x.xlsx", "the old workbook's bytes");
    Outcome r = f.run("\\xls sub/x.xlsx\n\\dates 1990 1995\n&\n\\decs 12\ngdp;GDP12\n\\decs 2\ngdp;GDP2\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_TRUE(contains(r.console, "\nError:  cannot format values in Excel file.\n")) << r.console;
    EXPECT_FALSE(fs::exists(f.dir / "sub.xls"));
    writeText(f.dir / "check.py", R"PY(
import openpyxl
ws = openpyxl.load_workbook('sub/x.xlsx').worksheets[0]
for r in range(1, ws.max_row + 1):
    if ws.cell(r, 1).value in ('GDP12', 'GDP2'):
        print(ws.cell(r, 1).value, [ws.cell(r, k).value for k in (2, 3)], ws.cell(r, 2).number_format)
)PY");
    const std::string cmd = "cd '" + f.dir.string() + "' && " + KUVO_PYTHON3 + " check.py > check.out 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << readAll(f.dir / "check.out");
    EXPECT_EQ(readAll(f.dir / "check.out"), "GDP12 [100, 121] 0.000000000\nGDP2 [100, 121] 0.00\n");
    for (const auto& e : fs::directory_iterator(f.dir / "sub"))
        EXPECT_EQ(e.path().filename().string(), "x.xlsx");
}

// A run that quits while its workbook is being made (here the first \f meets
// a bank of the user's named cws1) leaves the old workbook as it was and
// nothing beside it: the folder the new one was being made in goes too.
TEST(VevozedFileSafety, AWorkbookRunThatQuitsLeavesNoFolderBehind) {
    const std::string lsan = std::string("suppressions=") + KUVO_SOURCE_DIR +
                             "/spreadsheet/uno/tests/lsan.supp:print_suppressions=0";
    setenv("LSAN_OPTIONS", lsan.c_str(), 1);
    ASSERT_EQ(std::system("command -v soffice >/dev/null"), 0) << "LibreOffice Calc is needed (scripts/deps installs it)";
    SafeFolder f;
    const std::string old = "the old workbook's bytes";
    writeText(f.dir / "keep.xlsx", old);
    vztest::makeBank(f.dir, "cws1", "Precious", {1, 2, 3});
    Outcome r = f.run("\\xls keep.xlsx\n\\dates 1990\n&\ngdp;GDP\n\\f x = gdp*2\nx;Doubled\n",
                      "2\nw\nbase\nw\nalt\na\nt.stb\nout.txt\n");
    EXPECT_EQ(r.code, 1) << r.console;
    EXPECT_TRUE(contains(r.console, "Writing Excel XLS spreadsheet to keep.xlsx.")) << r.console;
    EXPECT_TRUE(contains(r.console, "the bank cws1 in the working folder is not a scratch bank")) << r.console;
    EXPECT_EQ(f.file("keep.xlsx"), old);
    for (const auto& e : fs::directory_iterator(f.dir))
        EXPECT_FALSE(contains(e.path().filename().string(), "keep.xlsx.new")) << e.path();
}

// Every scratch bank's name is looked at before any is made: when cws1 is a
// bank of the user's, the scratch bank cws0 of an earlier run is not emptied
// for a run that then quits, and no journal of it is left behind.
TEST(VevozedFileSafety, ARefusedScratchBankLeavesTheOthersAsTheyWere) {
    SafeFolder f;
    const std::string stub = "\\dates 1990\n&\n\\f x = gdp*2\nx;Doubled\n";
    const std::string answers = "2\nw\nbase\nw\nalt\na\nt.stb\nout.txt\n";
    Outcome r = f.run(stub, answers);
    ASSERT_EQ(r.code, 0) << r.console;
    const std::string bnk0 = f.file("cws0.bnk"), ind0 = f.file("cws0.ind");
    ASSERT_FALSE(bnk0.empty());
    fs::remove(f.dir / "cws1.bnk");
    fs::remove(f.dir / "cws1.ind");
    vztest::makeBank(f.dir, "cws1", "Precious", {1, 2, 3});
    r = f.run(stub, answers);
    EXPECT_EQ(r.code, 1) << r.console;
    EXPECT_TRUE(contains(r.console, "the bank cws1 in the working folder is not a scratch bank")) << r.console;
    EXPECT_EQ(f.file("cws0.bnk"), bnk0);
    EXPECT_EQ(f.file("cws0.ind"), ind0);
    for (const auto& e : fs::directory_iterator(f.dir))
        EXPECT_FALSE(contains(e.path().filename().string(), "journal")) << e.path();
}
