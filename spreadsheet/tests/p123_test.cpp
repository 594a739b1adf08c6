// p123 and rp123: the bytes of a small sheet against a list written out by
// hand from the record layouts, the cells of the other cases read back with
// the record reader, and the ways the commands refuse or end early.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "lang/cmdtable.h"
#include "command/tests/testkit.h"
#include "platform/console.h"
#include "series/missing.h"
#include "series/tests/serieskit.h"
#include "spreadsheet/p123.h"
#include "spreadsheet/wk1file.h"
#include "spreadsheet/wk1records.h"

namespace {

// Bytes from a text of hexadecimal pairs separated by blanks.
std::vector<unsigned char> hexbytes(const std::string& text) {
    std::vector<unsigned char> out;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return out;
}

struct P123Test : ::testing::Test {
    TempFolder folder;
    std::unique_ptr<Workspace> ws;
    std::unique_ptr<Captured> cap;
    std::string console;

    void SetUp() override {
        ws = std::make_unique<Workspace>(1990, 1, 40);
        cap = std::make_unique<Captured>();
        conCapture(&console);
    }
    void TearDown() override {
        conCapture(nullptr);
        cap.reset();
        ws.reset();
    }

    // A series of the given frequency, constant over the workspace, or
    // value + 0.5 * observation when stepped.
    void series(const char* name, float value, int freq = 1, bool stepped = false) {
        std::vector<float> v(WORKLEN, MISSING);
        for (int i = 0; i < nobs; ++i)
            v[static_cast<size_t>(i)] = stepped ? value + 0.5f * static_cast<float>(i) : value;
        wssetfreq(freq);
        ASSERT_GE(wsaddser(name, v.data()), 0);
    }
    // Runs a command line (the command word first) as a script line through
    // the command table's entry for the word.
    int run(const std::string& word, const std::string& rest) {
        const CmdEntry* e = findcommand(word.c_str());
        EXPECT_NE(e, nullptr);
        return runScriptLine(*e, rest);
    }
    std::string out() { return cap->take(); }
    static std::vector<wk1::Record> records(const std::string& name) {
        const std::vector<unsigned char> bytes = readfile(name);
        std::vector<wk1::Record> recs;
        std::string why;
        EXPECT_TRUE(wk1::readRecords(bytes.data(), bytes.size(), recs, &why)) << why;
        return recs;
    }
    static std::vector<wk1::Record> only(const std::vector<wk1::Record>& recs, uint16_t opcode) {
        std::vector<wk1::Record> out;
        for (const auto& r : recs)
            if (r.opcode == opcode) out.push_back(r);
        return out;
    }
};

TEST_F(P123Test, TwoAnnualSeriesGiveTheBytesOfTheRecordLayouts) {
    series("a", 1.5f);
    series("b", 2.25f);
    ASSERT_EQ(run("p123", "out 2001 2003 a b;\n"), CMD_OK);
    EXPECT_EQ(out(), "");
    const std::string a15 = "00 00 00 00 00 00 F8 3F", b225 = "00 00 00 00 00 00 02 40";
    const std::vector<unsigned char> want = hexbytes(
        "00 00 02 00 06 04 "                                  // beginning of file, version 0x0406
        "0F 00 0C 00 80 00 00 00 00 5E 44 61 74 65 73 00 "    // ^Dates at A1
        "0F 00 0B 00 80 00 00 01 00 5E 32 30 30 31 00 "       // ^2001 at A2
        "0F 00 0B 00 80 00 00 02 00 5E 32 30 30 32 00 "       // ^2002 at A3
        "0F 00 0B 00 80 00 00 03 00 5E 32 30 30 33 00 "       // ^2003 at A4
        "0F 00 08 00 80 01 00 00 00 5E 61 00 "                // ^a at B1
        "08 00 03 00 01 00 09 "                               // column B 9 wide
        "0E 00 0D 00 83 01 00 01 00 " + a15 + " "             // 1.5 at B2, three decimals
        "0E 00 0D 00 83 01 00 02 00 " + a15 + " "
        "0E 00 0D 00 83 01 00 03 00 " + a15 + " "
        "0F 00 08 00 80 02 00 00 00 5E 62 00 "                // ^b at C1
        "08 00 03 00 02 00 09 "
        "0E 00 0D 00 83 02 00 01 00 " + b225 + " "            // 2.25 at C2
        "0E 00 0D 00 83 02 00 02 00 " + b225 + " "
        "0E 00 0D 00 83 02 00 03 00 " + b225 + " "
        "06 00 08 00 00 00 00 00 02 00 03 00 "                // A1 to C4
        "01 00 00 00");                                       // end of file
    ASSERT_EQ(want.size(), 223u);
    EXPECT_EQ(readfile("out.wk1"), want);
}

TEST_F(P123Test, RowsWidthAndDecimals) {
    series("x", 1.0f, 1, true);
    series("y", 2.0f, 1, true);
    series("z", 3.0f, 1, true);
    // rp123: three series over five dates.
    ASSERT_EQ(run("rp123", "rows 1995 1999 x, y z;\n"), CMD_OK);
    auto recs = records("rows.wk1");
    auto labels = only(recs, wk1::kLabel);
    ASSERT_EQ(labels.size(), 9u);
    for (int k = 1; k <= 5; ++k) {
        EXPECT_EQ(labels[k].row, 0);
        EXPECT_EQ(labels[k].column, k);
        EXPECT_EQ(labels[k].text, std::to_string(1994 + k));
    }
    const char* names[] = {"x", "y", "z"};
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(labels[6 + s].text, names[s]);
        EXPECT_EQ(labels[6 + s].row, s + 1);
        EXPECT_EQ(labels[6 + s].column, 0);
    }
    auto numbers = only(recs, wk1::kNumber);
    ASSERT_EQ(numbers.size(), 15u);
    // y in 1997 (observation 7): 2 + 0.5 * 7.
    EXPECT_EQ(numbers[5 + 2].row, 2);
    EXPECT_EQ(numbers[5 + 2].column, 3);
    EXPECT_EQ(numbers[5 + 2].number, 5.5);
    auto dims = only(recs, wk1::kDimensions);
    ASSERT_EQ(dims.size(), 1u);
    EXPECT_EQ(std::vector<int>(dims[0].dims, dims[0].dims + 4), (std::vector<int>{0, 0, 5, 3}));

    // Width 12 and one decimal for every series column.
    ASSERT_EQ(run("p123", "wide 1995 1996 12 1 x y\n;\n"), CMD_OK);
    recs = records("wide.wk1");
    for (const auto& w : only(recs, wk1::kColWidth)) EXPECT_EQ(w.width, 12);
    EXPECT_EQ(only(recs, wk1::kColWidth).size(), 2u);
    numbers = only(recs, wk1::kNumber);
    ASSERT_EQ(numbers.size(), 4u);
    for (const auto& n : numbers) EXPECT_EQ(n.format, 0x81);
}

TEST_F(P123Test, NamesFromGroupsAndLaterLines) {
    series("g1", 1.0f);
    series("g2", 2.0f);
    series("g5", 5.0f);
    // The line ends after the dates: the prompt, then the names of the next lines.
    const int r = run("p123", "grp 2000 2001\ng(1-2),\ng(5) ;\n");
    EXPECT_EQ(out(), "Give up to 256 series names, terminated by a ';'.\n");
    ASSERT_EQ(r, CMD_OK);
    auto recs = records("grp.wk1");
    auto labels = only(recs, wk1::kLabel);
    ASSERT_EQ(labels.size(), 6u);
    EXPECT_EQ(labels[3].text, "g1");
    EXPECT_EQ(labels[4].text, "g2");
    EXPECT_EQ(labels[5].text, "g5");
    EXPECT_EQ(labels[5].column, 3);
    auto numbers = only(recs, wk1::kNumber);
    ASSERT_EQ(numbers.size(), 6u);
    EXPECT_EQ(numbers[5].number, 5.0);
    EXPECT_EQ(only(recs, wk1::kDimensions)[0].dims[2], 3);

    // A group the parser refuses, and one without members.
    for (const char* line : {"bad 2000 2001 g(;\n", "bad 2000 2001 g();\n"}) {
        EXPECT_EQ(run("p123", line), CMD_ERR) << line;
        const std::string said = out();
        EXPECT_EQ(said.substr(said.size() - 26), "\nGroup definition invalid\n") << line;
        EXPECT_FALSE(std::filesystem::exists("bad.wk1")) << line;
    }
}

TEST_F(P123Test, MissingSeriesAreZerosAndTheSeriesLimitHolds) {
    series("a", 1.5f);
    ASSERT_EQ(run("p123", "miss 2001 2002 nosuch a;\n"), CMD_OK);
    EXPECT_EQ(out(), "\nnosuch can't be found.\nContinuing anyway.\n");
    auto numbers = only(records("miss.wk1"), wk1::kNumber);
    ASSERT_EQ(numbers.size(), 4u);
    EXPECT_EQ(numbers[0].number, 0.0);
    EXPECT_EQ(numbers[1].number, 0.0);
    EXPECT_EQ(numbers[2].number, 1.5);

    // 256 names fill the sheet; a 257th fails the command, which then
    // leaves no sheet of that name (a failed p123 writes no file).
    std::string names;
    for (int i = 0; i < 256; ++i) names += " a";
    ASSERT_EQ(run("p123", "full 2001 2002" + names + ";\n"), CMD_OK);
    auto recs = records("full.wk1");
    EXPECT_EQ(only(recs, wk1::kColWidth).size(), 256u);
    EXPECT_EQ(only(recs, wk1::kColWidth).back().column, 256);
    EXPECT_EQ(run("p123", "over 2001 2002" + names + " a;\n"), CMD_ERR);
    EXPECT_EQ(out(), "\nNo more than 256 series will fit.\n");
    EXPECT_FALSE(std::filesystem::exists("over.wk1"));
}

TEST_F(P123Test, RefusalsBeforeTheFileIsMade) {
    series("a", 1.5f);
    series("q", 1.0f, 4);
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"2001 2002 a;\n", "\nNeed filename for spreadsheet.\n"},
        {"f a;\n", "\nNeed dates!\n"},
        {"f 1989 2002 a;\n", "\n First date is before beginning of workspace bank.\n"},
        {"f 2001 a;\n", "\nNeed two dates. \n"},
        {"f 2001 2030 a;\n", "\n Second date is too far out.  \n"},
        {"f 2003 2001 a;\n", "\n Second date is before the first.\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run("p123", c.line), CMD_ERR) << c.line;
        EXPECT_EQ(out(), c.message) << c.line;
        EXPECT_FALSE(std::filesystem::exists("f.wk1")) << c.line;
    }
    // A quarterly series with annual dates stops the command: no sheet.
    EXPECT_EQ(run("p123", "f 2001 2002 a q a;\n"), CMD_ERR);
    EXPECT_EQ(out(), "\n q has the wrong frequency.\n");
    EXPECT_FALSE(std::filesystem::exists("f.wk1"));
}

TEST_F(P123Test, WidthAndDecimalsThatDoNotFitAreRefused) {
    series("a", 1.5f);
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"f 2001 2002 256 a;\n", "\n Width 256 is more than 255.\n"},
        {"f 2001 2002 9 16 a;\n", "\n 16 decimals are more than 15.\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run("p123", c.line), CMD_ERR) << c.line;
        EXPECT_EQ(out(), c.message) << c.line;
        // Refused before the file is made.
        EXPECT_FALSE(std::filesystem::exists("f.wk1")) << c.line;
    }
    // The largest of each still goes in.
    ASSERT_EQ(run("p123", "f 2001 2002 255 15 a;\n"), CMD_OK);
    auto recs = records("f.wk1");
    EXPECT_EQ(only(recs, wk1::kColWidth)[0].width, 255);
    EXPECT_EQ(only(recs, wk1::kNumber)[0].format, 0x8F);
}

TEST_F(P123Test, TheInputEndingBeforeTheSemicolonWritesNoSheet) {
    series("a", 1.5f);
    series("b", 2.25f);
    series("b1", 2.25f);
    // The script ends after the names, after a group, and right after the dates.
    for (const char* line : {"f 2001 2003 a b", "f 2001 2003 a\nb(1-1)", "f 2001 2003\n"}) {
        EXPECT_EQ(run("p123", line), CMD_ERR) << line;
        EXPECT_NE(out().find("\nThe series names must end with a ';'.\n"), std::string::npos) << line;
        EXPECT_FALSE(std::filesystem::exists("f.wk1")) << line;
    }
    // An abort of the reader (its script gone) ends it the same way, silently.
    boxinput = 'n';
    listmode = 'n';
    setboxline("f 2001 2002 a");
    boxinput = 'n';
    CmdSource none{nullptr};
    const CmdEntry* e = findcommand("p123");
    EXPECT_EQ(e->handler(&none, *e), CMD_ERR);
    EXPECT_EQ(out().find("must end"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("f.wk1"));
}

TEST(WK1FileName, LastComponentLowerCasedWithExtensionWk1) {
    const std::pair<const char*, const char*> cases[] = {
        {"out", "out.wk1"},
        {"out.XLS", "out.wk1"},
        {"OUT.WK1", "out.wk1"},
        {"a.b.c", "a.b.wk1"},
        {"out.", "out.wk1"},
        {"my.dir\\out", "my.dir\\out.wk1"},
        {"Data\\Res.Xls", "Data\\res.wk1"},
        {"Data/Sub/RES", "Data/Sub/res.wk1"},
    };
    for (const auto& [in, want] : cases) EXPECT_EQ(wk1FileName(in), want) << in;
}

TEST_F(P123Test, AFolderWithCapitalsIsReached) {
    series("a", 1.5f);
    std::filesystem::create_directory("Data");
    ASSERT_EQ(run("p123", "Data\\Res.XLS 2001 2001 a;\n"), CMD_OK);
    EXPECT_TRUE(std::filesystem::exists("Data/res.wk1"));
    // A folder that is not there: the writer's own line on standard output,
    // the command's in the results pane.
    EXPECT_EQ(run("p123", "Nowhere\\Res 2001 2001 a;\n"), CMD_ERR);
    EXPECT_EQ(console, "Unable to open Nowhere\\res.wk1 for writing.\n");
    EXPECT_EQ(out(), "Error: Can't open Nowhere\\res.wk1. Make sure the file isn't already open.\n");
}

TEST(WK1File, CellsThatDoNotFitTheirRecordAreNotWritten) {
    TempFolder folder;
    {
        WK1File w("cells");
        ASSERT_EQ(w.isOpen(), 1);
        EXPECT_EQ(w.writeNumber(0, 0, 1.0f, 16), 0);
        EXPECT_EQ(w.writeNumber(-1, 0, 1.0f, 2), 0);
        EXPECT_EQ(w.writeColWidth(1, 256), 0);
        EXPECT_EQ(w.writeLabel(0, 0, std::string(240, 'x').c_str(), '^'), 0);
        EXPECT_EQ(w.writeLabel(0, 0, std::string(239, 'x').c_str(), '^'), 1);
        EXPECT_EQ(w.writeRange(0, 0, 40000, 0), 0);
    }
    auto bytes = readfile("cells.wk1");
    std::vector<wk1::Record> recs;
    ASSERT_TRUE(wk1::readRecords(bytes.data(), bytes.size(), recs, nullptr));
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[1].text.size(), 239u);
    std::string console;
    conCapture(&console);
    WK1File none("no/such/folder/x");
    conCapture(nullptr);
    EXPECT_EQ(none.isOpen(), 0);
    EXPECT_EQ(none.writeNumber(0, 0, 1.0f, 2), -1);
    EXPECT_EQ(none.path(), "no/such/folder/x.wk1");
}

}  // namespace
