// The window font and colour words: what each value changes, the words whose
// abbreviations change nothing, the echoes and messages, and the hook by
// which the window hears of a change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lang/cmdloop.h"
#include "lang/options.h"
#include "lang/session.h"
#include "command/tests/testkit.h"
#include "lang/windowfonts.h"

namespace {

// Types font and colour commands through runtoplevel and checks the settings they leave, the text
// they print and the targets passed to the window hook. The options are globals, so the fixture
// resets them before and after a test, and its hook appends to heard, which shows both which
// window was told and how often. run empties the captured lines first, so its result belongs to
// one command; heard and the options carry over from one run to the next unless the test resets
// them.
struct FontWords : ::testing::Test {
    CaptureHost cap;
    std::vector<char> heard;  // the hook's targets, in order
    void SetUp() override {
        // The reset comes before the hook is installed, so nothing it might report can land in
        // heard.
        resetoptions();
        setwindowfonthook([this](FontTarget t) { heard.push_back(static_cast<char>(t)); });
    }
    void TearDown() override {
        // The hook captures this fixture, so it has to be removed before the fixture is destroyed.
        setwindowfonthook(nullptr);
        resetoptions();
        // Cleared here as well, so a test that ends early with the flag on cannot leave echoes on
        // for the next one.
        addprintflag = 0;
    }
    // One line typed into the box (a command done there gives CMD_ONE);
    // what it printed, lines joined by line feeds.
    std::string run(const std::string& line, CmdStatus* st = nullptr) {
        cap.lines().clear();
        const CmdStatus s = runtoplevel(line);
        if (st) *st = s;
        std::string out;
        // The separator depends on out being non-empty: "a" and "b" give "a\nb", but empty lines
        // at the front leave no trace. A line feed that opens the result, as in the RGB message,
        // is therefore part of the printed line itself.
        for (const std::string& l : cap.lines()) out += (out.empty() ? "" : "\n") + l;
        return out;
    }
};

// Colours keep red in the low byte, then green, then blue: Red is 255, and 16711680 is 255 *
// 65536, pure blue. A fractional size is cut, not rounded, so 14.7 gives 14.
TEST_F(FontWords, ValuesChangeTheirSettingAndTellTheWindow) {
    struct Case {
        const char* line;
        char target;
        bool (*check)();
    } cases[] = {
        {"mainfontcolor 255", 'm', [] { return mainfont.color == 255; }},
        {"maincolor 16711680", 'm', [] { return mainfont.background == 16711680; }},
        {"edfontcolor Red", 'e', [] { return edfont.color == 255; }},
        {"edcolor \"sky blue\"", 'e', [] { return edfont.background == 15780518; }},
        // 1 + 256 * 2 + 65536 * 3
        {"mainfontcolor rgb(1, 2, 3)", 'm', [] { return mainfont.color == 197121; }},
        {"edfontname \"Times New Roman\"", 'e', [] { return edfont.name == "Times New Roman"; }},
        {"mainfontname Arial", 'm', [] { return mainfont.name == "Arial"; }},
        {"mainfontsize 14.7", 'm', [] { return mainfont.size == 14; }},
        {"edfontsize 0", 'e', [] { return edfont.size == 0; }},
        // Far beyond an int: the largest one, not a wrapped or undefined value.
        {"edfontsize 1E30", 'e', [] { return edfont.size == 2147483647; }},
        {"mainfontbold yes", 'm', [] { return mainfont.bold && !mainfont.italic; }},
        {"mainfontitalic 3", 'm', [] { return mainfont.italic && !mainfont.bold; }},
        {"mainfontunderline on", 'm', [] { return mainfont.underline; }},
        {"mainfontstrikeout true", 'm', [] { return mainfont.strikeout; }},
        {"edfontbold \"t\"", 'e', [] { return edfont.bold && !mainfont.bold; }},
        {"edfontitalic y", 'e', [] { return edfont.italic; }},
        {"edfontunderline 1", 'e', [] { return edfont.underline && !edfont.strikeout; }},
        {"edfontstrikeout 1", 'e', [] { return edfont.strikeout && !edfont.underline; }},
        {"mainautofontsize 1", 'm', [] { return mainautofontsize; }},
        {"mainautofont y", 'm', [] { return mainautofontsize; }},
    };
    for (const Case& c : cases) {
        // Rows such as bold without italic need the defaults, not what an earlier row set. heard
        // is cleared after the reset, so it holds only what the command itself reports.
        resetoptions();
        heard.clear();
        CmdStatus st;
        run(c.line, &st);
        EXPECT_EQ(st, CMD_ONE) << c.line;
        EXPECT_TRUE(c.check()) << c.line;
        // Comparing the whole list also fails when the hook is called twice or not at all, not
        // just when the wrong window is named.
        EXPECT_EQ(heard, std::vector<char>{c.target}) << c.line;
    }
}

TEST_F(FontWords, StylesOffAndAutoSizeOff) {
    // Turned on first, so the check below shows that the second command switched it off, not that
    // it was off by default.
    run("mainfontbold 1");
    run("mainfontbold off");  // neither y, t nor "on"
    EXPECT_FALSE(mainfont.bold);
    run("edfontitalic 1");
    run("edfontitalic 0");
    EXPECT_FALSE(edfont.italic);
    run("mainautofontsize y");
    run("mainautofontsize no");
    EXPECT_FALSE(mainautofontsize);
}

TEST_F(FontWords, AbbreviationsReadTheirValueAndChangeNothing) {
    // These must be copies: a reference to the global would compare the setting with itself.
    const FontState before = mainfont;
    const FontState edbefore = edfont;
    for (const char* line : {"mainfontcolo 255", "mainfontital 1", "mainfontunder 1", "mainfontstrikeou 1",
                             "edfontunderli 1", "edfontstrike 1"}) {
        CmdStatus st;
        EXPECT_EQ(run(line, &st), "") << line;
        EXPECT_EQ(st, CMD_ONE) << line;
    }
    // The loop resets nothing, so a value stored by an abbreviation would still be here. 255
    // differs from the default colour 0, so a change would show.
    EXPECT_EQ(mainfont.color, before.color);
    EXPECT_FALSE(mainfont.italic || mainfont.underline || mainfont.strikeout);
    EXPECT_FALSE(edfont.underline || edfont.strikeout);
    EXPECT_EQ(edbefore.name, edfont.name);
    EXPECT_TRUE(heard.empty());
}

// A missing value is not an error: the command gives CMD_ONE and stays silent, whereas an
// unreadable one such as "big" gives CMD_ERR and a message. 10 is the default size.
TEST_F(FontWords, NoValueChangesNothing) {
    CmdStatus st;
    EXPECT_TRUE(run("mainfontsize", &st).empty());
    EXPECT_EQ(st, CMD_ONE);
    EXPECT_EQ(mainfont.size, 10);
    EXPECT_TRUE(heard.empty());
}

// The echo puts its full stop inside the quotes, so size 12 reads "12." without the point being
// part of the value.
TEST_F(FontWords, EchoesWhenAddprintIsOn) {
    addprintflag = 1;
    struct Case {
        const char* line;
        const char* echo;
    } cases[] = {
        {"mainfontname \"Courier New\"", "Main window font name is \"Courier New.\""},
        {"edfontname Arial", "Editor window font name is \"Arial.\""},
        {"mainfontsize 12", "Main window font size is \"12.\""},
        {"edfontsize 9", "Editor font size is \"9.\""},
        {"mainfontcolor 255", "Main window font color is \"255.\""},
        {"maincolor 16711680", "Main window color is \"16711680.\""},
        {"edfontcolor 7", "Editor window font color is \"7.\""},
        {"edcolor 8", "Editor window color is \"8.\""},
        {"mainautofontsize 1", "mainautofontsize setting is \"1.\""},
        {"mainfontbold 1", "Main window font bold setting is \"1.\""},
        {"mainfontitalic 1", "Main window font italic setting is \"1.\""},
        {"mainfontunderline 1", "Main window font underline setting is \"1.\""},
        {"mainfontstrikeout 1", "Main window font strikeout setting is \"1.\""},
        {"edfontbold 1", "Editor window font bold setting is \"1.\""},
        {"edfontstrikeout 0", "Editor window font strikeout setting is \"0.\""},
    };
    for (const Case& c : cases) {
        auto lines = run(c.line);
        EXPECT_EQ(lines, c.echo) << c.line;
    }
    addprintflag = 0;
    EXPECT_TRUE(run("mainfontsize 13").empty());
    // 13 differs from the 12 set in the loop, so this shows that the command still acts when its
    // echo is off.
    EXPECT_EQ(mainfont.size, 13);
}

// The settings printed are the defaults, as no row changes one: 16777215 is 255 + 256 * 255 +
// 65536 * 255, white. The mainautofont row is answered under the full word mainautofontsize.
TEST_F(FontWords, ErrorsPrintTheMessageAndThePresentSetting) {
    struct Case {
        const char* line;
        const char* out;
    } cases[] = {
        // Not a known typeface: the rest of the line is skipped.
        {"mainfontname Nofont extra", "Error:  in mainfontname specification.\n  Main window font name is \"Courier New.\""},
        {"mainfontsize big", "Error:  in mainfontsize specification.\n  Main window font size is \"10.\""},
        {"edcolor nocolour", "Error:  in edcolor specification.\n  Editor window color is \"16777215.\""},
        {"mainfontbold (", "Error:  in mainfontbold specification.\n  Main window font bold setting is \"0.\""},
        {"mainfontcolor RGB(1,2)",
         "\nError:  in \"mainfontcolor\" command, \nthe RGB color syntax is incorrect "
         "(e.g. \"RGB(<int1>,<int2>,<int3>)\").\nMain window font color is \"0.\""},
        {"mainautofontsize maybe",
         "Error:  mainautofontsize maybe is not legal.  mainautofontsize setting is 0.\n"
         "mainautofontsize setting is \"0.\""},
        {"mainautofont (", "Error:  in mainautofontsize specification.\n  mainautofontsize setting is \"0.\""},
    };
    for (const Case& c : cases) {
        CmdStatus st;
        auto lines = run(c.line, &st);
        EXPECT_EQ(st, CMD_ERR) << c.line;
        EXPECT_EQ(lines, c.out) << c.line;
    }
    EXPECT_EQ(mainfont.name, "Courier New");
    EXPECT_EQ(mainfont.size, 10);
    // No row clears heard, so a single call of the hook by a refused command would fail here.
    EXPECT_TRUE(heard.empty());
}

}  // namespace
