// The string command's own pieces: splitting at separator characters,
// replacing by regular expression (and a bad expression), and the operations
// that other commands call.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "lang/kstring.h"
#include "command/tests/testkit.h"

namespace {

using Pieces = std::vector<std::string>;

TEST(KStringSplit, EmptyPiecesAreDropped) {
    struct Case {
        const char* text;
        const char* seps;
        Pieces want;
    } cases[] = {
        {"a,b,,c", ",", {"a", "b", "c"}},
        {",,a,", ",", {"a"}},
        {"one two\tthree", " \t", {"one", "two", "three"}},
        {"a;b,c", ",;", {"a", "b", "c"}},
        {"abc", ",", {"abc"}},
        {",,,", ",", {}},
        {"", ",", {}},
        {"\xe9t\xe9,x", ",", {"\xe9t\xe9", "x"}},  // 8-bit characters are ordinary
    };
    for (const Case& c : cases) EXPECT_EQ(splittext(c.text, c.seps), c.want) << c.text;
}

TEST(KStringReplace, GroupReferencesAndGlobalMatches) {
    struct Case {
        const char* text;
        const char* expr;
        const char* repl;
        const char* want;
    } cases[] = {
        {"2026-12-17", "(\\d+)-(\\d+)-(\\d+)", "$3.$2.$1", "17.12.2026"},
        {"a b  c", " +", "_", "a_b_c"},
        {"abc", "x", "y", "abc"},
        {"aaa", "a", "$&$&", "aaaaaa"},
        {"a-b", "-", "[$`|$'|$$|$x]", "a[a|b|$|$x]b"},
        {"ab", "(x)?b", "<$1>", "a<>"},  // a group that took no part gives nothing
        // Empty matches as a global replace takes them: one after a
        // non-empty match at the end, one between characters.
        {"aaa", "(a|b)*", "x", "xx"},
        {"abc", "", "-", "-a-b-c-"},
        {"abc", "^", "-", "-abc"},
        {"a\xe9" "b", "\xe9", "e", "aeb"},  // characters are bytes
    };
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(regexreplace(c.text, c.expr, c.repl, out, err), 0) << c.expr;
        EXPECT_EQ(out, c.want) << c.expr;
    }
}

TEST(KStringReplace, TextsLongerThanTheInputLineAreRefused) {
    // A repetition over a long text would take the matcher's stack.
    std::string out, err;
    EXPECT_EQ(regexreplace(std::string(2999, 'a'), "(a|b)*", "x", out, err), 0);
    EXPECT_EQ(regexreplace(std::string(100000, 'a'), "(a|b)*", "x", out, err), -1);
    EXPECT_EQ(err, "the text is longer than 2999 characters");
}

TEST(KStringReplace, NestedRepetitionsRunInLinearTime) {
    // A backtracking matcher takes time exponential in the text for these;
    // each must finish at once on the longest text the command takes.
    const std::string as(MAXREPLACETEXT, 'a');
    struct Case {
        const char* expr;
        const char* repl;
        std::string want;
    } cases[] = {
        {"(a*)*b", "x", as},
        {"(a|aa)+$b", "x", as},
        {"(a+)+c", "x", as},
        {"^(a|a?)+$", "x", "x"},
    };
    for (const Case& c : cases) {
        std::string out, err;
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(regexreplace(as, c.expr, c.repl, out, err), 0) << c.expr << ": " << err;
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_EQ(out, c.want) << c.expr;
        EXPECT_LT(secs, 2.0) << c.expr;
    }
}

TEST(KStringReplace, EscapeStopsTheCommandAndChangesNothing) {
    CaptureHost cap;
    kstring.set("e", "aaaa");
    ScriptText s("e \"a\" \"b\"\n");
    CmdSource src{s.fp};
    HeadlessHost::pressEscape();
    EXPECT_EQ(kstring.replace(&src), CMD_ESC);
    host().clearEscape();
    std::string v;
    kstring.get("e", v);
    EXPECT_EQ(v, "aaaa");
}

TEST(KStringReplace, ABadExpressionIsReportedAndChangesNothing) {
    CaptureHost cap;
    kstring.set("r", "abc");
    ScriptText s("r \"([a-\" \"x\"\n");
    CmdSource src{s.fp};
    EXPECT_EQ(kstring.replace(&src), -1);
    std::string v;
    kstring.get("r", v);
    EXPECT_EQ(v, "abc");
    ASSERT_EQ(cap.lines().size(), 2u);
    EXPECT_EQ(cap.lines()[0], "\nError:  in \"string replace\" command.");
    EXPECT_FALSE(cap.lines()[1].empty());  // the reason
}

TEST(KStringOps, GetGetargMergemap) {
    CaptureHost cap;
    std::string v = "stale";
    EXPECT_EQ(kstring.get("absent-name", v), -1);
    EXPECT_EQ(v, "");
    EXPECT_EQ(kstring.mergemap({{"m1", "one"}, {"m2", "two"}}), 0);
    EXPECT_EQ(kstring.mergemap({{"m1", "uno"}}), 0);
    kstring.get("m1", v);
    EXPECT_EQ(v, "uno");
    ScriptText s("\"x y  z\"\n");
    CmdSource src{s.fp};
    ASSERT_EQ(kstring.parse(&src), 0);
    EXPECT_EQ(kstring.getarg(1, v), 0);
    EXPECT_EQ(v, "x");
    EXPECT_EQ(kstring.getarg(3, v), 0);
    EXPECT_EQ(v, "z");
    EXPECT_EQ(kstring.getarg(0, v), -1);
    EXPECT_EQ(kstring.getarg(4, v), -1);
    EXPECT_EQ(v, "");
}

}  // namespace
