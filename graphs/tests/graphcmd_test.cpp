// The graph commands run on command texts over a small annual workspace from
// 1990: what they draw (the texts of the current graph), the series and
// settings they leave, their messages, the pause on the graph and zip.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "lang/alloc.h"
#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "graphs/graphcmd.h"
#include "graphs/graphstate.h"
#include "graphs/wmf.h"
#include "graphs/zipcmd.h"
#include "platform/fpu.h"
#include "platform/paths.h"
#include "regression/regress.h"
#include "series/getseries.h"
#include "series/kbank.h"
#include "series/missing.h"
#include "series/tests/serieskit.h"
#include "series/workspace.h"

namespace {

// Collects the text primitives in the order they were drawn; lines and other primitives are
// skipped, so tests compare labels and legends without their positions.
std::vector<std::string> textsof(const Picture& pic) {
    std::vector<std::string> t;
    for (const Prim& p : pic.prims())
        if (p.op == Op::Text) t.emplace_back(pic.text(p));
    return t;
}

// Compares whole strings, so looking for "10" is not satisfied by a label "10.00".
bool has(const std::vector<std::string>& v, const std::string& s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// Builds a legend as the graph draws it: a blank in front, then blanks up to 18 characters. "a"
// becomes a blank, the a and 16 more blanks; a name of more than 17 characters would be cut.
std::string pad18(const std::string& s) {
    std::string r = " " + s;
    r.resize(18, ' ');
    return r;
}

// The tests call the command functions directly, so no command is looked up by this entry's name.
const CmdEntry kEntry{"x", Match::Exact, 0, nullptr};

// A workspace of 40 annual observations from 1990 holding a = 1 and b = 10,
// zip off, the graph state at its start, a capturing host and a scratch folder.
struct GraphCmd : ::testing::Test {
    TempFolder folder;
    Captured out;
    Workspace ws{1990, 1, 40};
    // Both are MAXOBS long, not 40, because store hands the bank a bare pointer without a length.
    std::vector<float> ones = std::vector<float>(MAXOBS, 1.0f), tens = std::vector<float>(MAXOBS, 10.0f);

    GraphCmd() {
        // These settings are globals that outlive a test, so each test starts by setting them
        // again, whatever the one before it left.
        initgraphstate();
        graphname.clear();
        graphnumber = 0;
        zipflag = 'n';
        autoprint = 'n';
        bpredflag = 0;
        listmode = 'n';
        gdates[0] = 1990, gdates[1] = 2000, gdates[2] = 2010;
        // The regression limits lie inside the graph dates, 1995 to 2005 against 1990 to 2010, so
        // the labels show which of the two ranges a graph used.
        rdates[0] = 1995, rdates[1] = 2000, rdates[2] = 2005;
        setfdate(0, -1);
        setfdate(1, -1);
        store("a", ones, 1);
        store("b", tens, 1);
    }
    // Runs after a failed assertion too, so a test that swaps in its own allocator or printer
    // cannot pass it on to the next test.
    ~GraphCmd() override {
        curgraph.reset();
        graphvector = fvector;
        setgraphprinter(nullptr);
        zipflag = 'n';
    }
    // The frequency is set on the workspace before the series is added, and it stays set after the
    // call. A failed assertion here leaves only this helper; the calling test goes on.
    void store(const char* name, const std::vector<float>& v, int freq) {
        wssetfreq(freq);
        ASSERT_GE(wsbank->addser(name, v.data(), 'y', -1), 0);
    }
    // Asks only whether the name is found: with null pointers no values come back, and 0 means the
    // series is there.
    bool exists(const char* name) { return getseries(name, nullptr, nullptr, nullptr, 0) == 0; }
    // Runs one graph command as a script line (the source is a file).
    int graph(const std::string& args, char m = 'n', char l = 'n', char s = 'n') {
        // The line end closes the command as it would in a script file.
        Expr e(args + "\n");
        return graphcmd(&e.src, m, l, s);
    }
    // Gives an empty list when there is no current graph, so a check with has() fails plainly
    // instead of following a null pointer.
    std::vector<std::string> drawn() { return curgraph ? textsof(*curgraph) : std::vector<std::string>{}; }
};

TEST_F(GraphCmd, TwoNamesDrawValueAndDateLabelsAndLegendsAndSaveAsWmf) {
    ASSERT_EQ(graph("a b 1990 2010"), 0);
    ASSERT_TRUE(curgraph);
    EXPECT_EQ(graphnumber, 1);
    EXPECT_EQ(out.h.graphsShown(), 1);
    EXPECT_EQ(out.h.graphCaption(), "Untitled Graph");
    // The series are constant at 1 and 10, so the value axis is labelled at 10, at 1 and halfway,
    // (1 + 10) / 2 = 5.50. The dates 1990 to 2010 are labelled every five years.
    const std::vector<std::string> want = {"10.00", " 5.50", " 1.00", "1990",    "1995",
                                           "2000",  "2005",  "2010",  pad18("a"), pad18("b")};
    for (const std::string& t : want) EXPECT_TRUE(has(drawn(), t)) << t;

    // The name has no extension, so gsave adds .WMF in capitals; the file read back must hold the
    // same texts as the graph on the screen.
    Expr e("two\n");
    gsavecmd(&e.src, kEntry);
    auto back = readwmf("two.WMF");
    ASSERT_TRUE(back);
    const auto saved = textsof(*back);
    for (const std::string& t : want) EXPECT_TRUE(has(saved, t)) << t;
    EXPECT_EQ(out.text().find("Error"), std::string::npos) << out.text();
}

TEST_F(GraphCmd, TitleBecomesTheCaption) {
    titlebuf = "GDP";
    EXPECT_EQ(graph("a"), 0);
    // The title is a global that the fixture does not reset, so it is cleared before the check.
    titlebuf.clear();
    EXPECT_EQ(out.h.graphCaption(), "GDP");
}

// The legend is the expression without its parentheses, and the value is 1 + 10 = 11. The count of
// series is compared as well, since a temporary under some other name would escape the check for
// boo_temp.
TEST_F(GraphCmd, ExpressionIsGraphedUnderItsTextAndLeavesNoSeries) {
    const int before = wsbank->count();
    ASSERT_EQ(graph("(a+b)"), 0) << out.text();
    EXPECT_TRUE(has(drawn(), pad18("a+b")));
    EXPECT_TRUE(has(drawn(), "11.00"));
    EXPECT_FALSE(exists("boo_temp"));
    EXPECT_EQ(wsbank->count(), before);
    EXPECT_EQ(fpstatus() & FPE_REPORTED, 0u);
}

// With boo_temp already taken, the temporary needs another name. The old values are checked at
// both ends of the workspace, observations 0 and 39, so a partial overwrite would show too.
TEST_F(GraphCmd, ExistingBooTempIsLeftAsItWas) {
    store("boo_temp", std::vector<float>(MAXOBS, 7.0f), 1);
    const int before = wsbank->count();
    ASSERT_EQ(graph("(a*3) b"), 0) << out.text();
    std::vector<float> v(MAXOBS);
    ASSERT_EQ(getseries("boo_temp", v.data(), nullptr, nullptr, 0), 0);
    EXPECT_EQ(v[0], 7.0f);
    EXPECT_EQ(v[39], 7.0f);
    EXPECT_EQ(wsbank->count(), before);  // the random-named temporary is gone too
    EXPECT_TRUE(has(drawn(), pad18("a*3")));
}

// The expression is computed for 1995 to 1999 only but drawn from 1990 to 2010, so the graph shows
// what the years outside the range were filled with.
TEST_F(GraphCmd, ExpressionKeepsTheFdatesRangeAndFillsOutsideIt) {
    setfdate(0, 1995);
    setfdate(1, 1999);
    missmode = 'n';
    ASSERT_EQ(graph("(a+b) 1990 2010"), 0) << out.text();
    // Filled with 0 outside 1995..1999: the value axis reaches down to 0.
    EXPECT_TRUE(has(drawn(), "  0.0"));
    EXPECT_TRUE(has(drawn(), " 11.0"));
    EXPECT_EQ(fdates[0], 1995.0f);
    EXPECT_EQ(fdates[1], 1999.0f);
    // The fixture's constructor does not set missmode, so the test sets it again itself.
    missmode = 'y';
}

TEST_F(GraphCmd, ExpressionFailuresRestoreFdatesAndLeaveNoSeries) {
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"(a+", "Error:  in temporary series in graph routine.\n"},
        {"(a+b,", "\nError:  invalid expression in graph command.\n"},
    };
    for (const Case& c : cases) {
        out.clear();
        // Each case gets its fdates afresh, so a range changed by the first failure cannot hide
        // behind the second. One expression lacks its closing parenthesis at the line end, the
        // other has a comma in its place.
        setfdate(0, 1992);
        setfdate(1, 2001);
        EXPECT_EQ(graph(c.args), -1) << c.args;
        EXPECT_NE(out.text().find(c.message), std::string::npos) << c.args << ": " << out.text();
        EXPECT_EQ(fdates[0], 1992.0f);
        EXPECT_EQ(fdates[1], 2001.0f);
        EXPECT_FALSE(exists("boo_temp"));
        EXPECT_FALSE(curgraph);
    }
}

TEST_F(GraphCmd, QuarterlyFdatesRefuseAnAnnualExpression) {
    // The digit after the point is the quarter: 1995.1 is the first quarter of 1995 and 1999.4 the
    // fourth of 1999. The expression is annual, so the range cannot be applied to it.
    setfdate(0, 1995.1f);
    setfdate(1, 1999.4f);
    EXPECT_EQ(graph("(a+b)"), -1);
    EXPECT_NE(out.text().find("fdates inconsistent with the frequency of the series.\n"), std::string::npos);
    EXPECT_NEAR(fdates[0], 1995.1f, 1e-6);
    EXPECT_FALSE(exists("boo_temp"));
}

// Out of memory for either vector: the allocator's message and -1, nothing written.
TEST_F(GraphCmd, ExpressionWithoutMemoryEndsTheCommand) {
    // The lambda is stored as a plain function pointer and so cannot capture; static variables are
    // how the loop tells it which call is to fail.
    static int calls;
    static int failat;
    graphvector = [](long lo, long hi) -> float* {
        if (++calls == failat) {
            rprintf("\nNot enough space.\n");
            return nullptr;
        }
        return fvector(lo, hi);
    };
    // With 1 the first request fails. With 2 the first succeeds through fvector and the second
    // fails, so the command has to give up while it already holds one vector.
    for (int f : {1, 2}) {
        calls = 0;
        failat = f;
        out.clear();
        EXPECT_EQ(graph("(a+b)"), -1);
        EXPECT_EQ(out.text(), "\nNot enough space.\n");
        EXPECT_FALSE(exists("boo_temp"));
        EXPECT_FALSE(curgraph);
    }
}

TEST_F(GraphCmd, RefusalsDrawNothing) {
    // Six more names besides a and b, so that eight can be asked for, one more than a graph takes.
    for (const char* n : {"c", "d", "e", "f", "g", "h"}) store(n, ones, 1);
    store("nofreq", ones, 0);
    // The 40 years from 1990 end in 2029, so 2030 and 2031 lie past the end and 1980 before the
    // start. Each refusal must also leave the graph counter at 0.
    struct Case {
        const char* args;
        char scatter;
        const char* message;
    } cases[] = {
        {"a b c d e f g h", 'n', "Too many series in the graph command\n"},
        {"a b c", 'y', "\nError:  Cannot have more than two series in scatter plot.\n"},
        {"a xyz", 'n', "xyz"},
        {"a \"b\"", 'n', "Unrecognized element\n"},
        {"a 1980", 'n', "First date is before beginning of workspace bank.\n"},
        {"a 1991 2030", 'n', "Second date too far into the future.\n"},
        {"a 1991 2000 2031", 'n', "Third date too far into the future.\n"},
    };
    for (const Case& c : cases) {
        out.clear();
        EXPECT_EQ(graph(c.args, 'n', 'n', c.scatter), -1) << c.args;
        EXPECT_NE(out.text().find(c.message), std::string::npos) << c.args << ": " << out.text();
        EXPECT_FALSE(curgraph) << c.args;
        EXPECT_EQ(graphnumber, 0);
    }
    EXPECT_EQ(graph("a b c d e f g"), 0);  // seven are allowed
}

TEST_F(GraphCmd, SeriesWithoutFrequencyPrintsTheThreeLines) {
    std::vector<float> v(MAXOBS, 2.0f);
    // Without a number after the star the plain names predic and depvar are used. Only depvar
    // lacks a frequency, and that is enough to refuse the whole graph.
    store("predic", v, 1);
    store("depvar", v, 0);
    EXPECT_EQ(graph("*"), -1);
    EXPECT_EQ(out.text(),
              "Cannot graph a series with no specified frequency.\n"
              "Use freq <series_name> <frequency> to set frequency of a series.\n"
              "or use dfreq <frequency> to set a default frequency.\n");
    EXPECT_FALSE(curgraph);
}

// Commas only separate, so no name is left to draw; the command succeeds without making a graph or
// counting one.
TEST_F(GraphCmd, NothingToGraphIsNoError) {
    EXPECT_EQ(graph(", ,"), 0);
    EXPECT_FALSE(curgraph);
    EXPECT_EQ(graphnumber, 0);
}

TEST_F(GraphCmd, SingleDateSetsFirstAndThirdAndTheScriptGoesOn) {
    Expr e("a 1995\nnext\n");
    ASSERT_EQ(graphcmd(&e.src, 'n', 'n', 'n'), 0);
    // The old second date, 2000, becomes the third, and 1995 becomes the first. The second date
    // keeps its value, so the graph runs from 1995 to 2000.
    EXPECT_EQ(gdates[0], 1995.0f);
    EXPECT_EQ(gdates[1], 2000.0f);
    EXPECT_EQ(gdates[2], 2000.0f);
    // 1995 to 2000 is labelled every second year.
    EXPECT_TRUE(has(drawn(), "1996"));
    EXPECT_TRUE(has(drawn(), "2000"));
    EXPECT_FALSE(has(drawn(), "1990"));
    EXPECT_FALSE(has(drawn(), "2010"));
    char tok[LINEBUF_SIZE];
    int k;
    // Skips the line ends that may still stand before the next command; what matters is that no
    // word of the next line was consumed.
    do k = gettoken(tok, e.src.fp, 0, 78);
    while (k == TK_EOL);
    EXPECT_EQ(k, TK_WORD);
    EXPECT_STREQ(tok, "next");
}

TEST_F(GraphCmd, ObservationRangeLabelsObservationNumbers) {
    // After the colon the numbers are observation numbers, not years, and the axis is labelled
    // with them.
    ASSERT_EQ(graph("a : 10 20"), 0) << out.text();
    EXPECT_TRUE(has(drawn(), "10"));
    EXPECT_TRUE(has(drawn(), "20"));
    EXPECT_FALSE(has(drawn(), "1990"));
    // A range past the series arrays is drawn up to their last observation.
    curgraph.reset();
    // The first graph was dropped just before, so the check on curgraph can only be met by this
    // command.
    EXPECT_EQ(graph("a : 5 100000"), 0) << out.text();
    EXPECT_TRUE(curgraph);
}

TEST_F(GraphCmd, StarGraphsThePredictionOverTheRegressionLimits) {
    store("predic2", std::vector<float>(MAXOBS, 3.0f), 1);
    store("depvar2", std::vector<float>(MAXOBS, 4.0f), 1);
    // The number is appended to the series names, so this reads predic2 and depvar2. With
    // bpredflag at 0 the base prediction is left out.
    ASSERT_EQ(graph("* 2"), 0) << out.text();
    EXPECT_TRUE(has(drawn(), pad18("Predicted")));
    EXPECT_TRUE(has(drawn(), pad18("Actual")));
    EXPECT_FALSE(has(drawn(), pad18("BasePred")));
    // 1995 to 2005, labelled every second year.
    EXPECT_TRUE(has(drawn(), "1996"));
    EXPECT_TRUE(has(drawn(), "2004"));
    EXPECT_FALSE(has(drawn(), "1990"));
    EXPECT_FALSE(has(drawn(), "2006"));
    EXPECT_EQ(gdates[0], 1990.0f);  // the setting is not changed

    // Once the flag is set the base prediction is required: a missing bpred2 fails the command
    // rather than being left out of the graph.
    bpredflag = 1;
    EXPECT_EQ(graph("* 2"), -1);  // no bpred2 yet: the lookup's message
    store("bpred2", std::vector<float>(MAXOBS, 5.0f), 1);
    ASSERT_EQ(graph("* 2"), 0);
    EXPECT_TRUE(has(drawn(), pad18("BasePred")));
}

// The first date moves to the start of its period, the other two to the end. From quarters to
// months, 2, 3 and 4 become (2 - 1) x 3 + 1 = 4, 3 x 3 = 9 and 4 x 3 = 12. From months to
// quarters, 5, 12 and 7 round up to 2, 4 and 3.
TEST(GraphDates, AlignToTheSeriesFrequency) {
    struct Case {
        KDate f, m, l;
        int g;
        int fp, mp, lp;
    } cases[] = {
        {KDate(1991, 1, 0, 1), KDate(1995, 1, 0, 1), KDate(1995, 1, 0, 1), 4, 1, 4, 4},
        {KDate(1991, 1, 0, 1), KDate(1995, 1, 0, 1), KDate(1996, 1, 0, 1), 12, 1, 12, 12},
        {KDate(1991, 2, 0, 4), KDate(1995, 3, 0, 4), KDate(1996, 4, 0, 4), 12, 4, 9, 12},
        {KDate(1991, 5, 0, 12), KDate(1995, 12, 0, 12), KDate(1996, 7, 0, 12), 4, 2, 4, 3},
        {KDate(1991, 3, 0, 4), KDate(1995, 4, 0, 4), KDate(1996, 1, 0, 4), 1, 1, 1, 1},
        {KDate(1991, 1, 0, 4), KDate(1995, 2, 0, 4), KDate(1996, 3, 0, 4), 4, 1, 2, 3},
    };
    for (const Case& c : cases) {
        // The function changes its arguments in place, so it works on copies of the table's dates.
        KDate f = c.f, m = c.m, l = c.l;
        aligngraphdates(f, m, l, c.g);
        EXPECT_EQ(f.period, c.fp);
        EXPECT_EQ(m.period, c.mp);
        EXPECT_EQ(l.period, c.lp);
        EXPECT_EQ(f.frequency, c.g);
        EXPECT_EQ(m.frequency, c.g);
        EXPECT_EQ(l.frequency, c.g);
    }
    // Dates without a frequency take the series' frequency and are not divided by it.
    KDate f, m, l;
    aligngraphdates(f, m, l, 4);
    EXPECT_EQ(f.frequency, 4);
}

TEST_F(GraphCmd, QuarterlySeriesRunsFromFirstToFourthQuarter) {
    // Each quarter holds its index from 1990q1: 1991q1 is 4, 1995q4 is 23,
    // so the value axis runs from 4 to 23 exactly when the dates do.
    std::vector<float> v(MAXOBS);
    for (int t = 0; t < MAXOBS; ++t) v[static_cast<size_t>(t)] = static_cast<float>(t);
    store("q", v, 4);
    ASSERT_EQ(graph("q 1991 1995"), 0) << out.text();
    EXPECT_TRUE(has(drawn(), " 23.0"));
    // The middle label is halfway between the ends, (4 + 23) / 2 = 13.5.
    EXPECT_TRUE(has(drawn(), " 13.5"));
    EXPECT_TRUE(has(drawn(), "  4.0"));
    EXPECT_TRUE(has(drawn(), "1992"));
    EXPECT_TRUE(has(drawn(), "1994"));
}

TEST_F(GraphCmd, GnameSetsTheRootAndTheCounter) {
    // The counter goes up with each graph and the name uses its current value: from 3, two graphs
    // give 5 and so fig5.wmf.
    Expr e("fig 3\n");
    gnamecmd(&e.src, kEntry);
    EXPECT_EQ(graphname, "fig");
    EXPECT_EQ(graphnumber, 3);
    graph("a");
    graph("b");
    EXPECT_EQ(graphnumber, 5);
    EXPECT_EQ(savedgraphname(), "fig5.wmf");

    // The root is cut to 31 characters. The word after it is not a number, so the counter starts
    // at 0 and the word is not consumed.
    Expr e2("averyveryverylongnameofmorethanthirtyonechars next\n");
    gnamecmd(&e2.src, kEntry);
    EXPECT_EQ(graphname, std::string("averyveryverylongnameofmorethanthirtyonechars").substr(0, 31));
    EXPECT_EQ(graphnumber, 0);
    char tok[LINEBUF_SIZE];
    EXPECT_EQ(gettoken(tok, e2.src.fp, 0, 78), TK_WORD);
    EXPECT_STREQ(tok, "next");  // left for the next reader
}

TEST_F(GraphCmd, GsaveUsageAndNoGraph) {
    // No graph has been drawn yet, but only the usage is printed: the missing name is noticed
    // before the missing graph.
    Expr e("\n");
    EXPECT_EQ(gsavecmd(&e.src, kEntry), CMD_ERR);
    EXPECT_EQ(out.text(),
              "Usage: gsave <filename>\n"
              "Do NOT include the .WMF extension in the filename.\n"
              "Example: gsave test\n");
    out.clear();
    Expr e2("x\n");
    EXPECT_EQ(gsavecmd(&e2.src, kEntry), CMD_ERR);
    EXPECT_EQ(out.text(), "Error:  no graph to save.\n");
    EXPECT_FALSE(pathexists("x.WMF"));
}

// The file name runs to the next blank whatever it begins with, a quoted one
// is taken whole, and the line goes on after it; the command runs in the
// folder sub, so that a name may climb out of it.
TEST_F(GraphCmd, GsaveNamesRunToTheNextBlank) {
    ASSERT_EQ(graph("a"), 0);
    const std::filesystem::path top = std::filesystem::current_path();
    std::filesystem::create_directories(top / "sub" / "deep");
    // The names in the table are relative to sub. The loop uses EXPECT, which does not leave the
    // test, so a failing case still reaches the line that goes back to the top folder.
    std::filesystem::current_path(top / "sub");
    // An extension that is given keeps its letters as typed, as in UP2.Wmf; a name without one
    // gets .WMF. A backslash separates folders as a slash does.
    struct Case {
        const char* line;
        const char* file;  // from the top folder
    } cases[] = {
        {"deep/g.wmf next\n", "sub/deep/g.wmf"},
        {"../up next\n", "up.WMF"},
        {"../UP2.Wmf next\n", "UP2.Wmf"},
        {"./dot next\n", "sub/dot.WMF"},
        {"2024 next\n", "sub/2024.WMF"},
        {"deep\\back next\n", "sub/deep/back.WMF"},
        {"\"deep/with blank\" next\n", "sub/deep/with blank.WMF"},
        {"-x.wmf next\n", "sub/-x.wmf"},
    };
    for (const Case& c : cases) {
        Expr e(c.line);
        EXPECT_EQ(gsavecmd(&e.src, kEntry), CMD_OK) << c.line;
        EXPECT_TRUE(std::filesystem::is_regular_file(top / c.file)) << c.line;
        char tok[LINEBUF_SIZE];
        EXPECT_EQ(gettoken(tok, e.src.fp, 0, 78), TK_WORD) << c.line;
        EXPECT_STREQ(tok, "next") << c.line;
    }
    std::filesystem::current_path(top);
    EXPECT_EQ(out.text(), "");
    // Nothing but the named files was made: no file of the first piece of a
    // name ("deep.WMF", "...WMF", "2024.WMF" in the wrong place).
    size_t made = 0;
    // The extension is compared in lower case, so .wmf, .Wmf and .WMF all count. Each case makes
    // one file, so the total must equal the number of cases.
    for (const auto& f : std::filesystem::recursive_directory_iterator(top))
        if (f.is_regular_file() && lowerext(f.path().string()) == "wmf") ++made;
    EXPECT_EQ(made, std::size(cases));
}

// Names gsave refuses, each with a message and an error status, writing
// nothing: an extension it cannot write, a folder, a folder that is not
// there.
TEST_F(GraphCmd, GsaveRefusesWhatItCannotWrite) {
    ASSERT_EQ(graph("a"), 0);
    // The folder bears an extension that gsave can write, so a check of the extension alone would
    // not refuse it.
    std::filesystem::create_directory("fold.wmf");
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"g.txt\n", "Error:  cannot save a graph as g.txt; name a .wmf, .png, .svg, .pdf or .jpg file"
                    " (a name without an extension gets .WMF).\n"},
        {"g.\n", "Error:  cannot save a graph as g.; name a .wmf, .png, .svg, .pdf or .jpg file"
                 " (a name without an extension gets .WMF).\n"},
        {"fold.wmf\n", "Error:  fold.wmf names a folder, not a file; the graph is not saved.\n"},
        {"fold.wmf/\n", "Error:  fold.wmf/ names a folder, not a file; the graph is not saved.\n"},
        {"..\n", "Error:  .. names a folder, not a file; the graph is not saved.\n"},
        {"nofolder/g.wmf\n", "Error:  cannot open nofolder/g.wmf for writing.\n"},
    };
    for (const Case& c : cases) {
        out.clear();
        Expr e(c.line);
        EXPECT_EQ(gsavecmd(&e.src, kEntry), CMD_ERR) << c.line;
        EXPECT_EQ(out.text(), c.message);
    }
    // The refused file names all begin with "g.", so finding that in a path would reveal a file
    // left behind, even an empty one.
    size_t files = 0;
    for (const auto& f : std::filesystem::recursive_directory_iterator("."))
        if (f.is_regular_file() && f.path().string().find("g.") != std::string::npos) ++files;
    EXPECT_EQ(files, 0u);
    EXPECT_TRUE(std::filesystem::is_empty("fold.wmf"));
}

TEST_F(GraphCmd, PauseStopsOrAsksAgain) {
    // Answer 2 stops the script with status 27, though the graph has already been drawn and
    // counted.
    out.h.queuePauseAnswer(2);
    EXPECT_EQ(graph("a"), 27);
    EXPECT_EQ(out.h.pausesAsked(), 1);
    EXPECT_EQ(graphnumber, 1);

    // Answer 5 makes the dialog ask once more and 1 goes on, so this graph takes two pauses and
    // the total rises from 1 to 3.
    out.h.queuePauseAnswer(5);
    out.h.queuePauseAnswer(1);
    EXPECT_EQ(graph("a"), 0);
    EXPECT_EQ(out.h.pausesAsked(), 3);

    out.h.queuePauseAnswer(4);
    EXPECT_EQ(graph("a"), 0);
    EXPECT_EQ(out.h.pausesAsked(), 4);

    // From the command box (no script) the graph is shown without a pause.
    setboxline("a");
    EXPECT_EQ(graphcmd(&boxsource, 'n', 'n', 'n'), 0);
    EXPECT_EQ(out.h.pausesAsked(), 4);
    // Four commands, four graphs shown: the question asked twice above did not show its graph a
    // second time.
    EXPECT_EQ(out.h.graphsShown(), 4);
}

// Adds 1 for a graph and 100 for an empty page, so one sum tells both counts: 101 is one of each.
int printed = 0;
int fakeprinter(const Picture* pic) {
    printed += pic ? 1 : 100;
    return 0;
}

TEST_F(GraphCmd, ZipDrawsAndCountsWithoutShowingPausingOrPrinting) {
    setgraphprinter(fakeprinter);
    printed = 0;
    autoprint = 'y';
    ASSERT_EQ(graph("a"), 0);
    EXPECT_EQ(printed, 1);

    // Without a word zip is turned on. The case of the letters counts: after OFF the flag is still
    // 'y', while off, n and no clear it.
    struct Case {
        const char* line;
        char zip;
    } cases[] = {{"\n", 'y'}, {"OFF\n", 'y'}, {"off\n", 'n'}, {"on\n", 'y'}, {"n\n", 'n'},
                 {"yes\n", 'y'}, {"no\n", 'n'}};
    for (const Case& c : cases) {
        Expr e(c.line);
        EXPECT_EQ(zipcmd(&e.src), 0);
        EXPECT_EQ(zipflag, c.zip) << c.line;
        EXPECT_EQ(out.h.zipCheck(), c.zip == 'y') << c.line;
    }
    // The pause dialog's button: nothing to read, zip on.
    boxinput = 'n';
    // The last case left zip off, so the 'y' below can only come from this call.
    linelist = nullptr;
    EXPECT_EQ(zipcmd(nullptr), 0);
    EXPECT_EQ(zipflag, 'y');

    // Autoprint is still on and the printer still installed, so an unchanged printed count shows
    // that zip holds back the printing as well.
    const int shown = out.h.graphsShown(), asked = out.h.pausesAsked(), n = graphnumber;
    ASSERT_EQ(graph("a b"), 0);
    EXPECT_TRUE(curgraph);
    EXPECT_EQ(graphnumber, n + 1);
    EXPECT_EQ(out.h.graphsShown(), shown);
    EXPECT_EQ(out.h.pausesAsked(), asked);
    EXPECT_EQ(printed, 1);
    autoprint = 'n';
}

TEST_F(GraphCmd, GprintHandsTheCurrentGraphToThePrinter) {
    EXPECT_EQ(gprintcmd(nullptr, kEntry), CMD_ERR);
    EXPECT_EQ(out.text(), "Error:  this kuvo cannot print graphs.\n");
    setgraphprinter(fakeprinter);
    printed = 0;
    EXPECT_EQ(gprintcmd(nullptr, kEntry), CMD_OK);  // no graph: an empty page
    EXPECT_EQ(printed, 100);
    graph("a");
    EXPECT_EQ(gprintcmd(nullptr, kEntry), CMD_OK);
    EXPECT_EQ(printed, 101);
    EXPECT_EQ(printercmd(nullptr, kEntry), 0);
}

// Prints its own message and returns -1; the exact comparison in the next test shows that the
// graph command adds no second one.
int failingprinter(const Picture*) {
    rprintf("Error:  cannot print the graph.\n");
    return -1;
}

// autoprint prints each graph as gprint does, and a job that cannot be
// written fails the graph command as it fails gprint: the graph is drawn, and
// a running script stops instead of going on as if it had been printed.
TEST_F(GraphCmd, AnAutoprintJobThatCannotBeWrittenFailsTheGraphCommand) {
    autoprint = 'y';
    setgraphprinter(failingprinter);
    EXPECT_EQ(graph("a"), CMD_ERR);
    EXPECT_TRUE(has(drawn(), pad18("a")));
    // The graph is drawn and counted before it goes to the printer, so the failed job undoes
    // neither.
    EXPECT_EQ(graphnumber, 1);
    EXPECT_EQ(out.text(), "Error:  cannot print the graph.\n");
    // The same command with a working printer succeeds, which ties the error status to the print
    // job alone.
    setgraphprinter(fakeprinter);
    printed = 0;
    EXPECT_EQ(graph("a"), CMD_OK);
    EXPECT_EQ(printed, 1);
    autoprint = 'n';
}

}  // namespace
