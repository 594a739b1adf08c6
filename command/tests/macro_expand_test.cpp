// %-expansion as the reader meets it: arguments, %%, %{expression}, unknown
// %-functions, missing arguments, and the limits of the line.
#include <gtest/gtest.h>

#include "lang/macro.h"
#include "command/tests/testkit.h"

namespace {

struct Expanded {
    std::string text;  // the characters the reader gave up to the line end
    int end;           // '\n', or the code that ended the reading
    std::vector<std::string> out;
    bool failed;       // the reader stopped on an error (the source ends as one)
};

// Reads one typed line character by character with the given arguments.
Expanded expand(const std::string& line, const std::vector<std::string>& args, int mode = 1,
                HeadlessHost::Answer answer = HeadlessHost::Answer::Ok) {
    CaptureHost cap;
    cap.h.setAnswer(answer);
    AddArgs list;
    for (const auto& a : args) list.push(a);
    addargs = args.empty() ? nullptr : &list;
    setboxline(line);
    boxinput = 'y';
    macromode = mode;
    addprintflag = 0;
    inputfailed = false;
    Expanded e;
    for (;;) {
        int c = chop(nullptr);
        if (c == '\n' || c < 0 || c == 27 || c == 18) {
            e.end = c;
            break;
        }
        e.text.push_back(static_cast<char>(c));
    }
    e.out = cap.lines();
    e.failed = takeinputfailure();
    addargs = nullptr;
    macromode = 1;
    return e;
}

TEST(MacroExpand, ArgumentsPercentAndExpressions) {
    const std::vector<std::string> two = {"alpha", "beta"};
    std::vector<std::string> twelve;
    for (int i = 1; i <= 12; ++i) twelve.push_back("a" + std::to_string(i));
    struct Case {
        const char* line;
        std::vector<std::string> args;
        const char* want;
    } cases[] = {
        {"x %2 y", two, "x beta y"},
        {"%2x", two, "betax"},
        {"%1%2", two, "alphabeta"},
        {"%123", twelve, "a123"},
        {"%09", twelve, "a9"},
        {"100%%", two, "100%"},
        {"%%1", two, "%1"},
        {"%%%1", two, "%alpha"},
        // A value is read again from its second character on.
        {"%1", {"a%2", "b"}, "ab"},
        {"%1", {"%2", "b"}, "%2"},
        {"[%1]", {"", "b"}, "[]"},
        {"%{2+3*4}", {}, "14"},
        {"%{(2+3)*4}", {}, "20"},
        {"%{7/0}", {}, "0"},
        {"%{-3+1}", {}, "-2"},
        {"%{10-2-3}", {}, "5"},
        {"%{2*3*4-5}", {}, "19"},
        {"%{ 7 / 2 }", {}, "3"},
        {"%{abc}", {}, "abc"},
        {"v%{%1+1}", {"4"}, "v5"},
        {"%{2147483646+1}", {}, "2147483647"},
        {"%{0-2147483647-1}", {}, "-2147483648"},
        {"%{(0-2147483647)/(0-1)}", {}, "2147483647"},
    };
    for (const auto& c : cases) {
        Expanded e = expand(c.line, c.args);
        EXPECT_EQ(e.text, c.want) << c.line;
        EXPECT_EQ(e.end, '\n') << c.line;
        EXPECT_TRUE(e.out.empty()) << c.line;
    }
}

TEST(MacroExpand, ExpressionsOutsideIntegersFail) {
    // A value or a result outside 32 bits is an error, never wrapped or
    // clamped into a wrong number; read quietly, the item stays as text.
    const char* said =
        "\nError:  integer overflow in %{} expression: values must lie between -2147483648 and 2147483647.";
    for (const char* line : {"%{2147483647*2}", "%{(0-2147483647-1)/(0-1)}", "%{2147483647+1}", "%{0-2147483647-2}",
                             "%{65536*65536}", "%{99999999999}", "%{(65536*65536)+1}", "%{1+(2147483647+1)}"}) {
        Expanded e = expand(std::string("v ") + line, {});
        EXPECT_EQ(e.text, "v ") << line;
        EXPECT_EQ(e.end, -1) << line;
        EXPECT_TRUE(e.failed) << line;
        EXPECT_EQ(e.out, std::vector<std::string>{said}) << line;
        Expanded quiet = expand(std::string("v ") + line, {}, 2);
        EXPECT_EQ(quiet.text, std::string("v ") + line) << line;
        EXPECT_TRUE(quiet.out.empty()) << line;
        EXPECT_FALSE(quiet.failed) << line;
    }
}

TEST(MacroExpand, MissingArgumentsAskOrStayAsText) {
    const char* question =
        "You either called an add file that required an argument (like %1), and you\r\n  did not provide it, or "
        "you typed '%' without giving a number.\r\n  Please click OK to continue or Cancel to quit.";
    struct AskHost : HeadlessHost {
        std::vector<std::string> asked;
        int okCancel(const std::string& text, const std::string& caption) override {
            asked.push_back(caption + ": " + text);
            return 0;
        }
    } ask;
    ask.setEcho(false);
    setHost(&ask);
    AddArgs one;
    one.push("x");
    addargs = &one;
    setboxline("%2");
    boxinput = 'y';
    macromode = 1;
    EXPECT_EQ(chop(nullptr), -1);
    EXPECT_EQ(ask.asked, std::vector<std::string>{std::string("Error: ") + question});
    addargs = nullptr;
    setHost(nullptr);
    // OK ends the source; Cancel aborts it.
    EXPECT_EQ(expand("a %3 b", {"x", "y"}).end, -1);
    EXPECT_EQ(expand("a %3 b", {"x", "y"}, 1, HeadlessHost::Answer::Cancel).end, 27);
    EXPECT_EQ(expand("50% off", {}).end, -1);
    EXPECT_EQ(expand("%0", {"x"}).end, -1);
    // Quiet expansion keeps what it cannot expand.
    EXPECT_EQ(expand("a %3 b", {"x"}, 2).text, "a %3 b");
    EXPECT_EQ(expand("50% off", {}, 2).text, "50% off");
    // So does an expression that cannot be evaluated, without a message, and
    // the line goes on after it.
    struct Quiet {
        const char* line;
        const char* want;
    } quiet[] = {
        {"a %{2*/3} b", "a %{2*/3} b"},
        {"50%{ off", "50%{ off"},
        {"%{x y} %{1+1}", "%{x y} 2"},
        {"%{%3+1}", "%{%3+1}"},
        {"%{1+%{2*/3}}", "%{1+%{2*/3}}"},
        {"%{abc} %{(2+3)*4}", "abc 20"},
    };
    for (const auto& q : quiet) {
        Expanded e = expand(q.line, {"x"}, 2);
        EXPECT_EQ(e.text, q.want) << q.line;
        EXPECT_EQ(e.end, '\n') << q.line;
        EXPECT_TRUE(e.out.empty()) << q.line;
    }
    // No expansion at all.
    EXPECT_EQ(expand("a %1 b", {"x"}, 0).text, "a %1 b");
}

// A %-function of the tests' own, reading its list as the real ones do:
// read quietly, a list that does not read leaves the item as text.
int testfunctions(const std::string& name, std::string& value, std::string& text, size_t& pos) {
    if (name != "twice") return PCT_UNKNOWN;
    std::vector<std::string> list;
    int kind = 0;
    if (pctsig(text, pos, kind, "(n)", list) != 0) {
        if (kind == 27) return 27;
        return macromode == 2 ? PCT_ASTEXT : -1;
    }
    value = std::to_string(2 * std::atoi(list[1].c_str()));
    return 0;
}

TEST(MacroExpand, FunctionsAndFaults) {
    Expanded e = expand("%rsq. x", {});
    EXPECT_EQ(e.end, -1);
    EXPECT_EQ(e.out, std::vector<std::string>{"\nError:  invalid keyword \"%rsq.\"."});
    // Read quietly (free text, a comment) an item that is not a call it can
    // make stays as written, silently, and the line still ends at its own
    // line feed: an unknown name, a function without its list or with a list
    // that does not read, nested or not.
    pctfunctions = testfunctions;
    for (const char* line : {"a %nosuch b", "a %nosuch(1,2) b", "updating %twice", "%twice mid", "%twice(abc",
                             "%twice(1", "%twice%twice%twice", "[%twice(%nosuch)]", "%twice(%twice)"}) {
        e = expand(line, {}, 2);
        EXPECT_EQ(e.text, line);
        EXPECT_EQ(e.end, '\n') << line;
        EXPECT_TRUE(e.out.empty()) << line;
        EXPECT_FALSE(e.failed) << line;
    }
    // A good call inside one that fails keeps its value.
    e = expand("%twice(%twice(2) x", {}, 2);
    EXPECT_EQ(e.text, "%twice(4 x");
    EXPECT_EQ(e.end, '\n');
    // An item that failed inside the list is the call's failure, not text
    // to keep: the line ends, as an error that says so.
    e = expand("%twice(%1)", {std::string(2000, '7') + "%1"}, 2);
    EXPECT_EQ(e.end, -1);
    EXPECT_TRUE(e.failed);
    EXPECT_EQ(e.out, std::vector<std::string>{"\nError:  line length exceeds maximum length after expanding %-items."});
    pctfunctions = nullptr;
    e = expand("%{2*/3}", {});
    EXPECT_EQ(e.end, -1);
    EXPECT_EQ(e.out, std::vector<std::string>{"\r\nBad syntax in expression."});
}

TEST(MacroExpand, FunctionsComeFromTheirTable) {
    pctfunctions = testfunctions;
    EXPECT_EQ(expand("[%twice(21)]", {}).text, "[42]");
    EXPECT_EQ(expand("[%twice(-%1)]", {"4"}).text, "[-8]");
    EXPECT_EQ(expand("%{%twice(3)+1}", {}).text, "7");
    pctfunctions = nullptr;
}

TEST(MacroExpand, ALineThatWouldOutgrowTheBufferEndsTheSource) {
    // An argument that names itself grows the line until it no longer fits.
    // It is an error, said once, and the source ends as after an error.
    const std::vector<std::string> toolong = {"\nError:  line length exceeds maximum length after expanding %-items."};
    Expanded e = expand("%1", {"x%1"});
    EXPECT_EQ(e.end, -1);
    EXPECT_EQ(e.out, toolong);
    EXPECT_TRUE(e.failed);
    EXPECT_EQ(expand("%{%1}", {"%{%1}"}).end, -1);
    std::string big(1400, 'b');
    e = expand("%1", {big});
    EXPECT_EQ(e.text, big);
    EXPECT_FALSE(e.failed);
    e = expand("%1", {big + big});
    EXPECT_EQ(e.end, -1);
    EXPECT_EQ(e.out, toolong);
    EXPECT_TRUE(e.failed);
    // Read quietly (a comment, free text) it is an error all the same.
    e = expand("# %1", {big + big}, 2);
    EXPECT_EQ(e.out, toolong);
    EXPECT_TRUE(e.failed);
    // A failed item that printed nothing of its own gets a message.
    e = expand("a %{(1 b", {});
    EXPECT_EQ(e.end, -1);
    EXPECT_EQ(e.out, (std::vector<std::string>{"\nError:  in routine trying to interpret \"%\""}));
    EXPECT_TRUE(e.failed);
}

TEST(MacroExpand, ItemsThatKeepBringingItemsEndQuickly) {
    // Each level of a failed expression gives up on the rest of the line
    // without expanding it again.
    std::string nested;
    for (int i = 0; i < 40; ++i) nested += "%{ ((((( ";
    Expanded e = expand(nested, {});
    EXPECT_EQ(e.end, -1);
    e = expand("%1", {"x%{%1"});
    EXPECT_EQ(e.end, -1);
    e = expand("%{%1}", {"%{%1}"});
    EXPECT_EQ(e.end, -1);
    // Read quietly, items nested past the limit stay as text, silently.
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "%{";
    e = expand("# " + deep + " x", {}, 2);
    EXPECT_EQ(e.text, "# " + deep + " x");
    EXPECT_EQ(e.end, '\n');
    EXPECT_TRUE(e.out.empty());
    // An item whose empty value brings the same item back at the same place,
    // read by the line reader and inside an expression.
    // Failed expressions nested inside each other, each tried twice over:
    // their number is bounded, not only their depth.
    {
        std::string nestedtries;
        for (int i = 0; i < 60; ++i) nestedtries += "%{.E";
        CaptureHost cap;
        macromode = 2;
        std::string value;
        size_t pos = 0;
        EXPECT_NE(pctexpr(value, nestedtries, pos), 0);
        macromode = 1;
    }
    for (const char* line : {"%y%1%1", "%{%y%1%1}", "x %y%1 y"}) {
        e = expand(line, {"%y%1"}, 2);
        EXPECT_TRUE(e.end == '\n' || e.end == -1) << line << ": " << e.end;
        // Quiet when the line reads on; a line that cannot be read on is an
        // error that says so, even read quietly.
        if (e.end == '\n')
            EXPECT_TRUE(e.out.empty()) << line;
        else
            EXPECT_TRUE(e.failed && e.out.size() == 1) << line;
    }
}

TEST(MacroExpand, ALineOfItemsThatGrowAtEveryLevelFailsFast) {
    // The argument 1%{%1 brings a new %{ and a new %1 at every level, and the
    // text grows with them; read quietly, every level used to give up as text
    // and the reader went on to meet the same at the next '%', again and
    // again: seconds and hundreds of megabytes for one short line. The work
    // of one line is bounded: past it every item fails at once, with one
    // message, and the line reads as ended.
    for (int mode : {2, 1}) {
        for (const char* line : {"%1", "%1%1", "%{%1", "x %1 y %1 z"}) {
            Expanded e = expand(line, {"1%{%1"}, mode);
            // Within the budget and what the items under way when it ran out
            // could add: a fixed bound, whatever the line.
            EXPECT_LE(expandwork, MAXEXPANDWORK + MAXEXPANDWORK / 10) << line << " mode " << mode;
            EXPECT_TRUE(e.end == '\n' || e.end == -1) << line;
            int said = 0;
            for (const auto& l : e.out) said += l.find("expand to more than") != std::string::npos;
            EXPECT_LE(said, 1) << line;
            if (mode == 2 && std::string(line) == "%1") {
                EXPECT_EQ(e.end, -1);
                EXPECT_EQ(said, 1);
                EXPECT_GT(expandwork, MAXEXPANDWORK);
            }
        }
    }
    // The budget is the line's: the next line starts again, and an ordinary
    // line of many items stays far inside it.
    std::string many;
    for (int i = 0; i < 700; ++i) many += "%1";
    Expanded e = expand(many, {"x"});
    EXPECT_EQ(e.text, std::string(700, 'x'));
    EXPECT_LT(expandwork, MAXEXPANDWORK / 2);
    EXPECT_TRUE(e.out.empty());
}

TEST(MacroExpand, SignaturesOfArguments) {
    struct Case {
        const char* sig;
        const char* text;
        int result;
        std::vector<std::string> list;
    } cases[] = {
        {"(So,no,n)", "(\"x\")", 0, {"(", "x", ")"}},
        {"(So,no,n)", "(\"x\", 1)", 0, {"(", "x", ",", "1", ")"}},
        {"(So,no,n)", "(\"x\",1,-2)", 0, {"(", "x", ",", "1", ",", "-2", ")"}},
        {"(So,no,n)", "(\"x\",)", -1, {"(", "x", ","}},
        {"(s,s)", "(abc, \"d e\")", 0, {"(", "abc", ",", "d e", ")"}},
        {"(s)", "(12)", -1, {"("}},
        {"(A)", "(12)", 0, {"(", "12", ")"}},
        {"(A)", "(-12)", -1, {"("}},
        {"(l)", "( \"a\\\"b%1\")", 0, {"(", "a\\\"b%1", ")"}},
        {"(n)", "(x)", -1, {"("}},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        size_t pos = 0;
        int kind = 0;
        std::vector<std::string> list;
        pctclear();
        EXPECT_EQ(pctsig(text, pos, kind, c.sig, list), c.result) << c.sig << " " << c.text;
        EXPECT_EQ(list, c.list) << c.sig << " " << c.text;
    }
    pctclear();
}

TEST(MacroExpand, StringArgumentsNameStringVariables) {
    kstringlookup = [](const std::string& name, std::string& value) {
        if (name != "greeting") return false;
        value = "hello";
        return true;
    };
    struct Case {
        const char* text;
        int result;
        const char* value;
    } cases[] = {{"\"as is\"", 0, "as is"}, {"greeting", 0, "hello"}, {"nosuch", -1, ""}, {"12", -1, ""}};
    for (const auto& c : cases) {
        std::string text = c.text;
        size_t pos = 0;
        std::string value;
        EXPECT_EQ(pcstrarg(value, text, pos), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
    kstringlookup = nullptr;
}

}  // namespace
