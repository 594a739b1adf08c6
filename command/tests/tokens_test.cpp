// The token reader: token classes, comments, quotes, number rules, line limits.
#include <gtest/gtest.h>

#include "command/tests/testkit.h"

namespace {

struct Tok {
    int kind;
    std::string text;
    bool operator==(const Tok&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Tok& t) {
    return os << "(" << (t.kind < 0 ? std::string("ABORT") : std::string(1, static_cast<char>(t.kind))) << " \""
              << t.text << "\")";
}

std::vector<Tok> tokens(const std::string& text, int dateflag = 0, int maxlen = 78, int upto = 100) {
    CaptureHost cap;
    ScriptText s(text);
    std::vector<Tok> out;
    char buf[3000];
    for (int i = 0; i < upto; ++i) {
        int k = gettoken(buf, s.fp, dateflag, maxlen);
        out.push_back({k, buf});
        if (k == TK_EOF || k == TK_ABORT) break;
    }
    return out;
}

struct TokCase {
    const char* text;
    int dateflag;
    std::vector<Tok> want;
};

TEST(TokenReader, ClassifiesTokens) {
    const TokCase cases[] = {
        {"x1.2_b$:c&d!e\n", 0, {{'a', "x1.2_b$:c&d!e"}, {'f', "\n"}, {'e', ""}}},
        {"x-1\n", 0, {{'a', "x"}, {'-', "-"}, {'n', "1"}, {'f', "\n"}, {'e', ""}}},
        {"1.5E-3\n", 0, {{'n', "1.5E-3"}, {'f', "\n"}, {'e', ""}}},
        {"1.5e-3\n", 0, {{'n', "1.5"}, {'a', "e"}, {'-', "-"}, {'n', "3"}, {'f', "\n"}, {'e', ""}}},
        {".5 .\n", 0, {{'n', ".5"}, {'n', "."}, {'f', "\n"}, {'e', ""}}},
        {"_abc\n", 0, {{'_', "_"}, {'a', "abc"}, {'f', "\n"}, {'e', ""}}},
        {"1990q1\n", 1, {{'n', "1990q1"}, {'f', "\n"}, {'e', ""}}},
        {"1990q1\n", 0, {{'n', "1990"}, {'a', "q1"}, {'f', "\n"}, {'e', ""}}},
        {"1990m12 5d\n", 1, {{'n', "1990m12"}, {'n', "5d"}, {'f', "\n"}, {'e', ""}}},
        {"a # b c\nd\n", 0, {{'a', "a"}, {'f', "#"}, {'a', "d"}, {'f', "\n"}, {'e', ""}}},
        {"\"hello world\" x\n", 0, {{'"', "hello world"}, {'a', "x"}, {'f', "\n"}, {'e', ""}}},
        {"\"open string\nx\n", 0, {{'f', "open string"}, {'a', "x"}, {'f', "\n"}, {'e', ""}}},
        {"\\path\\to x\n", 0, {{'a', "\\path\\to"}, {'a', "x"}, {'f', "\n"}, {'e', ""}}},
        {"a\t\t= \x01\xe9\n", 0, {{'a', "a"}, {'=', "="}, {'c', "\x01"}, {'c', "\xe9"}, {'f', "\n"}, {'e', ""}}},
        {"a\r\nb\n", 0, {{'a', "a"}, {'f', "\n"}, {'a', "b"}, {'f', "\n"}, {'e', ""}}},
        {"abc", 0, {{'a', "abc"}, {'f', "\n"}, {'e', ""}}},
        {"", 0, {{'e', ""}}},
    };
    for (const auto& c : cases) EXPECT_EQ(tokens(c.text, c.dateflag), c.want) << "text: " << c.text;
}

TEST(TokenReader, LengthLimits) {
    // A word longer than maxlen-1 is cut; the rest comes back as the next token.
    auto t = tokens("abcdefghij\n", 0, 5, 3);
    EXPECT_EQ(t[0], (Tok{'a', "abcd"}));
    EXPECT_EQ(t[1], (Tok{'a', "efgh"}));
    // A number of 39 characters is read whole; a longer one is refused with a
    // message and ends the input as an error, never cut into two numbers.
    t = tokens(std::string(39, '7') + " 5\n", 0, 78, 3);
    EXPECT_EQ(t[0], (Tok{'n', std::string(39, '7')}));
    EXPECT_EQ(t[1], (Tok{'n', "5"}));
    EXPECT_FALSE(takeinputfailure());
    {
        CaptureHost cap;
        ScriptText s(std::string(45, '7') + " 5\nx\n");
        char buf[80];
        EXPECT_EQ(gettoken(buf, s.fp, 0, 78), TK_EOF);
        EXPECT_EQ(gettoken(buf, s.fp, 0, 78), TK_EOF);
        EXPECT_TRUE(takeinputfailure());
        EXPECT_EQ(cap.lines(), std::vector<std::string>{"\nError:  a number longer than 39 characters cannot be read: " +
                                                        std::string(39, '7') + "..."});
    }
    // Under a smaller maxlen the caller's buffer cuts it, as a word is cut.
    t = tokens("1234567\n", 0, 5, 2);
    EXPECT_EQ(t[0], (Tok{'n', "1234"}));
    EXPECT_EQ(t[1], (Tok{'n', "567"}));
    EXPECT_FALSE(takeinputfailure());
    // A string of exactly maxlen-1 characters followed by its quote is whole,
    // and nothing after it is consumed.
    t = tokens("\"abcd\"x\n", 0, 5, 2);
    EXPECT_EQ(t[0], (Tok{'"', "abcd"}));
    EXPECT_EQ(t[1], (Tok{'a', "x"}));
    // A longer string is cut; its rest up to the closing quote is dropped.
    t = tokens("\"abcdefg\" y\n", 0, 5, 2);
    EXPECT_EQ(t[0], (Tok{'"', "abcd"}));
    EXPECT_EQ(t[1], (Tok{'a', "y"}));
}

TEST(TokenReader, PushBack) {
    CaptureHost cap;
    ScriptText s("alpha beta\n");
    char buf[80];
    ASSERT_EQ(gettoken(buf, s.fp, 0, 78), TK_WORD);
    ungettoken();
    ASSERT_EQ(gettoken(buf, s.fp, 0, 78), TK_WORD);
    EXPECT_STREQ(buf, "alpha");
    // A pushed-back token read by chop comes back character by character,
    // after the character that ended it (a pushed-back character goes first).
    ASSERT_EQ(gettoken(buf, s.fp, 0, 78), TK_WORD);
    ungettoken();
    EXPECT_EQ(chop(s.fp), '\n');
    EXPECT_EQ(chop(s.fp), 'b');
    EXPECT_EQ(chop(s.fp), 'e');
    EXPECT_EQ(gettoken(buf, s.fp, 0, 78), TK_WORD);
    EXPECT_STREQ(buf, "ta");
    // ungettoken after the end of input brings back the token before the end.
    EXPECT_EQ(gettoken(buf, s.fp, 0, 78), TK_EOF);
    ungettoken();
    EXPECT_EQ(gettoken(buf, s.fp, 0, 78), TK_WORD);
    EXPECT_STREQ(buf, "ta");
}

TEST(TokenReader, NumberReaders) {
    struct Case {
        const char* text;
        double want;
    } cases[] = {
        {"- 5\n", -5}, {"?\n", static_cast<double>(-0.000001f)}, {"abc 7\n", 7}, {"x\n\n 2.5\n", 2.5}, {"\n", 0},
    };
    for (const auto& c : cases) {
        CaptureHost cap;
        ScriptText s(c.text);
        EXPECT_DOUBLE_EQ(getnum(s.fp), c.want) << c.text;
    }
    {
        CaptureHost cap;
        ScriptText s("-12abc\n");
        EXPECT_EQ(getint(s.fp), -12);
    }
    {
        // At the end of input getnum reports and gives 0.
        CaptureHost cap;
        setboxline("abc");
        EXPECT_EQ(getnum(nullptr), 0);
        EXPECT_EQ(cap.lines(), std::vector<std::string>{"\r\nEnd of File on input "});
    }
    {
        CaptureHost cap;
        ScriptText s("- 3.5 x\n");
        float f = 0;
        EXPECT_EQ(getfloat(s.fp, &f), TK_NUMBER);
        EXPECT_FLOAT_EQ(f, -3.5f);
        EXPECT_EQ(getfloat(s.fp, &f), TK_WORD);
    }
}

TEST(TokenReader, SkipCommandFollowsContinuationLines) {
    {
        CaptureHost cap;
        ScriptText s("a b ,\nc d\nnext\n");
        EXPECT_EQ(skipcmd(s.fp), TK_EOL);
        char buf[80];
        EXPECT_EQ(gettoken(buf, s.fp, 0, 78), TK_WORD);
        EXPECT_STREQ(buf, "next");
    }
    {
        // Typed in the command box the skip stops at the line end.
        CaptureHost cap;
        setboxline("a b ,");
        EXPECT_EQ(skipcmd(nullptr), TK_EOL);
        char buf[80];
        EXPECT_EQ(gettoken(buf, nullptr, 0, 78), TK_EOF);
        EXPECT_EQ(chop(nullptr), -1);
    }
}

TEST(TokenReader, LongLinesAreRefusedWhole) {
    // A line that fills the reader without its line feed is warned about and
    // not read at all, its rest included: the input ends as on an error.
    for (size_t extra : {0u, 7u, 3000u}) {
        CaptureHost cap;
        std::string line = "ic " + std::string(MAX_SCRIPT_LINE - 3 + extra, 'x');
        ScriptText s("a\n" + line + "\nz\n");
        char buf[3000];
        EXPECT_EQ(gettoken(buf, s.fp, 0, 3000), TK_WORD);
        EXPECT_STREQ(buf, "a");
        EXPECT_EQ(gettoken(buf, s.fp, 0, 3000), TK_EOL);
        EXPECT_EQ(gettoken(buf, s.fp, 0, 3000), TK_EOF) << extra;
        EXPECT_EQ(gettoken(buf, s.fp, 0, 3000), TK_EOF) << extra;
        EXPECT_TRUE(takeinputfailure()) << extra;
        EXPECT_EQ(cap.lines(), std::vector<std::string>{"\nWarning:  line length exceeds maximum length for reading.\n"});
    }
    // One character less, with its line feed, fits.
    {
        CaptureHost cap;
        ScriptText s(std::string(MAX_SCRIPT_LINE - 1, 'x') + "\nz\n");
        char buf[3000];
        EXPECT_EQ(gettoken(buf, s.fp, 0, 3000), TK_WORD);
        EXPECT_EQ(std::strlen(buf), static_cast<size_t>(MAX_SCRIPT_LINE - 1));
        EXPECT_EQ(gettoken(buf, s.fp, 0, 3000), TK_EOL);
        EXPECT_EQ(gettoken(buf, s.fp, 0, 3000), TK_WORD);
        EXPECT_STREQ(buf, "z");
        EXPECT_FALSE(takeinputfailure());
    }
}

TEST(TokenReader, ListModeCutsAtCarriageReturnLineFeed) {
    CaptureHost cap;
    LineList lines = {"one\r\ntwo", "", "three"};
    listmode = 'y';
    linelist = &lines;
    linepos = 0;
    lastch = '\n';
    addprintflag = 0;
    std::vector<Tok> got;
    char buf[80];
    for (;;) {
        int k = gettoken(buf, nullptr, 0, 78);
        got.push_back({k, buf});
        if (k == TK_EOF) break;
    }
    std::vector<Tok> want = {{'a', "one"}, {'f', "\n"}, {'f', "\n"}, {'a', "three"}, {'f', "\n"}, {'e', ""}};
    EXPECT_EQ(got, want);
}

TEST(TokenReader, ScriptWithoutFileAborts) {
    CaptureHost cap;
    boxinput = 'n';
    lastch = '\n';
    char buf[80];
    EXPECT_EQ(gettoken(buf, nullptr, 0, 78), TK_ABORT);
    ASSERT_FALSE(cap.lines().empty());
    EXPECT_EQ(cap.lines().back(), "\nError:  file is not open for reading in chop().");
}

TEST(TokenReader, EchoesScriptLines) {
    CaptureHost cap;
    ScriptText s("f x = 1\ng\n");
    addprintflag = 1;
    char buf[80];
    while (gettoken(buf, s.fp, 0, 78) != TK_EOF) {
    }
    addprintflag = 1;
    std::vector<std::string> want = {"f x = 1", "g"};
    EXPECT_EQ(cap.lines(), want);
}

TEST(TokenReader, ControlBytesStopTheReadingAsAnError) {
    // 18 and 27 are the reader's own codes for an abort, and a NUL would end
    // the line early: met in a line, each is an error naming the byte and the
    // line, never an abort, a break or a line cut short without a word.
    struct Case {
        std::string text;
        std::vector<Tok> want;
        const char* said;
    } cases[] = {
        {std::string("a\nb \x12 c\nd\n"), {{'a', "a"}, {'f', "\n"}, {'a', "b"}, {'e', ""}},
         "\nError:  control character 0x12 (Ctrl-R) in line 2 \"b ^R c\": the script stops here."},
        {std::string("a \x1b\nd\n"), {{'a', "a"}, {'e', ""}},
         "\nError:  control character 0x1B (Escape) in line 1 \"a ^[\": the script stops here."},
        {std::string("a\r\nb\r\nc \0 d\r\ne\n", 14), {{'a', "a"}, {'f', "\n"}, {'a', "b"}, {'f', "\n"}, {'e', ""}},
         "\nError:  control character 0x00 (NUL) in line 3 \"c ^@ d\": the script stops here."},
    };
    for (const auto& c : cases) {
        CaptureHost cap;
        ScriptText s(c.text);
        std::vector<Tok> got;
        char buf[80];
        for (int i = 0; i < 20; ++i) {
            int k = gettoken(buf, s.fp, 0, 78);
            got.push_back({k, buf});
            if (k == TK_EOF || k == TK_ABORT) break;
        }
        EXPECT_EQ(got, c.want) << c.said;
        ASSERT_FALSE(cap.lines().empty()) << c.said;
        EXPECT_EQ(cap.lines().back(), c.said);
        EXPECT_TRUE(takeinputfailure()) << c.said;
    }
    // A line of a list and a typed line name no number; a typed line is all
    // the input there is.
    {
        CaptureHost cap;
        LineList lines = {"one", "tw\x1bo"};
        listmode = 'y';
        linelist = &lines;
        linepos = 0;
        lastch = '\n';
        addprintflag = 0;
        char buf[80];
        EXPECT_EQ(gettoken(buf, nullptr, 0, 78), TK_WORD);
        EXPECT_EQ(gettoken(buf, nullptr, 0, 78), TK_EOL);
        EXPECT_EQ(gettoken(buf, nullptr, 0, 78), TK_EOF);
        EXPECT_STREQ(buf, "tw");
        EXPECT_EQ(cap.lines().back(),
                  "\nError:  control character 0x1B (Escape) in the line \"tw^[o\": the script stops here.");
        EXPECT_TRUE(takeinputfailure());
        listmode = 'n';
        linelist = nullptr;
    }
    {
        CaptureHost cap;
        setboxline("ic \x12");
        boxinput = 'y';
        addprintflag = 0;
        char buf[80];
        EXPECT_EQ(gettoken(buf, nullptr, 0, 78), TK_WORD);
        EXPECT_EQ(gettoken(buf, nullptr, 0, 78), TK_EOF);
        EXPECT_EQ(cap.lines().back(), "\nError:  control character 0x12 (Ctrl-R) in the line \"ic ^R\": the line is not run.");
        EXPECT_TRUE(takeinputfailure());
    }
}

}  // namespace
