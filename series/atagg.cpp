// @agg(code): the sum of every series whose name is the code followed by one
// or more further digits, for classifications whose codes refine by digits.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "lang/output.h"
#include "lang/tokens.h"
#include "platform/host.h"
#include "series/atfuncs.h"
#include "series/atsums.h"
#include "series/databank.h"
#include "series/getseries.h"
#include "series/kbank.h"
#include "series/missing.h"
#include "series/workspace.h"

int atagg(float* result, CmdSource* src, char*& cursor, int) {
    static float W[WORKLEN];
    auto fail = []() { return aterror("@agg"); };
    auto syntax = [&]() {
        rprintf("\nError:  in @agg() function.\n");
        return fail();
    };
    if (atopen(src, cursor) != 0) return syntax();
    // The argument as written, up to the ')': a code such as 12 or 1.c31
    // reaches the checks below as one text, so that they can name it.
    std::string code;
    FILE* fp = src ? src->fp : nullptr;
    char tok[80];
    bool blank = false;
    for (;;) {
        const int k = gettoken(tok, fp, 0, 78);
        if (k == ')') break;
        if ((k != TK_WORD && k != TK_NUMBER && k != '.') || code.size() > 78) return syntax();
        // A blank inside the parentheses parts two arguments: @agg(out1 out2)
        // would otherwise be read as the one code out1out2.
        if (blank) return syntax();
        code += tok;
        // The character that ended the token is the one pushed back: look at it.
        const int next = chop(fp);
        unchop(next);
        blank = next == ' ' || next == '\t';
    }
    if (code.empty()) return syntax();
    char arg[80];
    std::snprintf(arg, sizeof arg, "%s", code.c_str());
    atappend(cursor, code + ")");
    size_t cut = code.size();
    while (cut > 0 && std::isdigit(static_cast<unsigned char>(code[cut - 1]))) --cut;
    std::string stem = code.substr(0, cut);
    if (stem.empty() || cut == code.size()) {
        rprintf("\nError:  in @agg() function.\n");
        rprintf("\"%s\" is not a valid argument.\n", arg);
        return fail();
    }
    DataBank* bank = wsbank;
    std::string prefix;
    if (stem.size() > 2 && stem[1] == '.') {
        const char letter = stem[0];
        // w. names the workspace, as elsewhere; a free slot has no names to give.
        if (letter == 'w') {
            bank = wsbank;
        } else if (letter >= 'a' && letter <= 'z' && banks[letter - 'a']) {
            bank = banks[letter - 'a'];
            prefix = std::string(1, letter) + ".";
        } else {
            rprintf("Error:  in @agg() function.  Invalid bank letter (%s).\n", arg);
            return fail();
        }
        code.erase(0, 2);
        stem.erase(0, 2);
    }
    if (!bank) {
        rprintf("Error:  in @agg() function.  Invalid bank letter (%s).\n", arg);
        return fail();
    }
    std::vector<std::string> names;
    bank->namelist(names, (code + "*").c_str(), -1);
    for (int t = 0; t < nobs; ++t) result[t] = 0.0f;
    for (const std::string& nm : names) {
        if (host().escapePressed()) break;
        if (nm.size() <= code.size()) continue;
        bool digits = true;
        for (size_t i = code.size(); i < nm.size(); ++i)
            if (!std::isdigit(static_cast<unsigned char>(nm[i]))) digits = false;
        if (!digits) continue;
        const std::string full = prefix + nm;
        if (getseries(full.c_str(), W, nullptr, nullptr, 1) != 0) {
            rprintf("Error:  in @agg() function.  Invalid series in bank (%s).\n", full.c_str());
            return fail();
        }
        for (int t = 0; t < nobs; ++t) {
            if (!ismissing(result[t]) && !ismissing(W[t]))
                result[t] = static_cast<float>(static_cast<double>(result[t]) + W[t]);
            else
                result[t] = MISSING;
        }
    }
    return 0;
}
