// The .wk1 records byte by byte, the reader's refusals, the writer's names
// and limits; the contents page's columns, the last page's filling and the
// rich-text escapes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "vevozed/globals.h"
#include "vevozed/rtf.h"
#include "vevozed/tableline.h"
#include "vevozed/tests/stubkit.h"
#include "vevozed/toc.h"
#include "spreadsheet/wk1records.h"
#include "vevozed/wk1sheet.h"

namespace {

// Rewinding first makes the result the whole file, wherever the last write left the position; the
// file stays open and the caller closes it.
std::string slurp(std::FILE* f) {
    std::string s;
    std::rewind(f);
    for (int c = std::getc(f); c != EOF; c = std::getc(f)) s.push_back(static_cast<char>(c));
    return s;
}

// Builds the string byte by byte, so the zero bytes that fill these records are kept instead of
// ending the text.
std::string bytes(std::initializer_list<int> b) {
    std::string s;
    for (int x : b) s.push_back(static_cast<char>(x));
    return s;
}

bool read(const std::string& s, std::vector<wk1::Record>& out, std::string* why = nullptr) {
    return wk1::readRecords(reinterpret_cast<const unsigned char*>(s.data()), s.size(), out, why);
}

}  // namespace

// Each record is a two-byte opcode, a two-byte body length and the body, low byte first. A cell
// body opens with a format byte, a two-byte column and a two-byte row. The LABEL length of 10 is
// those 5 bytes, the prefix, three letters and the closing NUL.
TEST(Wk1Records, EachRecordFieldByFieldLittleEndian) {
    std::FILE* f = std::tmpfile();
    wk1::RecordWriter w(f);
    ASSERT_TRUE(w.bof());
    ASSERT_TRUE(w.colWidth(3, 7));
    // Row 258 is 0x0102, so its bytes 2, 1 would show a swapped order, which a row below 256 shows
    // less plainly; -2 is stored in two's complement as FE FF.
    ASSERT_TRUE(w.integer(1, 258, -2));
    ASSERT_TRUE(w.number(0x81, 2, 5, 1.5));
    ASSERT_TRUE(w.label(0, 4, '\'', "GDP"));
    ASSERT_TRUE(w.dimensions(0, 0, 3, 9));
    ASSERT_TRUE(w.eof());
    const std::string expected =
        bytes({0, 0, 2, 0, 0x06, 0x04}) +                               // BOF 0x0406
        bytes({8, 0, 3, 0, 3, 0, 7}) +                                  // COLW1: 7 bytes in all
        bytes({0x0D, 0, 7, 0, 0x80, 1, 0, 2, 1, 0xFE, 0xFF}) +          // INTEGER: 11 bytes
        bytes({0x0E, 0, 13, 0, 0x81, 2, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F}) +  // NUMBER: 17 bytes
        bytes({0x0F, 0, 10, 0, 0x80, 0, 0, 4, 0, '\'', 'G', 'D', 'P', 0}) +        // LABEL: 3 + 7
        bytes({6, 0, 8, 0, 0, 0, 0, 0, 3, 0, 9, 0}) + bytes({1, 0, 0, 0});
    const std::string got = slurp(f);
    std::fclose(f);
    EXPECT_EQ(got, expected);

    // The same bytes go back through the reader, so writer and reader are held to one layout.
    // Records keep file order, BOF being index 0, which puts the INTEGER at 2.
    std::vector<wk1::Record> recs;
    ASSERT_TRUE(read(got, recs));
    ASSERT_EQ(recs.size(), 7u);
    EXPECT_EQ(recs[2].integer, -2);
    EXPECT_EQ(recs[2].row, 258);
    EXPECT_EQ(recs[3].number, 1.5);
    EXPECT_EQ(recs[4].text, "GDP");
    EXPECT_EQ(recs[4].prefix, '\'');
    EXPECT_EQ(recs[5].dims[3], 9);
}

TEST(Wk1Records, TheReaderRefusesDamagedImages) {
    const std::string bof = bytes({0, 0, 2, 0, 0x06, 0x04});
    const std::string eof = bytes({1, 0, 0, 0});
    // Each image breaks one rule: the label declaring 200 bytes has one, the NUMBER body of 5 ends
    // before its value, and the DIMENSIONS body has 4 bytes where the writer puts 8.
    struct Case {
        std::string image;
        const char* why;
    } cases[] = {
        {"", "no EOF record"},
        {bof, "no EOF record"},
        {bof + bytes({1, 0}), "record header cut short"},
        {bof + bytes({0x0F, 0, 200, 0, 0x80}), "record body runs past the end"},
        {bof + bytes({0x0E, 0, 5, 0, 0x80, 0, 0, 0, 0}) + eof, "cell record too short"},
        {bof + bytes({0x0F, 0, 8, 0, 0x80, 0, 0, 0, 0, '\'', 'A', 'B'}) + eof, "LABEL without its terminator"},
        {bof + bytes({0x0F, 0, 9, 0, 0x80, 0, 0, 0, 0, '\'', 'A', 0, 0}) + eof, "LABEL with a NUL inside"},
        {bof + bytes({6, 0, 4, 0, 0, 0, 0, 0}) + eof, "DIMENSIONS too short"},
        {bof + eof + bof, "data after EOF"},
    };
    for (const Case& c : cases) {
        std::vector<wk1::Record> recs;
        std::string why;
        EXPECT_FALSE(read(c.image, recs, &why)) << c.why;
        // The reason is checked as well as the refusal, so that an image turned down for some
        // other fault does not pass; the message may hold more text around it.
        EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
    std::vector<wk1::Record> recs;
    EXPECT_TRUE(read(bof + bytes({0x55, 0, 1, 0, 9}) + eof, recs)) << "an unknown record is kept whole";
    // Index 1 is the record with opcode 0x55, after the BOF.
    EXPECT_EQ(recs[1].body.size(), 1u);
}

// Only the suffix after the last dot of the file name is replaced, and letter case is kept. Dots
// in a folder name do not count, with either slash as separator: my.dir/out becomes
// my.dir/out.wk1. An empty file type means wk1.
TEST(Wk1Sheet, NamesOfTheWorksheetFile) {
    struct Case {
        const char* given;
        const char* fileType;
        const char* name;
    } cases[] = {
        {"tab", "", "tab.wk1"},
        {"tab.out", "", "tab.wk1"},
        {"tab.v2.out", "", "tab.v2.wk1"},
        {"Tab.Out", "", "Tab.wk1"},
        {"my.dir/out.txt", "", "my.dir/out.wk1"},
        {"my.dir/out", "", "my.dir/out.wk1"},
        {"C:\\runs.v2\\Out.TXT", "", "C:\\runs.v2\\Out.wk1"},
        {"tab.out", "dat", "tab.dat"},
    };
    for (const Case& c : cases) EXPECT_EQ(vz::wk1WorkName(c.given, c.fileType), c.name) << c.given;
}

TEST(Wk1Sheet, CellsThatDoNotFitTheRecordsAreRefused) {
    TempFolder tmp;
    std::string console;
    conCapture(&console);
    {
        // No call closes the sheet; leaving this inner scope does, and it must happen before
        // sheet.wk1 is opened and its EOF record looked for.
        vz::Wk1Sheet w("sheet", "");
        ASSERT_EQ(w.isOpen(), 1);
        // A cell write returns 1 when written and 0 when refused for its size; the closed writer
        // further down returns -1 instead.
        EXPECT_EQ(w.writeLabel(0, 0, std::string(240, 'x').c_str(), '\''), 1);
        EXPECT_EQ(w.writeLabel(1, 0, std::string(241, 'x').c_str(), '\''), 0);
        EXPECT_EQ(w.writeNumber(40000, 0, 1.0, 1), 0);
        EXPECT_EQ(w.writeNumber(-1, 0, 1.0, 1), 0);
        // An INTEGER value has two bytes in the file, too few for 70000; a column width has one,
        // too few for 300.
        EXPECT_EQ(w.writeInteger(0, 1, 70000), 0);
        EXPECT_EQ(w.writeColWidth(0, 300), 0);
        EXPECT_EQ(w.writeNumber(2, 1, 2.5, 2), 1);
        // The workbook operations are not the worksheet's.
        EXPECT_EQ(w.setMissingSymbol("NA"), -1);
        EXPECT_EQ(w.newSheet(nullptr, 1), 0);
        EXPECT_EQ(w.setDefaultFont(KFont()), -1);
    }
    conCapture(nullptr);
    EXPECT_NE(console.find("at most 240 characters"), std::string::npos) << console;
    std::FILE* f = std::fopen("sheet.wk1", "rb");
    ASSERT_NE(f, nullptr);
    const std::string image = slurp(f);
    std::fclose(f);
    std::vector<wk1::Record> recs;
    ASSERT_TRUE(read(image, recs));
    // BOF, the 240-character label, the number and EOF: the refused cells left no bytes behind.
    ASSERT_EQ(recs.size(), 4u);
    EXPECT_EQ(recs[1].text.size(), 240u);
    // The last argument of writeNumber, 2, shows up in the format byte as 0x80 + 2.
    EXPECT_EQ(recs[2].format, 0x82);
    EXPECT_EQ(recs[3].opcode, wk1::kEof);

    // A file that cannot be made leaves the writer closed, and every cell refused.
    console.clear();
    conCapture(&console);
    vz::Wk1Sheet bad("nofolder/x", "");
    conCapture(nullptr);
    EXPECT_EQ(bad.isOpen(), 0);
    EXPECT_EQ(console, "Unable to open nofolder/x.wk1 for writing.\n");
    EXPECT_EQ(bad.writeLabel(0, 0, "a", '\''), -1);
    EXPECT_EQ(bad.writeRange(0, 0, 1, 1), -1);
}

// The heading is centred in the page width less 30: (132 - 30 - 17) / 2 gives the 42 blanks before
// the 17 letters of TABLE OF CONTENTS. The entry prefix takes 10 columns, so 70 of the 75 letters
// fit before column 80.
TEST(TableOfContents, ColumnsAndWidths) {
    vz::toc c;
    c.addEntry("Output", 1);
    c.addEntry(std::string(75, 't').c_str(), 12);
    std::FILE* f = std::tmpfile();
    c.printToc(f, 132, "Page ", "\n");
    std::string out = slurp(f);
    std::fclose(f);
    // A title past column 80 is overwritten there by the page text.
    EXPECT_EQ(out, std::string(42, ' ') + "TABLE OF CONTENTS\n\n\n" + "TABLE  1. Output" + std::string(64, ' ') +
                       "Page  1\n\n" + "TABLE  2. " + std::string(70, 't') + "Page  12\n\n");
    // Narrow pages: the page numbers are cut at the line end, and a heading
    // wider than the page less 30 columns starts in column 0.
    c.setHeading(std::string(40, 'h').c_str());
    f = std::tmpfile();
    // Printing leaves the entries in place, so the same object serves again. At width 60 the
    // contents heading moves to (60 - 30 - 17) / 2 = 6, and each entry line is exactly 60 long,
    // blanks included: 16 + 44 and 10 + 50.
    c.printToc(f, 60, "Page ", "\n");
    out = slurp(f);
    std::fclose(f);
    EXPECT_EQ(out, "\n\n\n" + std::string(40, 'h') + "\n\n\n" + std::string(6, ' ') + "TABLE OF CONTENTS\n\n\n" +
                       "TABLE  1. Output" + std::string(44, ' ') + "\n\n" + "TABLE  2. " + std::string(50, 't') +
                       "\n\n");
}

TEST(TableOfContents, TheLastPageRunsOutToItsTimeStamp) {
    // The constructor resets the run state, so the page number and line have to be set after it.
    vztest::StubRun s;
    std::FILE* f = std::tmpfile();
    s.t.tableFile = f;
    s.t.timestamp = "Mon Dec  7 12:30:00 2026";
    s.t.pageWidth = 40;
    vz::pageNumber = 1;
    vz::pageLine = 50;
    // Lines 50 to 53 are empty, so that the stamp stands three lines above the bottom margin of 9.
    EXPECT_EQ(vz::fillPage(&s.t), 0);
    // The stamp is 24 characters long and centred in the width of 40: (40 - 24) / 2 = 8 blanks.
    EXPECT_EQ(slurp(f), "\n\n\n\n" + std::string(8, ' ') + "Mon Dec  7 12:30:00 2026\n");
    std::fclose(f);
    // Nothing with prn, before any page, or for a worksheet.
    f = std::tmpfile();
    // One fresh file serves the three calls that follow, so the single check for empty text at the
    // end covers them all.
    s.t.tableFile = f;
    s.t.prn = 1;
    EXPECT_EQ(vz::fillPage(&s.t), 0);
    s.t.prn = 0;
    vz::pageNumber = 0;
    EXPECT_EQ(vz::fillPage(&s.t), 0);
    // The page number is still 0 here, which alone gave 0; the -1 shows that the worksheet setting
    // decides first.
    s.t.toSpreadsheet = 1;
    EXPECT_EQ(vz::fillPage(&s.t), -1);
    EXPECT_EQ(slurp(f), "");
    std::fclose(f);
    s.t.tableFile = nullptr;
}

TEST(RichText, Escapes) {
    struct Case {
        // A std::string because one case holds a NUL, built with its length of 3; a plain literal
        // would end at the x.
        std::string text;
        std::string rich;
    } cases[] = {
        {"plain 1.5%", "plain 1.5%"},
        {"{a}\\b", "\\{a\\}\\\\b"},
        {"caf\xc3\xa9", "caf\\u233?"},
        {"\xe2\x82\xac 5", "\\u8364? 5"},
        {"\xef\xbc\xa1", "\\u-223?"},
        {"\xf0\x9f\x98\x80", "\\u-10179?\\u-8704?"},
        {"\xe9t\xe9", "\\'e9t\\'e9"},
        {"\xc3", "\\'c3"},
        {"\xc0\x80", "\\'c0\\'80"},
        {"\xed\xa0\x80", "\\'ed\\'a0\\'80"},
        {"a\fb", "a\\page b"},
        {std::string("x\0y", 3), "x\\'00y"},
        {"\x1b", "\\'1b"},
    };
    for (const Case& c : cases) EXPECT_EQ(vz::rtfText(c.text), c.rich) << c.text;
}
