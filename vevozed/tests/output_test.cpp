// Output and appearance commands end to end: the contents page, printer
// control, rich text, .wk1 worksheets and new table files, each run through
// the vevozed program on banks made by the test; and the stub commands of
// fonts, rule rows, headings and the clock on a stub run inside the test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <set>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "series/kbank.h"
#include "series/missing.h"
#include "vevozed/pcl.h"
#include "vevozed/stubcmds.h"
#include "vevozed/tests/runkit.h"
#include "vevozed/tests/stubkit.h"
#include "spreadsheet/wk1records.h"

namespace fs = std::filesystem;
using vztest::StubRun;

namespace {

using vztest::Outcome;
using vztest::readAll;
using vztest::writeText;

const char* const kOneRun = "1\nw\nbase\nt.stb\nout.txt\n";
const char* const kTwoRuns = "2\nw\nbase\nw\nalt\nd\nt.stb\nout.txt\n";

struct Folder : vztest::RunFolder {
    Folder() : RunFolder("vzoutput", false) {}
    Outcome run(const std::string& stub, const std::string& answers = kOneRun) const {
        writeText(dir / "t.stb", stub);
        writeText(dir / "tables.in", answers);
        return exec();
    }
    std::string file(const char* name) const { return readAll(dir / name); }
    bool has(const char* name) const { return fs::exists(dir / name); }
};

std::string b(int n) { return std::string(static_cast<size_t>(n), ' '); }
const std::string ESC = "\x1b";

bool contains(const std::string& hay, const std::string& needle) { return hay.find(needle) != std::string::npos; }

std::vector<wk1::Record> records(const std::string& bytes) {
    std::vector<wk1::Record> out;
    std::string why;
    EXPECT_TRUE(wk1::readRecords(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), out, &why))
        << why;
    return out;
}

}  // namespace

// The contents page of a one-run table, with the printer control of the
// stub: copies before the first page, the row font around the row and the
// base font (the line printer) sent back after it.
TEST(VevozedOutput, TitledTableWithItsContentsPage) {
    Folder f;
    Outcome r = f.run("\\title Main aggregates\n\\toc\n\\lpp 66\n\\pcontrol numberofcopies 3\n\\fontname courier\n"
                      "\\dates 1990 1995 1990-1995\n&\ngdp;GDP\n");
    EXPECT_EQ(r.code, 0) << r.console;
    const std::string expected = ESC + "&l3X" + ESC + "&l0O" + ESC + "&l7.2727C\n" + "\n" + "\n" + b(124) +
                                 "Page  1\n" + b(13) + "TABLE  1.  Main aggregates\n" + "\n" + b(32) +
                                 "   1990   1995  90-95\n" + ESC + "(s4099TGDP" + b(29) + "  100.0  121.0    3.8\n" +
                                 ESC + "(s0p16.67h0s0b0T\f" + b(42) + "TABLE OF CONTENTS\n" + "\n" + "\n" +
                                 "TABLE  1. Main aggregates" + b(55) + "Page  1\n" + "\n";
    EXPECT_EQ(f.file("out.txt"), expected);
}

TEST(VevozedOutput, ContentsPageHeadingAndItsAbsenceWithPrn) {
    Folder f;
    // The last heading given heads the contents page, centred by
    // (132 - 7) / 2 - 15 = 47; a heading too wide for its page starts at 0.
    Outcome r = f.run("\\head Old head\n\\title A\n\\toc\n\\dates 1990\n&\ngdp;GDP\n\\head Economy\n");
    EXPECT_EQ(r.code, 0) << r.console;
    std::string out = f.file("out.txt");
    size_t ff = out.find('\f');
    ASSERT_NE(ff, std::string::npos);
    EXPECT_EQ(out.substr(ff + 1), "\n\n\n" + b(47) + "Economy\n\n\n" + b(42) + "TABLE OF CONTENTS\n\n\n" +
                                      "TABLE  1. A" + b(69) + "Page  1\n\n");
    r = f.run("\\pw 60\n\\head " + std::string(100, 'h') + "\n\\toc\n\\dates 1990\n&\ngdp;GDP\n");
    out = f.file("out.txt");
    ff = out.find('\f');
    ASSERT_NE(ff, std::string::npos);
    EXPECT_EQ(out.substr(ff + 1, 3 + 60 + 1), "\n\n\n" + std::string(60, 'h') + "\n");

    r = f.run("\\prn\n\\title A\n\\toc\n\\dates 1990\n&\ngdp;GDP\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_FALSE(contains(f.file("out.txt"), "TABLE OF CONTENTS"));
    EXPECT_FALSE(contains(f.file("out.txt"), "\f"));
}

TEST(VevozedOutput, TheFiveHundredAndFirstTitleEndsTheRun) {
    Folder f;
    std::string stub;
    for (int i = 0; i < 500; ++i) stub += "\\title T" + std::to_string(i) + "\n";
    Outcome r = f.run(stub + "\\dates 1990\n&\ngdp;GDP\n");
    EXPECT_EQ(r.code, 0) << r.console.substr(0, 400);
    r = f.run(stub + "\\title one too many\n\\dates 1990\n&\ngdp;GDP\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.console, "You have requested more than the maximum (500) number of tables.\nNow exiting ...\n"))
        << r.console.substr(r.console.size() > 300 ? r.console.size() - 300 : 0);
}

TEST(VevozedOutput, RichTextReplacesTheTextFile) {
    Folder f;
    Outcome r = f.run("\\rtf\n\\toc\n\\pcontrol numberofcopies 3\n\\title Costs {net} of a\\b, caf\xc3\xa9 \xe9\n"
                      "\\dates 1990 1995\n&\ngdp;GDP\n*\ngdp;GDP\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_TRUE(contains(r.console, "You gave the \\rtf command.  Output will be in out.rtf.\n")) << r.console;
    EXPECT_FALSE(f.has("out.txt"));
    const std::string rtf = f.file("out.rtf");
    const std::string prolog =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe1033{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset0 "
        "LinePrinter;}}\n\\viewkind4\\uc1\\pard\\nowidctlpar\\f0\\fs17";
    ASSERT_EQ(rtf.substr(0, prolog.size()), prolog);
    ASSERT_GE(rtf.size(), 2u);
    EXPECT_EQ(rtf.substr(rtf.size() - 2), "\n}");
    // Every line between the prolog and the closing brace is a paragraph.
    std::string body = rtf.substr(prolog.size(), rtf.size() - prolog.size() - 2);
    std::istringstream lines(body);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        EXPECT_EQ(line.size() >= 4 ? line.substr(line.size() - 4) : line, "\\par") << line;
    EXPECT_GT(count, 10);
    // No printer control, braces and backslashes escaped, é of UTF-8 and of
    // a one-byte code page both in the document's own escapes, a page break.
    EXPECT_FALSE(contains(rtf, ESC));
    EXPECT_TRUE(contains(rtf, "Costs \\{net\\} of a\\\\b, caf\\u233? \\'e9\\par\n")) << rtf;
    EXPECT_TRUE(contains(rtf, "\\page ")) << rtf;
    // The contents page is rich text too.
    EXPECT_TRUE(contains(rtf, "\\page " + std::string(42, ' ') + "TABLE OF CONTENTS\\par\n")) << rtf;
    EXPECT_TRUE(contains(rtf, "TABLE  1. Costs \\{net\\} of a\\\\b, caf\\u233? \\'e9")) << rtf;
}

TEST(VevozedOutput, RichTextKeepsTheCaseAndTheFolderOfTheName) {
    Folder f;
    fs::create_directory(f.dir / "my.dir");
    Outcome r = f.run("\\rtf\n\\dates 1990\n&\ngdp;GDP\n", "1\nw\nbase\nt.stb\nmy.dir/Tab.Txt\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_TRUE(contains(r.console, "Output will be in my.dir/Tab.rtf.\n")) << r.console;
    EXPECT_TRUE(f.has("my.dir/Tab.rtf"));
    EXPECT_FALSE(f.has("my.dir/Tab.Txt"));

    // Given while a worksheet is written: the name loses only its last
    // extension, as the worksheet's did.
    r = f.run("\\dates 1990\n&\n\\wk1\ngdp;Sheet\n\\rtf\ngdp;Rich\n", "1\nw\nbase\nt.stb\ntab.v2.out\n");
    EXPECT_TRUE(contains(r.console, "Writing Lotus WK1 spreadsheet to tab.v2.wk1.\n")) << r.console;
    EXPECT_TRUE(contains(r.console, "Output will be in tab.v2.rtf.\n")) << r.console;
    EXPECT_TRUE(f.has("tab.v2.rtf"));
    EXPECT_FALSE(f.has("tab.rtf"));
}

TEST(VevozedOutput, WorksheetOfTwoRuns) {
    Folder f;
    Outcome r = f.run("\\wk1\n\\pcontrol numberofcopies 3\n\\dates 1990 1995 1990-1995\n&\ngdp;GDP\n", kTwoRuns);
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_TRUE(contains(r.console, "Writing Lotus WK1 spreadsheet to out.wk1.\n")) << r.console;
    EXPECT_FALSE(f.has("out.txt"));
    std::vector<wk1::Record> recs = records(f.file("out.wk1"));
    ASSERT_GE(recs.size(), 4u);
    EXPECT_EQ(recs[0].opcode, wk1::kBof);
    EXPECT_EQ(recs[0].integer, 0x0406);
    EXPECT_EQ(recs.back().opcode, wk1::kEof);
    const wk1::Record& dims = recs[recs.size() - 2];
    ASSERT_EQ(dims.opcode, wk1::kDimensions);
    EXPECT_EQ(dims.dims[0], 0);
    EXPECT_EQ(dims.dims[1], 0);
    EXPECT_EQ(dims.dims[2], 3);

    std::vector<std::pair<int, int>> widths;
    int gdpRow = -1, lastRow = 0;
    std::vector<std::string> dateLabels;
    for (const wk1::Record& x : recs) {
        if (x.opcode == wk1::kColWidth) widths.emplace_back(x.column, x.width);
        if (x.opcode == wk1::kLabel && x.text == "GDP" && x.prefix == '\'' && x.column == 0) gdpRow = x.row;
        if (x.opcode == wk1::kLabel && x.prefix == '"') dateLabels.push_back(x.text);
        if (x.opcode == wk1::kLabel || x.opcode == wk1::kNumber) lastRow = std::max(lastRow, static_cast<int>(x.row));
    }
    EXPECT_EQ(widths, (std::vector<std::pair<int, int>>{{0, 32}, {1, 7}, {2, 7}, {3, 7}}));
    EXPECT_EQ(dateLabels, (std::vector<std::string>{"   1990", "   1995", "  90-95"}));
    ASSERT_GE(gdpRow, 0);
    // Run 1 on the row of its title, the deviations of run 2 on the next; the
    // growth column is the continuous rate ln(121/100) / 5, and for run 2
    // ln(133.1/100) / 5 less it.
    std::vector<double> values[2];
    for (const wk1::Record& x : recs)
        if (x.opcode == wk1::kNumber && (x.row == gdpRow || x.row == gdpRow + 1)) {
            EXPECT_EQ(x.format, 0x81);
            values[x.row - gdpRow].push_back(x.number);
        }
    ASSERT_EQ(values[0].size(), 3u);
    ASSERT_EQ(values[1].size(), 3u);
    EXPECT_NEAR(values[0][0], 100.0, 1e-4);
    EXPECT_NEAR(values[0][1], 121.0, 1e-4);
    EXPECT_NEAR(values[0][2], 100 * std::log(1.21) / 5, 1e-4);
    EXPECT_NEAR(values[1][0], 0.0, 1e-4);
    EXPECT_NEAR(values[1][1], 12.1, 1e-4);
    EXPECT_NEAR(values[1][2], 100 * (std::log(1.331) - std::log(1.21)) / 5, 1e-4);
    EXPECT_GE(dims.dims[3], lastRow);
}

TEST(VevozedOutput, WorksheetPagesKeepEachPageHeading) {
    Folder f;
    // Page length 20 sends the third block to a second page; both headings
    // stand in the worksheet, on rows of their own.
    Outcome r = f.run("\\wk1\n\\title Aggregates\n\\pl 20\n\\bm 2\n\\dates 1990 1995\n&\ngdp;GDP\ngdp;GDP\ngdp;GDP\n"
                      "gdp;GDP\ngdp;GDP\n",
                      kTwoRuns);
    EXPECT_EQ(r.code, 0) << r.console;
    std::vector<wk1::Record> recs = records(f.file("out.wk1"));
    std::vector<int> pageRows, titleRows;
    std::set<std::pair<int, int>> cells;
    for (const wk1::Record& x : recs) {
        if (x.opcode != wk1::kLabel && x.opcode != wk1::kNumber) continue;
        EXPECT_TRUE(cells.insert({x.row, x.column}).second) << "two cells at row " << x.row << " column " << x.column;
        if (x.opcode == wk1::kLabel && contains(x.text, "Page ")) pageRows.push_back(x.row);
        if (x.opcode == wk1::kLabel && x.text == "Aggregates") titleRows.push_back(x.row);
    }
    ASSERT_GE(pageRows.size(), 2u);
    ASSERT_EQ(titleRows.size(), pageRows.size());
    for (size_t i = 0; i < pageRows.size(); ++i) {
        EXPECT_LT(pageRows[i], titleRows[i]);
        if (i + 1 < pageRows.size()) {
            EXPECT_LT(titleRows[i], pageRows[i + 1]);
        }
    }
}

TEST(VevozedOutput, WorksheetNamesAndTheUnreachableWorkbook) {
    Folder f;
    fs::create_directory(f.dir / "my.dir");
    Outcome r = f.run("\\wk1\n\\dates 1990\n&\ngdp;GDP\n", "1\nw\nbase\nt.stb\nmy.dir/Tab.Txt\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_TRUE(contains(r.console, "Writing Lotus WK1 spreadsheet to my.dir/Tab.wk1.\n")) << r.console;
    EXPECT_TRUE(f.has("my.dir/Tab.wk1"));
    EXPECT_FALSE(f.has("my.dir/Tab.Txt"));
    // A name given with the command; n afterwards finishes the worksheet and
    // the rows after it go to the table file again.
    r = f.run("\\wk1 sheet.out\n\\dates 1990\n&\ngdp;GDP\n\\wk1 n\ngdp;GDP\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_TRUE(contains(r.console, "Writing Lotus WK1 spreadsheet to sheet.wk1.\n")) << r.console;
    std::vector<wk1::Record> recs = records(f.file("sheet.wk1"));
    ASSERT_GE(recs.size(), 2u);
    EXPECT_EQ(recs[recs.size() - 2].opcode, wk1::kDimensions);
    EXPECT_TRUE(contains(f.file("out.txt"), "GDP"));
    // With the file type set, it replaces the extension.
    r = f.run("\\filetype dat\n\\wk1\n\\dates 1990\n&\ngdp;GDP\n");
    EXPECT_TRUE(f.has("out.dat"));
    // wk1 n before any worksheet changes nothing: the text table is written.
    r = f.run("\\wk1 no\n\\dates 1990\n&\ngdp;GDP\n");
    EXPECT_TRUE(contains(f.file("out.txt"), "GDP"));
    // A workbook cannot be reached: the run stops and the text file stays.
    r = f.run("\\dates 1990\n&\n\\xls\ngdp;GDP\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(contains(r.console, "Unable to open out for writing.\n")) << r.console;
    EXPECT_TRUE(contains(f.file("out.txt"), "1990"));
}

// Rows after the spreadsheet is switched off (\wk1 n) go to the table file
// again, reopened with what it holds kept; the worksheet keeps the rows of its
// own time. When the table file is the worksheet's own file the command is
// refused and the run ends with an error, the worksheet finished whole.
TEST(VevozedOutput, RowsAfterTheWorksheetIsSwitchedOffGoToTheTableFile) {
    Folder f;
    Outcome r = f.run("\\dates 1990 1995\n&\ngdp;Before\n\\wk1 sheet\ngdp;Sheet\n\\wk1 n\ngdp;Later\ngdp;Last\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_TRUE(contains(r.console, "Writing Lotus WK1 spreadsheet to sheet.wk1.\n\nWriting out.txt ...\n")) << r.console;
    // The text before the worksheet went with the table file when the
    // worksheet took the tables over; the rows after it are all there.
    EXPECT_EQ(f.file("out.txt"), "Later" + b(27) + "  100.0  121.0\nLast" + b(28) + "  100.0  121.0\n");
    std::vector<std::string> labels;
    for (const wk1::Record& x : records(f.file("sheet.wk1")))
        if (x.opcode == wk1::kLabel && x.column == 0 && !x.text.empty() && x.text[0] != ' ') labels.push_back(x.text);
    EXPECT_EQ(labels, std::vector<std::string>{"Sheet"});

    // A rich-text table file comes back with its prolog.
    r = f.run("\\rtf\n\\dates 1990\n&\n\\wk1\ngdp;Sheet\n\\wk1 n\ngdp;Later\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_TRUE(contains(r.console, "\nWriting out.rtf ...\n")) << r.console;
    const std::string rtf = f.file("out.rtf");
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << rtf;
    EXPECT_TRUE(contains(rtf, "Later" + b(27) + "  100.0\\par\n")) << rtf;
    EXPECT_EQ(rtf.substr(rtf.size() - 2), "\n}");

    // The table file is the worksheet itself: refused, nothing appended to it.
    r = f.run("\\dates 1990\n&\n\\wk1\ngdp;Sheet\n\\wk1 n\ngdp;Later\n", "1\nw\nbase\nt.stb\nout.wk1\n");
    EXPECT_EQ(r.code, 1) << r.console;
    EXPECT_TRUE(contains(r.console, "\nError:  the tables cannot go back to the table file out.wk1: it is the "
                                    "spreadsheet's own file.  The spreadsheet stays open.\n"))
        << r.console;
    std::vector<wk1::Record> recs = records(f.file("out.wk1"));
    ASSERT_GE(recs.size(), 2u);
    EXPECT_EQ(recs.back().opcode, wk1::kEof);
}

TEST(VevozedOutput, BreakStartsANewTableFile) {
    Folder f;
    Outcome r = f.run("\\dates 1990\n&\ngdp;First\n\\break other.txt\ngdp;Second\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_TRUE(contains(r.console, "\nWriting other.txt ...\n")) << r.console;
    EXPECT_TRUE(contains(f.file("out.txt"), "First"));
    EXPECT_FALSE(contains(f.file("out.txt"), "Second"));
    EXPECT_TRUE(contains(f.file("other.txt"), "Second"));

    r = f.run("\\dates 1990\n&\n\\break nofolder/x.txt\ngdp;Kept\n\\break " + std::string(130, 'n') + "\n");
    EXPECT_TRUE(contains(r.console, "Sorry, but I can't open nofolder/x.txt as a table file.\n Continuing with out.txt\n"))
        << r.console;
    EXPECT_TRUE(contains(r.console, "longer than 119 characters")) << r.console;
    EXPECT_TRUE(contains(f.file("out.txt"), "Kept"));
}

// ---- the printer-control vocabulary

namespace {

struct PclRun {
    vz::TableLine t;
    std::string bytes;
    short run(const char* keyword, int store = 0) {
        t.tableFile = std::tmpfile();
        short s = vz::writePcl(&t, keyword, store);
        std::rewind(t.tableFile);
        bytes.clear();
        for (int c = std::getc(t.tableFile); c != EOF; c = std::getc(t.tableFile)) bytes.push_back(static_cast<char>(c));
        std::fclose(t.tableFile);
        t.tableFile = nullptr;
        return s;
    }
};

}  // namespace

TEST(VevozedPcl, KeywordsNumbersAndRanges) {
    struct Case {
        const char* keyword;
        short result;
        std::string written;
    };
    const Case cases[] = {
        {"NumberOfCopies   3", 1, ESC + "&l3X"},
        {"numberofcopies 100", -1, ""},
        {"numberofcopies 0", -1, ""},
        {"numberofcopies", -1, ""},
        {"pagelength 4", -1, ""},
        {"pagelength 129", -1, ""},
        {"pagelength 5", 1, ESC + "&l5P"},
        {"pagelength 128", 1, ESC + "&l128P"},
        {"lpi 5", -1, ""},
        {"lpi 6", 1, ESC + "&l6D"},
        {"lpi\t48", 1, ESC + "&l48D"},
        {"pitch 12", 1, ESC + "(s12H"},
        {"pitch", 1, ""},
        {"pitch10", 1, ESC + "&k0S"},
        {"pitch12", 1, ESC + "(s12H"},
        {"point 10", 1, ESC + "(s10V"},
        {"pitchelite", 1, ESC + "&k4S"},
        {"med", 1, ESC + "&k4S"},
        {"subway", 1, ESC + "&a+.25R"},
        {"superscript", 1, ESC + "&a-.25R"},
        {"vpositiondots 300", 1, ESC + "*p300Y"},
        {"vpositiondecipoints 720", 1, ESC + "&a720V"},
        {"vposition -2", -1, ""},
        {"vposition 4", 1, ESC + "&a4R"},
        {"topmargin 2", 1, ESC + "&l2E"},
        {"clearhorizontalmargins", 1, ESC + "9"},
        {"duplexlong", 1, ESC + "&l1S"},
        {"duplexlongoffset 5", 1, ESC + "&l5U"},
        {"symbolpc852", 1, ESC + "(17U"},
        {"sym_winlatin1", 1, ESC + "(19U"},
        {"Courier", 1, ESC + "(s4099T"},
        {"courierbolditalic", 1, ESC + "(s0p1s3b4099T"},
        {"underlinedisable", 1, ESC + "&d@"},
        {"ultrablack", 1, ESC + "(s7B"},
        {"lineprinter", 1, ESC + "(s0p16.67h0s0b0T"},
        {"courierx", 0, ""},
        {"", 0, ""},
    };
    PclRun p;
    for (const Case& c : cases) {
        EXPECT_EQ(p.run(c.keyword), c.result) << c.keyword;
        EXPECT_EQ(p.bytes, c.written) << c.keyword;
    }
    // Printer control off: nothing is recognised, written or stored.
    p.t.noFormat = 1;
    EXPECT_EQ(p.run("courier", 1), 0);
    EXPECT_EQ(p.bytes, "");
    EXPECT_STREQ(p.t.baseFont.typeface, "lineprinter");
}

TEST(VevozedPcl, StoredFontTexts) {
    PclRun p;
    EXPECT_EQ(p.run("Pitch 12", 1), 1);
    EXPECT_STREQ(p.t.baseFont.pitch, "pitch 12");
    EXPECT_EQ(p.run("point 9", 1), 1);
    EXPECT_STREQ(p.t.baseFont.point, "point 9");
    EXPECT_EQ(p.run("TimesBold", 1), 1);
    EXPECT_STREQ(p.t.baseFont.typeface, "timesbold");
    // A keyword without the T mark is sent but not stored.
    EXPECT_EQ(p.run("bold", 1), 1);
    EXPECT_STREQ(p.t.baseFont.typeface, "timesbold");
    // Without a table file the keyword is still recognised and stored.
    EXPECT_EQ(vz::writePcl(&p.t, "courier", 1), 1);
    EXPECT_STREQ(p.t.baseFont.typeface, "courier");
    // A text wider than its field is refused whole, never cut into another keyword.
    std::string console;
    conCapture(&console);
    EXPECT_EQ(p.run("pitch                 16", 1), 1);
    conCapture(nullptr);
    EXPECT_STREQ(p.t.baseFont.pitch, "pitch 12");
    EXPECT_TRUE(contains(console, "longer than 19 characters")) << console;
}

// ---- stub commands on a stub run inside the test

TEST(VevozedStubOutput, PcontrolAndNoformat) {
    StubRun s;
    std::string table;
    EXPECT_EQ(s.run("\\pcontrol pitch 12   \n\\pc landscape\n", &table), 101);
    EXPECT_EQ(table, ESC + "(s12H" + ESC + "&l1O");
    EXPECT_STREQ(s.t.baseFont.pitch, "pitch 12");
    EXPECT_EQ(s.run("\\noformat\n\\pcontrol landscape\n", &table), 101);
    EXPECT_EQ(table, "");
    EXPECT_EQ(s.run("\\nf no\n\\pcontrol landscape\n", &table), 101);
    EXPECT_EQ(table, ESC + "&l1O");
}

TEST(VevozedStubOutput, FontSpecifications) {
    StubRun s;
    EXPECT_EQ(s.run("\\font bold italic underline = center 10 courier\n"), 101);
    const KFont& f = s.t.sheetFonts[vz::kBasePart];
    EXPECT_EQ(f.getBold(), 1);
    EXPECT_EQ(f.getItalic(), 1);
    EXPECT_EQ(f.getUnderline(), '=');
    EXPECT_EQ(f.getHorizontal(), 'c');
    EXPECT_EQ(f.getSize(), 10);
    EXPECT_EQ(f.getName(), "courier");
    EXPECT_STREQ(s.t.baseFont.typeface, "courier");
    EXPECT_STREQ(s.t.baseFont.point, "point");
    EXPECT_STREQ(s.t.baseFont.pitch, "pitch10");
    EXPECT_TRUE(s.t.partBold[vz::kBasePart]);
    EXPECT_EQ(s.t.partUnderline[vz::kBasePart], '=');
    // The other parts take the font; the dates keep their own look; only the
    // base part's printer texts change.
    EXPECT_EQ(s.t.sheetFonts[vz::kDataPart].getName(), "courier");
    EXPECT_EQ(s.t.sheetFonts[vz::kDatePart].getHorizontal(), 'c');
    EXPECT_EQ(s.t.sheetFonts[vz::kDatePart].getBold(), 1);
    EXPECT_STREQ(s.t.nameFont.typeface, "");

    EXPECT_EQ(s.run("\\fontname clear bold no italic 0 point\n\\fonthead bold italic red\n"), 101);
    const KFont& n = s.t.sheetFonts[vz::kNamePart];
    EXPECT_EQ(n.getBold(), 0);
    EXPECT_EQ(n.getItalic(), 0);
    EXPECT_EQ(n.getSize(), 12);
    EXPECT_STREQ(s.t.nameFont.pitch, "pitch12");
    EXPECT_EQ(s.t.sheetFonts[vz::kHeadPart].getBold(), 1);
    EXPECT_EQ(s.t.sheetFonts[vz::kHeadPart].getItalic(), 1);
    EXPECT_STREQ(s.t.headColor, "255");

    // An element that is no part of the grammar stops the command; the rest
    // of the line is read as a line of its own (here a comment).
    s.console.clear();
    EXPECT_EQ(s.run("\\fontdata point9 ! # rest\n"), 101);
    EXPECT_TRUE(contains(s.console, "Error:  Unrecognized element \"!\" in font routine.\nError in fontdata command\n"))
        << s.console;
    EXPECT_EQ(s.t.sheetFonts[vz::kDataPart].getSize(), 9);
    EXPECT_STREQ(s.t.dataFont.pitch, "pitch");
}

TEST(VevozedStubOutput, UnderlineMarks) {
    StubRun s;
    struct Case {
        const char* line;
        char mark;
    } cases[] = {{"\\underline x\n", 'x'},       {"\\underline underlinedouble\n", '='},
                 {"\\underline UnderlineSingleAccounting\n", '_'}, {"\\underline none\n", 0},
                 {"\\underline ~\n", '~'},       {"\\underline UNDERLINENONE\n", 0}};
    for (const Case& c : cases) {
        s.t.underlineMark = '?';
        s.run(c.line);
        EXPECT_EQ(s.t.underlineMark, c.mark) << c.line;
    }
    s.run("\\underline UnderlineSingle\n");
    EXPECT_EQ(s.t.sheetFonts[vz::kDatePart].getUnderline(), '-');
}

TEST(VevozedStubOutput, RuleRowsHeadingsAndTitles) {
    StubRun s;
    std::string table;
    s.t.lineWidth = 10;
    EXPECT_EQ(s.run("\\line\n\\line =\n", &table), 101);
    EXPECT_EQ(table, "----------\n==========\n");
    EXPECT_EQ(vz::pageLine, 2);

    s.run("\\head title\n");
    EXPECT_EQ(s.t.heading, "Run 1");
    EXPECT_EQ(s.t.headingGiven, 1);
    EXPECT_EQ(s.t.contents.heading, "Run 1");
    s.run("\\head  Spaced head\n");
    EXPECT_EQ(s.t.heading, " Spaced head");

    vz::pageNumber = 3;
    s.run("\\title \t Prices and wages\n\\subtitle   \n");
    EXPECT_EQ(s.t.title, "Prices and wages");
    EXPECT_EQ(s.t.contents.count, 1);
    EXPECT_EQ(s.t.contents.entries[0].title, "Prices and wages");
    EXPECT_EQ(s.t.contents.entries[0].page, 4);
    EXPECT_EQ(s.t.subtitleGiven, 0);
    s.run("\\subtitle in 1990 prices\n\\toc\n");
    EXPECT_EQ(s.t.subtitle, " in 1990 prices");
    EXPECT_EQ(s.t.subtitleGiven, 1);
    EXPECT_EQ(s.t.tocWanted, 1);
}

TEST(VevozedStubOutput, TellAndTimestampReadTheClock) {
    StubRun s;
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 7;
    when.tm_wday = 1;
    when.tm_hour = 12;
    when.tm_min = 30;
    vz::setClockForTests(&when);
    s.run("\\tell\n\\ts\n");
    EXPECT_TRUE(contains(s.console, "It is now 12:30:00 Lunch Time!, on 12/07/26.\n")) << s.console;
    EXPECT_EQ(s.t.timestamp, "Mon Dec  7 12:30:00 2026\n\n");
    struct Case {
        int hour;
        const char* text;
    } cases[] = {{0, "12:15:00 in the morning, on "}, {13, " 1:15:00 in the afternoon, on "},
                 {19, " 7:15:00 Dinner Time!, on "},  {21, " 9:15:00 in the evening, on "},
                 {23, "11:15:00 at night, on "}};
    for (const Case& c : cases) {
        when.tm_hour = c.hour;
        when.tm_min = 15;
        vz::setClockForTests(&when);
        s.console.clear();
        s.run("\\tell\n");
        EXPECT_EQ(s.console, std::string("It is now ") + c.text + "12/07/26.\n");
    }
    vz::setClockForTests(nullptr);
}

TEST(VevozedStubOutput, ConsoleCommands) {
    StubRun s;
    s.run("\\announce Hello there\n\\echo x\n\\mem\n\\check\n\\debug off\n");
    EXPECT_EQ(s.console, "  Hello there\r\n  x\r\nThis command is not meaningful under this environment.\r\n");
    s.run("\\prn\n");
    EXPECT_EQ(s.t.prn, 1);
    s.run("\\prn no\n");
    EXPECT_EQ(s.t.prn, 0);
    s.console.clear();
    s.t.gdata = 1;
    s.run("\\prn\n");
    EXPECT_EQ(s.t.prn, 0);
    EXPECT_EQ(s.console, "\\gdata and \\prn options inconsistent.\nTurning off \\prn option. \n");
    s.t.gdata = 0;
    s.console.clear();
    EXPECT_EQ(s.run("\\filetype 12\n"), -1);
    EXPECT_EQ(s.console, "\nError:  Illegal specification for \\filetype.\n");
}

TEST(VevozedOutput, RuleRowsAndCentredTextInTheTable) {
    Folder f;
    // The rule spans the line width, 7 x 1 + 32 = 39; a centred text is
    // centred over the page width, (132 - 7) / 2 = 62 blanks before " Middle".
    Outcome r = f.run("\\dates 1990\n&\ngdp;GDP\n\\line\n\\line =\n\\center Middle\ngdp;GDP\n");
    EXPECT_EQ(r.code, 0) << r.console;
    const std::string row = "GDP" + b(29) + "  100.0\n";
    EXPECT_TRUE(contains(f.file("out.txt"), row + std::string(39, '-') + "\n" + std::string(39, '=') + "\n" + b(63) +
                                                "Middle\n" + row))
        << f.file("out.txt");
}

// \\oneperline and \\gdata are switched off by off, false and no in any case:
// the row after them is an ordinary row, its two years on one line; on keeps
// the layout.
TEST(VevozedOutput, OffWordsTurnTheRowLayoutsOff) {
    Folder f;
    const std::string plainRow = "After" + b(27) + "  100.0  104.0\n";
    for (const char* layout : {"oneperline", "gdata"}) {
        for (const char* word : {"off", "OFF", "false", "no"}) {
            const std::string cmd = std::string("\\") + layout;
            Outcome r = f.run("\\dates 1990 1991\n&\n" + cmd + "\ngdp;Before\n" + cmd + " " + word + "\ngdp;After\n");
            EXPECT_EQ(r.code, 0) << r.console;
            EXPECT_TRUE(contains(r.table, plainRow)) << layout << " " << word << "\n" << r.table;
            EXPECT_FALSE(contains(r.table, "Before" + b(26) + "  100.0  104.0\n")) << layout << "\n" << r.table;
        }
        const std::string cmd = std::string("\\") + layout;
        Outcome r = f.run("\\dates 1990 1991\n&\n" + cmd + " off\n" + cmd + " on\ngdp;After\n");
        EXPECT_EQ(r.code, 0) << r.console;
        EXPECT_TRUE(contains(r.table, "100.0")) << r.table;
        EXPECT_FALSE(contains(r.table, plainRow)) << layout << " on\n" << r.table;
    }
}

// A centred line that opens the table starts its first page: the rows after it
// go on on that page, with no second page and no second heading.
TEST(VevozedOutput, ACentredLineFirstKeepsTheTableOnOnePage) {
    Folder f;
    Outcome r = f.run("\\dates 1990 1991\n\\center Hello\ngdp;GDP\n");
    EXPECT_EQ(r.code, 0) << r.console;
    EXPECT_TRUE(contains(r.table, "Page  1")) << r.table;
    EXPECT_FALSE(contains(r.table, "Page  2")) << r.table;
    EXPECT_FALSE(contains(r.table, "\f")) << r.table;
    const size_t hello = r.table.find(b(62) + "Hello\n");
    ASSERT_NE(hello, std::string::npos) << r.table;
    EXPECT_NE(r.table.find("GDP" + b(29) + "  100.0  104.0\n", hello), std::string::npos) << r.table;
}

// A rich-text file that cannot be made (a folder holds its name) stops the run
// with an error status and leaves the tables written so far in the text file;
// "\rtf n" after "\rtf" keeps the document whole, closing brace included.
TEST(VevozedOutput, RichTextFailuresKeepTheTablesAndTheDocumentWhole) {
    Folder f;
    fs::create_directory(f.dir / "out.rtf");
    Outcome r = f.run("\\dates 1990 1995\n&\ngdp;Before\n\\rtf\ngdp;After\n");
    EXPECT_EQ(r.code, 1) << r.console;
    EXPECT_TRUE(contains(r.console, "Unable to open out.rtf for writing.  Check if it is open in WordPad.\n"))
        << r.console;
    EXPECT_TRUE(contains(r.table, "Before" + b(26) + "  100.0  121.0\n")) << r.table;
    EXPECT_FALSE(contains(r.table, "After"));
    EXPECT_FALSE(contains(r.table, "}"));

    fs::remove(f.dir / "out.rtf");
    r = f.run("\\dates 1990 1995\n&\n\\rtf\ngdp;Rich\n\\rtf n\ngdp;Still rich\n");
    EXPECT_EQ(r.code, 0) << r.console;
    const std::string rtf = f.file("out.rtf");
    EXPECT_TRUE(contains(rtf, "Still rich" + b(22) + "  100.0  121.0\\par\n")) << rtf;
    ASSERT_GE(rtf.size(), 2u);
    EXPECT_EQ(rtf.substr(rtf.size() - 2), "\n}");
    EXPECT_FALSE(f.has("out.txt"));
}
