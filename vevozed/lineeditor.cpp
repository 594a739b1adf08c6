// The line editor. The mode indicator sits at column 73 of the first row and
// the typed text from the second column of the cursor's row; both are drawn
// with plain ANSI sequences, the cursor saved and put back around the
// indicator.
#include "vevozed/lineeditor.h"

#include <cstdlib>
#include <cstring>

#include "platform/console.h"

namespace vz {

namespace {

// One row of the key table. decodeKey returns at the first full match, so no entry may be the
// beginning of another: the longer one could not be reached.
struct KeySeq {
    const char* bytes;  // after the ESC
    EdKey key;
};

// The sequences terminals send for the editor's keys (xterm and VT forms).
constexpr KeySeq kKeySeqs[] = {
    {"[A", EdKey::Up},          {"[B", EdKey::Down},        {"[C", EdKey::Right},      {"[D", EdKey::Left},
    {"OA", EdKey::Up},          {"OB", EdKey::Down},        {"OC", EdKey::Right},      {"OD", EdKey::Left},
    {"[H", EdKey::Home},        {"[F", EdKey::End},         {"OH", EdKey::Home},       {"OF", EdKey::End},
    {"[1~", EdKey::Home},       {"[4~", EdKey::End},        {"[7~", EdKey::Home},      {"[8~", EdKey::End},
    {"[2~", EdKey::Insert},     {"[3~", EdKey::Delete},     {"OR", EdKey::F3},         {"[13~", EdKey::F3},
    {"[1;5D", EdKey::CtrlLeft}, {"[1;5C", EdKey::CtrlRight}, {"[5;5~", EdKey::CtrlPgUp},
};
// The length of the longest entries without the ESC, such as "[1;5D". It has to grow with the
// table: decodeKey gives up matching once this many bytes are read without a full match.
constexpr size_t kLongestSeq = 5;

// The literals are split because a hex escape takes in every hex digit that follows: written in
// one piece, the 7 would become part of the number instead of a character after the ESC. The same
// holds for the 8 below.
const char kIndicator[] = "\x1b" "7\x1b[1;73H";
const char kIndicatorEnd[] = "\x1b" "8";

}  // namespace

// Waits without limit for the first byte, then at most kEscTimeoutMs for each byte after an ESC.
// That pause is what tells the Esc key from the start of a sequence, as both begin with byte 27.
EdEvent decodeKey(const ByteSource& in) {
    int c = in(-1);
    if (c == -1 || c == -2) return {EdKey::EndOfInput, 0};
    if (c == 3) return {EdKey::CtrlC, 0};
    if (c == 4) return {EdKey::EndOfInput, 0};
    if (c == '\r' || c == '\n') return {EdKey::Enter, 0};
    if (c == 0x7f || c == 0x08) return {EdKey::Backspace, 0};
    if (c != 27) return c >= 32 ? EdEvent{EdKey::Char, c} : EdEvent{EdKey::None, c};
    std::string seq;
    for (;;) {
        int d = in(kEscTimeoutMs);
        // Silence or the end of input right after the ESC means the key itself; a sequence broken
        // off in the middle gives None, so its bytes do not end up in the text.
        if (d < 0) return {seq.empty() ? EdKey::Esc : EdKey::None, 0};
        seq.push_back(static_cast<char>(d));
        bool prefix = false;
        for (const KeySeq& k : kKeySeqs) {
            if (seq == k.bytes) return {k.key, 0};
            if (std::strncmp(k.bytes, seq.c_str(), seq.size()) == 0) prefix = true;
        }
        // An unknown sequence is read to its final byte and dropped.
        if (!prefix || seq.size() >= kLongestSeq) {
            // The size test keeps the '[' after the ESC, itself in the range 0x40 to 0x7e, from
            // passing as the final byte. For "[1;2D" matching stops at the 2, and the D is still
            // read and dropped here. The limit of 16 bytes ends a sequence without a final byte.
            while (!(d >= 0x40 && d <= 0x7e && seq.size() > 1) && seq.size() < 16) {
                d = in(kEscTimeoutMs);
                if (d < 0) break;
                seq.push_back(static_cast<char>(d));
            }
            return {EdKey::None, 0};
        }
    }
}

void LineEditor::remember(const std::string& line) {
    auto chars = [this] {
        size_t n = 0;
        for (const std::string& s : recall_) n += s.size() + 1;
        return n;
    };
    // Each line counts one character more than its length. A line too long for the whole list is
    // refused before anything is removed, so it does not cost the older lines their place.
    if (line.size() + 1 > static_cast<size_t>(kRecallChars)) return;
    if (static_cast<int>(recall_.size()) >= kRecallLines) recall_.erase(recall_.begin());
    // The oldest lines go first. With 580 characters counted, a new line of 30 would make 611, so
    // lines are dropped until the sum is at most 600.
    while (!recall_.empty() && chars() + line.size() + 1 > static_cast<size_t>(kRecallChars))
        recall_.erase(recall_.begin());
    recall_.push_back(line);
}

int LineEditor::readLine(const ByteSource& in, const TextSink& out, std::string& line) {
    std::string text;
    size_t cur = 0;
    // True once the text differs from what show() put there. Enter remembers only changed text, so
    // a recalled line entered as it stands is not stored twice.
    bool changed = false;
    int pos = static_cast<int>(recall_.size()) - 1;  // the recall position: the newest line
    auto redraw = [&] {
        // Column 1 keeps the ':' prompt, hence the offset of 2: cur 0 is column 2. The erase to
        // the end of the row removes what is left of a longer earlier text.
        out("\r\x1b[2G" + text + "\x1b[K\r\x1b[" + std::to_string(cur + 2) + "G");
    };
    auto indicator = [&] { out(std::string(kIndicator) + (overtype_ ? "\x1b[7mTypovr\x1b[27m" : "      ") + kIndicatorEnd); };
    auto show = [&](int i) {
        text = recall_[static_cast<size_t>(i)];
        cur = text.size();
        changed = false;
    };
    for (;;) {
        EdEvent e = decodeKey(in);
        switch (e.key) {
        case EdKey::CtrlC:
            return -2;
        case EdKey::EndOfInput:
            // Text typed before the end still makes a line; the next call ends.
            if (text.empty()) return -1;
            line = text;
            out("\r\n");
            return 0;
        case EdKey::Enter:
            if (!text.empty() && changed) remember(text);
            out(std::string(kIndicator) + "      " + kIndicatorEnd + "\r\n");
            line = text;
            return 0;
        case EdKey::Char:
            // A '?' is not inserted, wherever it is typed: it lists the recall lines two to a row,
            // drops the text typed so far and starts again behind a new prompt.
            if (e.ch == '?') {
                if (recall_.empty()) {
                    out("\n  buffer empty.");
                } else {
                    for (size_t i = 0; i < recall_.size(); ++i) {
                        if (i % 2 == 0)
                            out("\r\n     " + recall_[i]);
                        else
                            out("\x1b[40G" + recall_[i]);
                    }
                }
                out("\r\n:");
                text.clear();
                cur = 0;
                break;
            }
            if (overtype_ && cur < text.size())
                text[cur] = static_cast<char>(e.ch);
            else
                text.insert(cur, 1, static_cast<char>(e.ch));
            ++cur;
            changed = true;
            break;
        case EdKey::Insert:
            overtype_ = !overtype_;
            break;
        case EdKey::Backspace:
            if (cur > 0) {
                text.erase(--cur, 1);
                changed = true;
            }
            break;
        case EdKey::Delete:
            if (cur < text.size()) {
                text.erase(cur, 1);
                changed = true;
            }
            break;
        case EdKey::Left:
            if (cur > 0) --cur;
            break;
        case EdKey::Right:
            if (cur < text.size()) {
                ++cur;
            } else if (!recall_.empty() && cur < recall_.back().size()) {
                // The newest line serves as a template, one character at a time.
                text.push_back(recall_.back()[cur]);
                ++cur;
                changed = true;
            }
            break;
        case EdKey::F3:
            // Keeps the text left of the cursor and takes the rest from the newest line: with "xy"
            // typed and "abcdef" newest, the result is "xycdef".
            if (!recall_.empty() && cur < recall_.back().size()) {
                text = text.substr(0, cur) + recall_.back().substr(cur);
                cur = text.size();
                changed = true;
            }
            break;
        case EdKey::Home:
            cur = 0;
            break;
        case EdKey::End:
            cur = text.size();
            break;
        // Passes the blanks before the cursor, then the word before them: in "ab cd" the cursor
        // goes from 5 to 3, then to 0.
        case EdKey::CtrlLeft:
            while (cur > 0 && text[cur - 1] == ' ') --cur;
            while (cur > 0 && text[cur - 1] != ' ') --cur;
            break;
        case EdKey::CtrlRight:
            while (cur < text.size() && text[cur] != ' ') ++cur;
            while (cur < text.size() && text[cur] == ' ') ++cur;
            break;
        case EdKey::Up:
            if (!recall_.empty()) {
                // Up shows the line at pos and then steps to the older one, going round to the
                // newest after the oldest; Down steps first and then shows.
                if (pos < 0) pos = static_cast<int>(recall_.size()) - 1;
                show(pos);
                pos = pos == 0 ? static_cast<int>(recall_.size()) - 1 : pos - 1;
            }
            break;
        case EdKey::Down:
            if (!recall_.empty()) {
                pos = pos + 1 >= static_cast<int>(recall_.size()) ? 0 : pos + 1;
                show(pos);
            }
            break;
        case EdKey::Esc:
            text.clear();
            cur = 0;
            changed = false;
            break;
        case EdKey::CtrlPgUp:
            text.clear();
            cur = 0;
            recall_.clear();
            pos = -1;
            break;
        case EdKey::None:
            break;
        }
        redraw();
        indicator();
    }
}

int editConsoleLine(std::string& line) {
    // Static, so that the recall list and the overtype mode last from one typed line to the next.
    static LineEditor editor;
    // Declared outside the block so that the raw mode has ended before the result is looked at:
    // std::exit does not destroy local objects, and a ConRawMode still alive there would not be
    // undone.
    int result;
    {
        conPuts(":");
        ConRawMode raw;
        if (!raw.active()) return -1;
        result = editor.readLine([&raw](int ms) { return raw.next(ms); }, [](const std::string& s) { conPuts(s); },
                                 line);
    }
    if (result == -2) {
        // Ctrl+C stops the run: the console is put back (the raw mode above,
        // the colours by the exit handler) and the shell sees an interrupt.
        conPrintf("\r\n");
        restoreConsole(false);
        std::exit(130);
    }
    return result;
}

}  // namespace vz
