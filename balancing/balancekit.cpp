// Shared pieces of the balancing commands.
#include "balancing/balancekit.h"

#include "series/datecmds.h"
#include "matrix/vamfile.h"
#include "series/workspace.h"

// Turns the f dates into workspace observations with a dated start, and resolves a
// letter-and-point prefix on a name to the VAM file in that bank slot.
FRange frangeobs(int freq) {
    FRange r;
    r.first = fdatek[0].frequency != 0 ? fdatek[0].wsindex() : 0;
    r.last = fdatek[1].frequency != 0 ? fdatek[1].wsindex() : nobs - 1;
    if (fdatek[0].frequency != 0) {
        r.start = fdatek[0];
    } else {
        // Observation 0 at the given frequency, as KDate::wsindex counts.
        int period = 1;
        const int m0 = wsstart.period > 0 ? wsstart.period : 1;
        // Integer division gives the period: start month 8 falls in half-year 2 (7 / 6 + 1) and in
        // quarter 3 (7 / 3 + 1).
        if (freq == 2)
            period = (m0 - 1) / 6 + 1;
        else if (freq == 4)
            period = (m0 - 1) / 3 + 1;
        else if (freq == 12)
            period = m0;
        else
            freq = 1;
        r.start.set(wsstart.year, period, 0, freq);
    }
    return r;
}

// An empty name fails the first test, so name[1] is not read past its end.
bool hasprefix(const char* name) { return name[0] >= 'a' && name[0] <= 'z' && name[1] == '.'; }

VamFile* vamofprefix(const char* name) {
    if (!hasprefix(name) || name[0] == 'w') return nullptr;
    const int slot = name[0] - 'a';
    if (!banks[slot] || banktype[slot] != 'v') return nullptr;
    return static_cast<VamFile*>(banks[slot]);
}
