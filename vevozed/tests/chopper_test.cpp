// The line tokenizer on files made in memory: token kinds and their limits,
// the add-file arguments, push-back and positions, line ends, over-long
// lines, configuration lines and quoted texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/console.h"
#include "vevozed/chopper.h"

using namespace vz;

namespace {

// A reader on a file holding text.
struct Source {
    // The stream from fmemopen reads these very bytes, so this copy has to live, unmoved, until
    // the destructor has closed fp.
    std::string text;
    FILE* fp;
    Chopper reader;
    std::string out;
    explicit Source(const std::string& t, char** args = nullptr) : text(t) {
        // fmemopen can refuse a size of 0, so an empty text is read from /dev/null, which is at
        // its end from the start.
        fp = text.empty() ? std::fopen("/dev/null", "r") : fmemopen(text.data(), text.size(), "r");
        reader.setFile(fp);
        reader.setArgs(args);
        conCapture(&out);
        conForceNonInteractive(true);
    }
    // The console writes into out while the capture is on, so the capture must be taken off before
    // out is destroyed. Leaving the non-interactive setting on would carry it over into the next
    // test.
    ~Source() {
        std::fclose(fp);
        conCapture(nullptr);
        conForceNonInteractive(false);
    }
    // Every token up to the end of input as "kind:text" ("e" last).
    std::vector<std::string> tokens() {
        std::vector<std::string> all;
        char buf[600];
        for (;;) {
            // The kind comes back as a character code. ESC is spelled out as "ESC" so that a
            // failed comparison prints readably.
            int k = reader.getWord(buf, sizeof buf);
            std::string kind = k == 27 ? "ESC" : std::string(1, static_cast<char>(k));
            if (k == 'e') {
                all.push_back("e");
                return all;
            }
            // The text of an 'f' token is dropped, because the buffer may still hold something
            // then: an unclosed quote leaves its text there, as UnclosedQuoteKeepsItsText shows.
            all.push_back(k == 'f' ? "f" : kind + ":" + buf);
        }
    }
};

using Tokens = std::vector<std::string>;

}  // namespace

TEST(Chopper, Tokens) {
    // A word stops at 39 characters and the rest becomes the next word, so 45 letters come back as
    // 39 and 6 with nothing lost.
    const std::string letters45(45, 'q');
    struct Case {
        const char* what;
        std::string in;
        Tokens want;
    } cases[] = {
        {"assignment", "x=1.5E+3*y\n", {"a:x", "=:=", "n:1.5E+3", "*:*", "a:y", "f", "e"}},
        {"command and number", "\\decs 2\n", {"a:\\decs", "n:2", "f", "e"}},
        {"word characters", "gdp$.1:a!\n", {"a:gdp$.1:a!", "f", "e"}},
        {"semicolon ends a word", "gdp;Gross product\n", {"a:gdp", ";:;", "a:Gross", "a:product", "f", "e"}},
        {"45 letters", letters45 + "\n", {"a:" + letters45.substr(0, 39), "a:" + letters45.substr(39), "f", "e"}},
        {"lower-case e", "1e5\n", {"n:1", "a:e5", "f", "e"}},
        {"a sign only after E", "2E-3-4\n", {"n:2E-3", "-:-", "n:4", "f", "e"}},
        {"leading minus", "-7\n", {"-:-", "n:7", "f", "e"}},
        {"point starts a number", ".5x\n", {"n:.5", "a:x", "f", "e"}},
        {"quoted text", "\"two words\" z\n", {"a:two words", "a:z", "f", "e"}},
        {"unclosed quote", "\"open end\nnext\n", {"f", "a:next", "f", "e"}},
        {"comment", "a # the rest; = \nb\n", {"a:a", "f", "a:b", "f", "e"}},
        {"comment at the end of input", "# only", {"f", "e"}},
        {"blanks and tabs", " \t a\t\tb \n", {"a:a", "a:b", "f", "e"}},
        {"CR LF", "a\r\nb\r\n", {"a:a", "f", "a:b", "f", "e"}},
        {"last line without line feed", "a b", {"a:a", "a:b", "f", "e"}},
        {"empty last line", "a\n", {"a:a", "f", "e"}},
        {"ESC and control", "\x1b\x01\n", {"ESC:\x1b", "c:\x01", "f", "e"}},
        {"non-ASCII", "\xe9t\n", {"c:\xe9", "a:t", "f", "e"}},
    };
    for (const auto& c : cases) {
        Source s(c.in);
        EXPECT_EQ(s.tokens(), c.want) << c.what;
    }
}

TEST(Chopper, AddFileArguments) {
    char one[] = "12";
    char two[] = "ab";
    // The argument list ends with a null pointer, and %1 stands for element 0. With "12" there,
    // "x%1y" becomes x12y before it is cut into words, so it is one word and not x, 12 and y.
    char* args1[] = {one, nullptr};
    char* args2[] = {one, two, nullptr};
    struct Case {
        const char* what;
        std::string in;
        char** args;
        Tokens want;
    } cases[] = {
        {"first argument", "x%1y\n", args1, {"a:x12y", "f", "e"}},
        {"second argument", "%2%1\n", args2, {"a:ab12", "f", "e"}},
        {"no arguments: % stays", "x%1y\n", nullptr, {"a:x", "%:%", "n:1", "a:y", "f", "e"}},
        {"% before no digit stays", "5%x\n", args1, {"n:5", "%:%", "a:x", "f", "e"}},
        {"%0 stays", "%0\n", args1, {"%:%", "n:0", "f", "e"}},
    };
    for (const auto& c : cases) {
        Source s(c.in, c.args);
        EXPECT_EQ(s.tokens(), c.want) << c.what;
    }
}

TEST(ChopperDeath, MissingArgumentEndsTheProgram) {
    char one[] = "12";
    char* args1[] = {one, nullptr};
    // The first word needs just %1, yet the single getWord call below has to end the program over
    // %2. Arguments are therefore put in for the whole line when it is read, before its first word
    // is returned.
    std::string text = "x%1 %2\n";
    EXPECT_EXIT(
        {
            FILE* fp = fmemopen(text.data(), text.size(), "r");
            Chopper r;
            r.setFile(fp);
            r.setArgs(args1);
            // The console text is handed to the error stream on the way out.
            static std::string out;
            conCapture(&out);
            std::atexit([] { std::fputs(out.c_str(), stderr); });
            char buf[64];
            r.getWord(buf);
        },
        ::testing::ExitedWithCode(1),
        "^You called an add file that required argument %2, but you did not \r\n"
        "   provide it!  Hey, be a little more careful with your stub files!\r\n"
        "Quitting Now\\.\\.\\.\r\n$");
}

TEST(Chopper, PushBackAndPosition) {
    // Offsets in this text: abc is 0 to 2, the blank 3, def 4 to 6, the line feed 7, x 8, y 9 and
    // the last line feed 10. The positions below are those of the next byte to be read.
    Source s("abc def\nxy\n");
    char buf[64];
    EXPECT_EQ(s.reader.getWord(buf), 'a');
    EXPECT_STREQ(buf, "abc");
    // The blank after the word was pushed back: it is the next byte.
    EXPECT_EQ(s.reader.position(), 3);
    s.reader.ungetWord();
    // Brought up to the reading point, past the pushed-back blank.
    EXPECT_EQ(s.reader.position(), 4);
    EXPECT_EQ(s.reader.getWord(buf), 'a');
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(s.reader.getWord(buf), 'a');
    EXPECT_STREQ(buf, "def");
    EXPECT_EQ(s.reader.getWord(buf), 'f');
    EXPECT_EQ(s.reader.position(), 8);  // the start of the next line
    EXPECT_EQ(s.reader.getChar(), 'x');
    EXPECT_EQ(s.reader.position(), 9);
    s.reader.putBackCurrent();
    EXPECT_EQ(s.reader.position(), 8);
    EXPECT_EQ(s.reader.getWord(buf), 'a');
    EXPECT_STREQ(buf, "xy");
    // The line feed that ended "xy" was pushed back by getWord, so skipLine finds it at once and
    // returns it. After that the file is used up, which getChar reports as -1 and getWord as 'e'.
    EXPECT_EQ(s.reader.skipLine(), '\n');
    EXPECT_EQ(s.reader.getChar(), -1);
    EXPECT_EQ(s.reader.getWord(buf), 'e');
}

TEST(Chopper, UnclosedQuoteKeepsItsText) {
    Source s("\"open end\n");
    char buf[64];
    // The kind is that of a line end, not of a word, though the buffer is filled. A caller that
    // needs the text of an unclosed quote has to look at the buffer after an 'f'.
    EXPECT_EQ(s.reader.getWord(buf), 'f');
    EXPECT_STREQ(buf, "open end");
}

TEST(Chopper, OneLineTextThenTheFile) {
    Source s("file line\n");
    // The string is read before the file, and its CR LF counts as one line end. Reading then goes
    // on with the file's first line without a further call.
    s.reader.setString("text 1\r\n");
    Tokens want = {"a:text", "n:1", "f", "a:file", "a:line", "f", "e"};
    EXPECT_EQ(s.tokens(), want);
    // A text without a line end reads its end as end of line, again and again.
    Source t("");
    t.reader.setString("z");
    char buf[16];
    EXPECT_EQ(t.reader.getWord(buf), 'a');
    EXPECT_EQ(t.reader.getWord(buf), 'f');
    EXPECT_EQ(t.reader.getWord(buf), 'f');
    // At the end of such a text skipLine returns 0, where it returns the line feed for a line of a
    // file.
    EXPECT_EQ(t.reader.skipLine(), 0);
}

TEST(Chopper, SkipStatementFollowsContinuations) {
    // A line whose last token is + or a comma goes on in the next line, so the statement takes in
    // three lines and ends after d. The reader then stands at "next".
    Source s("a = b +\n c,\n d\nnext\n");
    EXPECT_EQ(s.reader.skipStatement(), 'f');
    char buf[16];
    EXPECT_EQ(s.reader.getWord(buf), 'a');
    EXPECT_STREQ(buf, "next");
    // Takes what is left of the line of "next", so that the following call meets the end of input
    // and returns 'e'.
    s.reader.skipLineTokens();
    EXPECT_EQ(s.reader.skipStatement(), 'e');
}

TEST(Chopper, LongLinesAreRefusedWhole) {
    const std::string longest(kChopperLineMax, 'x');
    const std::string over(kChopperLineMax + 1, 'y');
    // A line that fits is read whole (as words of 39).
    {
        Source s(longest + "\n");
        std::string joined;
        // Word tokens have "a:" before their text, which substr(2) takes off. The bare "f" and "e"
        // are one character long and fall out by their size.
        for (const std::string& t : s.tokens())
            if (t.size() > 2) joined += t.substr(2);
        EXPECT_EQ(joined, longest);
        EXPECT_EQ(s.out, "");
    }
    // One more character: the line is skipped with a message naming the limit.
    {
        Source s("a\n" + over + "\nb\n");
        // The skipped line gives no 'f' of its own: the line end after a is followed directly by
        // the word b.
        EXPECT_EQ(s.tokens(), (Tokens{"a:a", "f", "a:b", "f", "e"}));
        EXPECT_EQ(s.out, "\nError:  line longer than 1197 characters in the input file.  Line skipped.\n");
    }
    // Arguments that make a line too long count too.
    {
        // The line as written has four characters and one argument alone would fit, but two of 700
        // make 1400, over the limit of 1197. The length is thus measured after the arguments are
        // put in.
        std::string big(700, 'z');
        char* args[] = {big.data(), nullptr};
        Source s("%1%1\nc\n", args);
        EXPECT_EQ(s.tokens(), (Tokens{"a:c", "f", "e"}));
        EXPECT_NE(s.out.find("1197"), std::string::npos);
    }
}

TEST(Chopper, ConfigLines) {
    struct Case {
        const char* what;
        std::string line;
        int maximum;
        int result;
        const char* value;
        const char* message;
    } cases[] = {
        {"folder after blanks", "Path to titles;  /data/titles\n", 0, 0, "/data/titles", ""},
        {"CR LF", "Name; io.vam\r\n", 0, 0, "io.vam", ""},
        {"empty value", "Name;\n", 0, 0, "", ""},
        {"value at the maximum", "Name; abcd\n", 4, 0, "abcd", ""},
        {"value over the maximum", "Name; abcde\n", 4, -1, "abcd", "Config line too long: Name; abcde\n"},
        {"no semicolon", "Name only\n", 0, -1, "", "Config line missing ;: Name only\n"},
    };
    for (const auto& c : cases) {
        Source s(c.line);
        char buf[400] = "";
        EXPECT_EQ(s.reader.readConfigLine(buf, c.maximum), c.result) << c.what;
        // A maximum of 0 means that the value's length is not checked. A value over its maximum is
        // still copied, cut to fit, so the buffer is compared in that failing case as well.
        if (c.result == 0 || c.maximum) {
            EXPECT_STREQ(buf, c.value) << c.what;
        }
        std::string want = c.message;
        if (std::string(c.what) == "no semicolon") want += "\nTap a key to continue.  ESC to exit.";
        EXPECT_EQ(s.out, want) << c.what;
    }
    Source s("");
    char buf[8];
    EXPECT_EQ(s.reader.readConfigLine(buf, 0), -1);
    // A line past the reader's 299 characters is refused, not split into two.
    Source l("Name; " + std::string(400, 'v') + "\nNext; ok\n");
    // The value has 400 characters, under the maximum of 450, so it is the length of the whole
    // line, 406, that causes the refusal. The next read returns "ok", which shows that the rest of
    // the long line was consumed.
    char big[500];
    EXPECT_EQ(l.reader.readConfigLine(big, 450), -1);
    EXPECT_EQ(l.reader.readConfigLine(big, 450), 0);
    EXPECT_STREQ(big, "ok");
}

TEST(Chopper, QuotedTexts) {
    Source s("title \"Gross output\" \"" + std::string(100, 'w') + "\" after \"open");
    // One byte more than the longest text, for the closing null.
    char buf[kChopperQuotedMax + 1];
    // Whatever stands before the opening quote, here the word title, is passed over.
    EXPECT_EQ(s.reader.readQuoted(buf), 0);
    EXPECT_STREQ(buf, "Gross output");
    EXPECT_EQ(s.reader.readQuoted(buf), 0);
    // Of the 100 letters the first kChopperQuotedMax are kept. The others are consumed up to the
    // closing quote, since the next word read is "after".
    EXPECT_EQ(std::string(buf), std::string(kChopperQuotedMax, 'w'));
    char word[16];
    EXPECT_EQ(s.reader.getWord(word), 'a');
    EXPECT_STREQ(word, "after");
    EXPECT_EQ(s.reader.readQuoted(buf), 0);  // the end of input ends the text
    EXPECT_STREQ(buf, "open\n");
    EXPECT_EQ(s.reader.readQuoted(buf), -1);
}
