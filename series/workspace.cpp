// Owner of the bank slots and the workspace globals.
#include "series/workspace.h"

#include "series/databank.h"
#include "series/kbank.h"
#include "lang/options.h"
#include "lang/output.h"
#include "platform/paths.h"

// Keeps the slot table as two parallel arrays, a pointer and a type letter per slot, beside the
// workspace bank's pointer and the workspace's dates and frequencies. A free slot is a null
// pointer with a blank letter, so the two change together. deleteallbanks destroys the banks;
// clearbankslots only drops the pointers. defaultvambank and refuseopenbankfile look banks up in
// the same table.
DataBank* banks[NBANKSLOTS] = {};
char banktype[NBANKSLOTS] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ',
                             ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
int nbanks = 0;
std::string bankaname;
KBank* wsbank = nullptr;
int wsbaseyear = 1965;
int wsfirstmonth = 1;
int nobs = 0;
KDate wsstart;
DataBank* lastbank = nullptr;
int curfreq = 0;
int dfreq = 0;

// Deletes nothing: a bank still open when this runs is no longer reachable through these globals.
void clearbankslots() {
    for (int i = 0; i < NBANKSLOTS; ++i) {
        banks[i] = nullptr;
        banktype[i] = ' ';
    }
    nbanks = 0;
    wsbank = nullptr;
    lastbank = nullptr;
}

void deleteallbanks() {
    if (wsbank) {
        KBank* w = wsbank;
        delete w;
        wsbank = nullptr;
    }
    for (int i = 0; i < NBANKSLOTS; ++i) {
        delete banks[i];
        banks[i] = nullptr;
        banktype[i] = ' ';
    }
    nbanks = 0;
    lastbank = nullptr;
}

int wssetfreq(int freq) { return wsbank ? wsbank->setfreq(freq) : freq; }

int wsaddser(const char* name, const float* values) {
    if (!wsbank) return -1;
    return wsbank->addser(name, values, 'y', -1);
}

DataBank* defaultvambank() {
    if (defvam < 0) return nullptr;
    if (defvam >= NBANKSLOTS || banktype[defvam] != 'v' || !banks[defvam]) {
        defvam = -1;
        return nullptr;
    }
    return banks[defvam];
}

// The files of bank b that name is, if any.
static bool bankhasfile(DataBank* b, const std::string& name) {
    if (!b) return false;
    for (const char* f : {b->filename(), b->indexname()})
        if (f && *f && samefile(name, f)) return true;
    DataBank* c = b->companion();
    // The test c != b stops a bank that is its own companion from recursing without end.
    return c && c != b && bankhasfile(c, name);
}

bool refuseopenbankfile(const std::string& file, const char* cmd) {
    std::string which;
    // The first match ends the search, and slot 2 is reported as bank c; the workspace bank is
    // tried only when no slot matched.
    for (int i = 0; i < NBANKSLOTS && which.empty(); ++i)
        if (bankhasfile(banks[i], file)) which = std::string("bank ") + static_cast<char>('a' + i);
    if (which.empty() && bankhasfile(wsbank, file)) which = "the workspace bank";
    if (which.empty()) return false;
    rprintf("\nError:  %s is a file of %s, which is open; %s does not write over it.\n", file.c_str(), which.c_str(),
            cmd);
    return true;
}
