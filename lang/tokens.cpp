// The character reader and tokenizer over the one input state of the program.
#include "lang/tokens.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>

#include "lang/macro.h"
#include "lang/output.h"
#include "lang/textutil.h"

char linebuf[LINEBUF_SIZE];
char* linep = linebuf;
int lastch = '\n';
char pushch = 0;
char lasttoken[LINEBUF_SIZE];
char lastkind = 0;
char tokenback = 0;
unsigned literallen = 0;
char boxinput = 'y';
char listmode = 'n';
LineList* linelist = nullptr;
size_t linepos = 0;
int macromode = 1;
int addprintflag = 1;
char copyline = 'n';
char copyline2 = 'n';
bool inputfailed = false;
bool lineechoed = false;
long scriptline = 0;

bool takeinputfailure() {
    const bool was = inputfailed;
    inputfailed = false;
    return was;
}

size_t LineList::count() const {
    if (!span) return size();
    return 1 + (span->last - span->first) + (span->tail.empty() ? 0 : 1);
}

std::string_view LineList::line(size_t i) const {
    if (!span) return (*this)[i];
    if (i == 0) return span->head;
    if (i - 1 < span->last - span->first) return (*span->base)[span->first + i - 1];
    return span->tail;
}

std::string placedline(const char* text, size_t len, bool& cutlong) {
    const char* crlf = nullptr;
    for (size_t i = 0; i + 1 < len; ++i)
        if (text[i] == '\r' && text[i + 1] == '\n') { crlf = text + i; break; }
    if (crlf) len = static_cast<size_t>(crlf - text) + 1;
    cutlong = false;
    if (len > static_cast<size_t>(MAX_SCRIPT_LINE)) {
        len = MAX_SCRIPT_LINE;
        cutlong = true;
    }
    std::string line(text, strnlen(text, len));
    if (crlf && !cutlong && line.size() == len) line.back() = '\n';
    if (line.empty() || line.back() != '\n') line.push_back('\n');
    return line;
}

void warnlongline() {
    rprintf("\nWarning:  line length exceeds maximum length for reading.\n\n");
    okcancel("Error:  Line too long!", "Error!");
}

bool ispunct_k(int c) {
    switch (c) {
    case '!': case '$': case '%': case '&': case '\'': case '(': case ')': case '*':
    case '+': case ',': case '-': case '/': case ':': case ';': case '<': case '=':
    case '>': case '?': case '@': case '[': case ']': case '^': case '_': case '`':
    case '{': case '}': case '~': case '|': case '"': case '#': case '.': case '\\':
        return true;
    default:
        return false;
    }
}

namespace {

bool echoing() { return addprintflag == 1 || copyline == 'y' || copyline2 == 'y'; }

// Echoes linebuf from position `from` up to the next '%' (or the whole rest).
void echofrom(size_t from) {
    const char* start = linebuf + from;
    const char* pct = std::strchr(start, '%');
    size_t n = pct ? static_cast<size_t>(pct - start) : std::strlen(start);
    if (addprintflag == 1) rprintf("%.*s", static_cast<int>(n), start);
    if (copyline == 'y' || copyline2 == 'y') echoline(static_cast<int>(from), 'b', '%');
}

// Lines read so far from each script file, so that a message can name the
// line it is about. A file read from its start counts from the first line
// again: a FILE* is handed out anew once its file is closed.
// (A line longer than the reader takes at once counts when its end is read.)
std::unordered_map<FILE*, long>& linesdone() {
    static std::unordered_map<FILE*, long> counts;
    return counts;
}

// The bytes 18 and 27 are what chop gives for an abort (no file open, a
// cancelled question), and a NUL would end the line in the buffer: such a
// byte in a line cannot be read as written. It stops the reading with a
// message naming the byte and the line, as an error (never as a cancel, a
// break, or a line quietly cut short).
int controlbyte(int c, const char* line, size_t len) {
    const char* name = c == 0 ? "NUL" : c == 27 ? "Escape" : nullptr;
    std::string shown;
    for (size_t i = 0; i < len && line[i] != '\n'; ++i) {
        const unsigned char ch = static_cast<unsigned char>(line[i]);
        if (shown.size() >= 160) {
            shown += "...";
            break;
        }
        if (ch == '\r') continue;
        if (ch < 32 && ch != '\t') {
            shown.push_back('^');
            shown.push_back(static_cast<char>(ch + '@'));
        } else if (ch == 127) {
            shown += "^?";
        } else {
            shown.push_back(static_cast<char>(ch));
        }
    }
    const std::string what = name ? kformat("0x%02X (%s)", c, name) : kformat("0x%02X (Ctrl-%c)", c, c + '@');
    const std::string where = scriptline > 0 ? kformat("line %ld", scriptline) : std::string("the line");
    const bool script = boxinput == 'n' || listmode == 'y';
    rprintf("\nError:  control character %s in %s \"%s\": %s.\n", what.c_str(), where.c_str(), shown.c_str(),
            script ? "the script stops here" : "the line is not run");
    inputfailed = true;
    lastch = -1;
    return -1;
}

// Puts one fetched line into linebuf (see placedline). Returns true when too long.
bool placeline(const char* text, size_t len, bool& cutlong) {
    const std::string line = placedline(text, len, cutlong);
    std::memcpy(linebuf, line.data(), line.size());
    linebuf[line.size()] = 0;
    linep = linebuf;
    return cutlong;
}

// A line too long for the reader is not run at all: cut, its first part
// would run as a shorter command (an f that stores a partial sum) and report
// success. The warning and the question are shown, and the source stops as
// on any error of the reader.
int refuselongline() {
    warnlongline();
    linebuf[0] = '\n';
    linebuf[1] = 0;
    linep = linebuf;
    inputfailed = true;
    lastch = -1;
    return -1;
}

// Fetches the next line of the source into linebuf; 0, or a chop result.
int fetchline(FILE* src) {
    if (listmode == 'y') {
        if (!linelist || linepos >= linelist->count()) return -1;
        scriptline = 0;
        const std::string_view e = linelist->line(linepos++);
        bool toolong = false;
        if (e.empty())
            placeline("\n", 1, toolong);
        else
            placeline(e.data(), e.size(), toolong);
        if (toolong) return refuselongline();
    } else if (boxinput == 'n') {
        if (!src) {
            rprintf("\nError:  file is not open for reading in chop().\n");
            return 18;
        }
        long& done = linesdone()[src];
        if (std::ftell(src) == 0) done = 0;
        scriptline = done + 1;
        char buf[MAX_SCRIPT_LINE + 1];
        size_t n = 0;
        int c = 0;
        // Read at most 2988 characters, the line feed included.
        while (n < static_cast<size_t>(MAX_SCRIPT_LINE)) {
            c = std::getc(src);
            if (c == EOF) break;
            buf[n++] = static_cast<char>(c);
            if (c == '\n') break;
        }
        if (n == 0) {
            linebuf[0] = '\n';
            linebuf[1] = 0;
            linep = linebuf;
            lastch = -1;
            return -1;
        }
        if (buf[n - 1] == '\n' || c == EOF) ++done;
        if (std::memchr(buf, 0, n)) return controlbyte(0, buf, n);
        bool toolong = false;
        bool full = n == static_cast<size_t>(MAX_SCRIPT_LINE) && buf[n - 1] != '\n';
        if (full) {
            // The rest of the line goes with it: read on its own it would run
            // as a line of its own.
            while (c != EOF && c != '\n') c = std::getc(src);
            ++done;
            return refuselongline();
        }
        placeline(buf, n, toolong);
    } else {
        linep = linebuf + std::strlen(linebuf);
        return -1;
    }
    lastch = 0;
    resetexpandwork();
    lineechoed = addprintflag == 1;
    if (echoing()) echofrom(0);
    return 0;
}

bool lineusedup() { return lastch == '\n' || lastch < 0 || *linep == 0; }

}  // namespace

int chop(FILE* src) {
    if (pushch != 0) {
        int c = static_cast<unsigned char>(pushch);
        pushch = 0;
        lastch = c;
        return c;
    }
    if (tokenback) {
        size_t n = std::strlen(lasttoken);
        if (n > 0) {
            int c = static_cast<unsigned char>(lasttoken[0]);
            std::memmove(lasttoken, lasttoken + 1, n);
            if (n == 1) {
                tokenback = 0;
                pushch = 0;
            }
            return c;
        }
        tokenback = 0;
    }
    // A failed expansion ends the source; it is not tried again (which would
    // repeat its message) nor read past.
    auto fail = [](const char* message) {
        if (message) rprintf("%s", message);
        inputfailed = true;
        return -1;
    };
    for (;;) {
        if (inputfailed) return -1;
        if (lineusedup()) {
            int r = fetchline(src);
            if (r != 0) return r;
        }
        // Past the bound of empty items at one place the line reads as ended.
        int emptyitems = 0;
        while (*linep == '%') {
            if (++emptyitems > MAXEMPTYITEMS) return fail("\nError:  in routine trying to interpret \"%\"\n");
            size_t at = static_cast<size_t>(linep - linebuf);
            if (macromode == 0) {
                if (echoing()) {
                    // The '%' is plain text: echo from it up to the next one.
                    const char* next = std::strchr(linep + 1, '%');
                    size_t n = next ? static_cast<size_t>(next - linep) : std::strlen(linep);
                    if (addprintflag == 1) rprintf("%.*s", static_cast<int>(n), linep);
                    if (copyline == 'y' || copyline2 == 'y') echoline(static_cast<int>(at), 'b', 0);
                }
                break;
            }
            std::string text(linep);
            std::string value;
            size_t pos = 0;
            const unsigned long shown = outputcount();
            missingok = false;
            int r = expandpct(value, text, pos);
            // The question about a missing argument has been answered OK: the
            // source ends, as on any error of the reader (the command that
            // met it fails and no later read asks again), not as at its end.
            if (r == -1 && missingok) return fail(nullptr);
            if (r == -1)
                return fail(outputcount() == shown ? "\nError:  in routine trying to interpret \"%\"\n" : nullptr);
            if (r != 0) return r;
            if (pos > text.size()) pos = text.size();
            size_t rest = text.size() - pos;
            if (at + text.size() + rest >= static_cast<size_t>(LINEBUF_SIZE))
                return fail(LONGEXPANSION);
            std::memcpy(linebuf + at, text.data() + pos, rest);
            linebuf[at + rest] = 0;
            linep = linebuf + at;
            if (echoing()) {
                const char* from = linep;
                const char* search = (*from == '%') ? from + 1 : from;
                const char* next = *from ? std::strchr(search, '%') : nullptr;
                if (next) {
                    if (addprintflag == 1) rprintf("%.*s", static_cast<int>(next - from), from);
                } else if (addprintflag == 1) {
                    rprintf("%s\n", from);
                }
                if (copyline == 'y' || copyline2 == 'y') echoline(static_cast<int>(at), 'b', '%');
            }
            if (!value.empty()) {
                int c = static_cast<unsigned char>(*linep);
                if (c == 18 || c == 27) return controlbyte(c, linebuf, std::strlen(linebuf));
                ++linep;
                lastch = c;
                return c;
            }
            if (*linep == 0) break;
        }
        while (*linep == '\r') ++linep;
        if (*linep == 0) {
            lastch = 0;
            if (boxinput == 'y' && listmode != 'y') return -1;
            continue;
        }
        int c = static_cast<unsigned char>(*linep++);
        if (c == 18 || c == 27) return controlbyte(c, linebuf, std::strlen(linebuf));
        lastch = c;
        return c;
    }
}

int unchop(int c) {
    if (c > 0 && c <= 255) pushch = static_cast<char>(c);
    return 1;
}

int ungettoken() {
    tokenback = 1;
    return 1;
}

namespace {
inline bool isabortch(int c) { return c == 18 || c == 27; }
inline int endkind(int c) { return c == -1 ? TK_EOF : TK_ABORT; }
inline bool isend(int c) { return c == -1 || isabortch(c); }

int record(const char* buf, int kind) {
    size_t n = strnlen(buf, LINEBUF_SIZE - 1);
    std::memmove(lasttoken, buf, n);
    lasttoken[n] = 0;
    lastkind = static_cast<char>(kind);
    return kind;
}
}  // namespace

int gettoken(char* buf, FILE* src, int dateflag, int maxlen) {
    if (maxlen < 2) maxlen = 2;
    if (tokenback) {
        size_t n = strnlen(lasttoken, static_cast<size_t>(maxlen) - 1);
        std::memcpy(buf, lasttoken, n);
        buf[n] = 0;
        tokenback = 0;
        return lastkind;
    }
    int c;
    for (;;) {
        const unsigned pending = literallen;
        c = chop(src);
        if (c != ' ' && c != '\t') break;
        // A literal is taken exactly as written: when the chop that expanded
        // it hands back a blank, that blank is the literal's first character,
        // not a separator before the token.
        if (pending == 0 && literallen != 0) break;
    }
    if (c == -1) {
        buf[0] = 0;
        return TK_EOF;
    }
    if (isabortch(c)) {
        buf[0] = 0;
        return TK_ABORT;
    }
    int n = 0;
    buf[n++] = static_cast<char>(c);
    buf[n] = 0;

    if (literallen != 0) {
        unsigned want = literallen;
        literallen = 0;
        unsigned got = 1;
        while (got < want) {
            int d = chop(src);
            if (isend(d)) break;
            ++got;
            if (n < maxlen - 2) buf[n++] = static_cast<char>(d);
        }
        buf[n] = 0;
        return record(buf, TK_STRING);
    }

    if (ispunct_k(c) && c != '.' && c != '\\') {
        if (c == '#') {
            int saved = macromode;
            macromode = 2;
            int d;
            do {
                d = chop(src);
            } while (d != '\n' && !isend(d));
            macromode = saved;
            std::strcpy(buf, "#");
            if (d == -1) return TK_EOF;
            if (isabortch(d)) return TK_ABORT;
            return record(buf, TK_EOL);
        }
        if (c == '"') {
            n = 0;
            int d;
            for (;;) {
                d = chop(src);
                if (d == '"' || d == '\n' || isend(d)) break;
                if (n < maxlen - 1) buf[n++] = static_cast<char>(d);
            }
            buf[n] = 0;
            if (d == -1) return TK_EOF;
            if (isabortch(d)) return TK_ABORT;
            return record(buf, d == '"' ? TK_STRING : TK_EOL);
        }
        return record(buf, c);
    }

    if (isdigit_k(c) || c == '.') {
        int limit = maxlen - 1 < MAXNUMBERLEN ? maxlen - 1 : MAXNUMBERLEN;
        int prev = c;
        for (;;) {
            int d = chop(src);
            if (isend(d)) {
                buf[n] = 0;
                return endkind(d);
            }
            // With the date flag 1990q3, 1990m12, 1990s2 and 1990m1d5 are one token
            // each: split, "1990" and "s2" would read as two dates.
            bool ok = isdigit_k(d) || d == '.' || d == 'E' || ((d == '+' || d == '-') && prev == 'E') ||
                      (dateflag == 1 && (d == 'm' || d == 'q' || d == 's' || d == 'd'));
            if (ok && n >= limit && limit == MAXNUMBERLEN) {
                // Cut here, the rest of the digits would be read as a number
                // of its own: in a data list one more value, and every later
                // value an observation late. The number is refused whole.
                buf[n] = 0;
                rprintf("\nError:  a number longer than %d characters cannot be read: %s...\n", MAXNUMBERLEN, buf);
                inputfailed = true;
                lastch = -1;
                return TK_EOF;
            }
            if (!ok || n >= limit) {
                unchop(d);
                break;
            }
            buf[n++] = static_cast<char>(d);
            prev = d;
        }
        buf[n] = 0;
        return record(buf, TK_NUMBER);
    }

    if (isletter_k(c) || c == '\\') {
        for (;;) {
            int d = chop(src);
            if (isend(d)) {
                buf[n] = 0;
                return endkind(d);
            }
            bool ok = isletter_k(d) || isdigit_k(d) || d == '.' || d == '_' || d == '$' || d == '\\' ||
                      d == ':' || d == '&' || d == '!';
            if (!ok || n >= maxlen - 1) {
                unchop(d);
                break;
            }
            buf[n++] = static_cast<char>(d);
        }
        buf[n] = 0;
        return record(buf, TK_WORD);
    }

    return record(buf, c == '\n' ? TK_EOL : TK_OTHER);
}

int getpathtoken(char* buf, FILE* src, int maxlen) {
    int kind = gettoken(buf, src, 0, maxlen);
    // A name begins as a word, a number ("2019.txt", "..", "./x") or a path
    // ("/tmp/x", "~/x", "_x"); anything else is no name, and its kind tells
    // the caller so. A quoted name is taken as it stands.
    const bool namestart = kind == TK_WORD || kind == TK_NUMBER || kind == '/' || kind == '~' || kind == '_';
    if (!namestart) return kind;
    pathrest(buf, src, maxlen);
    return record(buf, TK_WORD);
}

void pathrest(char* buf, FILE* src, int maxlen) {
    size_t n = std::strlen(buf);
    for (;;) {
        const int c = chop(src);
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0 || isend(c)) {
            if (c > 0) unchop(c);
            break;
        }
        if (n + 1 < static_cast<size_t>(maxlen)) buf[n++] = static_cast<char>(c);
    }
    buf[n] = 0;
}

namespace {
// Skips tokens up to a number (or, when stopatmissing, a '?'), the end of
// input or an abort; returns that kind and tells whether a '-' came just before.
int tonumber(char* tok, FILE* src, bool stopatmissing, bool& negative) {
    int prevkind = 0;
    for (;;) {
        int k = gettoken(tok, src, 0, 78);
        if (k == TK_EOF || k == TK_ABORT || k == TK_NUMBER || (stopatmissing && k == '?')) {
            negative = prevkind == '-';
            if (k == TK_EOF) rprintf("\r\nEnd of File on input \n");
            return k;
        }
        prevkind = k;
    }
}
}  // namespace

double getnum(FILE* src) {
    char tok[80];
    bool negative = false;
    switch (tonumber(tok, src, true, negative)) {
    case TK_NUMBER: {
        double v = std::strtod(tok, nullptr);
        return negative ? -v : v;
    }
    case '?':
        return static_cast<double>(-0.000001f);
    case TK_ABORT:
        rprintf("\nError:  error encountered when attempting to read a number.\n");
        return -1;
    default:
        return 0;
    }
}

int getint(FILE* src) {
    char tok[80];
    bool negative = false;
    switch (tonumber(tok, src, false, negative)) {
    case TK_NUMBER: {
        int v = texttoint(tok);
        return negative ? -v : v;
    }
    case TK_ABORT:
        return -1;
    default:
        return 0;
    }
}

int getfloat(FILE* src, float* value) {
    char tok[80];
    int k = gettoken(tok, src, 0, 78);
    float sign = 1.0f;
    if (k == '-') {
        sign = -1.0f;
        k = gettoken(tok, src, 0, 78);
    }
    if (k == TK_NUMBER && value) *value = static_cast<float>(std::strtod(tok, nullptr)) * sign;
    return k;
}

int getsignedtoken(char* buf, FILE* src, int maxlen, bool& negative) {
    int k = gettoken(buf, src, 0, maxlen);
    negative = k == '-';
    if (negative) k = gettoken(buf, src, 0, maxlen);
    return k;
}

int skipcmd(FILE* src) {
    char tok[LINEBUF_SIZE];
    int prev = 0;
    for (;;) {
        int k = gettoken(tok, src, 0, LINEBUF_SIZE);
        if (k == TK_EOF || k == TK_ABORT) return k;
        if (k == TK_EOL) {
            bool cont = (prev == '+' || prev == '-' || prev == '/' || prev == '*' || prev == ',' || prev == '_') &&
                        (boxinput == 'n' || linelist != nullptr);
            if (!cont) return k;
        }
        prev = k;
    }
}

int skipline(FILE* src) {
    int saved = macromode;
    macromode = 0;
    int c;
    do {
        c = chop(src);
    } while (c != '\n' && c != -1 && c != 27 && c != 18);
    macromode = saved;
    return c == '\n' ? 0 : c;
}

void setboxline(const std::string& line) {
    size_t n = line.size();
    if (n > static_cast<size_t>(LINEBUF_SIZE - 2)) n = LINEBUF_SIZE - 2;
    std::memcpy(linebuf, line.data(), n);
    linebuf[n] = '\n';
    linebuf[n + 1] = 0;
    linep = linebuf;
    lastch = 0;
    pushch = 0;
    tokenback = 0;
    inputfailed = false;
    scriptline = 0;
    resetexpandwork();
}

InputState InputState::save() {
    InputState s;
    s.linebuf.assign(::linebuf, std::strlen(::linebuf));
    s.linep_offset = ::linep - ::linebuf;
    s.lastch = ::lastch;
    s.pushch = ::pushch;
    s.lasttoken = ::lasttoken;
    s.lastkind = ::lastkind;
    s.tokenback = ::tokenback;
    s.boxinput = ::boxinput;
    s.listmode = ::listmode;
    s.linelist = ::linelist;
    s.linepos = ::linepos;
    s.macromode = ::macromode;
    s.expandwork = ::expandwork;
    s.inputfailed = ::inputfailed;
    s.scriptline = ::scriptline;
    return s;
}

void InputState::restore() const {
    size_t n = linebuf.size() < static_cast<size_t>(LINEBUF_SIZE - 1) ? linebuf.size() : LINEBUF_SIZE - 1;
    std::memcpy(::linebuf, linebuf.data(), n);
    ::linebuf[n] = 0;
    long off = linep_offset;
    if (off < 0 || static_cast<size_t>(off) > n) off = static_cast<long>(n);
    ::linep = ::linebuf + off;
    ::lastch = lastch;
    ::pushch = pushch;
    size_t tn = lasttoken.size() < static_cast<size_t>(LINEBUF_SIZE - 1) ? lasttoken.size() : LINEBUF_SIZE - 1;
    std::memcpy(::lasttoken, lasttoken.data(), tn);
    ::lasttoken[tn] = 0;
    ::lastkind = lastkind;
    ::tokenback = tokenback;
    ::boxinput = boxinput;
    ::listmode = listmode;
    ::linelist = linelist;
    ::linepos = linepos;
    ::macromode = macromode;
    setexpandwork(expandwork);
    ::inputfailed = inputfailed;
    ::scriptline = scriptline;
}

void resetinput() {
    linebuf[0] = 0;
    linep = linebuf;
    lastch = '\n';
    pushch = 0;
    lasttoken[0] = 0;
    lastkind = 0;
    tokenback = 0;
    literallen = 0;
    boxinput = 'y';
    listmode = 'n';
    linelist = nullptr;
    linepos = 0;
    macromode = 1;
    addprintflag = 1;
    copyline = 'n';
    copyline2 = 'n';
    inputfailed = false;
    scriptline = 0;
    resetexpandwork();
}

int readdataline(FILE* src, std::string& line, size_t maxlen) {
    line.clear();
    // The command's own line counts as read.
    linep = linebuf + std::strlen(linebuf);
    lastch = '\n';
    pushch = 0;
    tokenback = 0;
    if (maxlen == 0) maxlen = 1;
    if (listmode == 'y') {
        if (!linelist || linepos >= linelist->count()) return -1;
        scriptline = 0;
        const std::string_view e = linelist->line(linepos++);
        line.assign(e.substr(0, std::min(e.size(), maxlen)));
    } else if (boxinput == 'n' && src) {
        int c = 0;
        while (line.size() < maxlen) {
            c = std::getc(src);
            if (c == EOF) break;
            line.push_back(static_cast<char>(c));
            if (c == '\n') break;
        }
        if (line.empty()) return -1;
    } else {
        return -1;
    }
    if (!line.empty() && line[0] == 26) {
        line.clear();
        return -1;
    }
    if (line.size() >= 2 && line[line.size() - 2] == '\r' && line.back() == '\n') {
        line.pop_back();
        line.back() = '\n';
    }
    // A line kept in a list has no line feed of its own.
    if (listmode == 'y' && (line.empty() || line.back() != '\n')) line.push_back('\n');
    return 0;
}

std::string typedword(const char* tok) {
    const size_t toklen = std::strlen(tok);
    const char* end = linep;
    if (toklen == 0 || end < linebuf || end > linebuf + LINEBUF_SIZE) return tok;
    const std::string_view line(linebuf, static_cast<size_t>(end - linebuf));
    const size_t at = line.rfind(std::string_view(tok, toklen));
    if (at == std::string_view::npos) return tok;
    auto blank = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == 0; };
    size_t from = at, to = at + toklen;
    while (from > 0 && !blank(linebuf[from - 1])) --from;
    while (to < LINEBUF_SIZE - 1 && !blank(linebuf[to])) ++to;
    return std::string(linebuf + from, to - from);
}
