// The @-function dispatcher and the ordered table of the @-function names.
#include "series/atfuncs.h"

#include <cstring>
#include <vector>

#include "lang/output.h"
#include "lang/tokens.h"
#include "series/atinterp.h"
#include "series/chainindex.h"
#include "series/atrandom.h"
#include "series/atstats.h"
#include "series/atsums.h"
#include "series/elemfuncs.h"
#include "series/freqconv.h"
#include "series/rhs.h"

namespace {
// Entries are tried in this order; hpfilter and prescott match any name that
// begins with their first three letters.
const AtEntry table[] = {
    {"agg", atagg, 0, 0},
    {"atoq", atconvup, convuparg('q', 'n'), 0},
    {"atoqe", atconvup, convuparg('q', 'y'), 0},
    {"atoqi", atatoqi, 0, 0},
    {"bmk", atbmk, 0, 0},
    {"csum", atcsum, 0, 0},
    {"cum", atcum, 0, 0},
    {"diff", atdiff, 'd', 0},
    {"dlog", atdiff, 'l', 0},
    {"exp", atelem, 'e', 0},
    {"fabs", atelem, 'a', 0},
    {"ggr", atggr, 0, 0},
    {"hpfilter", athp, 'h', 3},
    {"prescott", athp, 'p', 3},
    {"if", atif, 0, 0},
    {"ifpos", atelem, 'i', 0},
    {"interp", atinterp, 0, 0},
    {"lint", atlint, 0, 0},
    {"log", atelem, 'l', 0},
    {"ma", atma, 0, 0},
    {"max", atextreme, 'x', 0},
    {"mean", atmean, 0, 0},
    {"min", atextreme, 'n', 0},
    {"miss", atzero, 'm', 0},
    {"mtoa", atconvdown, convdownarg(12, 'n', 1), 0},
    {"mtoae", atconvdown, convdownarg(12, 'y', 1), 0},
    {"mtoamax", atconvdown, convdownarg(12, 'x', 1), 0},
    {"mtoamin", atconvdown, convdownarg(12, 'i', 1), 0},
    {"mtoas", atconvdown, convdownarg(12, 's', 1), 0},
    {"mtoq", atconvdown, convdownarg(3, 'n', 4), 0},
    {"mtoqe", atconvdown, convdownarg(3, 'y', 4), 0},
    {"mtoqmax", atconvdown, convdownarg(3, 'x', 4), 0},
    {"mtoqmin", atconvdown, convdownarg(3, 'i', 4), 0},
    {"mtoqs", atconvdown, convdownarg(3, 's', 4), 0},
    {"normal", atrand, 'n', 0},
    {"pchain", atchain, 'p', 0},
    {"pchwt", atchwt, 'p', 0},
    {"pcl", atpcl, 0, 0},
    {"pct", atdiff, 'p', 0},
    {"gr", atdiff, 'p', 0},
    {"peak", atpeak, 0, 0},
    {"pos", atelem, 'p', 0},
    {"pow", atpow, 0, 0},
    {"qchain", atchain, 'q', 0},
    {"qchwt", atchwt, 'q', 0},
    {"qtoa", atconvdown, convdownarg(4, 'n', 1), 0},
    {"qtoae", atconvdown, convdownarg(4, 'y', 1), 0},
    {"qtoamax", atconvdown, convdownarg(4, 'x', 1), 0},
    {"qtoamin", atconvdown, convdownarg(4, 'i', 1), 0},
    {"qtoas", atconvdown, convdownarg(4, 's', 1), 0},
    {"qtom", atconvup, convuparg('m', 'n'), 0},
    {"qtome", atconvup, convuparg('m', 'y'), 0},
    {"qtos", atconvdown, convdownarg(2, 'n', 2), 0},
    {"qtose", atconvdown, convdownarg(2, 'y', 2), 0},
    {"qtoss", atconvdown, convdownarg(2, 's', 2), 0},
    {"qtosmax", atconvdown, convdownarg(2, 'x', 2), 0},
    {"qtosmin", atconvdown, convdownarg(2, 'i', 2), 0},
    {"rand", atrand, 'u', 0},
    {"round", atround, 0, 0},
    {"sign", atelem, 's', 0},
    {"sin", atelem, 'n', 0},
    {"sq", atelem, 'q', 0},
    {"sqrt", atelem, 'r', 0},
    {"stdev", atstdev, 0, 0},
    {"stoq", atconvup, convuparg('s', 'n'), 0},
    {"sum", atsum, 0, 0},
    {"yoy", atyoy, 0, 0},
    {"zero", atzero, 'z', 0},
};
// A row added to or taken from the table stops the build until this count is changed with it.
static_assert(sizeof table / sizeof table[0] == 68, "every @-function name of the language");

}  // namespace

// Covers the fixed table only; functions added by a program are not in the span, which stays valid
// for the whole run.
std::span<const AtEntry> attable() { return table; }

// Copies what fits and silently drops the rest, keeping one place for the NUL. With 4 places left,
// "abcdef" is stored as "abc" and the NUL. The cursor stays on that NUL, so the next append
// overwrites it and the pieces join up. Without a text bound nothing is written.
void atappend(char*& cursor, const char* s) {
    const char* end = rhstextend();
    if (!end) return;
    while (*s && cursor + 1 < end) *cursor++ = *s++;
    if (cursor < end) *cursor = 0;
}

namespace {
// Built on first use, so a function may be added even while other static objects are still being
// set up.
std::vector<AtEntry>& extras() {
    static std::vector<AtEntry> added;
    return added;
}
}  // namespace

// Only the pointer to the name is kept, so the string must outlive the entry. Of two added
// functions with the same name, the first one added is run.
void addatfunction(const char* name, AtHandler handler) { extras().push_back({name, handler, 0, 0}); }

// A table row without a handler answers false at once, and the added functions are then not
// searched for that name.
bool isatfunction(const char* name) {
    // Whole names only: a prefix row (hpf...) would take a series name that
    // merely begins like the function for a misspelt call.
    for (const AtEntry& e : table)
        if (std::strcmp(name, e.name) == 0) return e.handler != nullptr;
    for (const AtEntry& e : extras())
        if (std::strcmp(name, e.name) == 0) return true;
    return false;
}

// Runs the first matching table row, then tries the added functions, and passes the handler's
// return code on unchanged. The handler goes on reading at the token after the name, so it has to
// read its own '('.
int atfunction(float* result, CmdSource* src, char*& cursor) {
    char name[80];
    if (gettoken(name, src ? src->fp : nullptr, 0, 78) != TK_WORD) {
        rprintf("@ must be followed by function name");
        return -1;
    }
    // The name goes into the text as typed, before the lookup, so a shortened hpf is not written
    // out as hpfilter.
    atappend(cursor, name);
    for (const AtEntry& e : table) {
        // With prefix 3, hpf and hpfilt both run hpfilter, while hp fails at its third character.
        // Added functions are searched later, so one whose name begins with hpf or pre is not
        // reached.
        bool match = e.prefix > 0 ? std::strncmp(name, e.name, static_cast<size_t>(e.prefix)) == 0
                                  : std::strcmp(name, e.name) == 0;
        if (!match) continue;
        if (!e.handler) {
            rprintf("Error:  the @%s function is not available in this build.\n", e.name);
            return -1;
        }
        return e.handler(result, src, cursor, e.arg);
    }
    for (const AtEntry& e : extras())
        if (std::strcmp(name, e.name) == 0) return e.handler(result, src, cursor, e.arg);
    rprintf(" %s is not a recognized function", name);
    return -1;
}

// A token other than '(' is consumed and not put back, so callers treat -1 as the end of the call.
int atopen(CmdSource* src, char*& cursor) {
    char tok[80];
    if (gettoken(tok, src ? src->fp : nullptr, 0, 78) != '(') return -1;
    atappend(cursor, "(");
    return 0;
}

// An argument that ends in a comparison gives -1 even when expect is 0, which is why @if calls rhs
// itself for its first operand. The text is adjusted only after both checks pass, so on failure
// the cursor stays where rhs left it.
int atarg(float* values, CmdSource* src, char*& cursor, int expect) {
    int r = rhs(values, src, cursor);
    if (r != RHS_COMMA && r != RHS_RPAREN) return -1;
    if (expect != 0 && r != expect) return -1;
    // The evaluator left the cursor past the NUL that ends the argument: come
    // back onto it, and put the separator back for a ','.
    --cursor;
    if (r == RHS_COMMA) atappend(cursor, ",");
    return r;
}

// For punctuation, kind is the character itself, as in ',' or ')'. On a mismatch buf already holds
// the wrong token, but nothing is added to the text.
int attoken(char* buf, int maxlen, CmdSource* src, char*& cursor, int kind) {
    int k = gettoken(buf, src ? src->fp : nullptr, 0, maxlen);
    if (k != kind) return -1;
    atappend(cursor, buf);
    return k;
}

// Returns -1 so that a handler can print its message and fail in one return statement. The name is
// printed as given, so callers include the '@'.
int aterror(const char* name) {
    rprintf("\r\n error in %s function \r\n", name);
    return -1;
}
