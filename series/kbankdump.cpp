// The wscache and wsdump commands on the workspace bank: keeping its series in
// memory, and writing the whole bank as data-command text.
#include <algorithm>
#include <cstring>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "platform/atomicfile.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "series/kbank.h"
#include "series/kdate.h"
#include "series/workspace.h"

int KBank::cachecmd(CmdSource* src) {
    FILE* fp = src ? src->fp : nullptr;
    char word[80];
    const uint16_t savedfreq = freq_;
    int status = 0;
    int k = gettoken(word, fp, 0, 78);
    if (k == TK_WORD && (word[0] == 'y' || std::strcmp(word, "on") == 0)) {
        if (!cachemode) status = cacheon();
    } else if (k == TK_WORD && (word[0] == 'n' || std::strcmp(word, "off") == 0)) {
        if (cachemode) status = flushcache();
    } else if (k == TK_EOL || k == TK_EOF) {
        rprintf("Cache setting:  %s.\n", cachemode ? "yes" : "no");
    } else {
        status = -1;
    }
    freq_ = savedfreq;
    return status;
}

int KBank::dumpcmd(CmdSource* src) {
    FILE* fp = src ? src->fp : nullptr;
    char name[260];
    int k = getpathtoken(name, fp, 258);
    if (k != TK_WORD && k != TK_STRING) {
        rprintf("Error:  invalid file name given for bank dump.\n");
        return -1;
    }
    // Written beside the file and put in its place when the dump ends: a
    // write that fails (a full disk) leaves the old file.
    AtomicFile file(hostpath(name));
    FILE* out = file.open();
    if (!out) {
        rprintf("Error:  cannot dump bank to %s.\n", name);
        return -1;
    }
    char tok[80];
    k = gettoken(tok, fp, 0, 78);
    bool tmode = false;
    if (k == TK_WORD && tok[0] == 't') {
        tmode = true;
    } else if (k != TK_EOL && k != TK_EOF) {
        rprintf("Error:  invalid argument given after file name for bank dump.\n");
        // The file was made before the argument was read: it stays, empty.
        file.commit();
        return -1;
    }
    const uint16_t savedfreq = freq_;
    const char savedcache = cachemode;
    const int width = widthgiven ? prwidth : 12;
    const int decs = decsgiven ? prdecs : 1;
    // Each value keeps at least the decimals asked for, and as many more as
    // it needs to read back as the same float: a dump is read back with
    // data, and a digit dropped here is a value changed in the bank. A
    // missing value is written as "?", which data reads as missing.
    auto valuetext = [&](float x) {
        if (ismissing(x)) return kformat(" %*s", width, "?");
        int d = std::max(decs, 0);
        for (; d < 60; ++d) {
            const std::string t = kformat("%.*f", d, static_cast<double>(x));
            if (static_cast<float>(std::strtod(t.c_str(), nullptr)) == x) break;
        }
        return kformat(" %*.*f", width, d, static_cast<double>(x));
    };
    const int m = maxobs_;
    std::vector<float> v(static_cast<size_t>(m) + 1);
    int status = 0;

    auto dumpone = [&](const std::string& sname, int f) {
        KDate start;
        start.setmonth(baseyr, firstper, f == 0 ? 1 : f);
        int lo, hi;
        KDate head;
        if (tmode) {
            auto year = [](float d) { return static_cast<short>(std::clamp(static_cast<double>(d), -32768.0, 32767.0)); };
            KDate a(year(tdates[0]), static_cast<uchar>(1), static_cast<uchar>(0),
                    start.frequency);
            KDate b(year(tdates[1]), static_cast<uchar>(start.frequency > 12 ? 12 : start.frequency),
                    static_cast<uchar>(0), start.frequency);
            if (start.frequency == 1) b.period = 1;
            lo = a - start;
            hi = b - start;
            // Only the values the bank holds are written.
            lo = std::max(lo, 0);
            hi = std::min(hi, m - 1);
            if (lo > hi) return;
            head = start + lo;
        } else {
            lo = -1;
            hi = -1;
            for (int i = 0; i < m; ++i) {
                float x = v[static_cast<size_t>(i)];
                // Zeros are values too: left off the ends they would read
                // back as missing.
                if (ismissing(x)) continue;
                if (lo < 0) lo = i;
                hi = i;
            }
            // A series with no value is left out, whichever mode the bank is in.
            if (lo < 0) return;
            head = start + lo;
        }
        // data reads a half-year as 1990.5 or 1990.6, not as the 1990s1 that
        // dates print elsewhere.
        auto datetext = [](const KDate& d) {
            return d.frequency == 2 ? kformat("%4d.%d", static_cast<int>(d.year), d.period + 4) : d.text('4');
        };
        std::string line = datetext(head);
        std::fprintf(out, "data %s\n", sname.c_str());
        for (int i = lo; i <= hi; ++i) {
            const std::string val = valuetext(v[static_cast<size_t>(i)]);
            // A line longer than the reader takes would be cut when the dump
            // is read back; it goes on after a line break that starts with
            // its date, as the lines of the observations-per-line setting do.
            const bool perline = obsplgiven && probspl > 0 && i > lo && (i - lo) % probspl == 0;
            if (perline || (i > lo && line.size() + val.size() + 1 >= static_cast<size_t>(MAX_SCRIPT_LINE))) {
                std::fprintf(out, "%s\n", line.c_str());
                line = datetext(start + i);
            }
            line += val;
        }
        std::fputs(line.c_str(), out);
        std::fprintf(out, "\n");
    };

    if (cachemode) {
        for (const auto& kv : cache.map) {
            if (host().escapePressed()) break;
            std::fill(v.begin(), v.end(), MISSING);
            const auto& vals = kv.second.second;
            std::copy(vals.begin(), vals.begin() + std::min<size_t>(vals.size(), static_cast<size_t>(m)), v.begin());
            dumpone(kv.first, kv.second.first);
        }
    } else {
        for (size_t i = 0; i < namelist_.size(); ++i) {
            if (host().escapePressed()) break;
            int f = 0;
            if (!readrecord(static_cast<int>(i), f, v.data(), m)) {
                rprintf("\nError:  cannot read series %s from %s.\n", namelist_[i].c_str(), fname.c_str());
                status = -1;
                break;
            }
            dumpone(namelist_[i], f);
        }
    }
    if (!file.commit() && status == 0) {
        rprintf("Error:  cannot dump bank to %s (%s).\n", name, file.error().c_str());
        status = -1;
    }
    freq_ = savedfreq;
    cachemode = savedcache;
    return status;
}

CmdStatus wscachecmd(CmdSource* src, const CmdEntry&) {
    if (!wsbank || !wsbank->isopen()) {
        rprintf("\nError:  workspace bank is not open.  Cannot write to file.\n");
        return CMD_ERR;
    }
    return wsbank->cachecmd(src) == 0 ? CMD_OK : CMD_ERR;
}

CmdStatus wsdumpcmd(CmdSource* src, const CmdEntry&) {
    if (!wsbank || !wsbank->isopen()) {
        rprintf("\nError:  workspace bank is not open.  Cannot write to file.\n");
        return CMD_ERR;
    }
    return wsbank->dumpcmd(src) == 0 ? CMD_OK : CMD_ERR;
}
