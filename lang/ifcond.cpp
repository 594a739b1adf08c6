// The condition language of if and %if. One evaluator reads from either the
// command input (if) or the macro text (%if); the two differ only in their
// messages, in ',' ending a %if condition, and in the functions of if.
#include "lang/ifcond.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lang/macro.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"

// Evaluates the conditions of if and %if to one double, with IFERR standing in for the value on an
// error. A CondReader supplies tokens from the command input or the macro text, and an Evaluator
// walks them by recursion: a left value, arithmetic in written order, a comparison, then && or ||
// with everything after it as the right side. Operands of an if also pass through ifcond, which
// replaces a function call by its number before the evaluator sees it. The ')' that ends a
// condition, or the ',' of a %if, is consumed, so the caller reads on behind it.
int nargs = 0;

namespace {

enum class Style { If, Pct };

// Both tables below fill these fields by position, so a new message must go to the same place in
// the struct and in each table. Texts sent through say() are printed as plain data;
// opnotunderstood alone is a format, which is why its %if version doubles the percent sign.
struct Messages {
    const char* dash;
    const char* bang;
    const char* invalidcmp;
    const char* badop2;
    const char* notunderstood;
    const char* invalidarg;
    const char* opnotunderstood;  // one %s: the operator
    const char* follow;
    const char* div0;
    const char* strops;
    const char* strerr;
    const char* strsecond;
};

const Messages ifmessages = {
    "\nError:  a \"-\" must be followed by a number or a \"(\" in the \"if\" command .\n",
    "\nError:  a \"!\" must be followed by a number or a \"(\" in the \"if\" command .\n",
    "\nError:  invalid comparison in the \"if\" command.\n",
    "\nError:  In the \"if\" command condition.\n",
    "\nError:  In the \"if\" command condition, the condition is not understood.\n",
    "\nError:  invalid argument in the \"if\" command.\n",
    "\nError:  the \"if\" command condition \"%s\" was not understood.\n",
    "\nError:  the \"if\" command arguments must be followed by a \")\" or with another argument.\n",
    "\nDivide-by-zero error in \"if\" command.\n",
    "Error:  in \"if\" command, strings only may be compared with ==, !=, <, <=, >=, or >.\n",
    "Error:  in \"if\" command, an error in handling strings.\n",
    "Error:  in \"if\" command, second argument must be a string.\n",
};

const Messages pctmessages = {
    "\nError:  a \"-\" must be followed by a number or a \"(\" in the \"%if()\" function .\n",
    "\nError:  a \"!\" must be followed by a number or a \"(\" in the \"%if()\" function .\n",
    "\nError:  invalid comparison in the \"%if()\" function.\n",
    "\nError:  In the \"%if()\" function condition.\n",
    "\nError:  In the \"%if()\" function condition, the condition is not understood.\n",
    "\nError:  invalid argument in the \"%if()\" function.\n",
    "\nError:  the \"%%if()\" function condition \"%s\" was not understood.\n",
    "\nError:  the \"%if()\" function arguments must be followed by a \")\" or with another argument.\n",
    "\nDivide-by-zero error in \"%if()\" function.\n",
    "Error:  in \"%if()\" function, strings only may be compared with ==, !=, <, <=, >=, or >.\n",
    "Error:  in \"%if()\" function, an error in handling strings.\n",
    "Error:  in \"%if()\" function, second argument must be a string.\n",
};

// Where the tokens of a condition come from.
class CondReader {
public:
    virtual ~CondReader() = default;
    // The next token's kind: TK_EOF at the end, TK_ABORT after an abort.
    virtual int next(std::string& tok) = 0;
    // Pushes back the token read last.
    virtual void unget(const std::string& tok, int kind) = 0;
    // After a true "||": drops characters, counting parentheses from one, up
    // to the one that closes the level or the line end. 0, or -1 on an abort.
    virtual int skipchars() = 0;
    // After a false "&&": the same token by token; a %if condition also ends
    // at a ',' of the level itself.
    int skiptokens() {
        // The '(' that opened the level was read earlier, so counting starts at one. For "(2 ==
        // 2))" the depth goes 1, 2, 1, 0, and the skip ends just behind the second ')'.
        int depth = 1;
        for (;;) {
            std::string t;
            int k = next(t);
            if (k == TK_EOF) return 0;
            if (k == TK_ABORT) return -1;
            if (k == TK_EOL) {
                // The line end goes back so that whoever reads after the condition still meets it.
                unget(t, k);
                return 0;
            }
            if (k == '(') ++depth;
            if (k == ')' && --depth == 0) return 0;
            if (commaends_ && k == ',' && depth == 1) return 0;
        }
    }
    // A function call in operand position becomes its result.
    virtual int operand(std::string&, int kind) { return kind; }

protected:
    bool commaends_ = false;
};

class InputReader : public CondReader {
public:
    explicit InputReader(CmdSource* src) : src_(src) {}
    int next(std::string& tok) override {
        char buf[80];
        int k = gettoken(buf, fp(), 0, 78);
        tok = buf;
        return k;
    }
    // The arguments are ignored because ungettoken takes none: only the token read last can go
    // back.
    void unget(const std::string&, int) override { ungettoken(); }
    int skipchars() override {
        int depth = 1;
        for (;;) {
            int c = chop(fp());
            if (c == -1) return 0;
            if (c == 18 || c == 27) return -1;
            if (c == '\n') {
                unchop(c);
                return 0;
            }
            if (c == '(') ++depth;
            if (c == ')' && --depth == 0) return 0;
        }
    }
    // Lets an if use functions as operands. MacroReader keeps the inherited version, so in a %if a
    // word such as strlen stays an ordinary word.
    int operand(std::string& tok, int kind) override { return ifcond(tok, kind, src_); }

private:
    FILE* fp() const { return src_ ? src_->fp : nullptr; }
    CmdSource* src_;
};

// Works on the caller's own text and position through references, so each token read moves the
// caller's pos, and both must outlive the reader. Setting commaends_ makes skiptokens stop at a
// ',' just as skipchars does here.
class MacroReader : public CondReader {
public:
    MacroReader(std::string& text, size_t& pos) : text_(text), pos_(pos) { commaends_ = true; }
    int next(std::string& tok) override {
        int kind = 0;
        // A non-zero return covers both the end of the text and an abort; kind tells the two
        // apart.
        if (pcttoken(tok, text_, pos_, kind) != 0) {
            tok.clear();
            return kind == 27 ? TK_ABORT : TK_EOF;
        }
        return kind;
    }
    void unget(const std::string& tok, int kind) override { pctpush(tok, kind); }
    // A %if condition ends at its ',' too: the skip stops at a ',' of the
    // level itself, so that the two texts after it are still read.
    int skipchars() override {
        int depth = 1;
        while (pos_ < text_.size()) {
            char c = text_[pos_++];
            if (c == '\n') {
                // Steps back onto the line end so that it is read again later.
                --pos_;
                return 0;
            }
            if (c == '(') ++depth;
            if (c == ')' && --depth == 0) return 0;
            if (c == ',' && depth == 1) return 0;
        }
        return 0;
    }

private:
    std::string& text_;
    size_t& pos_;
};

double textvalue(const std::string& t) { return std::strtod(t.c_str(), nullptr); }

class Evaluator {
public:
    Evaluator(CondReader& r, Style style) : r_(r), style_(style), m_(style == Style::If ? ifmessages : pctmessages) {}

    // Reads one condition up to its end and gives its value. A lone number is returned as it is,
    // while comparisons and logical operators give 1 or 0. Trace of "1 + 2 * 3 == 9": v goes 1, 3,
    // 9, compare gives 1, and after() reads the ')' and returns 1.
    double condition() {
        // Parentheses and && / || nest by recursion; a condition nested past
        // any real use is refused rather than run out of stack.
        if (depth_ >= 200) {
            say(m_.notunderstood);
            return IFERR;
        }
        // Counts the level down again on every return path. It is created after the limit check,
        // so a refused call leaves depth_ unchanged.
        struct Depth {
            int& d;
            explicit Depth(int& x) : d(x) { ++d; }
            ~Depth() { --d; }
        } nest(depth_);
        std::string t;
        int k = getop(t);
        // A function call has already become a number here, so only plain words and quoted strings
        // take the text path.
        if (k == TK_WORD || k == TK_STRING) return textcompare(t);
        double v = 0;
        bool nested = false;
        if (!leftvalue(k, t, v, nested)) return IFERR;
        for (;;) {
            std::string op;
            int ko = r_.next(op);
            // Each operator is applied to v at once, without precedence: 2 + 3 * 4 gives 20. A '-'
            // token is arithmetic only in an if; in a %if it falls through to the invalidcmp
            // message.
            if (ko == '+' || ko == '*' || ko == '/' || (style_ == Style::If && ko == '-')) {
                std::string n;
                int kn = getop(n);
                // The right operand must be a number or a function giving one; a '(' at this place
                // is refused.
                if (kn != TK_NUMBER) {
                    say(m_.notunderstood);
                    return IFERR;
                }
                double x = textvalue(n);
                switch (ko) {
                case '+': v += x; break;
                case '-': v -= x; break;
                case '*': v *= x; break;
                default:
                    // A divisor this close to zero prints the message and makes the value 0, but
                    // evaluation goes on, so 5 / 0 + 2 gives 2 and not IFERR.
                    if (std::fabs(x) < 1e-7) {
                        say(m_.div0);
                        v = 0;
                    } else {
                        v /= x;
                    }
                    break;
                }
                continue;
            }
            if (ends(ko)) return v;
            if (ko == '<' || ko == '>' || ko == '=' || ko == '!') {
                double c = compare(ko, v, nested);
                // The error value travels as an ordinary double, so each result is tested for it
                // before it is used as a number.
                if (c == IFERR) return IFERR;
                return after(c, nested);
            }
            if (ko == '|' || ko == '&') {
                std::string o2;
                // The readers deliver '|' and '&' one at a time, so the second must repeat the
                // first.
                if (r_.next(o2) != ko) {
                    say(m_.badop2);
                    return IFERR;
                }
                // After a bare value the right side is evaluated in full even when v already
                // decides the result, so an error there gives IFERR. After a comparison, after()
                // skips it instead.
                double rest = condition();
                if (rest == IFERR) return IFERR;
                return ko == '|' ? (v != 0 || rest != 0) : (v != 0 && rest != 0);
            }
            say(m_.invalidcmp);
            return IFERR;
        }
    }

private:
    void say(const char* msg) {
        // Only the text is suppressed while macromode is 2; callers still return IFERR.
        if (style_ == Style::Pct && macromode == 2) return;
        rprintf("%s", msg);
    }
    bool ends(int k) const { return k == ')' || (style_ == Style::Pct && k == ','); }
    // Reads a token where an operand may stand. Operators are read with r_.next instead, so that
    // they never go through the function lookup.
    int getop(std::string& t) {
        int k = r_.next(t);
        return r_.operand(t, k);
    }
    // A parenthesised condition inside this one: its value (an if) or its
    // truth (a %if).
    double nestedvalue() {
        double v = condition();
        if (v == IFERR) return IFERR;
        return style_ == Style::Pct ? (v != 0) : v;
    }

    // Sets v from a number, a parenthesised condition or a unary operand, and sets nested when
    // parentheses were involved. On false a message has already been printed, so the caller just
    // returns IFERR.
    bool leftvalue(int k, const std::string& t, double& v, bool& nested) {
        if (k == TK_NUMBER) {
            v = textvalue(t);
            return true;
        }
        if (k == '(') {
            v = nestedvalue();
            nested = true;
            return v != IFERR;
        }
        if (k == '-' || k == '!') return unary(k, v, nested);
        // Reached by any token that cannot start a value.
        say(m_.strerr);
        return false;
    }

    // The operand after a unary '-' or '!': a number or a parenthesised value.
    bool unary(int op, double& v, bool& nested) {
        std::string t;
        int k = getop(t);
        double x;
        if (k == TK_NUMBER) {
            x = textvalue(t);
        } else if (k == '(') {
            x = nestedvalue();
            // No message is added here, because the inner condition has already printed its own.
            if (x == IFERR) return false;
            nested = true;
        } else {
            say(op == '-' ? m_.dash : m_.bang);
            return false;
        }
        // The operator binds to this one operand before any arithmetic: !0 + 1 is 1 + 1, which
        // gives 2. For '!' any non-zero value becomes 0.
        v = op == '-' ? -x : (x == 0 ? 1 : 0);
        return true;
    }

    // Reads the rest of the operator and the right side, and gives 1, 0 or IFERR. The right side
    // is a single operand, so arithmetic belongs on the left: "1 + 2 == 3" works, while in "3 == 1
    // + 2" the '+' reaches after() and is refused.
    double compare(int op1, double left, bool& nested) {
        std::string op(1, static_cast<char>(op1));
        std::string t2;
        int k2 = getop(t2);
        double right = 0;
        if (k2 == '=') {
            op += '=';
            std::string t3;
            int k3 = getop(t3);
            if (k3 != TK_NUMBER) {
                // A number is unequal to anything that is not a number, so 5 != abc gives 1; the
                // other operators ending in '=' report an invalid argument.
                if (op == "!=") return 1;
                say(m_.invalidarg);
                return IFERR;
            }
            right = textvalue(t3);
        } else if (k2 == TK_NUMBER) {
            right = textvalue(t2);
        } else if (k2 == '-' || (k2 == '!' && style_ == Style::If)) {
            // Only a one-character operator gets here with a sign, as in 3 < !0, which compares 3
            // with 1. In a %if the '!' is refused.
            if (!unary(k2, right, nested)) return IFERR;
        } else {
            say(m_.badop2);
            return IFERR;
        }
        if (op == "<") return left < right;
        if (op == "<=") return left <= right;
        if (op == "==") return left == right;
        if (op == ">=") return left >= right;
        if (op == ">") return left > right;
        if (op == "!=") return left != right;
        // Left for a lone '=' or '!' in front of a number, as in "3 = 3". say() takes no
        // arguments, so its test for silence is repeated here.
        if (style_ == Style::If || macromode != 2) rprintf(m_.opnotunderstood, op.c_str());
        return IFERR;
    }

    // Compares the word or string already read with the next one. A right side that a function
    // turns into a number is refused, since both sides must be texts.
    double textcompare(const std::string& first) {
        std::string o1;
        int k1 = r_.next(o1);
        if (k1 != '=' && k1 != '!' && k1 != '<' && k1 != '>') {
            say(m_.strops);
            return IFERR;
        }
        std::string op(1, static_cast<char>(k1));
        std::string o2;
        int k2 = r_.next(o2);
        if (k2 == '=') {
            op += '=';
        } else if (k2 == TK_WORD && (k1 == '<' || k1 == '>')) {
            // After a lone '<' or '>' the token just read is already the second text, so it goes
            // back for getop to read as an operand.
            r_.unget(o2, k2);
        } else {
            say(m_.strops);
            return IFERR;
        }
        std::string second;
        int k3 = getop(second);
        if (k3 != TK_WORD && k3 != TK_STRING) {
            say(m_.strsecond);
            return IFERR;
        }
        // Bytewise and case-sensitive, so abc < abd gives 1.
        int c = std::strcmp(first.c_str(), second.c_str());
        double result;
        // The checks above leave six possible operators, so the last branch can only be >=.
        if (op == "==")
            result = c == 0;
        else if (op == "!=")
            result = c != 0;
        else if (op == "<")
            result = c < 0;
        else if (op == "<=")
            result = c <= 0;
        else if (op == ">")
            result = c > 0;
        else
            result = c >= 0;
        return after(result, false);
    }

    // Decides what follows a finished comparison c. The right side of && or || is the whole
    // remainder, so "1 == 2 && 3 == 3 || 4 == 4" reads as 0 && (1 || ...) and gives 0.
    double after(double c, bool nested) {
        std::string t;
        int k = r_.next(t);
        if (ends(k)) return c;
        if (k == '|' || k == '&') {
            std::string t2;
            if (r_.next(t2) != k) {
                say(m_.badop2);
                return IFERR;
            }
            // When c settles the result, the remainder is dropped without being evaluated. Both
            // skips also consume the closing ')', so the reader ends up where a full evaluation
            // would leave it; an abort during the skip gives IFERR.
            if (k == '|' && c != 0) return r_.skipchars() == 0 ? 1 : IFERR;
            if (k == '&' && c == 0) return r_.skiptokens() == 0 ? 0 : IFERR;
            // Here c is the neutral side, a false || or a true &&, so the remainder alone decides.
            double rest = condition();
            if (rest == IFERR) return IFERR;
            return rest != 0;
        }
        // A '{' may end the condition only when a parenthesised operand was read; it goes back for
        // the reader of the block.
        if (k == '{' && nested) {
            r_.unget(t, k);
            return c;
        }
        say(m_.follow);
        return IFERR;
    }

    CondReader& r_;
    Style style_;
    const Messages& m_;
    int depth_ = 0;
};

// --- Functions of if conditions -------------------------------------------

int lower(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

// Compares at most n characters and gives -1, 0 or 1. Positions past the end count as 0, so the
// shorter text sorts first: "ab" against "abc" gives -1 with n = 4 and 0 with n = 2.
int comparetexts(const std::string& a, const std::string& b, size_t n, bool nocase) {
    for (size_t i = 0; i < n; ++i) {
        int ca = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        int cb = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        if (nocase) {
            ca = lower(ca);
            cb = lower(cb);
        }
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
    return 0;
}

// Handles the four comparison functions, which differ only in the count argument and in case.
// Arguments are read as raw tokens and not through ifcond, so a function name inside them is plain
// text.
int stringfunction(std::string& tok, CmdSource* src, const std::string& fname) {
    FnReader f(src, fname.c_str());
    const bool ncount = fname == "strncmp" || fname == "strncmpi";
    const bool nocase = fname == "strcmpi" || fname == "strncmpi";
    if (f.next() != '(') return f.fail("opening '(' is missing.");
    f.next();
    if (!f.text()) return f.fail("first argument must be a string.");
    std::string a = f.tok;
    if (f.next() != ',') return f.fail("strings must be separated with a commma.");
    f.next();
    if (!f.text()) return f.fail("second argument must be a string.");
    std::string b = f.tok;
    // One more than the longer text lets the comparison reach the terminating 0, so without a
    // count the whole texts are compared.
    size_t n = std::max(a.size(), b.size()) + 1;
    if (ncount) {
        if (f.next() != ',') return f.fail("strings must be separated with a commma.");
        if (f.next() != TK_NUMBER) return f.fail("last argument must be a number.");
        int count = texttoint(f.tok.c_str());
        if (count < 1 || count > 100) {
            rprintf("Error:  in \"if(%s())\" command, last argument \"%s\" is invalid.\n", fname.c_str(),
                    f.tok.c_str());
            return IFCOND_FAILED;
        }
        n = static_cast<size_t>(count);
    }
    if (f.next() != ')') return f.fail("closing ')' is missing.");
    return numberresult(tok, std::to_string(comparetexts(a, b, n, nocase)));
}

}  // namespace

int FnReader::next() {
    char buf[80];
    kind = gettoken(buf, src ? src->fp : nullptr, 0, 78);
    tok = buf;
    return kind;
}

int FnReader::fail(const char* what) {
    rprintf("Error:  in \"if(%s())\" command, %s\n", name, what);
    return IFCOND_FAILED;
}

int numberresult(std::string& tok, const std::string& text) {
    tok = text;
    return TK_NUMBER;
}

IfFunctions ifseriesfunctions = nullptr;

// Only an unquoted word can be a function; a quoted "NARGS" stays a string. A word that matches
// nothing comes back with its kind unchanged and is then compared as text.
int ifcond(std::string& tok, int kind, CmdSource* src) {
    if (kind != TK_WORD) return kind;
    if (tok == "NARGS") return numberresult(tok, std::to_string(nargs));
    // Asked before the functions below, so an installed function takes precedence over one of the
    // same name here, though not over NARGS.
    if (ifseriesfunctions) {
        // Its functions give a number or IFCOND_FAILED, never a word.
        const int r = ifseriesfunctions(tok, kind, src);
        if (r != kind) return r;
    }
    if (tok == "strlen") {
        FnReader f(src, "strlen");
        if (f.next() != '(') return f.fail("opening '(' is missing.");
        f.next();
        if (!f.text()) return f.fail("argument must be a string.");
        size_t n = f.tok.size();
        if (f.next() != ')') return f.fail("closing ')' is missing.");
        return numberresult(tok, std::to_string(n));
    }
    if (tok == "strcmp" || tok == "strncmp" || tok == "strncmpi" || tok == "strcmpi") {
        // FnReader keeps a bare pointer to the name, and tok is overwritten by the result, so the
        // name needs its own copy for the length of the call.
        std::string fname = tok;
        return stringfunction(tok, src, fname);
    }
    if (tok == "isnum") {
        FnReader f(src, "isnum");
        if (f.next() != '(') return f.fail("opening '(' is missing.");
        f.next();
        if (f.kind != TK_WORD && f.kind != TK_NUMBER && f.kind != TK_STRING)
            return f.fail("first argument must be a number or a string.");
        // One character that isdigit_k rejects is enough for 0, so a sign or a decimal point makes
        // the answer 0.
        bool digits = true;
        for (char c : f.tok)
            if (!isdigit_k(static_cast<unsigned char>(c))) digits = false;
        if (f.next() != ')') return f.fail("closing ')' is missing.");
        return numberresult(tok, digits ? "1" : "0");
    }
    if (tok == "mod") {
        FnReader f(src, "mod");
        if (f.next() != '(') return f.fail("opening '(' is missing.");
        if (f.next() != TK_NUMBER) return f.fail("first argument must be a number or a string.");
        double a = textvalue(f.tok);
        if (f.next() != ',') return f.fail("arguments must be separated with a commma.");
        if (f.next() != TK_NUMBER) return f.fail("second argument must be a number.");
        double b = textvalue(f.tok);
        if (f.next() != ')') return f.fail("closing ')' is missing.");
        // fmod keeps the sign of the first argument: mod(7,3) is 1 and mod(-7,3) is -1. The width
        // may put blanks in front of the number, which strtod skips when the evaluator reads it.
        return numberresult(tok, kformat("%10f", std::fmod(a, b)));
    }
    return kind;
}

double ifcompare(CmdSource* src) {
    InputReader r(src);
    return Evaluator(r, Style::If).condition();
}

// On success pos stands behind the ')' or ',' that ended the condition, ready for the texts that
// follow it.
double pctcondition(std::string& text, size_t& pos) {
    MacroReader r(text, pos);
    return Evaluator(r, Style::Pct).condition();
}
