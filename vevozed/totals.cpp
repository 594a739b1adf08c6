// Running totals of data rows: \starttotal opens fresh sums per alternative,
// every row evaluated while open adds to them, \endtotal closes them and
// \printtotal prints them once as a row of their own.
#include <string>

#include "platform/console.h"
#include "vevozed/chopper.h"
#include "vevozed/globals.h"
#include "vevozed/sorttable.h"
#include "vevozed/stubcmds.h"
#include "vevozed/tableline.h"

namespace vz {

short starttotalCmd(TableLine* t, Chopper&) {
    t->totalOpen = 1;
    t->totalClosed = 0;
    for (int i = 0; i < t->altCount && i < kMaxAlternatives; ++i) t->altTotals[i].assign(kAltValues, 0.0f);
    return kStubDone;
}

short endtotalCmd(TableLine* t, Chopper&) {
    if (!t->totalOpen) {
        conPrintf("\n\r Error on \\et command: No \\st command given!\r\n");
        return kStubKeepRest;
    }
    t->totalOpen = 0;
    t->totalClosed = 1;
    return kStubDone;
}

short printtotalCmd(TableLine* t, Chopper& r) {
    if (!t->totalClosed) {
        conPrintf("\r\nError on \\pt command: No \\et or \\st command given!\r\n");
        return kStubKeepRest;
    }
    std::string rest = restOfLine(r);
    size_t start = rest.find_first_not_of(" \t");
    rest = start == std::string::npos ? std::string() : rest.substr(start);
    if (rest.size() > static_cast<size_t>(kTextField)) rest.resize(static_cast<size_t>(kTextField));
    t->rowTitle = rest;
    t->textRow = 0;
    for (int i = 0; i < kMaxAlternatives; ++i) t->altFlags[i] = 0;
    for (int i = 0; i < t->altCount && i < kMaxAlternatives; ++i)
        if (t->altTotals[i].size() != static_cast<size_t>(kAltValues)) t->altTotals[i].assign(kAltValues, 0.0f);
    t->printingTotal = 1;
    t->printRow();
    t->printingTotal = 0;
    t->totalOpen = 0;
    for (std::vector<float>& v : t->altTotals) std::vector<float>().swap(v);
    t->totalClosed = 0;
    return kStubDone;
}

}  // namespace vz
