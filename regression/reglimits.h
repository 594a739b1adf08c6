// The regression range of the estimators built on the engine: the three
// regression limits as observation indices, refused with the command's name
// when a limit lies before the workspace, beyond its end or out of order.
#pragma once

#include "series/datecmds.h"
#include "lang/output.h"
#include "series/missing.h"
#include "series/workspace.h"

struct RegRange {
    int first = 0, middle = 0, last = 0;
    int nfit() const { return middle - first + 1; }
    int nall() const { return last - first + 1; }
};

// False after the message; cmd names the command in it ("sur", "bj", ...).
inline bool regrange(const char* cmd, RegRange& r) {
    const char* which[3] = {"first", "middle", "last"};
    int obs[3];
    for (int i = 0; i < 3; ++i) {
        obs[i] = obsno(rdates[i]);
        if (obs[i] == -1) {
            rprintf("\nError:  in %s command, %s date is before workspace begins.\n", cmd, which[i]);
            return false;
        }
    }
    r.first = obs[0];
    r.middle = obs[1];
    r.last = obs[2];
    // The data rows and the series buffers cover the range: it must lie inside
    // the workspace and run forward.
    if (r.last >= nobs || r.last >= WORKLEN - 1) {
        rprintf("\nError:  in %s command, last date is beyond the end of the workspace.\n", cmd);
        return false;
    }
    if (r.middle < r.first || r.last < r.middle) {
        rprintf("\nError:  in %s command, %s date is before %s date.\n", cmd, r.middle < r.first ? "middle" : "last",
                r.middle < r.first ? "first" : "middle");
        return false;
    }
    return true;
}
