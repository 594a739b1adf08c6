// %-macro expansion: the reader hands every '%' of a script line here while
// macromode is on, and the item is rewritten in a working copy of the line.
#include "lang/macro.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "lang/ifcond.h"
#include "lang/kstring.h"
#include "lang/output.h"
#include "lang/tokens.h"

AddArgs* addargs = nullptr;
PctFunctions pctfunctions = nullptr;
StringLookup kstringlookup = kstringvalue;

const std::string* AddArgs::get(int n) const {
    if (n < 1 || static_cast<size_t>(n) > args.size() || !present[static_cast<size_t>(n - 1)]) return nullptr;
    return &args[static_cast<size_t>(n - 1)];
}

int AddArgs::leading() const {
    int n = 0;
    while (n < 99 && static_cast<size_t>(n) < args.size() && present[static_cast<size_t>(n)]) ++n;
    return n;
}

void AddArgs::push(const std::string& text) {
    args.push_back(text);
    present.push_back(true);
}

void AddArgs::clear() {
    args.clear();
    present.clear();
}

int countargs() { return addargs ? addargs->leading() : 0; }

long expandwork = 0;
static bool workreported = false;
bool missingok = false;  // the line's budget ran out and was reported

void resetexpandwork() { setexpandwork(0); }

void setexpandwork(long work) {
    expandwork = work;
    workreported = work > MAXEXPANDWORK;
}

namespace {

struct PushedToken {
    std::string text;
    int kind;
};
std::vector<PushedToken> pctargs;  // push-back stack of pcttoken
int expanddepth = 0;               // nesting of expandpct
long expandcount = 0;              // items expanded for one item of the line
constexpr int MAXEXPANDDEPTH = 100;
constexpr long MAXEXPANDITEMS = 10000;
int exprdepth = 0;                 // nesting of parentheses in pctexpr
constexpr int MAXEXPRDEPTH = 200;
// Items that failed (an error, a line grown too long, but not the bound of
// nesting, which read quietly keeps every level as text): the reader of an
// outer item sees only a token it could not read, but its own failure is
// then that error, not a call to keep as text.
long nestedfailures = 0;

bool wordchar(int c) {
    return isletter_k(c) || isdigit_k(c) || c == '.' || c == '_' || c == '$' || c == '\\' || c == ':' || c == '&' ||
           c == '!';
}

int missingargument() {
    if (macromode == 2) return 1;  // keep the '%' as text
    std::string msg = kformat(
        "You either called an add file that required an argument (like %%1), and you\r\n  did not provide it, or "
        "you typed '%%' without giving a number.\r\n  Please click OK to continue or Cancel to quit.");
    if (okcancel(msg.c_str(), "Error") == 27) return 27;
    // OK: the source ends on an error (the reader stops it); Cancel stops it
    // as a cancel.
    missingok = true;
    return -1;
}

// Replaces text[from, to) by value; pos stands at the value. False when the
// text would grow too long.
bool replaceitem(std::string& text, size_t from, size_t to, const std::string& value, size_t& pos) {
    if (text.size() - (to - from) + value.size() >= static_cast<size_t>(LINEBUF_SIZE)) {
        // The line could not hold it: an error that stops the line, said once.
        if (!workreported) {
            workreported = true;
            rprintf("%s", LONGEXPANSION);
        }
        return false;
    }
    expandwork += static_cast<long>(value.size());
    text.replace(from, to - from, value);
    pos = from;
    return true;
}

int expandone(std::string& value, std::string& text, size_t& pos) {
    value.clear();
    if (pos >= text.size() || text[pos] != '%') return -1;
    const size_t start = pos;
    const int c = start + 1 < text.size() ? static_cast<unsigned char>(text[start + 1]) : -1;

    if (isdigit_k(c)) {
        size_t end = start + 2;
        if (end < text.size() && isdigit_k(static_cast<unsigned char>(text[end]))) ++end;
        int n = std::atoi(text.substr(start + 1, end - start - 1).c_str());
        if (const std::string* a = addargs ? addargs->get(n) : nullptr) {
            value = *a;
            return replaceitem(text, start, end, value, pos) ? 0 : -1;
        }
    } else if (c == '{') {
        size_t p = start + 2;
        std::string result;
        const long failedbefore = nestedfailures;
        int r = pctexpr(result, text, p);
        if (r == 0) {
            value = result;
            return replaceitem(text, start, p, value, pos) ? 0 : -1;
        }
        if (r == 27) return 27;
        if (nestedfailures != failedbefore) {
            pos = start;
            return -1;
        }
        // Not an expression: a single word in braces stands for itself. The
        // expression's reading has expanded the items inside already, so the
        // word is read as it now stands.
        pctclear();
        p = start + 2;
        pcskipblank(text, p);
        size_t w = p;
        if (w < text.size() && (isletter_k(static_cast<unsigned char>(text[w])) || text[w] == '\\')) {
            while (w < text.size() && wordchar(static_cast<unsigned char>(text[w]))) ++w;
            std::string word = text.substr(p, w - p);
            size_t q = w;
            if (pcskipblank(text, q) == '}') {
                value = word;
                return replaceitem(text, start, q + 1, value, pos) ? 0 : -1;
            }
        }
        pos = start;
        // Read quietly (a comment, free text, a condition) the item stays as
        // text like any other that cannot be expanded, and the line goes on.
        if (macromode == 2) {
            value = "%";
            return 0;
        }
        return -1;
    } else if (isletter_k(c)) {
        size_t p = start + 1;
        std::string result;
        const long failedbefore = nestedfailures;
        const size_t pushedbefore = pctargs.size();
        int r = pctfunction(result, text, p);
        if (r == PCT_ASTEXT) {
            pos = start;
            // What the call pushed back belongs to its own unread list.
            if (pctargs.size() > pushedbefore) pctargs.resize(pushedbefore);
            // A call that could not be read because an item inside it failed
            // fails with it; otherwise the '%' is handed back as plain text
            // and the reader goes on with the name after it.
            if (nestedfailures != failedbefore) return -1;
            value = "%";
            return 0;
        }
        if (r != 0) {
            pos = start;
            return r;
        }
        value = result;
        if (p < start + 1) p = start + 1;
        if (p > text.size()) p = text.size();
        return replaceitem(text, start, p, value, pos) ? 0 : -1;
    } else if (c == '%') {
        value = "%";
        text.erase(start, 1);
        pos = start;
        return 0;
    }
    int r = missingargument();
    if (r == 1) {
        // Plain '%': handed back as the value, so that the reader takes it as is.
        value = "%";
        pos = start;
        return 0;
    }
    return r;
}

// The next character of the macro text with its %-items expanded: a value's
// first character is taken as it stands. -1 at the end; -2 with fail set
// when an expansion failed.
int getx(std::string& text, size_t& pos, int& fail) {
    int emptyitems = 0;
    while (pos < text.size() && text[pos] == '%') {
        if (++emptyitems > MAXEMPTYITEMS) {
            ++nestedfailures;
            fail = -1;
            return -2;
        }
        std::string v;
        size_t p = pos;
        int r = expandpct(v, text, p);
        if (r != 0) {
            fail = r;
            return -2;
        }
        pos = p;
        if (!v.empty()) return static_cast<unsigned char>(text[pos++]);
    }
    if (pos >= text.size()) return -1;
    return static_cast<unsigned char>(text[pos++]);
}

}  // namespace

int expandpct(std::string& value, std::string& text, size_t& pos) {
    // Every item, at any depth, costs the characters of the text it works on
    // (and of its value, below). A line whose items keep bringing items that
    // grow the text at every level would take seconds and much memory within
    // the bounds of depth and number below, again for every item the reader
    // meets; past the budget of the line every item fails at once.
    if (expandwork > MAXEXPANDWORK) {
        if (!workreported) {
            workreported = true;
            rprintf("\nError:  the %%-items of a line expand to more than %ld characters.\n", MAXEXPANDWORK);
        }
        ++nestedfailures;
        return -1;
    }
    expandwork += static_cast<long>(text.size()) + 1;
    if (expanddepth == 0) {
        pctclear();
        expandcount = 0;
    }
    ++expanddepth;
    int r;
    try {
        // Items inside items are expanded recursively; a text that keeps
        // bringing new ones (an argument that holds %{%1}), or that brings
        // several at every level so that their number grows with the power of
        // the depth, is refused.
        if (expanddepth > MAXEXPANDDEPTH || ++expandcount > MAXEXPANDITEMS) {
            // Read quietly, every level keeps its item as text without a word.
            if (macromode != 2) rprintf("\nError:  in routine trying to interpret \"%%\"\n");
            --expanddepth;
            return -1;
        }
        r = expandone(value, text, pos);
    } catch (const std::exception&) {
        rprintf("\nError:  in routine trying to interpret \"%%\"\n");
        r = -1;
    }
    --expanddepth;
    if (r != 0) ++nestedfailures;
    return r;
}

int pctpush(const std::string& tok, int kind) {
    pctargs.push_back({tok, kind});
    return 0;
}

void pctclear() { pctargs.clear(); }

int pcgetc(const std::string& text, size_t& pos) {
    if (pos >= text.size()) return -1;
    return static_cast<unsigned char>(text[pos++]);
}

int pcungetc(const std::string&, size_t& pos) {
    if (pos == 0) return -1;
    --pos;
    return 0;
}

int pcskipblank(const std::string& text, size_t& pos) {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    return pos < text.size() ? static_cast<unsigned char>(text[pos]) : -1;
}

int pcttoken(std::string& tok, std::string& text, size_t& pos, int& kind) {
    if (!pctargs.empty()) {
        tok = pctargs.back().text;
        kind = pctargs.back().kind;
        pctargs.pop_back();
        return 0;
    }
    tok.clear();
    int fail = 0;
    int c;
    do {
        c = getx(text, pos, fail);
    } while (c == ' ' || c == '\t');
    if (c == -2) {
        kind = fail;
        return -1;
    }
    if (c == -1) {
        kind = -1;
        return -1;
    }
    tok.push_back(static_cast<char>(c));

    if (c == '#') {
        // A comment runs to the line feed or the end of the text.
        while (pos < text.size() && text[pos] != '\n') ++pos;
        tok = "#";
        kind = TK_EOL;
        return 0;
    }
    if (c == '"') {
        tok.clear();
        for (;;) {
            int d = getx(text, pos, fail);
            if (d == -2) {
                kind = fail;
                return -1;
            }
            if (d == -1) {
                kind = -1;
                return -1;
            }
            if (d == '"') break;
            tok.push_back(static_cast<char>(d));
        }
        kind = TK_STRING;
        return 0;
    }
    if (ispunct_k(c) && c != '.' && c != '\\') {
        kind = c;
        return 0;
    }
    if (isdigit_k(c) || c == '.') {
        int prev = c;
        for (;;) {
            int d = getx(text, pos, fail);
            if (d == -2) {
                kind = fail;
                return -1;
            }
            if (d == -1) break;
            bool ok = isdigit_k(d) || d == '.' || d == 'E' || ((d == '+' || d == '-') && prev == 'E');
            if (!ok) {
                pcungetc(text, pos);
                break;
            }
            tok.push_back(static_cast<char>(d));
            prev = d;
        }
        kind = TK_NUMBER;
        return 0;
    }
    if (isletter_k(c) || c == '\\') {
        for (;;) {
            int d = getx(text, pos, fail);
            if (d == -2) {
                kind = fail;
                return -1;
            }
            if (d == -1) break;
            if (!wordchar(d)) {
                pcungetc(text, pos);
                break;
            }
            tok.push_back(static_cast<char>(d));
        }
        kind = TK_WORD;
        return 0;
    }
    kind = c == '\n' ? TK_EOL : TK_OTHER;
    return 0;
}

int pcstrarg(std::string& value, std::string& text, size_t& pos) {
    std::string tok;
    int kind = 0;
    if (pcttoken(tok, text, pos, kind) != 0) return -1;
    if (kind == TK_STRING) {
        value = tok;
        return 0;
    }
    if (kind == TK_WORD && kstringlookup && kstringlookup(tok, value)) return 0;
    return -1;
}

int pcquoted(std::string& value, std::string& text, size_t& pos) {
    value.clear();
    if (pcskipblank(text, pos) != '"') return -1;
    ++pos;
    while (pos < text.size()) {
        char ch = text[pos];
        if (ch == '"') {
            ++pos;
            break;
        }
        if (ch == '\n') break;
        value.push_back(ch);
        ++pos;
        if (ch == '\\' && pos < text.size()) value.push_back(text[pos++]);
    }
    return static_cast<int>(value.size());
}

void pctskip(std::string& text, size_t& pos) {
    // What is dropped is not expanded: a failed item must not be tried again
    // (and ask again) by every level that gives up on it.
    pctclear();
    while (pos < text.size() && text[pos] != '\n') ++pos;
}

int pctsig(std::string& text, size_t& pos, int& kind, const char* sig, std::vector<std::string>& list) {
    const size_t siglen = std::strlen(sig);
    const char last = siglen ? sig[siglen - 1] : 0;
    bool optional = false;
    for (size_t i = 0; i < siglen; ++i) {
        const char s = sig[i];
        if (s == 'o') {
            optional = true;
            continue;
        }
        if (optional) {
            optional = false;
            // The last character of the signature in place of the optional
            // item ends the arguments there.
            if (!pctargs.empty()) {
                if (pctargs.back().text.size() == 1 && pctargs.back().kind == last) {
                    list.push_back(pctargs.back().text);
                    pctargs.pop_back();
                    kind = last;
                    return 0;
                }
            } else {
                size_t p = pos;
                if (pcskipblank(text, p) == static_cast<unsigned char>(last)) {
                    pos = p + 1;
                    list.push_back(std::string(1, last));
                    kind = last;
                    return 0;
                }
            }
        }
        std::string tok;
        int k = 0;
        switch (s) {
        case 'S': {
            std::string v;
            if (pcstrarg(v, text, pos) != 0) {
                kind = -1;
                return -1;
            }
            list.push_back(v);
            kind = 's';
            continue;
        }
        case 'l': {
            std::string v;
            if (pcquoted(v, text, pos) < 0) {
                kind = -1;
                return -1;
            }
            list.push_back(v);
            kind = TK_STRING;
            continue;
        }
        default:
            break;
        }
        if (pcttoken(tok, text, pos, k) != 0) {
            kind = k == 27 ? 27 : -1;
            return -1;
        }
        bool ok = false;
        switch (s) {
        case '(':
        case ')':
        case ',':
            ok = k == s;
            break;
        case 'n':
            if (k == '-') {
                std::string num;
                int k2 = 0;
                if (pcttoken(num, text, pos, k2) == 0 && k2 == TK_NUMBER) {
                    tok = "-" + num;
                    k = TK_NUMBER;
                }
            }
            ok = k == TK_NUMBER;
            break;
        case 's':
            ok = k == TK_WORD || k == TK_STRING;
            if (ok) k = 's';
            break;
        case 'A':
            if (k == '-') {
                std::string after;
                int k2 = 0;
                if (pcttoken(after, text, pos, k2) == 0) pctpush(after, k2);
                ok = false;
            } else {
                ok = k == TK_NUMBER || k == TK_WORD || k == TK_STRING;
            }
            break;
        default:
            ok = false;
            break;
        }
        if (!ok) {
            kind = -1;
            return -1;
        }
        kind = k;
        list.push_back(tok);
    }
    return 0;
}

int pctexpr(std::string& value, std::string& text, size_t& pos) {
    // The values are integers of 32 bits. A result outside them is refused
    // with a message: wrapped or clamped, it would be a plainly wrong number
    // put into the line without a word.
    bool overflow = false;
    auto fits = [&](long long v) {
        if (v < INT_MIN || v > INT_MAX) {
            overflow = true;
            return 0;
        }
        return static_cast<int>(v);
    };
    auto plus = [&](int a, int b) { return fits(static_cast<long long>(a) + b); };
    auto minus = [&](int a, int b) { return fits(static_cast<long long>(a) - b); };
    auto times = [&](int a, int b) { return fits(static_cast<long long>(a) * b); };
    auto divide = [&](int a, int b) {
        if (b == 0) return 0;
        return fits(static_cast<long long>(a) / b);
    };
    auto overflowed = [&]() {
        if (macromode != 2)
            rprintf("\nError:  integer overflow in %%{} expression: values must lie between %d and %d.\n", INT_MIN,
                    INT_MAX);
        return -1;
    };

    int sum = 0;
    int term = 0;
    std::vector<char> ops{'+'};
    bool operand = false;   // the last token was an operand
    bool operatr = false;   // the last token was an operator
    auto fold = [&]() {
        if (!ops.empty() && ops.back() == '+') {
            sum = plus(sum, term);
            ops.pop_back();
        } else if (!ops.empty() && ops.back() == '-') {
            sum = minus(sum, term);
            ops.pop_back();
        } else {
            sum = term;
        }
    };

    for (;;) {
        std::string tok;
        int kind = 0;
        if (pcttoken(tok, text, pos, kind) != 0) return kind == 27 ? 27 : -1;
        if (kind == TK_NUMBER || kind == '(') {
            if (operand) break;  // an operand after an operand ends the expression
            int v = 0;
            if (kind == TK_NUMBER) {
                char* end = nullptr;
                errno = 0;
                long l = std::strtol(tok.c_str(), &end, 10);
                if (end == tok.c_str()) {
                    if (macromode != 2) rprintf("\nError:  cannot convert string to number.\n");
                    l = 0;
                }
                if (errno == ERANGE || l > INT_MAX || l < INT_MIN) return overflowed();
                v = static_cast<int>(l);
            } else {
                std::string sub;
                if (exprdepth >= MAXEXPRDEPTH) {
                    if (macromode != 2) rprintf("\r\nBad syntax in expression.\r\n");
                    return -1;
                }
                ++exprdepth;
                int r = pctexpr(sub, text, pos);
                --exprdepth;
                if (r != 0) {
                    pctskip(text, pos);
                    return r == 27 ? 27 : -1;
                }
                v = std::atoi(sub.c_str());
            }
            if (!ops.empty() && ops.back() == '*') {
                term = times(term, v);
                ops.pop_back();
            } else if (!ops.empty() && ops.back() == '/') {
                term = divide(term, v);
                ops.pop_back();
            } else {
                term = v;
            }
            if (overflow) return overflowed();
            operand = true;
            operatr = false;
            continue;
        }
        if (kind == '*' || kind == '/' || kind == '+' || kind == '-') {
            if (operatr) {
                if (macromode != 2) rprintf("\r\nBad syntax in expression.\r\n");
                return -1;
            }
            if (kind == '+' || kind == '-') fold();
            if (overflow) return overflowed();
            ops.push_back(static_cast<char>(kind));
            operatr = true;
            operand = false;
            continue;
        }
        if (kind == ')' || kind == '}') {
            // An operator needs an operand after it; folding a missing one in
            // as the last term would put a plausible but made-up number
            // (1+ as 2) into the line.
            if (operatr) {
                if (macromode != 2) rprintf("\r\nBad syntax in expression.\r\n");
                return -1;
            }
            break;
        }
        return -1;
    }
    fold();
    if (overflow) return overflowed();
    value = std::to_string(sum);
    return 0;
}

int pctif(std::string& text, size_t& pos, int& kind, int& truth) {
    double v = pctcondition(text, pos);
    kind = 0;
    if (v == IFERR) {
        kind = -1;
        return -1;
    }
    truth = v != 0 ? 1 : 0;
    return 0;
}

int pctfunction(std::string& value, std::string& text, size_t& pos) {
    std::string name;
    int kind = 0;
    if (pcttoken(name, text, pos, kind) != 0) return kind == 27 ? 27 : -1;
    value.clear();
    if (pctfunctions) {
        int r = pctfunctions(name, value, text, pos);
        if (r != PCT_UNKNOWN) return r;
    }
    if (macromode == 2) {
        value.clear();
        return PCT_ASTEXT;
    }
    rprintf("\nError:  invalid keyword \"%%%s\".\n", name.c_str());
    return -1;
}
