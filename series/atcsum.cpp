// @csum(stem) and @csum(stem, group): the sum of the sector series stem1,
// stem2, ... over the elements of a VAM vector or over a group of sectors.
#include <cmath>
#include <string>
#include <vector>

#include "lang/output.h"
#include "lang/tokens.h"
#include "series/atfuncs.h"
#include "series/atsums.h"
#include "series/databank.h"
#include "series/getseries.h"
#include "lang/groupspec.h"
#include "series/missing.h"
#include "series/workspace.h"

namespace {
// Adds numbered series period by period. The numbers come either from a group given in the call or
// from the row count of a vector in a bank. Both ways fill one list, and a single loop then reads
// each series by name and adds it into the result. A failure ends the call with -1.
constexpr int CSUM_MAX = 1500;

int syntax() {
    rprintf("Syntax error in @csum(name,groupdefn)\n");
    return -1;
}
}  // namespace

int atcsum(float* result, CmdSource* src, char*& cursor, int) {
    static float W[WORKLEN];
    FILE* fp = src ? src->fp : nullptr;
    // The sum starts from zero over all MAXOBS periods, so an empty list of members gives a series
    // of zeros.
    for (int i = 0; i < MAXOBS; ++i) W[i] = result[i] = 0.0f;
    char name[80], tok[80];
    if (atopen(src, cursor) != 0) return syntax();
    if (gettoken(name, fp, 0, 78) != TK_WORD) return syntax();
    atappend(cursor, name);
    const int k = gettoken(tok, fp, 0, 2);
    if (k != ',' && k != ')') return syntax();

    std::vector<int> members;
    std::string spec;
    if (k == ',') {
        std::vector<int16_t> group;
        if (readgroup(src, &spec, group) < 0) return -1;
        if (group.size() > CSUM_MAX) {
            rprintf("\r\nVector is length %d; only %d elements can be added with csum.\r\n",
                    static_cast<int>(group.size()), CSUM_MAX);
            return -1;
        }
        members.assign(group.begin(), group.end());
    } else {
        DataBank* bank = nullptr;
        const char* vector = name;
        char letter = 0;
        if (name[0] && name[1] == '.') {
            letter = name[0];
            vector = name + 2;
            // The range test must come first because the letter becomes an index: c.x looks at
            // banks[2] and then searches that bank for x.
            if (letter < 'a' || letter > 'z' || !banks[letter - 'a']) {
                rprintf("\r\nNo such bank as %c.\r\n", letter);
                return -1;
            }
            bank = banks[letter - 'a'];
        } else {
            // The default VAM file may have been closed since dvam named it.
            bank = defaultvambank();
            if (!bank) {
                rprintf("Error:  No default vam file has been specified.  Please\n");
                rprintf("specify a bank letter or, if you wish to read data from\n");
                rprintf("the workspace, provide the range of sector numbers.\n\n");
                return -1;
            }
        }
        const int element = bank->find(vector);
        if (element < 0) {
            rprintf("\r\nNo such vector as %s.\r\n", name);
            return -1;
        }
        const int n = bank->rows(element);
        if (n < 0 || n > CSUM_MAX) {
            rprintf("\r\nVector is length %d; only %d elements can be added with csum.\r\n", n, CSUM_MAX);
            return -1;
        }
        // With 3 rows the spec is 1-3 and the members are 1, 2 and 3, so the expression text shows
        // the range that was summed.
        spec = "1-" + std::to_string(n);
        for (int m = 1; m <= n; ++m) members.push_back(m);
    }
    atappend(cursor, ",\"" + spec + "\")");

    for (int m : members) {
        // Zero and negative group entries are passed over here, although they have already counted
        // toward CSUM_MAX.
        if (m <= 0) continue;
        // The name still carries its bank letter, if one was given: c.x with m = 2 reads c.x2.
        const std::string series = name + std::to_string(m);
        if (getseries(series.c_str(), W, nullptr, nullptr, 1) != 0) {
            rprintf("Error reading series %s from bank.\n", series.c_str());
            return -1;
        }
        for (int t = 0; t < MAXOBS; ++t) {
            // Once a period is missing in one series it stays missing in the sum, whatever the
            // later series hold.
            if (ismissing(W[t]) || ismissing(result[t]))
                result[t] = MISSING;
            else
                result[t] = static_cast<float>(static_cast<double>(result[t]) + W[t]);
        }
    }
    return 0;
}
