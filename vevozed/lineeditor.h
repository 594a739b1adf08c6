// The console line editor of typed stub lines: insert and overtype modes,
// cursor keys, a recall list of earlier lines, '?' to list it. Keys arrive
// as bytes from a terminal in raw mode and are decoded by one table of
// escape sequences; everything is written through one output function, so
// the editor runs over a byte stream as well as on the terminal.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vz {

enum class EdKey {
    None,  // an escape sequence the editor does not use
    Char,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    Insert,
    Delete,
    F3,
    CtrlLeft,
    CtrlRight,
    CtrlPgUp,
    Esc,
    Backspace,
    Enter,
    CtrlC,
    EndOfInput,
};

struct EdEvent {
    EdKey key = EdKey::None;
    int ch = 0;
};

// The next byte: -1 at the end of input, -2 when none came within the
// timeout in milliseconds (negative: wait).
using ByteSource = std::function<int(int timeoutMs)>;
using TextSink = std::function<void(const std::string&)>;

// How long a lone ESC waits for the rest of a sequence.
constexpr int kEscTimeoutMs = 50;
constexpr int kRecallLines = 29;
constexpr int kRecallChars = 600;

EdEvent decodeKey(const ByteSource& in);

class LineEditor {
public:
    // One line, ended by Enter, into line; 0, -1 at the end of input (text
    // typed before it is given as a last line first), -2 after Ctrl+C.
    int readLine(const ByteSource& in, const TextSink& out, std::string& line);
    const std::vector<std::string>& recall() const { return recall_; }
    bool overtype() const { return overtype_; }
    void clearRecall() { recall_.clear(); }

private:
    void remember(const std::string& line);
    std::vector<std::string> recall_;
    bool overtype_ = false;
};

// A typed line from the terminal (raw mode while it is typed); 0, or -1 at
// the end of input. Ctrl+C ends the program with exit code 130, the console
// put back first.
int editConsoleLine(std::string& line);

}  // namespace vz
