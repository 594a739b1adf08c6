// The series expression evaluator: an operator stack of at most two entries
// (the pending '+'/'-' below a pending '*'/'/'), whole-array loops over nobs
// observations, each element computed in double and stored as float.
#include "series/rhs.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "platform/fpu.h"
#include "series/atfuncs.h"
#include "series/getseries.h"
#include "series/serieskernels.h"
#include "series/workspace.h"

namespace {
const char* textbound = nullptr;  // end of the text buffer of the outermost call
int depth = 0;
// Set when an evaluation went past RHS_MAXDEPTH: the levels around it give
// up without a message or a skip of their own.
bool toodeep = false;

// The operand that ended the outermost expression last evaluated (an operand
// after an operand, code 0), as its compact text; empty when it was a number,
// which the reader gives again.
std::string unusedoperand;

// Work arrays by nesting level: two per level, made once and kept.
std::vector<std::unique_ptr<float[]>> workpool;
float* workarray(int level, int which) {
    size_t k = static_cast<size_t>(level) * 2 + static_cast<size_t>(which);
    while (workpool.size() <= k) workpool.emplace_back(new float[WORKLEN]);
    return workpool[k].get();
}

// Appends s at the cursor within the bound; the cursor stays on the NUL that
// ends the text. Returns the characters written.
size_t put(char*& cur, const char* s) {
    size_t n = 0;
    while (*s && cur + 1 < textbound) {
        *cur++ = *s++;
        ++n;
    }
    if (cur < textbound) *cur = 0;
    return n;
}

bool operandposition(int prev) { return prev == 0 || prev == '=' || prev == '+' || prev == '-' || prev == '*' || prev == '/'; }

// The status test runs several times a token; it asks the output channel
// only when an exception the channel reports is pending (the flags of both
// units, as the status word gathers them).
int checkfp(const char* where) {
#if defined(__x86_64__) || defined(__i386__)
    unsigned short sw;
    __asm__ volatile("fnstsw %0" : "=am"(sw));
    const unsigned csr = _mm_getcsr();
    if ((((sw | csr) & (FPE_INVALID | FPE_ZERODIVIDE | FPE_OVERFLOW | FPE_UNDERFLOW)) | (csr & FPE_DENORMAL)) == 0)
        return 0;
#endif
    return fpecheck(where, -1);
}

bool freqclash(int& have, int f) {
    if (have == 0) {
        have = f;
        return false;
    }
    if (f != 0 && f != have) {
        rprintf("\r\nFrequency conflict in expression.\r\n");
        return true;
    }
    return false;
}

struct OpStack {
    char op[3] = {'+', 0, 0};
    int top = 0;
};

int evaluate(float* R, CmdSource* src, char*& cur, int clearlen = MAXOBS);
}  // namespace

int muldiv(float* T, OpStack& st, const float* V, int& termfreq, int operandfreq) {
    if (freqclash(termfreq, operandfreq)) return -1;
    const int n = nobs;
    const char op = st.op[st.top];
    if (op == '*' || op == '/') {
        if (op == '*')
            seriesmul(T, V, n);
        else
            seriesdiv(T, V, n);
        --st.top;
    } else {
        std::memcpy(T, V, sizeof(float) * static_cast<size_t>(n > 0 ? n : 0));
    }
    return 0;
}

int addsub(float* R, OpStack& st, const float* T, int& sumfreq, int termfreq) {
    if (freqclash(sumfreq, termfreq)) return -1;
    const int n = nobs;
    const char op = st.op[st.top];
    int status = 0;
    if (op == '+' || op == '-') {
        const double sign = op == '+' ? 1.0 : -1.0;
        seriesadd(R, T, n, sign);
        if (op == '+' && checkfp("in rhs, before switch") == 27) status = 27;
        if (st.top > 0) --st.top;
    } else {
        std::memcpy(R, T, sizeof(float) * static_cast<size_t>(n > 0 ? n : 0));
    }
    return status;
}

int badsyntax(int prevkind) {
    if (prevkind == '+' || prevkind == '-' || prevkind == '*' || prevkind == '/') {
        rprintf("\r\nBad syntax in expression.\r\n");
        return -1;
    }
    return 0;
}

namespace {
int evaluate(float* R, CmdSource* src, char*& cur, int clearlen) {
    FILE* fp = src ? src->fp : nullptr;
    if (depth > RHS_MAXDEPTH) {
        // Parentheses (and @-function arguments) nest by recursion; one per
        // line they could nest without end. The rest of the command is
        // skipped once, here.
        rprintf("\r\nParentheses and @-functions nested more than %d deep in expression.\r\n", RHS_MAXDEPTH);
        toodeep = true;
        skipcmd(fp);
        return -1;
    }
    checkfp("before rhs");
    const int level = depth - 1;
    float* T = workarray(level, 0);
    float* V = workarray(level, 1);
    std::memset(R, 0, sizeof(float) * static_cast<size_t>(std::clamp(std::max(clearlen, nobs), 0, MAXOBS)));
    // Only the first nobs values of the term are ever read.
    std::memset(T, 0, sizeof(float) * static_cast<size_t>(std::clamp(nobs, 0, MAXOBS)));
    // The operand array starts cleared, and a series fetch fills it past nobs
    // with the missing value; nothing here reads it past nobs, so both are
    // owed rather than done: the values from vowed up to vowedend owe
    // vowedval (vowed -1: nothing owed). Only an @-function, which takes the
    // operand array as its own, could see them; it gets them paid first.
    int vowed = 0, vowedend = MAXOBS;
    float vowedval = 0.0f;
    auto wrotehead = [&]() {  // V[0 .. nobs-1] written, the rest left
        if (vowed >= 0 && vowed < nobs) vowed = nobs < vowedend ? nobs : -1;
    };
    OpStack st;
    int kind = 0, prev = 0;
    int termfreq = 0, sumfreq = 0, opfreq = 0;
    int status = 0;
    bool finished = false;
    char tok[LINEBUF_SIZE];

    auto fail = [&](int code) {
        int c = checkfp("in rhs");
        return c == 27 ? 27 : code;
    };

    if (depth == 1) unusedoperand.clear();
    while (!finished) {
        prev = kind;
        kind = gettoken(tok, fp, 0, 78);
        char* const tokstart = cur;
        const size_t written = put(cur, tok);
        if (checkfp("in rhs, before switch") == 27) status = 27;
        const bool operand = operandposition(prev);
        switch (kind) {
        case TK_NUMBER:
        case '?': {
            const float v = kind == '?' ? MISSING : static_cast<float>(std::strtod(tok, nullptr));
            for (int i = 0; i < nobs; ++i) V[i] = v;
            wrotehead();
            opfreq = 0;
            if (!operand) {
                // Not part of the expression: its text is no part of the name.
                cur = tokstart;
                *cur = 0;
                ungettoken();
                status = 0;
                finished = true;
                break;
            }
            if (muldiv(T, st, V, termfreq, opfreq) == -1) return fail(-1);
            break;
        }
        case TK_WORD: {
            checkfp("in rhs, top case a");
            char name[80];
            std::strncpy(name, tok, sizeof name - 1);
            name[sizeof name - 1] = 0;
            int owed = -1;
            int r = getseries(name, V, cur, src, 1, textbound, &owed);
            if (owed == -2) {
                wrotehead();
            } else {
                vowed = owed;
                vowedend = std::max(nobs, MAXOBS);
                vowedval = MISSING;
            }
            if (r == -1) {
                rprintf("Error:  %s\n", kformat("Unable to find %s", name).c_str());
                // A function written without its '@' reads as a series name.
                if (isatfunction(name)) rprintf("%s is the name of an @-function: did you mean @%s?\n", name, name);
                return fail(-1);
            }
            if (r == GS_READERROR) return fail(-1);  // the bank has said why
            opfreq = curfreq;
            cur += std::strlen(cur);
            if (!operand) {
                // An operand after a complete expression ends it unused; the
                // expression's text (a regressor's name, a save-file line)
                // stays as it was, not glued to the word.
                if (depth == 1) unusedoperand.assign(tokstart, cur);
                cur = tokstart;
                *cur = 0;
                finished = true;
                break;
            }
            checkfp("in rhs, before muldiv");
            if (muldiv(T, st, V, termfreq, opfreq) == -1) return fail(-1);
            checkfp("in rhs, after muldiv");
            break;
        }
        case '@': {
            if (vowed >= 0) {
                std::fill(V + vowed, V + vowedend, vowedval);
                vowed = -1;
            }
            if (atfunction(V, src, cur) != 0) return fail(-1);
            opfreq = curfreq;
            if (!operand) {
                // An operand after a complete expression ends it unused; the
                // expression's text (a regressor's name, a save-file line)
                // stays as it was, not glued to the word.
                if (depth == 1) unusedoperand.assign(tokstart, cur);
                cur = tokstart;
                *cur = 0;
                finished = true;
                break;
            }
            if (muldiv(T, st, V, termfreq, opfreq) == -1) return fail(-1);
            break;
        }
        case '(': {
            ++depth;
            int r = evaluate(V, src, cur);
            --depth;
            vowed = -1;
            status = r;
            if (r == RHS_RPAREN) {
                opfreq = curfreq;
                --cur;  // onto the NUL after the ')'
                if (!operand) {
                    finished = true;
                    break;
                }
                if (muldiv(T, st, V, termfreq, opfreq) == -1) return fail(-1);
            } else if (r == 27) {
                skipcmd(fp);
                status = 27;
                finished = true;
            } else {
                if (!toodeep) {
                    rprintf("error: missing )");
                    skipcmd(fp);
                }
                return fail(-1);
            }
            break;
        }
        case ')':
            status = RHS_RPAREN;
            finished = true;
            break;
        case ',':
        case ';':
        case '=':
        case '<':
        case '>':
            status = kind;
            if (written) --cur;
            finished = true;
            break;
        case '*':
        case '/':
            if (badsyntax(prev) == -1) return fail(-1);
            st.op[++st.top] = static_cast<char>(kind);
            break;
        case '+':
        case '-':
            if (badsyntax(prev) == -1) return fail(-1);
            checkfp("in rhs, before switch");
            addsub(R, st, T, sumfreq, termfreq);
            st.op[++st.top] = static_cast<char>(kind);
            checkfp("in rhs, before switch");
            break;
        case TK_EOL:
            if (prev == 0 || prev == '+' || prev == '-' || prev == '*' || prev == '/') {
                if (written) cur -= written;
                *cur = 0;
                kind = prev;
                break;
            }
            status = RHS_EOL;
            if (written) --cur;
            finished = true;
            break;
        default:
            rprintf("\r\nUnrecognized element in expression\r\n");
            return fail(-1);
        }
    }
    if (addsub(R, st, T, sumfreq, termfreq) == -1) return fail(-1);
    curfreq = sumfreq;
    if (cur < textbound) {
        *cur = 0;
        ++cur;
    }
    int c = checkfp("in rhs");
    return c == 27 ? 27 : status;
}

struct Bound {
    const char* saved;
    explicit Bound(const char* end) : saved(textbound) {
        textbound = end;
        if (depth == 0) toodeep = false;
        ++depth;
    }
    ~Bound() {
        textbound = saved;
        --depth;
    }
};
}  // namespace

int rhs(float* values, CmdSource* src, char*& cursor, const char* textend) {
    Bound b(textend);
    if (cursor >= textend) return -1;
    *cursor = 0;
    return evaluate(values, src, cursor);
}

int rhs(float* values, CmdSource* src, char*& cursor, const char* textend, int clearlen) {
    Bound b(textend);
    if (cursor >= textend) return -1;
    *cursor = 0;
    return evaluate(values, src, cursor, clearlen);
}

int rhs(float* values, CmdSource* src, char*& cursor) {
    if (depth == 0 || !textbound) return rhs(values, src, cursor, cursor + RHS_TEXTMIN);
    ++depth;
    int r = evaluate(values, src, cursor);
    --depth;
    return r;
}

int fdfirst() { return fdatek[0].frequency == 0 ? 0 : fdatek[0].wsindex(); }
int fdlast() { return fdatek[1].frequency == 0 ? nobs : fdatek[1].wsindex(); }

int warnunused(CmdSource* src) {
    FILE* fp = src ? src->fp : nullptr;
    std::string text = unusedoperand;
    unusedoperand.clear();
    // A token given back to the reader (the number that ended the
    // expression, or what the lookup of the operand read after it) comes
    // first; a line end given back ends the text and stays given back.
    bool lineend = false;
    if (tokenback) {
        if (lastkind == TK_EOL || lastkind == TK_EOF) {
            lineend = true;
        } else {
            char tok[LINEBUF_SIZE];
            gettoken(tok, fp, 0, LINEBUF_SIZE);
            text += tok;
        }
    }
    int c = 0;
    while (!lineend && (c = chop(fp)) != '\n' && c >= 0 && c != CMD_ESC && c != 18)
        text.push_back(static_cast<char>(c));
    // The line end stays for whoever reads on; a comment is no unused text.
    if (!lineend && c == '\n') unchop(c);
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') quoted = !quoted;
        if (text[i] == '#' && !quoted) {
            text.erase(i);
            break;
        }
    }
    const size_t a = text.find_first_not_of(" \t\r");
    if (a == std::string::npos) return 0;
    text = text.substr(a, text.find_last_not_of(" \t\r") - a + 1);
    // A search that evaluates its statements many times says it once.
    static bool nlsaid = false;
    if (nlactive != 'y') {
        nlsaid = false;
    } else {
        if (nlsaid) return 1;
        nlsaid = true;
    }
    rprintf("\nWarning:  text after the expression was not used: %s\n", text.c_str());
    return 1;
}

// Text of the evaluator for @-function handlers: the bound in force.
const char* rhstextend() { return textbound; }
