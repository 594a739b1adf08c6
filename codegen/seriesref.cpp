// Lookup of the series that equations and update statements name.
#include "codegen/seriesref.h"

#include <algorithm>
#include <cstdlib>

#include "codegen/banks.h"
#include "codegen/dates.h"
#include "codegen/genfiles.h"
#include "codegen/state.h"
#include "codegen/vectors.h"
#include "codegen/workspace.h"
#include "platform/console.h"

namespace vq {

// getSeries stores a lag here only once the suffix has been read without error. A failed
// reference, or a vector element taken from the bank, leaves the earlier value in place.
int lastLag = 0;

// Takes an optional [lag] or {date} after a name and rewrites buf in place to match. The result is
// the lag, 0 for a date or for no suffix, or 32000 for a malformed suffix, which getSeries turns
// into -1.
int readSuffix(std::vector<float>& buf, Source src) {
    std::string tok;
    int k = getToken(tok, src);
    if (k == '[') {
        int lag = readInteger(src);
        if (getToken(tok, src) != ']') {
            conPrintf("Missing bracket. ");
            waitKey();
            return 32000;
        }
        long n = static_cast<long>(buf.size());
        if (lag > 0) {
            // Runs from the end downwards so that each source value is read before it is
            // overwritten: lag 1 turns 1, 2, 3 into missing, 1, 2.
            for (long j = n - 1; j >= 0; --j) buf[static_cast<size_t>(j)] = j >= lag ? buf[static_cast<size_t>(j - lag)] : kMissing;
        } else if (lag < 0) {
            long l = -static_cast<long>(lag);
            // A negative lag is a lead, so the loop runs upwards for the same reason: lag -1 turns
            // 1, 2, 3 into 2, 3, missing.
            for (long j = 0; j < n; ++j) buf[static_cast<size_t>(j)] = j + l < n ? buf[static_cast<size_t>(j + l)] : kMissing;
        }
        return lag;
    }
    if (k == '{') {
        if (getToken(tok, src) != kNumber) {
            conPrintf("Date must be a number. \r\n");
            waitKey();
            return 32000;
        }
        // curFreq belongs to the series just read, so it is kept across dateIndex, whatever
        // frequency the date has.
        int freq = curFreq;
        bool ok = true;
        int idx = dateIndex(strtod(tok.c_str(), nullptr), &ok);
        curFreq = freq;
        // A date of no frequency (thousandths of 450) would give a series
        // missing everywhere, and the run would end as a success.
        if (!ok) {
            conPrintf("Date must be a valid K date. \r\n");
            waitKey();
            return 32000;
        }
        if (getToken(tok, src) != '}') {
            conPrintf("Missing right brace. \r\n");
            waitKey();
            return 32000;
        }
        // The value at the date becomes a constant series: index 2 of 5, 6, 7 gives 7 everywhere.
        // A valid date outside the buffer gives missing everywhere.
        float v = (ok && idx >= 0 && static_cast<size_t>(idx) < buf.size()) ? buf[static_cast<size_t>(idx)] : kMissing;
        std::fill(buf.begin(), buf.end(), v);
        return 0;
    }
    pushBackToken();
    return 0;
}

int lookupSeries(const std::string& name, std::vector<float>& buf, bool quiet, bool* vectorElem) {
    if (vectorElem) *vectorElem = false;
    std::fill(buf.begin(), buf.end(), kMissing);
    int idx = findInWorkspace(name);
    if (idx >= 0) return readWorkspaceSeries(idx, buf, quiet) != 0 ? -2 : idx;
    int r = readFromBank(name, buf, quiet);
    if (r < 0) return -2;
    if (r == 0) return -1;
    std::string vec;
    int number = 0;
    // The 0 returned here is no workspace index, although 0 is also the index of the first series.
    // Callers have to test vectorElem before they use the result as one.
    if (vectorElement(name, vec, number)) {
        if (vectorElem) *vectorElem = true;
        return 0;
    }
    if (cfg.fexMode) return kBankOnly;
    // The bank read has set curFreq to the frequency of the series; adding the copy to the
    // workspace must not change what the caller sees.
    int freq = curFreq;
    idx = addToWorkspace(name, buf);
    curFreq = freq;
    return idx < 0 ? -2 : idx;
}

int getSeries(const std::string& name, std::vector<float>& buf, Source src, bool quiet) {
    bool vecElem = false;
    int idx = lookupSeries(name, buf, quiet, &vecElem);
    if (idx == -2) return -1;
    if (vecElem) return 0;
    if (idx < 0) {
        // The suffix is consumed even for an unknown name, so that the next token is the one after
        // the whole reference.
        readSuffix(buf, src);
        if (!quiet) {
            conPrintf("\nCannot find %s.\n", name.c_str());
            if (gen.chk) fprintf(gen.chk, "Cannot find %s.\n", name.c_str());
            noteError();
            waitKey();
        }
        return -1;
    }
    int lag = readSuffix(buf, src);
    if (lag == 32000) return -1;
    lastLag = lag;
    // Keeps the largest lag of each workspace series in one byte, hence the cap at 255. Leads are
    // not recorded, and kBankOnly must not get this far because it would index far outside the
    // table.
    if (!cfg.fexMode && idx != kBankOnly && lag > 0) {
        uint8_t l = static_cast<uint8_t>(std::min(lag, 255));
        if (l > ws.maxLag[static_cast<size_t>(idx)]) ws.maxLag[static_cast<size_t>(idx)] = l;
    }
    return idx;
}

}  // namespace vq
