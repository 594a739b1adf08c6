// The stub processor: its vocabulary, the line kinds and the layout and
// number settings, each run through processStub on a table of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "vevozed/columndates.h"
#include "vevozed/stubcmds.h"
#include "vevozed/tests/stubkit.h"

using namespace vz;
using vztest::StubRun;

// Pins how a typed word finds its command. Shortened and lengthened words can both match, so an
// entry's place in the table matters: tim gives title although timestamp begins the same way, and
// timestamp typed in full still finds its own entry. Moving or adding a word can change what an
// existing short form runs.
TEST(StubWords, TheOrderDecidesBetweenOverlappingWords) {
    // The count and the last index go together: 89 words means the final entry is number 88. A
    // word added at the end changes both this check and the one on mode.
    EXPECT_EQ(kStubWordCount, 89);
    EXPECT_STREQ(kStubWords[0].word, "add");
    EXPECT_STREQ(kStubWords[88].word, "mode");
    struct Case {
        const char* typed;
        const char* word;  // null: ignored
    } cases[] = {
        {"tim", "title"},      {"ti", "title"},          {"t", nullptr},           {"titlewidth", "tw"},
        {"timestamp", "timestamp"}, {"ts", "timestamp"}, {"adx", "add"},           {"ad", "add"},
        {"a", nullptr},        {"annx", "announce"},     {"an", nullptr},          {"echo", "announce"},
        {"ech", nullptr},      {"echoes", nullptr},      {"gd", "growthdecs"},     {"gdata", "gdata"},
        {"gdat", nullptr},     {"gz", "gzeroes"},        {"gzx", "gzeroes"},       {"date", "dates"},
        {"dat", nullptr},      {"datesx", "dates"},      {"pc", "pcontrol"},       {"pcx", "pcontrol"},
        {"mo", "mode"},        {"m", nullptr},           {"linesperpage", "lpp"},  {"xls", "wk1"},
        {"f", "f"},            {"fa", nullptr},          {"fad", "fadd"},          {"listg", "listgroups"},
        {"list", nullptr},     {"thresh", "threshhold"}, {"land", "landscape"},    {"lan", nullptr},
        {"col", "col"},        {"coef", "coef"},         {"cd", "coefdecs"},       {"center", "center"},
    };
    // For a typed form with a null word the lookup must give a null pointer. The continue then
    // skips the checks below, which need a real entry.
    for (const Case& c : cases) {
        const StubWord* w = findStubWord(c.typed);
        if (!c.word) {
            EXPECT_EQ(w, nullptr) << c.typed << " ran " << (w ? w->word : "");
            continue;
        }
        // This has to be an ASSERT: the next check reads through w, so a null result must end the
        // test here.
        ASSERT_NE(w, nullptr) << c.typed;
        // An entry may carry a second spelling, and either one may be the expected word. The
        // alternative can be null, so it is tested before strcmp sees it.
        EXPECT_TRUE(std::strcmp(w->word, c.word) == 0 || (w->alternative && std::strcmp(w->alternative, c.word) == 0))
            << c.typed << " ran " << w->word;
    }
}

TEST(StubProcessor, LineKindsAndCapitalWords) {
    StubRun s;
    // Blanks before a comment, an empty line, a capital word, an unknown word
    // and a backslash before punctuation: none of them stops the stub.
    std::string table;
    // In the C++ text a doubled backslash is one backslash in the stub. FIELD in capitals must act
    // like field, giving 9, and the words after the 3 on the decs line must not disturb the
    // number. The result 101 is what these tests expect from a stub that ran through to its end.
    EXPECT_EQ(s.run("   # a comment\n\n\\FIELD 9\n\\zzword 4\n\\= 3\n\\decs 3 and more\n", &table), 101);
    EXPECT_EQ(s.t.fieldWidth, 9);
    EXPECT_EQ(s.t.decimals, 3);
    // Settings, comments, empty lines and ignored words must put nothing in the table and nothing
    // on the console.
    EXPECT_EQ(table, "");
    EXPECT_EQ(s.console, "");
    // A rejected first character names itself, the page and the line.
    EXPECT_EQ(s.run("\tgdp;GDP\n!\n"), 101);
    // Each message opens with CR LF and has no line end of its own, so two of them join as shown.
    // The tab is echoed as a raw tab, and the second message shows that reading went on after the
    // first rejected line.
    EXPECT_EQ(s.console, "\r\nLine beginning \t not recognized, page 0 line 0.\r\nLine beginning ! not recognized, page 0 line 0.");
}

TEST(StubProcessor, EachLineStartsWhereTheLastEnded) {
    // The position of a line's start is what a sorted row is read again
    // from: after any command it is the byte after the command's line.
    for (const char* stub : {"\\g\n", "\\field 9\n", "\\field\n", "\\pp x\n", "\\\n", "\\dates 1990 1991\n",
                             "\\7 2\n", "\\nosuchword a b\n", "\\landscape off\n", "* 2\n", "*\n", "# c\n"}) {
        // A new run for each stub keeps one command's settings from reaching the next, which
        // matters for the growth check below.
        StubRun s;
        // The added second command gives the reader something to find after the line under test. A
        // command that took too much or too little of its own line would spoil it.
        const std::string text = std::string(stub) + "\\g\n";
        EXPECT_EQ(s.run(text), 101) << stub;
        // Both lines have been consumed by now, so the start must lie just past the whole text:
        // for the first stub, 3 bytes and 3 more, hence 6.
        EXPECT_EQ(rowStart, static_cast<long>(text.size())) << stub;
        // Growth starts as 'n', so 'g' shows that the added line ran. In the first stub both lines
        // set it, and there the position check is the one that tells.
        EXPECT_EQ(s.t.growth, 'g') << stub;  // the second line was read as a line of its own
    }
}

// A backslash followed by a number sets several values by position: field width, decimals, page
// length, top margin, bottom margin, title width. The three lines go through the same run, so what
// one sets is still there for the next.
TEST(StubProcessor, NumericSettingsLine) {
    StubRun s;
    s.run("\\7 2 66\n");
    EXPECT_EQ(s.t.fieldWidth, 7);
    EXPECT_EQ(s.t.decimals, 2);
    EXPECT_EQ(s.t.pageLength, 66);
    // The line gave only three numbers, so the settings after page length keep their values: top
    // margin 3 and title width 32.
    EXPECT_EQ(s.t.topMargin, 3);
    EXPECT_EQ(s.t.titleWidth, 32);
    s.run("\\8 1 60 4 7 400\n");
    EXPECT_EQ(s.t.fieldWidth, 8);
    EXPECT_EQ(s.t.topMargin, 4);
    EXPECT_EQ(s.t.bottomMargin, 7);
    // 400 is over the limit of 300, so the width becomes 20; it does not stay at the earlier 32
    // and is not cut to 300.
    EXPECT_EQ(s.t.titleWidth, 20);
    EXPECT_EQ(s.console, "Title width can be no longer than 300!\r\n  Setting to 20.\r\n");
    s.run("\\9 x 10\n");
    EXPECT_EQ(s.t.fieldWidth, 9);
    // x is no number, so decimals stay at the 1 set by the line before, and the 10 after it does
    // not slide into their place.
    EXPECT_EQ(s.t.decimals, 1);
}

// One setting line and what it must leave in the table and on the console.
struct SettingCase {
    const char* stub;
    // A predicate and not a single expected value, since each case looks at different fields and
    // some at several together.
    std::function<bool(const TableLine&)> holds;
    // The entire console text, compared exactly, so an empty string demands silence and the
    // difference between LF and CR LF counts.
    const char* console;
    // 101 for a stub that runs to its end, even when a command in it was refused with a message.
    // The cases with a bad printbase argument expect -1, and the field command after one of them
    // must not take effect.
    short result = 101;
    // The number of alternatives in the run; the cases that set 2 are those where gdata and
    // oneperline must turn themselves off.
    int alts = 1;
};

TEST(StubSettings, LayoutAndNumberCommands) {
    // A stub of several lines shows how a later command treats an earlier setting. After lpp 60, a
    // bad lpp x leaves 60 standing, whereas a lone lpp 25 is refused and leaves the starting 0.
    const SettingCase cases[] = {
        {"\\lpp 25\n", [](const TableLine& t) { return t.linesPerPage == 0; },
         "Illegal linesperpage: 25.  Command ignored.\n"},
        {"\\lpp 60\n\\lpp x\n", [](const TableLine& t) { return t.linesPerPage == 60; },
         "Illegal linesperpage: x.  Command ignored.\n"},
        {"\\pw 700\n", [](const TableLine& t) { return t.pageWidth == 132; }, "Bad width: 700.\tCommand ignored.\n"},
        {"\\pw 0\n", [](const TableLine& t) { return t.pageWidth == 0; }, ""},
        {"\\tw 301\n", [](const TableLine& t) { return t.titleWidth == 20; },
         "Title width can be no longer than 300!\r\n  Setting to 20.\r\n"},
        {"\\titlewidth 300\n", [](const TableLine& t) { return t.titleWidth == 300; }, ""},
        {"\\landscape\n", [](const TableLine& t) { return t.landscape == 1 && t.pageWidth == 167; }, ""},
        {"\\landscape\n\\land off\n", [](const TableLine& t) { return t.landscape == 0 && t.pageWidth == 132; }, ""},
        {"\\landscape 3\n", [](const TableLine& t) { return t.landscape == 0 && t.pageWidth == 132; }, ""},
        {"\\bz y\n\\bz\n", [](const TableLine& t) { return t.blankZeroes == 0; }, ""},
        {"\\bz yes\n", [](const TableLine& t) { return t.blankZeroes == 1; }, ""},
        {"\\nzr\n", [](const TableLine& t) { return t.skipZeroRows == 1; }, ""},
        {"\\nzr n\n", [](const TableLine& t) { return t.skipZeroRows == 0; }, ""},
        {"\\mode P\n", [](const TableLine& t) { return t.mode == 'p'; }, ""},
        {"\\mode x\n", [](const TableLine& t) { return t.mode == 'a'; }, "Illegal mode x.  Defaults to 'a'.\n"},
        {"\\gt P\n", [](const TableLine& t) { return t.growthType == 'e'; },
         "Illegal growthtype: P.  Command ignored.\n"},
        {"\\growthtype c\n", [](const TableLine& t) { return t.growthType == 'c'; }, ""},
        {"\\at b\n\\at x\n", [](const TableLine& t) { return t.aggType == 'b'; }, ""},
        {"\\pr\n", [](const TableLine& t) { return t.annualRates == 'n'; }, ""},
        {"\\pr\n\\ar\n", [](const TableLine& t) { return t.annualRates == 'y'; }, ""},
        {"\\g\n", [](const TableLine& t) { return t.growth == 'g'; }, ""},
        {"\\printbase off\n", [](const TableLine& t) { return !t.printBase; }, ""},
        {"\\printbase off\n\\printbase on\n", [](const TableLine& t) { return t.printBase; }, ""},
        {"\\printbase off\n\\printbase o\n", [](const TableLine& t) { return t.printBase; }, ""},
        {"\\printbase 0\n", [](const TableLine& t) { return !t.printBase; }, ""},
        {"\\printbase no\n\\printbase yes\n\\printbase false\n", [](const TableLine& t) { return !t.printBase; }, ""},
        {"\\printbase maybe\n\\field 3\n", [](const TableLine& t) { return t.printBase && t.fieldWidth == 7; },
         "\nError:  invalid argument for printbase.\n", -1},
        {"\\printbase\n", [](const TableLine& t) { return t.printBase; }, "\nError:  invalid argument for printbase.\n",
         -1},
        {"\\gdata 4 gdp\n", [](const TableLine& t) {
             // With two alternatives the option is turned off, yet the count 4 and the name gdp
             // have been stored. The year format stays at 1, while the accepted gdata with one
             // alternative moves it to 3.
             return t.gdata == 0 && t.gdataCount == 4 && std::strcmp(t.gdataName, "gdp") == 0 && t.yearFormat == 1;
         },
         "\\gdata option only allowed with one alternative.\nTurning this option off...\n", 101, 2},
        {"\\gdata\n", [](const TableLine& t) { return t.gdata == 1 && t.gdataCount == 5 && t.yearFormat == 3; }, ""},
        {"\\gdata 3\n", [](const TableLine& t) { return t.gdata == 1 && std::strcmp(t.gdataName, "data") == 0; }, ""},
        {"\\gdata\n\\gdata no\n", [](const TableLine& t) { return t.gdata == 0; }, ""},
        {"\\oneperline\n", [](const TableLine& t) { return t.onePerLine == 1 && t.yearFormat == 3; }, ""},
        {"\\oneperline\n", [](const TableLine& t) { return t.onePerLine == 0; },
         "\\OnePerLine option only allowed with one alternative.\nTurning this option off...\n", 101, 2},
        {"\\div x\n", [](const TableLine& t) { return t.divisor == 1.0f; },
         "\\div command must take a number. Command ignored.\n"},
        {"\\div 1000\n", [](const TableLine& t) { return t.divisor == 1000.0f; }, ""},
        {"\\threshhold 0.5\n", [](const TableLine& t) { return t.threshold == 0.5f; }, ""},
        {"\\commas on\n", [](const TableLine& t) { return t.commas == 1; }, ""},
        {"\\commas maybe\n", [](const TableLine& t) { return t.commas == 0; },
         "Illegal commas command.\tCommand ignored.\n"},
        {"\\pageprefix Seite\n", [](const TableLine& t) { return std::strcmp(t.pagePrefix, " Seite") == 0; }, ""},
        {"\\missing NA\n", [](const TableLine& t) { return std::strcmp(t.missingText, "NA") == 0; }, ""},
        {"\\yf 2\n", [](const TableLine& t) { return t.yearFormat == 0; }, ""},
        {"\\yf 4\n", [](const TableLine& t) { return t.yearFormat == 2; }, ""},
        {"\\yf\n", [](const TableLine& t) { return t.yearFormat == 1; }, ""},
        {"\\pages off\n", [](const TableLine& t) { return t.pageNumbers == 0; }, ""},
        {"\\nocomment\n", [](const TableLine& t) { return t.printComments == 0; }, ""},
        {"\\nocomment please\n", [](const TableLine& t) { return t.printComments == 1; }, ""},
        {"\\gzeroes y\n", [](const TableLine& t) { return t.growthZeroes == 0; }, ""},
        {"\\field x\n", [](const TableLine& t) { return t.fieldWidth == 7; }, "Illegal field: x.  Command ignored.\n"},
        {"\\decs 2.9\n\\cd 6\n\\gd 3\n\\gw 9\n\\sp 2\n\\lm 4\n\\spacehead 1\n",
         [](const TableLine& t) {
             // Seven commands in one stub, each with its own field, so a value stored in the wrong
             // place shows up. Decimals given as 2.9 are cut to 2, not rounded to 3.
             return t.decimals == 2 && t.coefDecimals == 6 && t.growthDecimals == 3 && t.growthWidth == 9 &&
                    t.spacing == 2 && t.leftMargin == 4 && t.spaceHead == 1;
         },
         ""},
        {"\\sp 601\n", [](const TableLine& t) { return t.spacing == 1; }, "Bad Spacing: 601.\tCommand ignored.\n"},
        // Texts longer than their fields are refused, naming the limit.
        {"\\missing 0123456789abcdef\n", [](const TableLine& t) { return std::strcmp(t.missingText, "-0.0") == 0; },
         "\nError:  missing-value text longer than 15 characters.  Command ignored.\n"},
        {"\\pp Seite-Seite-Seite-S\n", [](const TableLine& t) { return std::strcmp(t.pagePrefix, "Page ") == 0; },
         "\nError:  page prefix longer than 19 characters.  Command ignored.\n"},
        {"\\gdata 3 abcdefghijklmnopqrst\n",
         [](const TableLine& t) { return t.gdata == 0 && std::strcmp(t.gdataName, "data") == 0; },
         "\nError:  \\gdata name longer than 19 characters.  Command ignored.\n"},
    };
    for (const SettingCase& c : cases) {
        // Builds one empty series list per alternative: the cases need the number of alternatives
        // but no data.
        StubRun s(std::vector<std::vector<vztest::Series>>(static_cast<size_t>(c.alts)));
        EXPECT_EQ(s.run(c.stub), c.result) << c.stub;
        EXPECT_TRUE(c.holds(s.t)) << c.stub;
        EXPECT_EQ(s.console, c.console) << c.stub;
    }
}

TEST(StubSettings, DatesLists) {
    struct Case {
        const char* stub;
        // The expected text of each column, in order. A colon span is spread out, so 1990:1992
        // makes three columns, while 1990-1995 remains one.
        std::vector<std::string> columns;
        // Expected growthRanges: 1 when a column is a hyphen range, 0 for plain dates and for
        // columns joined by + or |. A later dates line sets it afresh, so 1990-1995 followed by
        // 2000 2001 ends at 0.
        int growth;
        const char* console;
    } cases[] = {
        {"\\dates 1990 1995 2000\n", {"1990", "1995", "2000"}, 0, ""},
        {"\\dates 1990:1995\n", {"1990", "1991", "1992", "1993", "1994", "1995"}, 0, ""},
        {"\\yf 2\n\\dates 1990:1992\n", {"90", "91", "92"}, 0, ""},
        {"\\dates 1990.1:1990.4\n", {"1990.1", "1990.2", "1990.3", "1990.4"}, 0, ""},
        {"\\dates 1990.1 : 1990.2\n", {"1990.1", "1990.2"}, 0, ""},
        {"\\dates 1990 - 1995 s2 2000\n", {"1990-1995", "s2", "2000"}, 1, ""},
        {"\\dates 1990-1995\n\\dates 2000 2001\n", {"2000", "2001"}, 0, ""},
        {"\\dates 1990+1995 1990|1995 S3\n", {"1990+1995", "1990|1995", "s3"}, 0, ""},
        // The line's words are joined with blanks, so x stands alone after 1995.
        {"\\dates 1990 1995x\n", {"1990", "1995"}, 0, "Illegal character in date: x.\n"},
        // More columns, longer tokens or a longer text than the table holds: refused.
        {"\\dates 1990 1991\n\\dates 1990:2250\n", {"1990", "1991"}, 0,
         "\nError:  more than 255 date columns.  Dates not changed.\n"},
        {"\\dates 1990 1991\n\\dates 1990.1:1995\n", {"1990", "1991"}, 0,
         "\nError:  dates of span 1990.1:1995 have different frequencies.  Dates not changed.\n"},
        {"\\dates 1990 1991\n\\dates 1990-1991-1992-1993-1994-1995-1996\n", {"1990", "1991"}, 0,
         "\nError:  date 1990-1991-1992-1993-1994-1995-1... is longer than 31 characters.  Dates not changed.\n"},
    };
    for (const Case& c : cases) {
        StubRun s;
        s.run(c.stub);
        // The loop below indexes dateTexts by the expected count, so a wrong count must stop the
        // test first. The console text is added to the failure message because it often names the
        // reason.
        ASSERT_EQ(s.t.columnCount, static_cast<int>(c.columns.size())) << c.stub << s.console;
        for (size_t i = 0; i < c.columns.size(); ++i) EXPECT_EQ(s.t.dateTexts[i], c.columns[i]) << c.stub;
        EXPECT_EQ(s.t.growthRanges, c.growth) << c.stub;
        // This holds for the refused lists too, since each of those stubs begins with a dates line
        // that was accepted.
        EXPECT_EQ(s.t.datesGiven, 1) << c.stub;
        // The base values must keep one slot per column, so their size has to follow each change
        // of dates.
        EXPECT_EQ(s.t.baseValues.size(), c.columns.size()) << c.stub;
        EXPECT_EQ(s.console, c.console) << c.stub;
    }
    StubRun s;
    std::string longList = "\\dates";
    // 210 dates of five characters each, blank included, make 1050 characters, over the limit of
    // 1023. They are still fewer than 255 columns, so it is the length check that answers.
    for (int i = 0; i < 210; ++i) longList += " 1990";
    s.run("\\dates 2000\n" + longList + "\n");
    // The refused list leaves the single column from the line before it.
    EXPECT_EQ(s.t.columnCount, 1);
    EXPECT_EQ(s.console, "\nError:  \\dates list longer than 1023 characters.  Dates not changed.\n");
}

// Calls the date routines of the table directly, without the stub processor, so the raw text rules
// show: what ends a token, and that spans are kept whole.
TEST(ColumnDates, ScanSetAndRead) {
    TableLine t;
    std::string console;
    // Console output goes into the local string from here on, until the call with a null pointer
    // ends the capture.
    conCapture(&console);
    EXPECT_EQ(t.setDates("1990 1995x "), 0);
    EXPECT_EQ(console, "Illegal character in date: x.\n");
    // Here x is attached to 1995 and the whole token is lost, leaving one column. The dates
    // command with the same words keeps 1995, because it gets x as a token of its own.
    ASSERT_EQ(t.columnCount, 1);
    EXPECT_EQ(t.dateTexts[0], "1990");
    // The last token of a dates text needs its blank.
    t.setDates(" 1990 1995");
    // 1995 ends the text without a blank and is not counted; the blank in front of 1990 makes no
    // empty column.
    EXPECT_EQ(t.columnCount, 1);

    std::string typed = "1990 1995 \n1990-1995 2000:2002\n";
    // The stream reads straight from the string's own memory, so typed must stay alive and
    // unchanged until the fclose.
    FILE* f = fmemopen(typed.data(), typed.size(), "r");
    EXPECT_EQ(t.readDates(f), 0);
    EXPECT_EQ(t.columnCount, 2);
    EXPECT_EQ(t.readDates(f), 0);
    // The second line has no blank before its line end, yet its last token counts: readDates
    // accepts the end of the line where setDates needs the blank.
    ASSERT_EQ(t.columnCount, 2);
    EXPECT_EQ(t.dateTexts[1], "2000:2002");  // spans are not expanded here
    EXPECT_EQ(t.growthRanges, 1);
    // At the end of the input the result is -1 and the columns are cleared, so the dates of the
    // line before do not linger.
    EXPECT_EQ(t.readDates(f), -1);
    EXPECT_EQ(t.columnCount, 0);
    std::fclose(f);
    // Ends the capture before the local string goes out of scope.
    conCapture(nullptr);

    struct Text {
        const char* text;
        int yearFormat;
        const char* shown;
    } texts[] = {
        {"1990", 1, "1990"},         {"1990", 0, "90"},           {"2005", 0, "05"},
        {"1990.2", 1, "1990.2"},     {"1990.011", 0, "90.011"},   {"1990-1995", 1, "90-95"},
        {"1990-1995", 2, "1990-1995"}, {"1990.1+1990.4", 1, "90.1+90.4"}, {"1990|2001", 2, "1990|2001"},
    };
    // Format 0 shortens the year to two digits and 2 keeps four. Format 1 depends on the date:
    // 1990 stays whole, but 1990-1995 becomes 90-95. Zeros must survive the shortening, as in 2005
    // to 05 and 1990.011 to 90.011.
    for (const Text& x : texts) EXPECT_EQ(DateStruct(x.text).text(x.yearFormat), x.shown) << x.text;
}

// A table fresh from its constructor. Other tests lean on these values: a refused pw 700 is
// expected to leave 132, and a refused field x to leave 7. A changed default therefore has to be
// changed there as well.
TEST(TableSettings, StartingValues) {
    TableLine t;
    EXPECT_EQ(t.pageLength, 66);
    EXPECT_EQ(t.topMargin, 3);
    EXPECT_EQ(t.bottomMargin, 9);
    EXPECT_EQ(t.titleWidth, 25);  // 32 once the dialogue has run
    EXPECT_EQ(t.fieldWidth, 7);
    EXPECT_EQ(t.decimals, 1);
    EXPECT_EQ(t.pageWidth, 132);
    EXPECT_EQ(t.mode, 'a');
    EXPECT_EQ(t.growth, 'n');
    EXPECT_EQ(t.growthType, 'e');
    EXPECT_EQ(t.annualRates, 'y');
    EXPECT_EQ(t.aggType, 'i');
    EXPECT_STREQ(t.missingText, "-0.0");
    EXPECT_STREQ(t.pagePrefix, "Page ");
    EXPECT_STREQ(t.lineEnd, "\n");
    EXPECT_STREQ(t.gdataName, "data");
    EXPECT_EQ(t.growthWidth, -1);
    EXPECT_EQ(t.coefDecimals, 4);
    EXPECT_EQ(t.yearFormat, 1);
    // A new table already counts one column and one alternative, before dates or banks are given.
    EXPECT_EQ(t.columnCount, 1);
    EXPECT_EQ(t.altCount, 1);
    EXPECT_FLOAT_EQ(t.divisor, 1.0f);
    EXPECT_TRUE(t.printBase);
    EXPECT_EQ(t.printComments, 1);
    EXPECT_EQ(t.pageNumbers, 1);
    EXPECT_STREQ(t.baseFont.typeface, "lineprinter");
    EXPECT_STREQ(t.baseFont.point, "point");
    EXPECT_STREQ(t.baseFont.pitch, "pitch");
    // The parts start with an empty typeface, unlike the base font, but with the same point text.
    // The part's number is added to a failure message to tell which one differs.
    for (FontPart p : {kHeadPart, kTitlePart, kDatePart, kBankPart, kNamePart, kDataPart}) {
        EXPECT_STREQ(t.partFont(p).typeface, "") << p;
        EXPECT_STREQ(t.partFont(p).point, "point") << p;
    }
    // The worksheet's date font alone starts bold, double-underlined and centred.
    EXPECT_EQ(t.sheetFonts[kDatePart].getBold(), 1);
    EXPECT_EQ(t.sheetFonts[kDatePart].getUnderline(), '=');
    EXPECT_EQ(t.sheetFonts[kDatePart].getHorizontal(), 'c');
    // The name font stands for the contrast: it must not pick up the bold given to the dates.
    EXPECT_EQ(t.sheetFonts[kNamePart].getBold(), 0);
    EXPECT_EQ(t.wk1Writer, nullptr);
    EXPECT_EQ(t.contents.count, 0);
}
