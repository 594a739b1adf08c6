// Data lines: an optional date on the command line, then lines of values, or
// lines that each begin with a date; the data end at a name, a quoted text,
// ";" or the end of the source.
#include "codegen/datacmd.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "codegen/dates.h"
#include "codegen/seriesref.h"
#include "codegen/state.h"
#include "codegen/workspace.h"
#include "platform/console.h"

namespace vq {

namespace {

bool endsData(int k) { return k == kName || k == kQuoted || k == kSourceEnd || k == ';'; }

void finishData(int k) {
    if (k != ';') pushBackToken();
}

// Stores one value at observation obs; false (after the message) when it lies
// past the workspace's last observation. The workspace bank keeps n values a
// series, so such a value would be lost without a word when the series is
// stored: the statement is refused instead, naming the value's date and the
// workspace's last date at that frequency.
bool store(std::vector<float>& buf, long obs, double v) {
    if (obs < 0) return true;
    const long end = std::min(static_cast<long>(cfg.nobs), static_cast<long>(buf.size()));
    if (obs >= end) {
        conPrintf("\r\nError:  in data command, a value for %s, past the end of the workspace (%s).\r\n",
                  dateText(obs).c_str(), dateText(end - 1).c_str());
        return false;
    }
    buf[static_cast<size_t>(obs)] = static_cast<float>(v);
    return true;
}

int dateOf(const std::string& tok, bool& ok) { return dateIndex(strtod(tok.c_str(), nullptr), &ok); }

// Reads the values that follow a date into buf from obs on, a '-' negating the
// number after it. Gives 1 at a line end when atlineend is set, 0 when the data
// ended (the ending token handled), -1 when a value lies past the workspace.
// Values before the workspace are not stored; *early counts them.
int readValues(Source src, std::vector<float>& buf, long obs, bool atlineend, int* early = nullptr) {
    std::string tok;
    bool neg = false;
    while (true) {
        int k = getToken(tok, src);
        if (atlineend && k == kLineEnd) return 1;
        if (endsData(k)) {
            finishData(k);
            return 0;
        }
        if (k == '-') {
            neg = true;
            continue;
        }
        if (k == kNumber) {
            double v = strtod(tok.c_str(), nullptr);
            if (obs < 0 && early) ++*early;
            if (!store(buf, obs, neg ? -v : v)) return -1;
            ++obs;
        }
        neg = false;
    }
}

// Reads data lines of the series name into buf; 0, or -1 on junk or values
// past the workspace.
int readDataLines(Source src, std::vector<float>& buf, const std::string& name) {
    std::string tok;
    int k = getToken(tok, src);
    if (k == kNumber) {
        bool ok = true;
        long obs = dateOf(tok, ok);
        if (!ok) {
            conPrintf("\r\nJunk on data line");
            return -1;
        }
        // Values before the workspace have no place in it; the person who
        // typed them is told, once, rather than finding them gone.
        int early = 0;
        const int r = readValues(src, buf, obs, false, &early);
        if (early > 0)
            conPrintf("\r\nWarning:  %d value%s of %s from %s lie%s before the start of the workspace "
                      "and %s dropped.\r\n",
                      early, early == 1 ? "" : "s", name.c_str(), tok.c_str(), early == 1 ? "s" : "",
                      early == 1 ? "is" : "are");
        return r;
    }
    // Every line begins with a date.
    if (k != kLineEnd) {
        if (endsData(k)) {
            finishData(k);
            return 0;
        }
        conPrintf("\r\nJunk on data line");
        return -1;
    }
    while (true) {
        k = getToken(tok, src);
        if (k == kLineEnd) continue;
        if (endsData(k)) {
            finishData(k);
            return 0;
        }
        if (k != kNumber) {
            conPrintf("\r\nJunk on data line");
            return -1;
        }
        bool ok = true;
        long obs = dateOf(tok, ok);
        if (!ok) {
            conPrintf("\r\nJunk on data line");
            return -1;
        }
        if (obs < 0) {
            conPrintf("\r\nDate before beginning of workspace");
            if (skipStatement(src) == kSourceEnd) return 0;
            continue;
        }
        int r = readValues(src, buf, obs, true);
        if (r != 1) return r;
    }
}

}  // namespace

int dataCmd(Source src) {
    std::string name;
    if (getToken(name, src) != kName) {
        conPrintf("\r\nNo name on data command.");
        waitKey();
        return kError;
    }
    if (src != conIn && !cfg.echo) conPrintf("data %-20s\n", name.c_str());
    std::vector<float> buf = newSeries(kMissing);
    // The series takes the frequency of the dates its values were typed at.
    if (readDataLines(src, buf, name) != 0) return kError;
    return addToWorkspace(name, buf) < 0 ? kError : kDone;
}

int updateCmd(Source src) {
    std::string name;
    if (getToken(name, src) != kName) {
        conPrintf("\r\nNo name on data command.");
        return kError;
    }
    std::vector<float> buf = newSeries(kMissing);
    if (getSeries(name, buf, src, false) < 0) return kError;
    int freq = curFreq;
    if (readDataLines(src, buf, name) != 0) return kError;
    curFreq = freq;
    return addToWorkspace(name, buf) < 0 ? kError : kDone;
}

}  // namespace vq
