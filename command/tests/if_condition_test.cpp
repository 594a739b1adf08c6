// The conditions of if and %if: arithmetic strictly from left to right,
// comparisons of numbers and texts, && and ||, the functions, and the faults.
#include <gtest/gtest.h>

#include "lang/ifcond.h"
#include "lang/macro.h"
#include "command/tests/testkit.h"

namespace {

// Carries what one evaluation gave back to the test that asked for it. The helper condition()
// fills it by feeding a text to ifcompare() as a typed line, then collecting first the output and
// then the tokens still unread. The tables below compare these fields with literals, so a change
// in how they are joined changes what the cases must say.
struct Result {
    double value;
    std::string out;   // everything printed, lines joined with '|'
    // Tokens are appended without the blanks between them, so this is not an exact copy of the
    // remaining text. For "5) {" it holds "{".
    std::string rest;  // what the reader left of the line
};

// The bar goes before each line except the first, so one line comes back unchanged and an empty
// list gives an empty string, which the value tests take to mean that nothing was printed.
std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (size_t i = 0; i < lines.size(); ++i) s += (i ? "|" : "") + lines[i];
    return s;
}

// Evaluates the condition that follows an if's '(' as the command box reads it.
// NARGS is counted first, as the if command counts it, from the argument list
// of the running script (none unless the test set one): a script an earlier
// test ran leaves its count behind. The count and the macro mode are put back
// afterwards, as the if command puts the mode back.
Result condition(const std::string& text) {
    CaptureHost cap;
    // The members copy both globals when the object is built, so it has to stand above the
    // assignments that follow. The destructor puts them back on leaving the function, after the
    // result has been collected.
    struct Back {
        int nargs_ = nargs, macromode_ = macromode;
        ~Back() {
            nargs = nargs_;
            macromode = macromode_;
        }
    } back;
    nargs = countargs();
    setboxline(text);
    boxinput = 'y';
    // Mode 2 is the quiet expansion of %-items. It does not silence the faults of the condition
    // itself: the message tests below run through here and still see their texts.
    macromode = 2;
    Result r;
    r.value = ifcompare(&boxsource);
    r.out = joined(cap.lines());
    // Text printed without a line end is not among the captured lines yet, so it is fetched
    // separately and joined as a last piece. This has to happen before resetoutput() below.
    if (!pendingoutput().empty()) r.out += (r.out.empty() ? "" : "|") + pendingoutput();
    char tok[80];
    // Reading goes on from where ifcompare() stopped, which shows how much of the line it
    // consumed. A token code of 0 ends the loop as well as the three codes tested inside it.
    while (int k = gettoken(tok, nullptr, 0, 78)) {
        if (k == TK_EOL || k == TK_EOF || k == TK_ABORT) break;
        r.rest += tok;
    }
    resetoutput();
    return r;
}

// Each text starts just after the opening parenthesis of the if, so the last ")" closes the if and
// not a group. "1 + 2 * 3 == 9)" is true because 1 + 2 is taken first and 3 * 3 gives 9. Quoted
// digits are texts: "10" <= "9" holds since the byte '1' sorts before '9', though 10 <= 9 as
// numbers would not.
TEST(IfCondition, ValuesOfConditions) {
    const double E = IFERR;
    struct Case {
        const char* text;
        double value;
        const char* rest;
    } cases[] = {
        // Arithmetic runs strictly from left to right.
        {"1 + 2 * 3 == 9)", 1, ""},
        {"10 - 4 == 6)", 1, ""},
        {"2 * 3)", 6, ""},
        {"(1 + 2) * 3 == 9)", 1, ""},
        {"1 / 4 == 0.25)", 1, ""},
        // Signs and negation.
        {"-2 < 1)", 1, ""},
        {"-3<-1)", 1, ""},
        {"2 > -(3))", 1, ""},
        {"!(0))", 1, ""},
        {"!5)", 0, ""},
        {"!(1 == 2))", 1, ""},
        // Comparisons.
        {"3 <= 3)", 1, ""},
        {"3 >= 4)", 0, ""},
        {"3 != 4)", 1, ""},
        {"1 != x)", 1, ""},
        {"2 > 1)", 1, ""},
        // && and || group to the right; a decided side skips the rest unread.
        {"1 == 1 && 2 == 3 || 4 == 4)", 1, ""},
        {"1 == 1 || anything (unparsable) + !) {", 1, "{"},
        {"1 == 2 && anything (unparsable) + !) {", 0, "{"},
        {"1 == 2 || 3 == 3)", 1, ""},
        {"0 || 1)", 1, ""},
        {"2 && 0)", 0, ""},
        // Texts compare byte by byte.
        {"abc < abd)", 1, ""},
        {"abc == abc)", 1, ""},
        {"abc != abc)", 0, ""},
        {"\"10\" <= \"9\")", 1, ""},
        {"b >= \"a\")", 1, ""},
        // The functions.
        {"strlen(hello) == 5)", 1, ""},
        {"strlen(\"\") == 0)", 1, ""},
        {"strcmp(abc, abd) < 0)", 1, ""},
        {"strcmp(abd, abc) > 0)", 1, ""},
        {"strcmpi(ABC, abc) == 0)", 1, ""},
        {"strncmp(abcdef, abcxyz, 3) == 0)", 1, ""},
        {"strncmp(abcdef, abcxyz, 4) == 0)", 0, ""},
        {"strncmpi(ABCdef, abcXYZ, 3) == 0)", 1, ""},
        {"isnum(123) == 1)", 1, ""},
        {"isnum(12.5) == 0)", 1, ""},
        {"isnum(\"\") == 1)", 1, ""},
        {"isnum(a1) == 0)", 1, ""},
        {"mod(7, 3) == 1)", 1, ""},
        {"mod(7.5, 2))", 1.5, ""},
        {"NARGS == 0)", 1, ""},
        // A value that ends at its parenthesis, then the rest of the line.
        {"5) {", 5, "{"},
        // Faults give the error value.
        {"5 == -1)", E, ""},
        {"1 = 1)", E, ""},
        {"abc < \"abd\")", E, ""},
        {"abc = abc)", E, ""},
        {"1 | 2)", E, ""},
        {"1 == 1 x)", E, ""},
        {"1 2)", E, ""},
        {"- x)", E, ""},
        {"! x)", E, ""},
        {")", E, ""},
        {"abc == 3)", E, ""},
        {"(1 = 1) == 1)", E, ""},
    };
    for (const auto& c : cases) {
        Result r = condition(c.text);
        EXPECT_DOUBLE_EQ(r.value, c.value) << c.text << " printed: " << r.out;
        // A fault is checked here by its value alone. Its wording belongs to the next test, and
        // how much of the line remains unread after a fault is left open.
        if (c.value != E) {
            EXPECT_EQ(r.out, "") << c.text;
            EXPECT_EQ(r.rest, c.rest) << c.text;
        }
    }
}

// Leading line feeds in the expected texts are part of the message and differ from case to case,
// so they must match too.
TEST(IfCondition, MessagesOfFaults) {
    struct Case {
        const char* text;
        const char* out;
    } cases[] = {
        {"5 == -1)", "\nError:  invalid argument in the \"if\" command."},
        {"1 = 1)", "\nError:  the \"if\" command condition \"=\" was not understood."},
        {"1 ! 1)", "\nError:  the \"if\" command condition \"!\" was not understood."},
        {"abc < \"abd\")", "Error:  in \"if\" command, strings only may be compared with ==, !=, <, <=, >=, or >."},
        {"abc == 3)", "Error:  in \"if\" command, second argument must be a string."},
        {")", "Error:  in \"if\" command, an error in handling strings."},
        {"1 | 2)", "\nError:  In the \"if\" command condition."},
        {"1 == 1 |& 2)", "\nError:  In the \"if\" command condition."},
        {"1 < ;)", "\nError:  In the \"if\" command condition."},
        {"1 == 1 x)", "\nError:  the \"if\" command arguments must be followed by a \")\" or with another argument."},
        {"1 2)", "\nError:  invalid comparison in the \"if\" command."},
        {"1 + x)", "\nError:  In the \"if\" command condition, the condition is not understood."},
        {"- x)", "\nError:  a \"-\" must be followed by a number or a \"(\" in the \"if\" command ."},
        {"! x)", "\nError:  a \"!\" must be followed by a number or a \"(\" in the \"if\" command ."},
        {"strncmp(a, b, 0))", "Error:  in \"if(strncmp())\" command, last argument \"0\" is invalid."},
        {"strncmpi(a, b, 101))", "Error:  in \"if(strncmpi())\" command, last argument \"101\" is invalid."},
        {"strncmp(a, b, x))", "Error:  in \"if(strncmp())\" command, last argument must be a number."},
        {"strcmp a)", "Error:  in \"if(strcmp())\" command, opening '(' is missing."},
        {"strcmp(1, a))", "Error:  in \"if(strcmp())\" command, first argument must be a string."},
        {"strcmpi(a b))", "Error:  in \"if(strcmpi())\" command, strings must be separated with a commma."},
        {"strcmp(a, 1))", "Error:  in \"if(strcmp())\" command, second argument must be a string."},
        {"strcmp(a, b x)", "Error:  in \"if(strcmp())\" command, closing ')' is missing."},
        {"strlen(1))", "Error:  in \"if(strlen())\" command, argument must be a string."},
        {"existsx(a b)", "Error:  in \"if(exists())\" command, closing ')' is missing."},
        {"isnum(-1))", "Error:  in \"if(isnum())\" command, first argument must be a number or a string."},
        {"mod(a, 1))", "Error:  in \"if(mod())\" command, first argument must be a number or a string."},
        {"mod(1 1))", "Error:  in \"if(mod())\" command, arguments must be separated with a commma."},
        {"mod(1, a))", "Error:  in \"if(mod())\" command, second argument must be a number."},
        {"eval x)", "Error:  in \"if(eval())\" command, opening '(' is missing."},
    };
    for (const auto& c : cases) {
        Result r = condition(c.text);
        EXPECT_EQ(r.value, IFERR) << c.text;
        // A function's fault is followed by the operand's own message.
        EXPECT_EQ(r.out.substr(0, std::string(c.out).size()), c.out) << c.text;
    }
}

// Unlike the faults above, this one prints its message and still yields a usable value: 1 / 0
// counts as 0, and 0 == 0 then gives 1, not IFERR.
TEST(IfCondition, DivisionByZeroGoesOnWithZero) {
    Result r = condition("1 / 0 == 0)");
    EXPECT_EQ(r.value, 1);
    EXPECT_EQ(r.out, "\nDivide-by-zero error in \"if\" command.");
}

// The two depths, 150 and 300, lie on either side of the limit and not at it. The extra ")" at the
// end of each text closes the if.
TEST(IfCondition, ParenthesesNestUpToTwoHundredDeep) {
    std::string ok = std::string(150, '(') + "1 == 1" + std::string(150, ')') + ")";
    EXPECT_EQ(condition(ok).value, 1);
    std::string deep = std::string(300, '(') + "1" + std::string(300, ')') + ")";
    Result r = condition(deep);
    EXPECT_EQ(r.value, IFERR);
    // The whole output is compared, so the message must appear once and not again for each level
    // being left.
    EXPECT_EQ(r.out, "\nError:  In the \"if\" command condition, the condition is not understood.");
}

TEST(IfCondition, NargsCountsTheLeadingArguments) {
    AddArgs args;
    args.push("a");
    args.push("b");
    // A gap is made by hand: the value and its present flag go into two parallel lists, which must
    // grow together. Counting stops at this third place, so the result is 2 although "d" follows
    // it.
    args.args.push_back("");
    args.present.push_back(false);
    args.push("d");
    addargs = &args;
    EXPECT_EQ(countargs(), 2);
    // The count is taken afresh inside condition(), so addargs must still point to the list during
    // this call.
    EXPECT_EQ(condition("NARGS == 2)").value, 1);
    // The list is a local object, so the global pointer has to be cleared before it goes out of
    // scope.
    addargs = nullptr;
}

// Here the condition is the first argument of a list, and pos must end just past its comma; the
// blank after the comma therefore begins each expected rest. A side that is skipped unread may
// contain parentheses, as in "junk (here)", and the comma after them still ends the condition.
TEST(IfCondition, PercentIfConditionsEndAtTheirComma) {
    struct Case {
        const char* text;
        double value;
        const char* rest;
    } cases[] = {
        {"2 > 1, \"y\", \"n\")", 1, " \"y\", \"n\")"},
        {"2 < 1, \"y\", \"n\")", 0, " \"y\", \"n\")"},
        {"abc == abc, a, b)", 1, " a, b)"},
        {"1 != x, a, b)", 1, " a, b)"},
        {"1 == 1 || (2 == 3), a, b)", 1, " a, b)"},
        {"1 == 2 && junk (here), a, b)", 0, " a, b)"},
        {"(2 > 1), a, b)", 1, " a, b)"},
        {"1 = 1, a, b)", IFERR, nullptr},
    };
    for (const auto& c : cases) {
        CaptureHost cap;
        std::string text = c.text;
        size_t pos = 0;
        double v = pctcondition(text, pos);
        EXPECT_EQ(v, c.value) << c.text;
        // A null rest marks the faulty case, where the position left behind is not checked.
        if (c.rest) {
            EXPECT_EQ(text.substr(pos), c.rest) << c.text;
        }
    }
    CaptureHost cap;
    std::string text = "1 = 1, a, b)";
    size_t pos = 0;
    pctcondition(text, pos);
    EXPECT_EQ(cap.lines(), std::vector<std::string>{"\nError:  the \"%if()\" function condition \"=\" was not understood."});
    // Silent while %-items are expanded quietly.
    cap.lines().clear();
    // The same faulty condition is now read in quiet mode through pctif(), which must still report
    // failure with -1 but print nothing.
    macromode = 2;
    text = "1 = 1, a, b)";
    // The earlier call took pos by reference and may have moved it, so it is set back to the start
    // of the text.
    pos = 0;
    int kind = 0;
    int truth = 0;
    EXPECT_EQ(pctif(text, pos, kind, truth), -1);
    EXPECT_TRUE(cap.lines().empty());
    // The mode is a global that would otherwise stay quiet for the tests that run later. The
    // checks above are EXPECTs, which do not leave the function on failure, so this line is still
    // reached.
    macromode = 1;
}

}  // namespace
