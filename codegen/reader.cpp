// Character reader and tokenizer shared by the console, the master file, the
// add files and the texts that equation commands collect.
#include "codegen/reader.h"

#include <cctype>
#include <climits>
#include <cstdlib>

#include "codegen/state.h"
#include "platform/console.h"

namespace vq {

namespace {

// Feeds characters and tokens to the parsers from one shared state, R. readLine hands out single
// characters, calling fetchLine for a new line when the current text is used up; getToken groups
// them, and the collect and skip functions work on tokens. One character and one token can be
// pushed back. The reader can be pointed at a collected text and then returned to its line. Bad
// input is reported and remembered as a fault until takeInputFault clears it.
constexpr int kNone = -2;

struct ReaderState {
    std::string line = "\n";
    // Null stands for line; curText resolves it, so a freshly reset state needs no pointer into
    // itself.
    const std::string* cur = nullptr;  // what is being read: line or a collected text
    size_t pos = 0;
    // '\n' or -1 makes the next readLine fetch a new line; any other value keeps it in the current
    // buffer.
    int last = '\n';
    // The empty mark is -2 because -1, the end of the source, can itself be pushed back.
    int pushedChar = kNone;
    std::string tok;
    int kind = kLineEnd;
    bool tokPushed = false;
    const std::vector<std::string>* args = nullptr;
    bool fault = false;
    LineCopyHook copyHook = nullptr;
};

ReaderState R;

const std::string& curText() { return R.cur ? *R.cur : R.line; }

// Carriage returns are skipped, and a text that runs out without a newline still yields '\n', so a
// token at its end is closed.
int nextFromBuffer() {
    const std::string& b = curText();
    while (R.pos < b.size()) {
        unsigned char c = static_cast<unsigned char>(b[R.pos++]);
        if (c == '\r') continue;
        R.last = c;
        return c;
    }
    R.last = '\n';
    return '\n';
}

// Expands %1..%9 of the active argument list; false when an argument is
// missing. An add file run without arguments keeps its "%" texts as they
// stand (printf formats in cc lines, for one).
bool expandArguments(const std::string& raw, std::string& out) {
    out.clear();
    bool active = R.args && !R.args->empty();
    for (size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c == '%' && active && i + 1 < raw.size() && raw[i + 1] >= '1' && raw[i + 1] <= '9') {
            // %1 is index 0, so %3 needs at least three arguments. %0 and %% are copied as they
            // stand.
            size_t k = static_cast<size_t>(raw[i + 1] - '1');
            if (k >= R.args->size()) {
                inputFault(strPrintf("\nError:  %%%c has no argument in this add file.\n", raw[i + 1]));
                return false;
            }
            out += (*R.args)[k];
            ++i;
            continue;
        }
        out += c;
    }
    return true;
}

// Fetches the next line from the source into the line buffer; false at the
// end of the source with nothing read.
bool fetchLine(Source src) {
    R.cur = &R.line;
    R.pos = 0;
    // Without a source each fetch gives a blank line, never an end.
    if (src == nullptr) {
        R.line = "\n";
        return true;
    }
    std::string raw;
    bool sawNewline = false, tooLong = false;
    int c;
    while ((c = fgetc(src)) != EOF) {
        if (c == '\n') {
            sawNewline = true;
            break;
        }
        // The excess of an overlong line is still read, though dropped, so that the next fetch
        // starts on the following line.
        if (raw.size() < kMaxLine) raw += static_cast<char>(c);
        else tooLong = true;
    }
    // A last line without a newline is still delivered; the end is reported by the next fetch.
    if (!sawNewline && raw.empty() && !tooLong) return false;
    if (!raw.empty() && raw.back() == '\r') raw.pop_back();
    std::string text;
    if (tooLong || raw.size() + 1 > kMaxLine) {
        inputFault(strPrintf("\nError:  line longer than %zu characters:\n%.60s...\n", kMaxLine - 1, raw.c_str()));
        // A rejected line becomes a blank one and counts as read, so parsing goes on and the
        // caller learns of it through takeInputFault.
        R.line = "\n";
        return true;
    }
    if (!expandArguments(raw, text)) {
        R.line = "\n";
        return true;
    }
    if (text.size() + 1 > kMaxLine) {
        inputFault(strPrintf("\nError:  line longer than %zu characters after its arguments:\n%.60s...\n",
                             kMaxLine - 1, text.c_str()));
        R.line = "\n";
        return true;
    }
    R.line = text + (sawNewline ? "\n" : "\r\n");
    if (cfg.echo) {
        size_t nl = R.line.find('\n');
        conPuts(R.line.substr(0, nl + 1));
    }
    if (cfg.eqMode && cfg.eqEcho && R.copyHook) {
        // The hook receives the line after its arguments are filled in, without the line ending.
        std::string body = R.line;
        while (!body.empty() && (body.back() == '\n' || body.back() == '\r')) body.pop_back();
        R.copyHook(body);
    }
    return true;
}

bool isNameChar(int c) {
    return std::isalnum(c) || c == '.' || c == '_' || c == '$' || c == '\\' || c == ':' || c == '&' || c == '!';
}

// A sign belongs to the number only right after a capital E: 1.5E-3 is one number, 1-2 is three
// tokens, and 2e5 splits into the number 2 and the name e5.
bool isNumberChar(int c, int prev) {
    if (std::isdigit(c) || c == '.' || c == 'E') return true;
    return (c == '+' || c == '-') && prev == 'E';
}

// Keeps a copy of the token and its kind, which getToken hands out again after pushBackToken.
int setToken(std::string& tok, int kind) {
    R.tok = tok;
    R.kind = kind;
    return kind;
}

}  // namespace

void inputFault(const std::string& msg) {
    conPuts(msg);
    R.fault = true;
}

// Reading the fault also clears it, so each fault is seen by one caller only.
bool takeInputFault() {
    bool f = R.fault;
    R.fault = false;
    return f;
}

// Returns one character, or -1 at the end of the source. A pushed-back character goes first and
// also sets last, so a returned '\n' leads to a new fetch afterwards.
int readLine(Source src) {
    if (R.pushedChar != kNone) {
        int c = R.pushedChar;
        R.pushedChar = kNone;
        R.last = c;
        return c;
    }
    if (R.last != '\n' && R.last != -1) return nextFromBuffer();
    if (!fetchLine(src)) {
        R.last = -1;
        return -1;
    }
    return nextFromBuffer();
}

void pushBackChar(int c) { R.pushedChar = c; }

// Returns the token's kind and puts its text in tok. Blanks and tabs before it are skipped, and
// the end of a line is a token of its own.
int getToken(std::string& tok, Source src) {
    if (R.tokPushed) {
        R.tokPushed = false;
        tok = R.tok;
        return R.kind;
    }
    tok.clear();
    int c;
    do {
        c = readLine(src);
    } while (c == ' ' || c == '\t');
    if (c == -1) return setToken(tok, kSourceEnd);
    if (c == '\n') {
        tok = "\n";
        return setToken(tok, kLineEnd);
    }
    if (c == 27) {
        tok = "\x1b";
        return setToken(tok, kEscKey);
    }
    if (c < 32 || c == 127 || c >= 128) {
        tok = std::string(1, static_cast<char>(c));
        return setToken(tok, kControl);
    }
    bool number = std::isdigit(c) || c == '.';
    bool name = std::isalpha(c) || c == '\\';
    if (number || name) {
        int prev = 0;
        bool cut = false;
        while (true) {
            // Characters past the limit are dropped but still consumed, so the next token starts
            // after the whole word.
            if (tok.size() < kMaxToken) tok += static_cast<char>(c);
            else cut = true;
            prev = c;
            c = readLine(src);
            bool more = number ? isNumberChar(c, prev) : (c >= 0 && isNameChar(c));
            if (!more) break;
        }
        // The character that ended the word is put back, as it may be an operator, a line end or
        // the end of the source.
        pushBackChar(c);
        if (cut) inputFault(strPrintf("\nError:  word longer than %zu characters: %s...\n", kMaxToken, tok.c_str()));
        return setToken(tok, number ? kNumber : kName);
    }
    if (c == '#') {
        // A comment runs to the end of its line and is returned as that line end, so it closes a
        // statement just as a newline does.
        do {
            c = readLine(src);
        } while (c != '\n' && c != -1);
        tok = c == -1 ? "" : "\n";
        return setToken(tok, c == -1 ? kSourceEnd : kLineEnd);
    }
    if (c == '"') {
        bool cut = false;
        while (true) {
            c = readLine(src);
            if (c == '"') break;
            // Quoted text cannot span lines: without a closing quote its text is discarded and the
            // line end is returned.
            if (c == '\n') {
                tok = "\n";
                return setToken(tok, kLineEnd);
            }
            if (c == -1) {
                tok.clear();
                return setToken(tok, kSourceEnd);
            }
            if (tok.size() < kMaxToken) tok += static_cast<char>(c);
            else cut = true;
        }
        if (cut) inputFault(strPrintf("\nError:  quoted text longer than %zu characters: %s...\n", kMaxToken, tok.c_str()));
        return setToken(tok, kQuoted);
    }
    tok = std::string(1, static_cast<char>(c));
    // Any other character is its own kind, which lets callers compare the result with '-' or ','.
    return setToken(tok, c);
}

void pushBackToken() { R.tokPushed = true; }
const std::string& lastToken() { return R.tok; }
int lastKind() { return R.kind; }

// Reads characters, not tokens, so a name may hold '/', '-' or '#', and blanks when quoted. The
// line end is put back for the caller. Returns -1 for an empty or overlong name.
int readWord(std::string& out, Source src) {
    out.clear();
    int c;
    do {
        c = readLine(src);
    } while (c == ' ' || c == '\t');
    bool cut = false;
    if (c == '"') {
        while ((c = readLine(src)) != '"' && c != '\n' && c != -1) {
            if (out.size() < kMaxFileName) out += static_cast<char>(c);
            else cut = true;
        }
        if (c != '"') pushBackChar(c);
    } else {
        while (c != ' ' && c != '\t' && c != '\n' && c != -1) {
            if (out.size() < kMaxFileName) out += static_cast<char>(c);
            else cut = true;
            c = readLine(src);
        }
        pushBackChar(c);
    }
    if (cut) {
        inputFault(strPrintf("\nError:  file name longer than %zu characters: %s...\n", kMaxFileName, out.c_str()));
        out.clear();
        return -1;
    }
    return out.empty() ? -1 : 0;
}

// Skips everything before the first number, line ends included. Only a minus directly before it
// counts: "- 5" gives -5, while "- x 5" gives 5. The end of the source gives 0.
double readNumber(Source src) {
    std::string tok;
    int prevKind = 0;
    while (true) {
        int k = getToken(tok, src);
        if (k == kSourceEnd) {
            conPrintf("\n\rEnd of File on input \n");
            return 0.0;
        }
        if (k == kNumber) {
            double v = strtod(tok.c_str(), nullptr);
            return prevKind == '-' ? -v : v;
        }
        prevKind = k;
    }
}

int readInteger(Source src) {
    double v = readNumber(src);
    // Limits the value before the cast, since converting an out-of-range double to int is
    // undefined. Fractions are cut towards zero, so -2.7 gives -2.
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

namespace {
bool continuesAfter(const std::string& lastText, const char* ops) {
    return lastText.size() == 1 && std::char_traits<char>::find(ops, std::char_traits<char>::length(ops), lastText[0]);
}
}  // namespace

int skipStatement(Source src) {
    std::string tok, prev;
    while (true) {
        int k = getToken(tok, src);
        if (k == kSourceEnd) return kSourceEnd;
        if (k == kLineEnd) {
            if (continuesAfter(prev, "+-/*,_")) {
                // Clearing prev lets an operator carry the statement over one line end only; a
                // blank line after it ends the statement.
                prev.clear();
                continue;
            }
            return kLineEnd;
        }
        prev = tok;
    }
}

int skipLine(Source src) {
    std::string tok;
    while (true) {
        int k = getToken(tok, src);
        if (k == kSourceEnd || k == kLineEnd) return k;
    }
}

// Rebuilds the statement without its blanks, so "a + b" becomes "a+b", and joins lines that end in
// an operator. Returns the kind that ended it, a line end or the source end.
int collectEquation(Source src, std::string& buf) {
    buf.clear();
    std::string tok, prev;
    int k;
    while (true) {
        k = getToken(tok, src);
        if (k == kSourceEnd) break;
        if (k == kLineEnd) {
            if (continuesAfter(prev, "+-*/_")) {
                buf += ' ';
                prev.clear();
                continue;
            }
            break;
        }
        prev = tok;
        // Two words in a row (the members of a @csum group) keep a blank
        // between them, or they would be read back as one.
        if ((k == kName || k == kNumber) && !buf.empty() && isNameChar(static_cast<unsigned char>(buf.back())))
            buf += ' ';
        if (k == kQuoted) {
            buf += '"' + tok + '"';
        } else if (k == kName && tok == "intercept") {
            // Drops the word together with the character before it, so "a+intercept" leaves "a".
            if (!buf.empty()) buf.pop_back();
        } else {
            buf += tok;
        }
    }
    // Added at the end of the source too, so the text can be read back as a complete line.
    buf += "\r\n";
    return k;
}

int collectList(Source src, std::string& buf) {
    buf.clear();
    std::string tok, prev;
    int k;
    while (true) {
        k = getToken(tok, src);
        if (k == kSourceEnd) break;
        if (k == kLineEnd) {
            // Only a comma at the end of a line carries a list on to the next one.
            if (prev == ",") {
                buf += ' ';
                prev.clear();
                continue;
            }
            break;
        }
        prev = tok;
        buf += tok;
    }
    buf += "\r\n";
    return k;
}

// Keeps a pointer, not a copy, so text must stay alive and unchanged while it is read. Setting
// last to 0 stops readLine from fetching a source line first, and anything pushed back is lost.
void readerUseText(const std::string& text) {
    R.cur = &text;
    R.pos = 0;
    R.last = 0;
    R.pushedChar = kNone;
    R.tokPushed = false;
}

void readerBackToLine() {
    R.cur = &R.line;
    R.pos = R.line.size();
    R.last = '\n';
    // The next read gives a line end, and the one after it fetches a fresh line; what was left of
    // the old line is skipped.
    R.pushedChar = '\n';
    R.tokPushed = false;
}

void readerSetLine(const std::string& text) {
    // Copied into the line buffer, so unlike with readerUseText the caller's string need not
    // outlive the call.
    R.line = text;
    R.cur = &R.line;
    R.pos = 0;
    R.last = 0;
    R.pushedChar = kNone;
    R.tokPushed = false;
}

const std::string& currentLine() { return R.line; }

// Only the pointer is kept, so the list must outlive its use. Null or an empty list switches
// expansion off.
void setArguments(const std::vector<std::string>* args) { R.args = args; }
const std::vector<std::string>* arguments() { return R.args; }
void setLineCopyHook(LineCopyHook hook) { R.copyHook = hook; }

void resetReader() {
    // The hook is carried over the reset; arguments, pushed-back items and a pending fault are
    // dropped.
    LineCopyHook hook = R.copyHook;
    R = ReaderState{};
    R.copyHook = hook;
}

}  // namespace vq
