// Pointing the evaluator's workspace and bank slots at one alternative.
#include "vevozed/evalscope.h"

#include <algorithm>

#include "series/datecmds.h"
#include "series/databank.h"
#include "series/kbank.h"
#include "series/missing.h"

namespace vz {

// Turns the evaluator's global workspace state over to one bank for as long as an EvalScope lives.
// The constructor first copies the globals into its members and then sets them from the bank; the
// destructor copies them back. As the state is global, scopes may nest but must end in the reverse
// order of their making, as local variables do.
int fullBaseYear(DataBank* bank) {
    int y = bank ? bank->baseyear() : 0;
    return y < 300 ? y + 1900 : y;
}

EvalScope::EvalScope(DataBank* bank, KBank* scratch) {
    std::copy(banks, banks + NBANKSLOTS, savedBanks_);
    std::copy(banktype, banktype + NBANKSLOTS, savedTypes_);
    savedCount_ = nbanks;
    savedWs_ = wsbank;
    savedBase_ = wsbaseyear;
    savedFirst_ = wsfirstmonth;
    savedNobs_ = nobs;
    savedStart_ = wsstart;
    savedLast_ = lastbank;
    savedFreq_ = curfreq;
    savedDfreq_ = dfreq;
    std::copy(fdates, fdates + 2, savedFdates_);
    std::copy(fdatek, fdatek + 2, savedFdatek_);

    std::fill(banks, banks + NBANKSLOTS, nullptr);
    std::fill(banktype, banktype + NBANKSLOTS, ' ');
    banks[0] = bank;
    banktype[0] = bank ? bank->type() : ' ';
    nbanks = bank ? 1 : 0;
    wsbank = scratch;
    wsbaseyear = fullBaseYear(bank);
    wsfirstmonth = bank && bank->firstperiod() > 0 ? bank->firstperiod() : 1;
    int n = bank ? bank->maxobs() : 0;
    // Without a bank, or with an empty one, the range still holds one observation; a longer bank
    // is cut to MAXOBS.
    nobs = std::clamp(n, 1, MAXOBS);
    wsstart = KDate(static_cast<short>(wsbaseyear), static_cast<uchar>(wsfirstmonth), 1, 13);
    lastbank = nullptr;
    curfreq = 0;
    dfreq = bank ? bank->freq() : 0;
    // Every row covers the alternative's whole range.
    setfdate(0, -1);
    setfdate(1, -1);
}

// Mirrors the saving in the constructor: a global newly changed there must also be saved and put
// back here, or its value outlives the scope.
EvalScope::~EvalScope() {
    std::copy(savedBanks_, savedBanks_ + NBANKSLOTS, banks);
    std::copy(savedTypes_, savedTypes_ + NBANKSLOTS, banktype);
    nbanks = savedCount_;
    wsbank = savedWs_;
    wsbaseyear = savedBase_;
    wsfirstmonth = savedFirst_;
    nobs = savedNobs_;
    wsstart = savedStart_;
    lastbank = savedLast_;
    curfreq = savedFreq_;
    dfreq = savedDfreq_;
    std::copy(savedFdates_, savedFdates_ + 2, fdates);
    std::copy(savedFdatek_, savedFdatek_ + 2, fdatek);
}

// Reads the global, so the answer belongs to this scope only while no inner one is open.
int EvalScope::observations() const { return nobs; }

}  // namespace vz
