// The console line editor over a byte stream: the key table, editing in both
// modes, the recall list and its limits, '?' and the keys that end a line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vevozed/lineeditor.h"

namespace {

// Bytes served one by one; a byte 0xFF is a pause that a wait with a timeout
// sees as the timeout. Once they run out a wait with a timeout times out and
// a wait without one meets the end of input.
struct Bytes {
    std::string data;
    size_t at = 0;
    vz::ByteSource source() {
        return [this](int ms) {
            if (at < data.size() && data[at] == '\xff') {
                ++at;
                if (ms >= 0) return -2;
            }
            if (at < data.size()) return static_cast<int>(static_cast<unsigned char>(data[at++]));
            return ms < 0 ? -1 : -2;
        };
    }
};

struct Editor {
    vz::LineEditor ed;
    std::string out;
    // Types keys; the line given back (or "<end>", "<ctrl-c>").
    std::string type(const std::string& keys) {
        Bytes b{keys};
        std::string line;
        int r = ed.readLine(b.source(), [this](const std::string& s) { out += s; }, line);
        return r == -1 ? "<end>" : r == -2 ? "<ctrl-c>" : line;
    }
};

const std::string kUp = "\x1b[A", kDown = "\x1b[B", kLeft = "\x1b[D", kRight = "\x1b[C";

}  // namespace

TEST(VevozedLineEditor, KeyTable) {
    struct Case {
        const char* bytes;
        vz::EdKey key;
    } cases[] = {
        {"\x1b[A", vz::EdKey::Up},           {"\x1bOA", vz::EdKey::Up},         {"\x1b[B", vz::EdKey::Down},
        {"\x1bOB", vz::EdKey::Down},         {"\x1b[C", vz::EdKey::Right},      {"\x1bOC", vz::EdKey::Right},
        {"\x1b[D", vz::EdKey::Left},         {"\x1bOD", vz::EdKey::Left},       {"\x1b[H", vz::EdKey::Home},
        {"\x1bOH", vz::EdKey::Home},         {"\x1b[1~", vz::EdKey::Home},      {"\x1b[7~", vz::EdKey::Home},
        {"\x1b[F", vz::EdKey::End},          {"\x1bOF", vz::EdKey::End},        {"\x1b[4~", vz::EdKey::End},
        {"\x1b[8~", vz::EdKey::End},         {"\x1b[2~", vz::EdKey::Insert},    {"\x1b[3~", vz::EdKey::Delete},
        {"\x1bOR", vz::EdKey::F3},           {"\x1b[13~", vz::EdKey::F3},       {"\x1b[1;5D", vz::EdKey::CtrlLeft},
        {"\x1b[1;5C", vz::EdKey::CtrlRight}, {"\x1b[5;5~", vz::EdKey::CtrlPgUp}, {"\x1b", vz::EdKey::Esc},
        {"\x7f", vz::EdKey::Backspace},      {"\x08", vz::EdKey::Backspace},    {"\r", vz::EdKey::Enter},
        {"\n", vz::EdKey::Enter},            {"\x03", vz::EdKey::CtrlC},        {"", vz::EdKey::EndOfInput},
    };
    for (const Case& c : cases) {
        Bytes b{c.bytes};
        vz::EdEvent e = vz::decodeKey(b.source());
        EXPECT_EQ(static_cast<int>(e.key), static_cast<int>(c.key)) << "bytes " << c.bytes + (c.bytes[0] == 27);
        EXPECT_EQ(b.at, b.data.size()) << "every byte of " << c.bytes + (c.bytes[0] == 27) << " taken";
    }
    // An unknown sequence is read to its end and dropped; the next key is intact.
    Bytes b{"\x1b[99~x"};
    EXPECT_EQ(static_cast<int>(vz::decodeKey(b.source()).key), static_cast<int>(vz::EdKey::None));
    vz::EdEvent e = vz::decodeKey(b.source());
    EXPECT_EQ(static_cast<int>(e.key), static_cast<int>(vz::EdKey::Char));
    EXPECT_EQ(e.ch, 'x');
}

TEST(VevozedLineEditor, InsertOvertypeAndCursorKeys) {
    Editor e;
    EXPECT_EQ(e.type("abc" + kLeft + kLeft + "X\r"), "aXbc");
    EXPECT_FALSE(e.ed.overtype());
    // Insert switches to overtype, shown at column 73 of the first row in reverse video.
    EXPECT_EQ(e.type("abc\x1b[H\x1b[2~XY\r"), "XYc");
    EXPECT_TRUE(e.ed.overtype());
    EXPECT_NE(e.out.find("\x1b[1;73H\x1b[7mTypovr"), std::string::npos);
    // Overtype past the end appends; back to insert mode.
    EXPECT_EQ(e.type("ab\x1b[2~\x1b[FZ\r"), "abZ");
    EXPECT_FALSE(e.ed.overtype());
    EXPECT_EQ(e.type("abcd\x7f\x1b[H\x1b[3~\r"), "bc");
    EXPECT_EQ(e.type("one two three\x1b[1;5D\x1b[1;5D!\x1b[1;5C\x1b[1;5C.\r"), "one !two three.");
    // A lone ESC (nothing follows within the timeout) clears what was typed.
    EXPECT_EQ(e.type("junk\x1b\xff" "ok\r"), "ok");
}

TEST(VevozedLineEditor, RecallListUpDownTemplateAndLimits) {
    Editor e;
    e.type("one\r");
    e.type("two\r");
    e.type("three\r");
    ASSERT_EQ(e.ed.recall(), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(e.type(kUp + "\r"), "three");
    EXPECT_EQ(e.type(kUp + kUp + "\r"), "two");
    // Up wraps from the oldest to the newest; Down from the newest to the oldest.
    EXPECT_EQ(e.type(kUp + kUp + kUp + kUp + "\r"), "three");
    EXPECT_EQ(e.type(kDown + "\r"), "one");
    // Lines recalled and sent unchanged are not added again.
    EXPECT_EQ(e.ed.recall().size(), 3u);
    // A recalled line that is changed is.
    EXPECT_EQ(e.type(kUp + "s\r"), "threes");
    EXPECT_EQ(e.ed.recall().back(), "threes");
    // Right past the text copies from the newest line; F3 copies the rest.
    EXPECT_EQ(e.type("xh" + kRight + kRight + "\r"), "xhre");
    EXPECT_EQ(e.type("ab\x1bOR\r"), "abre");

    Editor lines;
    for (int i = 0; i < 31; ++i) lines.type(std::to_string(i) + "\r");
    ASSERT_EQ(lines.ed.recall().size(), 29u);
    EXPECT_EQ(lines.ed.recall().front(), "2");
    Editor chars;
    for (int i = 0; i < 6; ++i) chars.type(std::string(99, static_cast<char>('a' + i)) + "\r");
    // Six lines of 99 characters and their ends fill the 600 exactly.
    ASSERT_EQ(chars.ed.recall().size(), 6u);
    chars.type("gg\r");
    // One more passes 600: the oldest goes, one line for three characters.
    ASSERT_EQ(chars.ed.recall().size(), 6u);
    EXPECT_EQ(chars.ed.recall().front()[0], 'b');
    EXPECT_EQ(chars.ed.recall().back(), "gg");
    // Ctrl+PgUp empties the list.
    chars.type("\x1b[5;5~\r");
    EXPECT_TRUE(chars.ed.recall().empty());
}

TEST(VevozedLineEditor, QuestionMarkListsAndEndingKeys) {
    Editor e;
    e.type("?\r");
    EXPECT_NE(e.out.find("\n  buffer empty.\r\n:"), std::string::npos);
    e.type("one\r");
    e.type("two\r");
    e.type("three\r");
    e.out.clear();
    EXPECT_EQ(e.type("ab?c\r"), "c");
    EXPECT_NE(e.out.find("\r\n     one\x1b[40Gtwo\r\n     three\r\n:"), std::string::npos) << e.out;
    EXPECT_EQ(e.type("x\x03"), "<ctrl-c>");
    EXPECT_EQ(e.type(""), "<end>");
    // Text typed before the end of input is a last line.
    EXPECT_EQ(e.type("last"), "last");
}
