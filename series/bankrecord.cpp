// Decoding the records of the compressed and hashed banks, and the name
// listing they share.
#include "series/bankrecord.h"

#include <algorithm>
#include <vector>

#include "lang/output.h"
#include "platform/binio.h"
#include "platform/host.h"
#include "series/kdate.h"
#include "series/missing.h"

// Turns a stored record into floats aligned with the workspace, and prints the names and facts of
// the banks sharing that format. The decoder reads header and body separately and builds the
// values in a temporary vector, so a failed read returns before dst is touched. NameLister is fed
// one name at a time until put returns false, then closed with finish; its running counts decide
// line breaks and paging.
int readbankrecord(FILE* fp, long long pos, float* dst, BankRecord& rec) {
    unsigned char h[BANKREC_HEADER];
    if (!fp || pos < 0 || pos > 0x7fffffffLL || !readat(fp, static_cast<long>(pos), h, sizeof h)) return RECORD_SHORT;
    rec.year = h[0];
    rec.freqper = h[1];
    rec.pack = h[2];
    rec.count = geti16(h + 3);
    const int c = rec.count;
    const bool plain = rec.pack == 255;
    // The count is signed, so stored values from 0x8000 up arrive negative and are refused before
    // they can size a buffer.
    if (c < 0 || c > (plain ? BANKREC_MAXFLOATS : BANKREC_MAXDELTAS)) return RECORD_TOOLONG;
    rec.freq = rec.freqper >> 4;
    rec.firstper = rec.freqper & 15;

    // The body in one read: the floats, or the base and the deltas.
    const size_t bytes = plain ? 4u * static_cast<size_t>(c) : 4u + 2u * static_cast<size_t>(c);
    std::vector<unsigned char> body(bytes);
    if (!readat(fp, static_cast<long>(pos + BANKREC_HEADER), body.data(), bytes)) return RECORD_SHORT;
    // The base is a value too: a packed count of 3 means 10 body bytes and 4 values.
    const int nvals = plain ? c : c + 1;
    std::vector<float> vals(static_cast<size_t>(nvals));
    if (plain) {
        for (int j = 0; j < c; ++j) vals[static_cast<size_t>(j)] = getf32(body.data() + 4 * j);
    } else {
        // Pack 0x12 gives shift 1 and 2 decimals: base 1000 and delta 5 make 1010, stored as about
        // 10.10.
        const int shift = rec.pack >> 4, decs = rec.pack & 15;
        // The scale is formed in single precision, one tenth at a time, as the
        // files were written with it.
        float scale = 1.0f;
        for (int i = 0; i < decs; ++i) scale *= 0.1f;
        // The running value wraps as a 32-bit integer would.
        uint32_t run = getu32(body.data());
        auto put = [&](int j, double v) { vals[static_cast<size_t>(j)] = static_cast<float>(v * scale); };
        put(0, static_cast<int32_t>(run));
        for (int j = 1; j <= c; ++j) {
            const int16_t d = geti16(body.data() + 4 + 2 * (j - 1));
            // This delta is a marker: it yields zero and leaves run alone, so the next delta
            // builds on the last real value.
            if (d == 32767) {
                put(j, 0.0);
                continue;
            }
            run += static_cast<uint32_t>(static_cast<int32_t>(d)) << shift;
            put(j, static_cast<int32_t>(run));
        }
    }

    std::fill(dst, dst + MAXOBS, MISSING);
    const int freq = rec.freq >= 13 ? 13 : rec.freq;
    const KDate start(static_cast<short>(rec.year + 1900), static_cast<uchar>(rec.firstper), 1,
                      static_cast<uchar>(freq));
    const int g = start.wsindex();
    int end = g;
    for (int j = 0; j < nvals; ++j) {
        const long long at = static_cast<long long>(g) + j;
        // Values outside the workspace are dropped: with g = -2, five values fill indexes 0 to 2
        // and end becomes 3. If none fits, end stays g, which may be negative.
        if (at < 0 || at >= MAXOBS) continue;
        dst[at] = vals[static_cast<size_t>(j)];
        end = static_cast<int>(at) + 1;
    }
    rec.end = end;
    return RECORD_OK;
}

NameLister::NameLister(FILE* out, int columns)
    : out_(out), pane_(out == stdout || out == nullptr), perline_(columns ? 5 : 1) {}

bool NameLister::put(const std::string& name) {
    if (host().escapePressed()) return false;
    if (found_ % perline_ == 0) {
        if (pane_) {
            if (lines_ > 0 && lines_ % 24 == 0) {
                rprintflong("\r");
                rprintflong("=== more ====");
                if (getkey() == 27) return false;
            }
            // On the pane the break precedes each line; in a file it only separates lines, so
            // finish must add the last one.
            rprintflong("\r\n");
        } else if (found_ > 0) {
            std::fputc('\n', out_);
        }
        ++lines_;
    }
    if (pane_)
        rprintflong("%-15s", name.c_str());
    else
        std::fprintf(out_, "%-15s", name.c_str());
    ++found_;
    return true;
}

void NameLister::finish() {
    if (!pane_ && found_ > 0) std::fputc('\n', out_);
}

int recordbankinfo(const std::string& title, int maxobs, int nser, int slot) {
    rprintflong("Index file read.\n");
    rprintflong("Title of assigned bank:%s\n", title.c_str());
    rprintflong("Max observations per series %d.\n", maxobs);
    rprintflong("Contains %d series.\n", nser);
    if (slot != 0) rprintflong("\r\nThis bank assigned as bank: %c.\r\n", 'a' + slot);
    return 0;
}
