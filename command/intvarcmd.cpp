// The intvar command: for dates d1 < d2 < ... makes series N1, N2, ... that
// are 0 before their date, count 1, 2, 3, ... up to the next date and then
// hold the number counted (interval dummies and trends for regressions).
#include "command/intvarcmd.h"

#include <cstring>
#include <string>
#include <vector>

#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "series/kbank.h"
#include "series/kdate.h"
#include "series/missing.h"
#include "series/workspace.h"

CmdStatus intvarcmd(CmdSource* src, const CmdEntry&) {
    FILE* in = fpof(src);
    char name[LINEBUF_SIZE];
    int k = gettoken(name, in, 0, 78);
    if (k != TK_WORD) {
        rprintf("Need a variable name.\n");
        rprintf("Usage: intvar <name> <date1> <date2> [date3] ... [dateN]\n");
        if (k != TK_EOL && k != TK_EOF) skipline(in);
        pausebox("Hit a key to continue", "");
        return CMD_ERR;
    }
    echoline(0, 'b', 0);
    std::vector<KDate> dates;
    char tok[LINEBUF_SIZE];
    for (;;) {
        k = gettoken(tok, in, 1, 40);
        if (k == TK_EOL || k == TK_EOF || k == TK_ABORT) break;
        // A table of fixed size would drop later dates without a word.
        if (static_cast<int>(dates.size()) == MAXINTVARDATES) {
            skipline(in);
            rprintf("intvar takes at most %d dates.\n", MAXINTVARDATES);
            return CMD_ERR;
        }
        KDate d;
        // A date that cannot be read would leave a year in its place and
        // make a series from it: the command is refused and stores nothing.
        // The date reader's message has no line end of its own.
        if (d.parse(tok) != 0) {
            const std::string word = typedword(tok);
            skipline(in);
            rprintf("\nError:  intvar cannot read the date %s.\n", word.c_str());
            return CMD_ERR;
        }
        dates.push_back(d);
    }
    if (dates.size() < 2) {
        rprintf("intvar needs at least 2 dates.\n");
        return CMD_ERR;
    }
    curfreq = dates[0].frequency;
    if (!wsbank || wsbank->setfreq(curfreq) < 0) {
        rprintf("Error:  no workspace for intvar.\n");
        return CMD_ERR;
    }
    std::vector<float> values(MAXOBS);
    for (size_t j = 0; j < dates.size(); ++j) {
        const int s = dates[j].wsindex();
        const int e = j + 1 < dates.size() ? dates[j + 1].wsindex() : MAXOBS;
        const int counted = e > s ? e - s : 0;
        for (int i = 0; i < MAXOBS; ++i) {
            if (i < s)
                values[i] = 0.0f;
            else if (i < e)
                values[i] = static_cast<float>(i - s + 1);
            else
                values[i] = static_cast<float>(counted);
        }
        std::string n = numname(name, static_cast<int>(j + 1));
        if (wsbank->addser(n.c_str(), values.data(), 'y', -1) < 0) return CMD_ERR;
    }
    return CMD_OK;
}
