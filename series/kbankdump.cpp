// The wscache and wsdump commands on the workspace bank: keeping its series in
// memory, and writing the whole bank as data-command text.
#include <algorithm>
#include <cstring>
#include <cmath>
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
    const std::string fmt = kformat(" %%%d.%df", width, decs);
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
                if (ismissing(x) || std::fabs(x) < 0.0000001f) continue;
                if (lo < 0) lo = i;
                hi = i;
            }
            // A series with no value is left out, whichever mode the bank is in.
            if (lo < 0) return;
            head = start + lo;
        }
        std::fprintf(out, "data %s\n%s", sname.c_str(), head.text('4').c_str());
        for (int i = lo; i <= hi; ++i) {
            if (obsplgiven && probspl > 0 && i > lo && (i - lo) % probspl == 0)
                std::fprintf(out, "\n%s", (start + i).text('4').c_str());
            std::fprintf(out, fmt.c_str(), static_cast<double>(v[static_cast<size_t>(i)]));
        }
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
