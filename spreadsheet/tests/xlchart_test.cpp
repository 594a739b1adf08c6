// xl cf, xl graph, xl chart and xl printer on the in-memory spreadsheet: what
// they read from the script (a conditional format's lines included), what
// they hand to the spreadsheet and what they print when they refuse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "series/datecmds.h"
#include "lang/options.h"
#include "command/tests/testkit.h"
#include "lang/tokens.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/tests/fakebackend.h"
#include "spreadsheet/tests/xlfixture.h"
#include "spreadsheet/xlcmd.h"

namespace {

using Lines = std::vector<std::string>;

// The reminder that follows a refusal of xl cf. It is kept in full, tabs included, because the
// output is compared exactly.
const char* const cfSyntax =
    "Syntax is\n"
    "\t\"xl cf <col 1><row 1><col 2><row 2><number of formats, 1 to 3>\"\n"
    "\tfollowed by one line a format:\n"
    "\t\t\"value <op> <value> [<op> <value>] [font <settings>] [border <settings>] [background <color>]\"\n"
    "\t\t\"formula [\"<formula>\"] [font <settings>] [border <settings>] [background <color>]\"\n"
    "\twhere <op> is ==, !=, >, >=, < or <=, and a <value> is a number or a cell.\n";
// Follows the refusals of xl graph when a worksheet is in use; the title form of the command,
// tested in GraphTitle, prints its messages without it.
const char* const graphSyntax =
    "Syntax is\n\txl graph <col 1> <row 1>...<column N> <row N> <direction> <start date><end date>\n";
const char* const printerSyntax =
    "Syntax is\n"
    "\t\"xl printer <settings>\"\n"
    "\t\"Valid settings include\n"
    "\t\t[<landscape>|<portrait>], [<area <fc><fr><lc><lr> > | <area off>], [<print>]\n";

// Adds to the sheet fixture a way to run a command that reads further lines of its script, and a
// record of what the command left unread.
struct XlChartTest : XlSheetTest {
    std::string rest;  // the words of the script left unread by the last run

    // Empties the title buffers, which outlive a single test. Otherwise the titles set in
    // GraphsFromRunsOfCells would turn up in charts drawn by later tests.
    void endSettings() override {
        titlebuf.clear();
        subtitlebuf.clear();
        vaxtitlebuf.clear();
    }
    // Runs the first line of the script as an xl line; the lines after it
    // are there for the command to read (xl cf's formats).
    int script(const std::string& text) {
        ScriptText s(text);
        CmdSource src{s.fp};
        const CmdEntry e{"xl", Match::Exact, 0, xlCommand};
        // xlCommand is called directly and not through a command loop, so lines it does not read
        // stay in the file and can be collected below.
        const int r = xlCommand(&src, e);
        rest.clear();
        char buf[LINEBUF_SIZE];
        // Collects the unread tokens, each word followed by a blank and each line end written as a
        // bar, so a remaining line "after" becomes "after |". Reading stops at the end of the file
        // or at a token the reader gives up on.
        for (int k; (k = gettoken(buf, s.fp, 0, 78)) != TK_EOF && k != TK_ABORT;)
            rest += k == TK_EOL ? std::string("|") : std::string(buf) + " ";
        // src and s share one file pointer. It is cleared in src before the two go out of scope.
        src.fp = nullptr;
        return r;
    }
    // Returns the calls made since the last use and empties the trace, so each expectation starts
    // from nothing.
    Lines trace() {
        Lines t = fake->trace;
        fake->trace.clear();
        return t;
    }
};

// The look of a format as it reaches the spreadsheet: colour only when set,
// then underline, bold and italic always.
Lines look(const std::string& range, int i, const char* colour, int underline, int bold, int italic) {
    // The start common to the font calls; i is the position of the format, counted from 1.
    const std::string at = "setConditionFont " + range + " " + std::to_string(i) + " ";
    Lines l;
    // A null colour stands for a font without one, and then no colour call is expected at all.
    if (colour) l.push_back(at + "color " + colour);
    l.push_back(at + "underline " + std::to_string(underline));
    l.push_back(at + "bold " + std::to_string(bold));
    l.push_back(at + "italic " + std::to_string(italic));
    return l;
}
// std::vector has no operator+, so this lets an expected trace be put together from literal calls
// and look(). The left side is taken by value and extended, which leaves the caller's list as it
// was.
Lines operator+(Lines a, const Lines& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

// Two formats read from the lines after the command: a comparison with its
// font and fill, and a pair of operators folded into a between condition.
TEST_F(XlChartTest, ConditionalFormatsFromTheirLines) {
    // Operator > is code 5, red is 255 and yellow is 255 + 255*256 = 65535. The pair >= 1 and <=
    // 10 becomes code 1 with both values, and as that line has no background it gets no fill call.
    ASSERT_EQ(script("cf B 2 B 20 2\n"
                     "value > 100 font bold red background yellow\n"
                     "value >= 1 <= 10 font italic\n"
                     "after\n"),
              0);
    EXPECT_EQ(out(), "");
    EXPECT_EQ(trace(), (Lines{"deleteConditions B2:B20", "addCondition B2:B20 1 5 [100] []"} +
                        look("B2:B20", 1, "255", -4142, 1, 0) +
                        Lines{"setConditionBackground B2:B20 1 65535", "addCondition B2:B20 1 1 [1] [10]"} +
                        look("B2:B20", 2, nullptr, -4142, 0, 1)));
    // The count of 2 decides how many lines belong to the command, so the third stays unread for
    // whoever reads the script next.
    EXPECT_EQ(rest, "after |");

    // Operator pairs: the Windows names of the spreadsheet's operators are
    // 1 between, 2 not between, 3 equal, 4 not equal, 5 greater, 6 less,
    // 7 greater or equal, 8 less or equal.
    struct Case {
        const char* line;
        // The condition type, the operator code and then the two values in brackets: "1 2 [1]
        // [10]" is a value condition, not between 1 and 10.
        const char* added;
    } cases[] = {
        {"value < 1 > 10", "1 2 [1] [10]"},
        {"value <= 1 >= 10", "1 2 [1] [10]"},
        {"value > 1 < 10", "1 1 [1] [10]"},
        {"value < 1 < 10", "1 6 [1] [10]"},
        {"value != 0", "1 4 [0] []"},
        {"value > -5", "1 5 [-5] []"},
        {"value == B2 font bold", "1 3 [=$B$2] []"},
        {"value == aa 10", "1 3 [=$AA$10] []"},
        {"value >= C7 <= D9", "1 1 [=$C$7] [=$D$9]"},
        {"value > \"abc\"", "1 5 [\"abc\"] []"},
        {"formula \"=MOD(A1,2)=0\" font italic", "2 0 [=MOD(A1,2)=0] []"},
        {"formula background red", "2 0 [] []"},
    };
    // Opposite operators fold into one code: < 1 with > 10 gives 2, and > 1 with < 10 gives 1. Two
    // in the same direction do not fold, so < 1 < 10 keeps code 6 with both values passed on.
    // Cells become absolute references, quoted text keeps its quotes as a value, and a formula
    // loses them.
    for (const Case& c : cases) {
        ASSERT_EQ(script(std::string("cf A 1 A 5 1\n") + c.line + "\n"), 0) << c.line << out();
        const Lines t = trace();
        // Stops before t[1] is read from a trace that is too short. t[0] is the deletion of the
        // old conditions.
        ASSERT_GE(t.size(), 2u) << c.line;
        EXPECT_EQ(t[1], std::string("addCondition A1:A5 ") + c.added) << c.line;
    }
}

// The font, border and background sections of a format line.
TEST_F(XlChartTest, ConditionalFormatSections) {
    // The font name, the sizes and the whole border section are read without complaint but lead to
    // no call. The red belongs to the border, so the font colour stays RGB(1,2,3), and "=" gives
    // the double underline -4119.
    ASSERT_EQ(script("cf A 1 A 5 1\nvalue > 1 font Arial 14 size 9 point 8 size14 pitch12 = RGB(1,2,3) border thick red "
                     "background RGB(0,0,255)\n"),
              0);
    EXPECT_EQ(out(), "");
    // RGB(1,2,3) is 1 + 2*256 + 3*65536; the fill is blue's 255 * 65536.
    EXPECT_EQ(trace(), (Lines{"deleteConditions A1:A5", "addCondition A1:A5 1 5 [1] []"} +
                        look("A1:A5", 1, "197121", -4119, 0, 0) + Lines{"setConditionBackground A1:A5 1 16711680"}));
    // Case does not matter, as "UNDERLINEdouble" shows. Only the exact word "no" removes the
    // underline; "nothing" gives 2, the same as a plain "underline".
    struct Case {
        const char* words;
        int underline;
    } marks[] = {{"underline", 2}, {"UNDERLINEdouble", -4119}, {"_", 4}, {"~", 5}, {"no", -4142}, {"nothing", 2}};
    for (const Case& c : marks) {
        ASSERT_EQ(script(std::string("cf A 1 A 5 1\nvalue > 1 font ") + c.words + "\n"), 0) << c.words;
        // These fonts have no colour, so the underline call comes third, right after the deletion
        // and the condition. at() throws if the trace is shorter, where [] would be undefined.
        EXPECT_EQ(trace().at(2), "setConditionFont A1:A5 1 underline " + std::to_string(c.underline)) << c.words;
    }
    // A fill word that is no colour is no fill colour: 0.
    ASSERT_EQ(script("cf A 1 A 5 1\nvalue > 1 background plain\n"), 0);
    EXPECT_EQ(trace().back(), "setConditionBackground A1:A5 1 0");
}

// Each refusal, with its message and the syntax reminder; the lines of the
// formats not read yet are left to the command loop.
TEST_F(XlChartTest, ConditionalFormatRefusals) {
    // The opening shared by the two longer messages below, which differ only in their second line.
    const std::string range = "\nError:  in \"xl cf <col 1><row 1><col 2><row 2> <number of formats>\"";
    const std::string condition = range + "\n              \"  value\" command, a valid condition must follow.\n";
    const std::string formatType = range + "\n              \"  value ...,\" command, a valid format type must follow.\n";
    // Points into formatType, which therefore has to stay unchanged and alive for as long as the
    // cases are used.
    const char* sections = formatType.c_str();
    struct Case {
        const char* text;
        // Null stands for the message about a valid condition, which several of the cases share.
        const char* said;
        // A leading bar means that the end of the refused line was not read yet. A missing row in
        // "cf B 2 B" is noticed only by reading that line end, so its rest begins directly with
        // "value"; a count of 4 is refused before the line end, which leaves "|value".
        const char* rest;
    } cases[] = {
        {"cf\n", "\nError:  invalid column.\n\nError:  in \"xl cf\" command, next arguments must be "
                 "\"<first column><first row>\".\n", ""},
        {"cf B 2 B\nvalue > 1\n",
         "\nError:  invalid row.\n\nError:  in \"xl cf <first column><first row>\" command, next arguments must be "
         "\"<second column><second row>\".\n", "value > 1 |"},
        {"cf B 2 B 20 4\nvalue > 1\n",
         "\nError:  in \"xl cf <col 1><row 1><col 2><row 2>\" command, \nnext argument must be a valid number of formats, "
         "between 1 and 3.\n", "|value > 1 |"},
        {"cf B 2 B 20 0\n",
         "\nError:  in \"xl cf <col 1><row 1><col 2><row 2>\" command, \nnext argument must be a valid number of formats, "
         "between 1 and 3.\n", "|"},
        {"cf B 2 B 20 1 more\nvalue > 1\n",
         "\nError:  in \"xl cf <col 1><row 1><col 2><row 2> <number of formats>\" command, \nthere are extra words where "
         "a new line should begin.\n", "|value > 1 |"},
        {"cf B 2 B 20 2\nwhat > 1\nvalue > 2\n",
         "\nError:  in \"xl cf <col 1><row 1><col 2><row 2> <number of formats>\" command, \nthe next line must begin "
         "with \"value\" or \"formula\".\n", "> 1 |value > 2 |"},
        {"cf B 2 B 20 2\nvalue 5\nvalue > 2\n", nullptr, "|value > 2 |"},
        {"cf B 2 B 20 2\nvalue > 5 bold\nvalue > 2\n", nullptr, "|value > 2 |"},
        {"cf B 2 B 20 2\nvalue > 5 colour red\nvalue > 2\n", nullptr, "red |value > 2 |"},
        {"cf B 2 B 20 2\nformula colour red\nvalue > 2\n", sections, "red |value > 2 |"},
        {"cf B 2 B 20 2\nvalue > 5 7 font bold\nvalue > 2\n", sections, "font bold |value > 2 |"},
        {"cf B 2 B 20 2\nvalue > 5 font wobble bold\nvalue > 2\n",
         "\nError:  in \"xl cf\" command, \nthe font syntax is incorrect.\n", "bold |value > 2 |"},
        {"cf B 2 B 20 1\nvalue > 5 font size1\n", "\nError:  in \"xl cf\" command, \nthe font size syntax is incorrect.\n",
         "|"},
        {"cf B 2 B 20 1\nvalue > 5 font size 0\n",
         "\nError:  in \"xl cf\" command, \nthe font size syntax is incorrect.\n", "|"},
        {"cf B 2 B 20 1\nvalue > 5 font RGB(1,2)\n",
         "\nError:  in \"xl cf <col 1><row 1><col 2><row 2>\" command, \nthe RGB color syntax is incorrect (e.g. "
         "\"RGB(<int1>,<int2>,<int3>)\").\n", "|"},
        {"cf B 2 B 20 1\nvalue > 5 background RGB(300,0,0)\n",
         "\nError:  in \"xl cf <col 1><row 1><col 2><row 2>\" command, \nthe RGB color syntax is incorrect (e.g. "
         "\"RGB(<int1>,<int2>,<int3>)\").\n", ", 0 , 0 ) |"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(script(c.text), -1) << c.text;
        const std::string said = c.said ? c.said : condition.c_str();
        EXPECT_EQ(out(), said + cfSyntax) << c.text;
        EXPECT_EQ(rest, c.rest) << c.text;
        // A refused command makes no call, not even the deletion, so the conditions already on the
        // range survive it.
        EXPECT_TRUE(trace().empty()) << c.text;
    }
    // A single = is no operator: the spreadsheet layer refuses it, silently.
    EXPECT_EQ(script("cf B 2 B 20 1\nvalue = 5\n"), -1);
    // Only the reminder appears: the command accepted the line as well formed, and the layer below
    // returned -1 without a message of its own.
    EXPECT_EQ(out(), cfSyntax);
    // With no worksheet open the layer refuses too.
    theExcel.CloseWorksheet();
    EXPECT_EQ(script("cf B 2 B 20 1\nvalue > 5\n"), -1);
    EXPECT_EQ(out(), cfSyntax);
}

// cf, and any word that begins with condform, reach the conditional formats.
TEST_F(XlChartTest, WordsOfConditionalFormats) {
    // The count of 4 is wrong on purpose. The refusal it brings is particular to conditional
    // formats, so it shows which command each word reached without needing a valid format line.
    for (const char* w : {"cf", "condform", "condformatting"}) {
        EXPECT_EQ(xl(std::string(w) + " B 2 B 20 4"), -1) << w;
        EXPECT_EQ(out(), "\nError:  in \"xl cf <col 1><row 1><col 2><row 2>\" command, \nnext argument must be a valid "
                         "number of formats, between 1 and 3.\n" +
                             std::string(cfSyntax))
            << w;
    }
}

// The word after "value == " that is no cell: the reader of cells refuses it.
TEST_F(XlChartTest, ConditionCellMustBeACell) {
    // "x" could be a column, so the reader goes on to the row and it is "y" that fails. The
    // message is therefore about the row, and it names the first cell of the command although the
    // fault lies in the condition.
    EXPECT_EQ(script("cf B 2 B 20 1\nvalue == x y\n"), -1);
    EXPECT_EQ(out(), "\nError:  invalid row.\n\nError:  in \"xl cf\" command, next arguments must be "
                     "\"<first column><first row>\".\n" + std::string(cfSyntax));
}

// Charts from runs of cells over the print dates, by columns or rows, with
// the graph titles of the command language.
TEST_F(XlChartTest, GraphsFromRunsOfCells) {
    // The titles come from the command language and not from the xl line. Title and subtitle are
    // joined by a newline, the category title stays empty, "bn" goes to the value axis, and the
    // subtitle is passed once more by itself.
    titlebuf = "GDP";
    subtitlebuf = "real";
    vaxtitlebuf = "bn";
    // 1990 to 2000 is 11 periods: each series is its first cell and 11 more.
    ASSERT_EQ(xl("graph B 1 D 1 down 1990 2000 LineMarkers"), 0);
    EXPECT_EQ(out(), "");
    const Lines t = trace();
    ASSERT_EQ(t.size(), 1u);
    // The chart's name is looked up through the last sheet drawn, so the test does not depend on
    // how charts are numbered.
    const std::string chart = fake->sheetsById.at(fake->chartsDrawn.back()).name;
    EXPECT_EQ(t[0], "drawChart " + chart + " B1:B12 D1:D12 65 columns [GDP\nreal||bn|real]");
    // The worksheet must still be the open sheet after drawing. With a chart sheet open, the next
    // xl graph would be read as a title command.
    EXPECT_TRUE(theExcel.worksheetOpen());
    EXPECT_EQ(theExcel.openSheetKind(), 1);

    titlebuf.clear();
    subtitlebuf.clear();
    vaxtitlebuf.clear();
    // The same 11 periods to the right: B is column 2, and 2 + 11 = 13 is M. With the buffers
    // emptied, all four titles are empty as well.
    ASSERT_EQ(xl("graph B 1 right 1990 2000 Line"), 0);
    EXPECT_NE(trace().at(0).find(" B1:M1 4 rows [|||]"), std::string::npos);
    // One date is a range of one period; the type's name in any case (a
    // name that begins with a digit is no word: it is given in quotes).
    ASSERT_EQ(xl("graph C 3 right 1995 line"), 0);
    // 1995 to 1996 is two periods, so each series has three cells: C3 runs to E3 and E3 to G3.
    // Several starting cells share one direction and one range of dates.
    ASSERT_EQ(xl("graph C 3 \"E\" 3 right 1995 1996 \"3dcolumn\""), 0);
    const Lines two = trace();
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NE(two[0].find(" C3:D3 4 rows [|||]"), std::string::npos) << two[0];
    EXPECT_NE(two[1].find(" C3:E3 E3:G3 -4100 rows [|||]"), std::string::npos) << two[1];

    // Without dates the print dates serve.
    tdates[0] = 1991;
    tdates[1] = 1993;
    // 1991 to 1993 is three periods, so A2 runs to A5.
    ASSERT_EQ(xl("graph A 2 down Area"), 0);
    EXPECT_NE(trace().at(0).find(" A2:A5 1 columns"), std::string::npos);
    // Puts the print dates back to none, as they would otherwise serve the later commands that
    // give no dates.
    tdates[0] = tdates[1] = 0;

    // Kinds Calc cannot draw are drawn as the nearest kind, with a warning.
    struct Case {
        const char* typed;
        // The warning uses the spelling of the type table and not the one typed, so "BAROFPIE" is
        // reported as BarOfPie.
        const char* type;
        const char* as;
    } kinds[] = {{"Surface", "Surface", "3DArea"},
                 {"surfacewireframe", "SurfaceWireframe", "3DLine"},
                 {"SurfaceTopView", "SurfaceTopView", "Area"},
                 {"SurfaceTopViewWireframe", "SurfaceTopViewWireframe", "Line"},
                 {"PieOfPie", "PieOfPie", "Pie"},
                 {"BAROFPIE", "BarOfPie", "Pie"}};
    for (const Case& k : kinds) {
        ASSERT_EQ(xl(std::string("graph B 1 down 1990 1991 ") + k.typed), 0) << k.typed;
        EXPECT_EQ(out(), std::string("Warning:  chart type ") + k.type + " is drawn as " + k.as + ".\n") << k.typed;
    }
    // The charts of the loop are dropped untested; only their warnings were of interest.
    trace();
    // Shows the other side of the rule: this kind is drawn as it is and must not warn.
    ASSERT_EQ(xl("graph B 1 down 1990 1991 PieExploded"), 0);
    EXPECT_EQ(out(), "");
}

// Thirty series starting in B1 to B30 are the most allowed. Two periods give three cells each, so
// neighbours overlap, B1:B3 and B2:B4, and that is accepted.
TEST_F(XlChartTest, GraphSeriesLimit) {
    std::string thirty;
    for (int i = 1; i <= 30; ++i) thirty += "B " + std::to_string(i) + " ";
    ASSERT_EQ(xl("graph " + thirty + "down 1990 1991 Line"), 0);
    const std::string t = trace().at(0);
    EXPECT_NE(t.find(" B1:B3 B2:B4 "), std::string::npos);
    EXPECT_NE(t.find(" B30:B32 4 columns"), std::string::npos);
    // One series more than the limit refuses the whole command; the first thirty are not drawn
    // without it.
    EXPECT_EQ(xl("graph " + thirty + "C 1 down 1990 1991 Line"), -1);
    EXPECT_EQ(out(), "\nError:  in \"xl graph <col 1> <row 1>...<column N> <row N> <direction>\"\n"
                     "too many series have been entered.  The limit is 30 series.\n" +
                         std::string(graphSyntax));
    EXPECT_TRUE(trace().empty());
}

TEST_F(XlChartTest, GraphRefusals) {
    const std::string dates = "\nError:  in \"xl graph <col 1> <row 1>...<column N> <row N> <direction> <start "
                              "date><end date>\"\nvalid dates must be presented.\n";
    // The message is a std::string here because one of the cases uses the text built above. An
    // empty one means that only the syntax reminder is printed, as for "graph" alone.
    struct Case {
        const char* line;
        std::string said;
    } cases[] = {
        {"graph", ""},
        {"graph ,", "\nError:  in \"xl graph\" command, the next argument must be \"column\".\n"},
        {"graph B x", "\nError:  in \"xl graph <column>\" command, the next argument must be \"row\".\n"},
        {"graph B 1 C", "\nError:  in \"xl graph <column>\" command, the next argument must be \"row\".\n"},
        {"graph B 1 1990", "\nError:  in \"xl graph <col 1><row 1>...<col N><row N>\" command, the next argument must "
                           "\nindicate the direction of the data (\"right\" or \"down\").\n"},
        {"graph B 1 down 2000 1990 Line", dates},
        {"graph B 1 up 1990 2000 Line", "Error:  In xl graph, direction must be \"right\" or \"down\".\n"},
        {"graph B 1 left 1990 2000 Line", "Error:  In xl graph, direction must be \"right\" or \"down\".\n"},
        {"graph B 1 down 1990 2000", "\nError:  in \"xl graph <col 1> <row 1>...<column N> <row N> <direction> "
                                     "<start date><end date>\" command, \nthe next argument must be a valid graph "
                                     "setting (i.e. \"line\").\n"},
        {"graph B 1 down 1990 2000 Lines", "\nError:  in xl graph, the graph type is not valid.\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xl(c.line), -1) << c.line;
        EXPECT_EQ(out(), c.said + graphSyntax) << c.line;
    }
    // One check after the loop covers all the cases, as the trace was not emptied in between.
    EXPECT_TRUE(trace().empty());
    // The spreadsheet's refusal.
    theExcel.CloseWorksheet();
    EXPECT_EQ(xl("graph B 1 down 1990 2000 Line"), -1);
    // The layer below prints its own message here, and the command adds only the reminder.
    EXPECT_EQ(out(), "Error:  in 'setGraph,' worksheet is not open.\n" + std::string(graphSyntax));
}

// With a chart sheet open, xl graph sets or reads its title.
TEST_F(XlChartTest, GraphTitle) {
    ASSERT_EQ(theExcel.CreateNew("Chart", "ch", "", "after"), 0);
    trace();
    // A new chart has no title, so reading it fails, and both the layer and the command report it.
    EXPECT_EQ(xl("graph title"), -1);
    EXPECT_EQ(out(), "Error:  in Excel::setGraphTitle().\n\nError:  in \"xl graph title\" command, a valid chart must "
                     "be active.\n");
    trace();
    // Words in the font section may come in any order. Red becomes 255, and no name or size is
    // given, so none is written.
    ASSERT_EQ(xl("graph title \"GDP\" font bold red"), 0);
    EXPECT_EQ(out(), "");
    EXPECT_EQ(trace(), (Lines{"setChartTitle GDP", "setChartTitleFont color 255", "setChartTitleFont underline -4142",
                              "setChartTitleFont bold 1", "setChartTitleFont italic 0"}));
    // Each command starts from a fresh font: the bold and the red of the command before are gone,
    // with bold put back to 0 and no colour call.
    ASSERT_EQ(xl("graph title \"Real GDP\" font italic = Arial size 14"), 0);
    EXPECT_EQ(trace(), (Lines{"setChartTitle Real GDP", "setChartTitleFont underline -4119",
                              "setChartTitleFont bold 0", "setChartTitleFont italic 1", "setChartTitleFont name Arial",
                              "setChartTitleFont size 14"}));
    ASSERT_EQ(xl("graph title"), 0);
    // A title that is read is not printed but left as the last string, where the script can pick
    // it up.
    EXPECT_EQ(theExcel.getLastString(), "Real GDP");
    // A series line is refused while a chart sheet is open, as only the title form is valid then.
    // A bare number after font is taken as a size, which is why "font 0" gets the message about
    // the size.
    struct Case {
        const char* line;
        const char* said;
    } cases[] = {
        {"graph B 1 down 1990 2000 Line", "\nError:  in \"xl graph\" command, the next argument must be valid.\n"},
        {"graph title ,", "\nError:  in \"xl graph title\" command, the next argument must be valid.\n"},
        {"graph title X font heavy", "\nError:  in \"xl gr title\" command, \nthe font syntax is incorrect.\n"},
        {"graph title X font 0", "\nError:  in \"xl gr title\" command, \nthe font size syntax is incorrect.\n"},
        {"graph title X font rgb(1,2,3", "\nError:  in \"xl gr title\" command, \nthe RGB color syntax is incorrect "
                                         "(e.g. \"RGB(<int1>,<int2>,<int3>)\").\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xl(c.line), -1) << c.line;
        EXPECT_EQ(out(), c.said) << c.line;
    }
    // A refused title.
    fake->failOn = "setChartTitle";
    EXPECT_EQ(xl("graph title X"), -1);
    EXPECT_EQ(out(), "Error:  in Excel::setGraphTitle().\n\nError:  in \"xl graph title\" command, the next argument "
                     "must be valid.\n");
    fake->failOn.clear();
    // The words after xl chart are accepted without being checked, and nothing is printed.
    EXPECT_EQ(xl("chart whatever follows"), 0);
    EXPECT_EQ(out(), "");
}

TEST_F(XlChartTest, Printer) {
    // Settings are carried out in the order in which they are read, but printing is held back
    // until the whole line has been accepted.
    ASSERT_EQ(xl("printer landscape area A 1 H 40 print"), 0);
    EXPECT_EQ(out(), "");
    EXPECT_EQ(trace(), (Lines{"setLandscape on", "setPrintArea A1:H40", "printSheet Sheet1"}));
    ASSERT_EQ(xl("printer area off portrait"), 0);
    ASSERT_EQ(xl("printer area \"clear\""), 0);
    ASSERT_EQ(xl("printer"), 0);
    // Holds the calls of all three commands above: "off" and a quoted "clear" both remove the
    // print area, and a bare "printer" succeeds without a call.
    EXPECT_EQ(trace(), (Lines{"setPrintArea none", "setLandscape off", "setPrintArea none"}));
    EXPECT_EQ(out(), "");

    const std::string next = "\nError:  in \"xl printer\" command, the next argument must be valid.\n";
    struct Case {
        const char* line;
        std::string said;
        // The calls made before the refusal. Settings already read are not taken back, so
        // "portrait size" has set the orientation by the time "size" is refused.
        Lines done;
    } cases[] = {
        {"printer portrait size", next, {"setLandscape off"}},
        {"printer Print", next, {}},
        {"printer 5", "\nError:  in \"xl printer\" command,\tthe next argument must be valid.\n", {}},
        {"printer area", "\nError:  invalid column.\n\nError:  in \"xl printer area\" command, next arguments must be "
                         "\"<first column><first row>\".\n", {}},
        {"printer area A 1 H", "\nError:  invalid row.\n\nError:  in \"xl printer area <first column><first row>\" "
                               "command, next arguments must be \"<second column><second row>\".\n", {}},
        // Printing waits for the end of the line, which a failure never reaches.
        {"printer print landscape area A", "\nError:  invalid row.\n\nError:  in \"xl printer area\" command, next "
                                           "arguments must be \"<first column><first row>\".\n", {"setLandscape on"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xl(c.line), -1) << c.line;
        EXPECT_EQ(out(), c.said + printerSyntax) << c.line;
        EXPECT_EQ(trace(), c.done) << c.line;
    }
    // The spreadsheet's refusals.
    fake->failOn = "printSheet";
    // The layer's message comes first, then the command's own line naming the setting that failed,
    // then the reminder.
    EXPECT_EQ(xl("printer print"), -1);
    EXPECT_EQ(out(), "Error:  in Excel::PrintSheet().\n\nError:  in \"xl printer print\" command.\n" +
                         std::string(printerSyntax));
    fake->failOn = "setPrintArea";
    EXPECT_EQ(xl("printer area off"), -1);
    EXPECT_EQ(out(), "Error:  in Excel::setWorksheetPrintArea().\n\nError:  in \"xl printer area off\" command.\n" +
                         std::string(printerSyntax));
    // Makes the same call as "area off" above but is reported differently, since the command
    // cannot tell a refused call from an area that is wrong.
    EXPECT_EQ(xl("printer area A 1 B 2"), -1);
    EXPECT_EQ(out(), "Error:  in Excel::setWorksheetPrintArea().\n\nError:  in \"xl printer area<col 1><row 1><col "
                     "2><row 2>\" command, \nthe syntax or area is invalid.\n" +
                         std::string(printerSyntax));
    fake->failOn = "setLandscape";
    EXPECT_EQ(xl("printer landscape"), -1);
    EXPECT_EQ(out(), "Error:  in Excel::setWorksheetOrientation().\n\nError:  in \"xl printer <orientation>\" command, "
                     "\nthe valid options are \"portrait\" and \"landscape\".\n" +
                         std::string(printerSyntax));
    // Later calls on the fake, those made when the fixture ends included, are no longer made to
    // fail.
    fake->failOn.clear();
}
