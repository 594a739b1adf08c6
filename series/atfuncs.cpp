// The @-function dispatcher and the ordered table of the @-function names.
#include "series/atfuncs.h"

#include <cstring>

#include "command/output.h"
#include "command/tokens.h"
#include "series/elemfuncs.h"
#include "series/rhs.h"

namespace {
// Entries are tried in this order; hpfilter and prescott match any name that
// begins with their first three letters.
const AtEntry table[] = {
    {"agg", nullptr, 0, 0},      {"atoq", nullptr, 0, 0},     {"atoqe", nullptr, 0, 0},
    {"atoqi", nullptr, 0, 0},    {"bmk", nullptr, 0, 0},      {"csum", nullptr, 0, 0},
    {"cum", nullptr, 0, 0},      {"diff", atdiff, 'd', 0},    {"dlog", atdiff, 'l', 0},
    {"exp", atelem, 'e', 0},     {"fabs", atelem, 'a', 0},    {"ggr", nullptr, 0, 0},
    {"hpfilter", athp, 'h', 3},  {"prescott", athp, 'p', 3}, {"if", nullptr, 0, 0},
    {"ifpos", atelem, 'i', 0},   {"interp", nullptr, 0, 0},   {"lint", atlint, 0, 0},
    {"log", atelem, 'l', 0},     {"ma", nullptr, 0, 0},       {"max", nullptr, 0, 0},
    {"mean", nullptr, 0, 0},     {"min", nullptr, 0, 0},      {"miss", nullptr, 0, 0},
    {"mtoa", nullptr, 0, 0},     {"mtoae", nullptr, 0, 0},    {"mtoamax", nullptr, 0, 0},
    {"mtoamin", nullptr, 0, 0},  {"mtoas", nullptr, 0, 0},    {"mtoq", nullptr, 0, 0},
    {"mtoqe", nullptr, 0, 0},    {"mtoqmax", nullptr, 0, 0},  {"mtoqmin", nullptr, 0, 0},
    {"mtoqs", nullptr, 0, 0},    {"normal", nullptr, 0, 0},   {"pchain", nullptr, 'p', 0},
    {"pchwt", nullptr, 'p', 0},  {"pcl", atpcl, 0, 0},        {"pct", atdiff, 'p', 0},
    {"gr", atdiff, 'p', 0},      {"peak", nullptr, 0, 0},     {"pos", atelem, 'p', 0},
    {"pow", atpow, 0, 0},        {"qchain", nullptr, 'q', 0}, {"qchwt", nullptr, 'q', 0},
    {"qtoa", nullptr, 0, 0},     {"qtoae", nullptr, 0, 0},    {"qtoamax", nullptr, 0, 0},
    {"qtoamin", nullptr, 0, 0},  {"qtoas", nullptr, 0, 0},    {"qtom", nullptr, 0, 0},
    {"qtome", nullptr, 0, 0},    {"qtos", nullptr, 0, 0},     {"qtose", nullptr, 0, 0},
    {"qtoss", nullptr, 0, 0},    {"qtosmax", nullptr, 0, 0},  {"qtosmin", nullptr, 0, 0},
    {"rand", nullptr, 0, 0},     {"round", atround, 0, 0},    {"sign", atelem, 's', 0},
    {"sin", atelem, 'n', 0},     {"sq", atelem, 'q', 0},      {"sqrt", atelem, 'r', 0},
    {"stdev", nullptr, 0, 0},    {"stoq", nullptr, 0, 0},     {"sum", atsum, 0, 0},
    {"yoy", nullptr, 0, 0},      {"zero", nullptr, 0, 0},
};
static_assert(sizeof table / sizeof table[0] == 68, "every @-function name of the language");

size_t putat(char*& cur, const char* s) {
    const char* end = rhstextend();
    size_t n = 0;
    if (!end) return 0;
    while (*s && cur + 1 < end) {
        *cur++ = *s++;
        ++n;
    }
    if (cur < end) *cur = 0;
    return n;
}
}  // namespace

std::span<const AtEntry> attable() { return table; }

int atfunction(float* result, CmdSource* src, char*& cursor) {
    char name[80];
    if (gettoken(name, src ? src->fp : nullptr, 0, 78) != TK_WORD) {
        rprintf("@ must be followed by function name");
        return -1;
    }
    putat(cursor, name);
    for (const AtEntry& e : table) {
        bool match = e.prefix > 0 ? std::strncmp(name, e.name, static_cast<size_t>(e.prefix)) == 0
                                  : std::strcmp(name, e.name) == 0;
        if (!match) continue;
        if (!e.handler) {
            rprintf("Error:  the @%s function is not available in this build.\n", e.name);
            return -1;
        }
        return e.handler(result, src, cursor, e.arg);
    }
    rprintf(" %s is not a recognized function", name);
    return -1;
}

int atopen(CmdSource* src, char*& cursor) {
    char tok[80];
    if (gettoken(tok, src ? src->fp : nullptr, 0, 78) != '(') return -1;
    putat(cursor, "(");
    return 0;
}

int atarg(float* values, CmdSource* src, char*& cursor, int expect) {
    int r = rhs(values, src, cursor);
    if (r != RHS_COMMA && r != RHS_RPAREN) return -1;
    if (expect != 0 && r != expect) return -1;
    // The evaluator left the cursor past the NUL that ends the argument: come
    // back onto it, and put the separator back for a ','.
    --cursor;
    if (r == RHS_COMMA) putat(cursor, ",");
    return r;
}

int attoken(char* buf, int maxlen, CmdSource* src, char*& cursor, int kind) {
    int k = gettoken(buf, src ? src->fp : nullptr, 0, maxlen);
    if (k != kind) return -1;
    putat(cursor, buf);
    return k;
}

int aterror(const char* name) {
    rprintf("\r\n error in %s function \r\n", name);
    return -1;
}
