// The line tokenizer: lines are read once into the line buffer (with the add
// file's arguments put in) and served from there character by character.
#include "vevozed/chopper.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "vevozed/kmessage.h"
#include "vevozed/lineeditor.h"

namespace vz {

namespace {

// The range test comes first, so end of input (-1) and bytes from 127 up never reach ispunct;
// getWord gives such bytes kind 'c'.
bool isPunct(int c) { return c > 32 && c < 127 && std::ispunct(c); }
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// Characters that may continue a word but, apart from letters and the backslash, not start one, so
// a text such as a:b or x.1 stays one token.
bool isWordChar(int c) {
    return isLetter(c) || isDigit(c) || c == '.' || c == '_' || c == '$' || c == '\\' || c == ':' || c == '&' ||
           c == '!';
}

// Where ftell fails, as on a pipe, and for standard input, positions are counted from 0.
long startPosition(FILE* f) {
    if (!f || f == stdin) return 0;
    long p = std::ftell(f);
    return p < 0 ? 0 : p;
}

[[noreturn]] void missingArgument(int number) {
    conPrintf("You called an add file that required argument %%%d, but you did not \r\n", number);
    conPrintf("   provide it!  Hey, be a little more careful with your stub files!\r\n");
    conPrintf("Quitting Now...\r\n");
    std::exit(1);
}

}  // namespace

Chopper::Chopper() : catalogue_(new KMessage) {}

// cursor_ stays null here; atLineStart_ begins true, so the first getChar fills the line before
// the cursor is used.
Chopper::Chopper(FILE* file) : catalogue_(new KMessage) {
    file_ = file;
    source_ = file ? 'f' : ' ';
    keyboard_ = file == stdin ? 'y' : 'n';
    position_ = startPosition(file);
    consumed_ = position_;
}

Chopper::~Chopper() { delete catalogue_; }

// Both push-backs are dropped so that nothing of the former source is served from the new one. The
// arguments set by setArgs stay in force.
void Chopper::setFile(FILE* file) {
    file_ = file;
    source_ = 'f';
    keyboard_ = file == stdin ? 'y' : 'n';
    current_ = '\n';
    atLineStart_ = true;
    tokenPushed_ = false;
    charPushed_ = 0;
    line_[0] = 0;
    cursor_ = line_;
    lineCut_ = false;
    position_ = startPosition(file);
    consumed_ = position_;
    lineStart_ = position_;
}

// The text is copied, so the caller's buffer need not outlive the call.
void Chopper::setString(const char* text) {
    text_ = text ? text : "";
    cursor_ = text_.c_str();
    source_ = 's';
    current_ = ' ';
    atLineStart_ = false;
    charPushed_ = 0;
}

// File bytes must be taken through here, or consumed_ and the positions derived from it go wrong.
int Chopper::rawGet() {
    int c = std::getc(file_);
    if (c != EOF) ++consumed_;
    return c;
}

// Reads the next line into the buffer; 0, or -1 at the end of input. A line
// longer than the buffer is refused as a whole: taking part of it would put
// half a stub command into a table.
int Chopper::readLine() {
    for (;;) {
        if (keyboard_ == 'y' && file_ == stdin && conInteractive()) {
            std::string typed;
            if (editConsoleLine(typed) < 0) return -1;
            // line_ has three bytes beyond kChopperLineMax, just enough for CR, LF and the closing
            // NUL.
            if (typed.size() > static_cast<size_t>(kChopperLineMax)) {
                conPrintf("\nError:  line longer than %d characters in typed input.  Line skipped.\n", kChopperLineMax);
                continue;
            }
            std::memcpy(line_, typed.data(), typed.size());
            std::memcpy(line_ + typed.size(), "\r\n", 3);
            cursor_ = line_;
            atLineStart_ = false;
            lineCut_ = false;
            return 0;
        }
        // Taken before the first byte of each attempt, so a skipped line does not shift the start
        // of the one that follows it.
        lineStart_ = consumed_;
        lineCut_ = false;
        size_t n = 0;
        bool any = false, tooLong = false, ended = false;
        // Past the limit characters are dropped but reading goes on to the line end, so the next
        // attempt begins on a fresh line.
        auto put = [&](char ch) {
            if (n < static_cast<size_t>(kChopperLineMax))
                line_[n++] = ch;
            else
                tooLong = true;
        };
        for (;;) {
            int c = rawGet();
            if (c == EOF) break;
            any = true;
            if (c == '\n') {
                ended = true;
                break;
            }
            // A NUL closes a line of a file, and lineCut_ keeps a line feed from being added, so
            // getChar comes upon the 0 and reports it.
            if (c == 0 && keyboard_ == 'n') {
                lineCut_ = true;
                break;
            }
            if (c == '%' && args_ && keyboard_ == 'n') {
                int d = rawGet();
                if (d >= '1' && d <= '9') {
                    // Counts entries up to the null that ends the list, so args_[k - 1] is read
                    // only when it exists: %3 with two arguments stops at have = 2 and ends the
                    // program.
                    int k = d - '0', have = 0;
                    while (have < k && args_[have]) ++have;
                    if (have < k) missingArgument(k);
                    for (const char* a = args_[k - 1]; *a; ++a) put(*a);
                    continue;
                }
                // Not an argument, so the character goes back and its count is undone. In %%1 the
                // first % is kept, and the second is then read afresh and replaced with its
                // argument.
                if (d != EOF) {
                    std::ungetc(d, file_);
                    --consumed_;
                }
            }
            put(static_cast<char>(c));
        }
        // Not one byte was had, so this is the end of input; an empty line has at least its line
        // feed and is served.
        if (!any) return -1;
        if (tooLong) {
            conPrintf("\nError:  line longer than %d characters in %s.  Line skipped.\n", kChopperLineMax,
                      keyboard_ == 'y' ? "typed input" : "the input file");
            continue;
        }
        if (!lineCut_) {
            // A line typed or read without its line feed gets CR LF.
            if (keyboard_ == 'y' || !ended) {
                while (n > 0 && line_[n - 1] == '\r') --n;
                line_[n++] = '\r';
            }
            line_[n++] = '\n';
        }
        line_[n] = 0;
        cursor_ = line_;
        atLineStart_ = false;
        return 0;
    }
}

int Chopper::deliver(int c) {
    current_ = c;
    return c;
}

// A pushed character goes first, then the one-line text, then the file line. Lines are read only
// when a character is asked for at a line start.
int Chopper::getChar() {
    // Zero means nothing is pushed, while -1 counts as pushed, so an end of input put back after a
    // word is delivered again.
    if (charPushed_) {
        int c = charPushed_;
        charPushed_ = 0;
        ++position_;
        return deliver(c);
    }
    if (source_ == 's') {
        for (;;) {
            int c = static_cast<unsigned char>(*cursor_);
            if (c == 0) return deliver(0);  // the end of the text reads as end of line
            ++cursor_;
            if (c == '\r') continue;
            if (c == '\n') {
                // With atLineStart_ set, the file goes on with a new line; what was left of the
                // line in the buffer is not served.
                source_ = file_ ? 'f' : ' ';
                atLineStart_ = true;
            }
            return deliver(c);
        }
    }
    if (source_ != 'f' || !file_) return deliver(-1);
    if (atLineStart_ && readLine() < 0) return deliver(-1);
    for (;;) {
        int c = static_cast<unsigned char>(*cursor_);
        if (c == 0) {
            // Only a NUL byte of the file ends a line without its line feed.
            atLineStart_ = true;
            position_ = consumed_;
            return deliver(0);
        }
        ++cursor_;
        if (c == '\r') continue;
        // The cursor has also passed any CR skipped above, so CRs count in the position.
        position_ = lineStart_ + (cursor_ - line_);
        if (c == '\n') atLineStart_ = true;
        return deliver(c);
    }
}

// Holds one character; a second call before getChar overwrites the first. getChar adds back the
// position step taken here.
void Chopper::putBack(int c) {
    charPushed_ = c;
    --position_;
}

int Chopper::getWord(char* buf, size_t size) {
    auto out = [&](const char* text) {
        if (!buf || size == 0) return;
        size_t n = std::strlen(text);
        if (n > size - 1) n = size - 1;
        std::memcpy(buf, text, n);
        buf[n] = 0;
    };
    // A pushed token comes from lastToken_ without touching the input; a null buf is allowed and
    // just drops the text.
    if (tokenPushed_) {
        tokenPushed_ = false;
        out(lastToken_);
        return lastKind_;
    }
    int c;
    do c = getChar();
    while (c == ' ' || c == '\t');

    char tok[kChopperTokenMax + 1];
    size_t n = 0;
    // Characters beyond kChopperTokenMax are dropped while reading continues, so a long quoted
    // text is still consumed up to its closing quote.
    auto add = [&](int ch) {
        if (n < sizeof tok - 1) tok[n++] = static_cast<char>(ch);
    };
    auto lineEnd = [&](int ch) { return ch == '\n' || (ch == 0 && source_ == 's'); };
    int kind;
    if (c == -1) {
        kind = 'e';
    } else if (isPunct(c) && c != '.' && c != '\\') {
        // A # takes the rest of the line with it and stands as the line end, with # as the token
        // text.
        if (c == '#') {
            add(c);
            int d;
            do d = getChar();
            while (d != -1 && !lineEnd(d));
            kind = d == -1 ? 'e' : 'f';
        } else if (c == '"') {
            // The quotes are not part of the token. A text not closed on its line gives kind 'f',
            // since its line end has been consumed.
            for (;;) {
                int d = getChar();
                if (d == '"') {
                    kind = 'a';
                    break;
                }
                if (d == -1) {
                    kind = 'e';
                    break;
                }
                if (lineEnd(d)) {
                    kind = 'f';
                    break;
                }
                add(d);
            }
        } else {
            add(c);
            kind = c;
        }
    } else if (isDigit(c) || c == '.') {
        add(c);
        kind = 'n';
        // A sign belongs to the number only right after an E: 1.5E-3 is one token, but 3-2 is 3,
        // then -, then 2.
        while (n < static_cast<size_t>(kChopperWordMax)) {
            int d = getChar();
            if (isDigit(d) || d == '.' || d == 'E' || ((d == '+' || d == '-') && tok[n - 1] == 'E')) {
                add(d);
            } else {
                putBack(d);
                break;
            }
        }
    } else if (!isLetter(c) && c != '\\') {
        add(c);
        // A 0 ends the line only in a one-line text; a NUL from a file is kind 'c'.
        kind = c == '\n' ? 'f' : c == 27 ? 27 : (c == 0 && source_ == 's') ? 'f' : 'c';
    } else {
        add(c);
        kind = 'a';
        while (n < static_cast<size_t>(kChopperWordMax)) {
            int d = getChar();
            if (isWordChar(d)) {
                add(d);
            } else {
                putBack(d);
                break;
            }
        }
    }
    tok[n] = 0;
    std::memcpy(lastToken_, tok, n + 1);
    lastKind_ = kind;
    out(tok);
    return kind;
}

// Only a flag is set; the next getWord repeats lastToken_ and lastKind_. It serves one token and
// does not concern getChar, which reads on after that token.
void Chopper::ungetWord() {
    tokenPushed_ = true;
    if (source_ == 'f' && !atLineStart_) position_ = lineStart_ + (cursor_ - line_);
}

// Works on characters, so quotes and # have no meaning here, and a pushed token is left waiting.
// The result tells a line end from the end of input.
int Chopper::skipLine() {
    int c;
    do c = getChar();
    while (c != -1 && c != '\n' && !(c == 0 && source_ == 's'));
    return c;
}

// Unlike skipLine it takes a pushed token into account: if that token was the line end, no further
// line is lost.
void Chopper::skipLineTokens() {
    char tok[kChopperTokenMax + 1];
    int k;
    do k = getWord(tok, sizeof tok);
    while (k != 'f' && k != 'e');
}

int Chopper::skipStatement() {
    char tok[kChopperTokenMax + 1];
    int prev = 0;
    for (;;) {
        int k = getWord(tok, sizeof tok);
        if (k == 'e') return k;
        // A line end after an operator, a comma or a lone _ continues the statement. For "a +" and
        // then "b", the first 'f' follows '+' and is passed over, the second follows 'a' and ends
        // it.
        if (k == 'f' && !(prev == '+' || prev == '-' || prev == '/' || prev == '*' || prev == ',' || prev == '_'))
            return k;
        prev = k;
    }
}

// Reads straight from the file, past the line buffer, so characters of a line already buffered are
// not seen here.
int Chopper::readConfigLine(char* buf, int maximum) {
    if (maximum <= 0) maximum = kConfigLineMax + 1;
    if (!file_) return -1;
    std::string text;
    bool any = false, tooLong = false;
    for (;;) {
        int c = rawGet();
        if (c == EOF) break;
        any = true;
        if (c == '\n') break;
        if (text.size() < static_cast<size_t>(kConfigLineMax))
            text.push_back(static_cast<char>(c));
        else
            tooLong = true;
    }
    if (!any) return -1;
    while (!text.empty() && text.back() == '\r') text.pop_back();
    size_t semi = text.find(';');
    // A line over the limit may have its semicolon in the dropped part, so it is left to the
    // length message below.
    if (semi == std::string::npos && !tooLong) {
        conPrintf("Config line missing ;: %s\n", text.c_str());
        tapKey();
        return -1;
    }
    size_t v = semi == std::string::npos ? text.size() : semi + 1;
    while (v < text.size() && text[v] == ' ') ++v;
    size_t len = text.size() - v;
    // The value is cut to maximum before the copy, so buf is filled and closed within its size
    // even when the result is -1.
    bool fits = !tooLong && len <= static_cast<size_t>(maximum);
    if (len > static_cast<size_t>(maximum)) len = static_cast<size_t>(maximum);
    std::memcpy(buf, text.data() + v, len);
    buf[len] = 0;
    if (!fits) {
        conPrintf("Config line too long: %s\n", text.c_str());
        return -1;
    }
    return 0;
}

// Line ends do not stop the text and are kept in it. Characters past the limit are read and
// dropped up to the closing quote, so the next call looks for a new opening quote.
int Chopper::readQuoted(char* buf) {
    int c;
    do c = getChar();
    while (c != -1 && c != '"');
    if (c == -1) {
        buf[0] = 0;
        return -1;
    }
    int n = 0;
    for (;;) {
        c = getChar();
        if (c == -1 || c == '"') break;
        if (n < kChopperQuotedMax) {
            buf[n++] = static_cast<char>(c);
        }
    }
    buf[n] = 0;
    return 0;
}

}  // namespace vz
