// The functions of if conditions that read series: eval(expression, date)
// and exists("name"). The condition language (lang/ifcond.cpp) reaches them
// through its ifseriesfunctions hook, which the program sets at start-up.
#include "series/iffuncs.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "lang/ifcond.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "series/getseries.h"
#include "series/kdate.h"
#include "series/rhs.h"
#include "series/workspace.h"

namespace {

double textvalue(const std::string& t) { return std::strtod(t.c_str(), nullptr); }

// The observation index of a date number, or a message and false.
bool dateindex(double date, int& index) {
    // Index 0 is the first observation of the workspace, so a negative index is a date before it.
    index = KDate(static_cast<float>(date)).wsindex();
    if (index < 0) {
        rprintf("Error:  in \"if(eval())\" command, date is before start date in k.cfg.\n");
        return false;
    }
    if (index >= nobs || index >= MAXOBS) {
        rprintf("Error:  in \"if(eval())\" command, date exceeds the end of the workspace.\n");
        return false;
    }
    return true;
}

// The expression is evaluated for the whole workspace first; the date after the comma then picks
// one value. rhs returns either an error status or the token that ended the expression, which has
// to be the comma.
int evalfunction(std::string& tok, CmdSource* src) {
    FnReader f(src, "eval");
    if (f.next() != '(') return f.fail("opening '(' is missing.");
    std::vector<float> values(WORKLEN, 0.0f);
    char text[RHS_TEXTMIN];
    char* cursor = text;
    int r = rhs(values.data(), src, cursor, text + sizeof text);
    if (r == CMD_ERR || r == CMD_ESC) return f.fail("error in expression.");
    if (r != RHS_COMMA) return f.fail("a ',' must follow the expression.");
    if (f.next() != TK_NUMBER) return f.fail("a valid date must follow the expression.");
    int index = 0;
    // dateindex has already printed its message, so the failure is returned without another.
    if (!dateindex(textvalue(f.tok), index)) return IFCOND_FAILED;
    if (f.next() != ')') return f.fail("closing ')' is missing.");
    // The condition sees the value as rounded text: with the default 3 decimals, 2.71828 becomes
    // "2.718" and 0.0004 becomes "0.000". The limits hold decs between 0 and 20.
    int decs = widthgiven ? prdecs : 3;
    if (decs < 0) decs = 0;
    if (decs > 20) decs = 20;
    std::string v = kformat("%-30.*f", decs, static_cast<double>(values[static_cast<size_t>(index)]));
    rtrim(v);
    return numberresult(tok, v);
}

}  // namespace

bool seriesexists(const std::string& name) {
    // The null destinations ask for the lookup alone, without values.
    return getseries(name.c_str(), nullptr, nullptr, nullptr, 0) == 0;
}

int seriesiffunction(std::string& tok, int kind, CmdSource* src) {
    if (tok == "eval") return evalfunction(tok, src);
    // Only the first five letters are compared, so "exist" and "exists" both work.
    if (tok.compare(0, 5, "exist") == 0 && tok.size() >= 5) {
        FnReader f(src, "exists");
        if (f.next() != '(') return f.fail("opening '(' is missing.");
        f.next();
        if (!f.text()) return f.fail("argument must be a string.");
        // The name is copied because the next call of f.next() replaces f.tok.
        std::string name = f.tok;
        if (f.next() != ')') return f.fail("closing ')' is missing.");
        return numberresult(tok, seriesexists(name) ? "1" : "0");
    }
    return kind;
}
