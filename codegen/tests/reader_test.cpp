// The tokenizer and the statement collectors.
#include <gtest/gtest.h>

#include "codegen/reader.h"
#include "codegen/state.h"
#include "platform/console.h"

namespace {

// Checks how the reader cuts text into tokens and how the collectors join tokens into one
// statement. Each test starts from reset reader state, with console output captured in out, and
// feeds the reader either a held string or an in-memory stream. Reader calls within a test share
// one position, so a token read after a collector shows where that collector stopped.
struct ReaderFixture : ::testing::Test {
    std::string out;
    void SetUp() override {
        vq::resetState();
        vq::resetReader();
        conCapture(&out);
    }
    void TearDown() override {
        vq::resetReader();
        // The capture points at the member out, so it must end before the fixture is destroyed.
        conCapture(nullptr);
    }
    std::vector<std::pair<int, std::string>> tokens(const std::string& text) {
        // Static, so the text outlives the call; the next call replaces it.
        static std::string held;
        held = text;
        vq::readerUseText(held);
        std::vector<std::pair<int, std::string>> r;
        std::string tok;
        int k;
        while ((k = vq::getToken(tok, nullptr)) != vq::kLineEnd && k != vq::kSourceEnd) r.push_back({k, tok});
        return r;
    }
};

TEST_F(ReaderFixture, TokenKinds) {
    using P = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(tokens("x1.5\r\n"), (P{{'a', "x1.5"}}));
    EXPECT_EQ(tokens("1.5E-3\r\n"), (P{{'n', "1.5E-3"}}));
    // Only a capital E continues a number: with a small e the same text falls into four tokens.
    EXPECT_EQ(tokens("1.5e-3\r\n"), (P{{'n', "1.5"}, {'a', "e"}, {'-', "-"}, {'n', "3"}}));
    EXPECT_EQ(tokens("a$b_c = \"q t\" # note\r\n"), (P{{'a', "a$b_c"}, {'=', "="}, {'"', "q t"}}));
    EXPECT_EQ(tokens("\\dir\\f.add,@\r\n"), (P{{'a', "\\dir\\f.add"}, {',', ","}, {'@', "@"}}));
}

TEST_F(ReaderFixture, CollectEquationJoinsContinuationLines) {
    FILE* f = fmemopen(const_cast<char*>("y = a +\n  b*intercept - c[1] \"t\"\nnext\n"), 38, "r");
    std::string buf;
    std::string tok;
    vq::getToken(tok, f);  // y
    // The collector must see y again, or the equation would start at the equals sign.
    vq::pushBackToken();
    EXPECT_EQ(vq::collectEquation(f, buf), vq::kLineEnd);
    // The line break and indent shrink to one blank, and the factor intercept drops out with its
    // asterisk.
    EXPECT_EQ(buf, "y=a+ b-c[1]\"t\"\r\n");
    EXPECT_EQ(vq::getToken(tok, f), vq::kName);
    EXPECT_EQ(tok, "next");
    fclose(f);
}

TEST_F(ReaderFixture, CollectListContinuesOnlyAfterComma) {
    FILE* f = fmemopen(const_cast<char*>("v = 3,1,x1,\n x2 +\nx3\n"), 22, "r");
    std::string buf, tok;
    vq::collectList(f, buf);
    // The trailing plus does not continue a list, so x3 stays unread.
    EXPECT_EQ(buf, "v=3,1,x1, x2+\r\n");
    EXPECT_EQ(vq::getToken(tok, f), vq::kName);
    EXPECT_EQ(tok, "x3");
    fclose(f);
}

TEST_F(ReaderFixture, ReadWordAndNumbers) {
    FILE* f = fmemopen(const_cast<char*>("  \"my bank\" rest\n- 12.5\n"), 24, "r");
    std::string w;
    EXPECT_EQ(vq::readWord(w, f), 0);
    EXPECT_EQ(w, "my bank");
    EXPECT_EQ(vq::readWord(w, f), 0);
    EXPECT_EQ(w, "rest");
    EXPECT_DOUBLE_EQ(vq::readNumber(f), -12.5);
    // End of input also yields 0, so only the console message tells it from a typed zero.
    EXPECT_DOUBLE_EQ(vq::readNumber(f), 0.0);
    EXPECT_NE(out.find("\n\rEnd of File on input \n"), std::string::npos);
    fclose(f);
    std::string longName(130, 'a');
    static std::string held;
    held = longName + "\r\n";
    vq::readerUseText(held);
    EXPECT_EQ(vq::readWord(w, nullptr), -1);
    EXPECT_TRUE(vq::takeInputFault());
}

}  // namespace
