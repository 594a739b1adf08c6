// Chopper: vevozed's line tokenizer under the stub file, its add files, typed
// lines, one-line texts and configuration files. It serves characters (with
// the %1..%9 arguments of the running add file put in), tokens of its own
// rules (numbers take an upper-case E only, words stop at 39 characters), one
// character or one token of push-back, and the file position of its reading
// point, so that a stub line can be found again.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace vz {

class KMessage;

// The longest line a reader holds, without its line end; a longer one is
// refused with a message, never cut into the buffer.
constexpr int kChopperLineMax = 1197;
// Longest word or number token; a longer run of letters arrives as the next token.
constexpr int kChopperWordMax = 39;
constexpr int kChopperTokenMax = 511;
// Longest text that readQuoted keeps.
constexpr int kChopperQuotedMax = 89;
// Longest line that readConfigLine reads, and its value when no maximum is given.
constexpr int kConfigLineMax = 299;

class Chopper {
public:
    Chopper();
    explicit Chopper(FILE* file);
    ~Chopper();
    Chopper(const Chopper&) = delete;
    Chopper& operator=(const Chopper&) = delete;

    // Reads from the file (the console when it is standard input), from a line start.
    void setFile(FILE* file);
    // One line of text read next; its line feed (or its end) returns to the file.
    void setString(const char* text);
    // Arguments of the running add file for %1..%9, ended by a null entry; null for none.
    void setArgs(char** args) { args_ = args; }
    char** args() const { return args_; }

    // Next character, -1 at end of input. CR is never delivered.
    int getChar();
    void putBack(int c);
    void putBackCurrent() { putBack(current_); }

    // Next token into buf (size bytes, at least kChopperWordMax + 1); returns its kind:
    // 'a' word or quoted text, 'n' number, 'f' end of line, 'e' end of input,
    // 27 ESC, 'c' another control or non-ASCII character, else the punctuation itself.
    int getWord(char* buf, size_t size = kChopperTokenMax + 1);
    void ungetWord();

    int skipLine();
    void skipLineTokens();
    int skipStatement();

    // One "description; value" line: the value into buf (maximum characters,
    // 0 meaning 300; buf holds maximum + 1). 0, or -1 at end of input or for a
    // line without ';' or with too long a value.
    int readConfigLine(char* buf, int maximum);
    // The next text in double quotes, at most 89 characters, into buf (90 bytes).
    // 0, or -1 at end of input before an opening quote.
    int readQuoted(char* buf);

    long position() const { return position_; }
    const char* lastToken() const { return lastToken_; }
    int lastKind() const { return lastKind_; }
    bool keyboard() const { return keyboard_ == 'y'; }
    FILE* file() const { return file_; }
    // The line last read from the file, arguments put in, with its line end.
    const char* lineText() const { return line_; }

private:
    int readLine();
    int rawGet();
    int deliver(int c);

    int current_ = '\n';
    bool tokenPushed_ = false;
    int charPushed_ = 0;
    char line_[kChopperLineMax + 3] = {};
    char lastToken_[kChopperTokenMax + 1] = {};
    int lastKind_ = 0;
    char source_ = ' ';
    long position_ = -1;
    long lineStart_ = 0;  // position of the current line's first byte
    long consumed_ = 0;   // bytes taken from the file since setFile, from its start position
    FILE* file_ = nullptr;
    KMessage* catalogue_ = nullptr;
    const char* cursor_ = nullptr;
    std::string text_;    // the one-line text of an 's' source
    char** args_ = nullptr;
    char keyboard_ = 'y';
    bool lineCut_ = false;  // a NUL read from the file ended the line
    bool atLineStart_ = true;
};

}  // namespace vz
