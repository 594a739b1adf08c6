// The series expression evaluator works on the workspace and the bank slots.
// While a table row is evaluated for one alternative, EvalScope points them
// at that alternative: its scratch bank stands in for the workspace (looked up
// first), its bank is the only assigned bank, and the series range is the
// bank's. Everything is put back when the scope ends, also on an early return.
#pragma once

#include "series/kdate.h"
#include "series/workspace.h"

class DataBank;
class KBank;

namespace vz {

class EvalScope {
public:
    // scratch may be null (no \f command has made one yet).
    EvalScope(DataBank* bank, KBank* scratch);
    ~EvalScope();
    EvalScope(const EvalScope&) = delete;
    EvalScope& operator=(const EvalScope&) = delete;

    // The observations of a series in this scope.
    int observations() const;

private:
    DataBank* savedBanks_[NBANKSLOTS];
    char savedTypes_[NBANKSLOTS];
    int savedCount_;
    KBank* savedWs_;
    int savedBase_, savedFirst_, savedNobs_;
    KDate savedStart_;
    DataBank* savedLast_;
    int savedFreq_, savedDfreq_;
    float savedFdates_[2];
    KDate savedFdatek_[2];
};

// Base year of a bank as a full year (compressed and hashed banks may give two digits).
int fullBaseYear(DataBank* bank);

}  // namespace vz
