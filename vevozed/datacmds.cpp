// Stub data commands: the column dates.
#include <cstring>

#include "platform/console.h"
#include "vevozed/chopper.h"
#include "vevozed/columndates.h"
#include "vevozed/globals.h"
#include "vevozed/stubcmds.h"
#include "vevozed/tableline.h"

namespace vz {

namespace {
bool joins(const char* token) {
    return token[1] == 0 && (token[0] == '-' || token[0] == '|' || token[0] == '+' || token[0] == ':');
}
}  // namespace

// The words of the line joined with single blanks, except around the range
// marks that stand between numbers, so "1990 - 2000" is the one column 1990-2000.
short datesCmd(TableLine* t, Chopper& r) {
    std::string text;
    int prevKind = 'n';
    bool prevJoins = false;
    for (int k = nextToken(r); k != 'f' && k != 'e'; k = nextToken(r)) {
        const bool mark = joins(tokenBuf);
        const bool glue = (mark && prevKind == 'n') || (k == 'n' && prevJoins);
        if (!glue) text += ' ';
        text += tokenBuf;
        prevKind = k;
        prevJoins = mark;
    }
    text += ' ';
    if (text.size() > static_cast<size_t>(kDatesText)) {
        conPrintf("\nError:  \\dates list longer than %d characters.  Dates not changed.\n", kDatesText);
        return kStubDone;
    }
    if (t->setDates(text.c_str()) == 0) t->datesGiven = 1;
    return kStubDone;
}

}  // namespace vz
