// Series lookup by name.
#include "series/getseries.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "series/datecmds.h"
#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "series/databank.h"
#include "series/kbank.h"
#include "series/missing.h"
#include "series/workspace.h"

// Finds a series by name and delivers its values, trying in turn the trial parameters of nl, the
// bank named by a letter prefix, the workspace bank, the assigned bank slots and the default VAM
// file. A null values array turns the call into a probe that only tells whether the name exists. A
// series found in a bank leaves that bank in lastbank and its frequency in curfreq, after any
// subscript has been applied and missing codes zeroed where the mode asks for it. VAM vectors and
// rows can return early with their own code, before those steps. The parameter array is only read
// here.
const double* nlparams = nullptr;
// Bounds nlparams: a parameter numbered at or past this count yields the missing value.
int nlparamcount = 0;

namespace {
// Appends s at text without passing textend (room for the NUL kept).
void append(char*& text, const char* textend, const char* s) {
    // A null text means the caller wants no copy of what was read. Otherwise text is advanced, so
    // the next piece continues where this one ended.
    if (!text) return;
    while (*s && text + 1 < textend) *text++ = *s++;
    if (text < textend) *text = 0;
}

// These types have rows and columns, so one series of them needs a row number as well as an
// element number.
bool ismatrixtype(int t) { return t == 'm' || t == 'p'; }

// Existence of a VAM name in the VAM file of a slot.
bool vamexists(DataBank* vam, const char* name) {
    // The name splits into stem, element and row; x31 is element 31 of x. For types 'v' and 'l'
    // the element must lie within the rows. For a matrix the element is the column, and a row must
    // be given too.
    char stem[256];
    int row = 0;
    // The stem goes into a fixed buffer, so a name that might not fit is refused before the split.
    if (std::strlen(name) >= sizeof stem) return false;
    int e = splitelem(name, stem, &row);
    DataBank* companion = vam->companion();
    // A name without an element number is no single series of the VAM file, so only the companion
    // bank can hold it, and only in mode 'a'.
    if (e == 0) return vammode == 'a' && companion && companion->isopen() && companion->getser(name, nullptr, -1) != -1;
    // An index past the file's entries has no type letter.
    int idx = vam->find(stem);
    int t = idx < 0 ? -1 : vam->elemtype(idx);
    if (t == -1) return vammode == 'a' && companion && companion->find(name) != -1;
    bool ok;
    if (t == 'v' || t == 'l')
        ok = vam->rows(idx) >= e;
    else if (ismatrixtype(t))
        ok = row > 0 && vam->cols(idx) >= e && vam->rows(idx) >= row;
    else {
        rprintf("Cannot find %s\n", name);
        return false;
    }
    // In mode 'a' an element out of range may still exist as an entry under the full name.
    return ok || (vammode == 'a' && vam->find(name) != -1);
}

// After a VAM element is not found: the digits that end a name are always
// read as an element number, so an entry whose own name ends in digits (x3)
// cannot be reached by appending one (x31 is element 31 of an entry x). When
// such an entry is there, says how the name was read and why that found
// nothing.
void explainelement(DataBank* vam, char letter, const char* name) {
    char stem[256];
    int row = 0;
    if (std::strlen(name) >= sizeof stem || std::strchr(name, '.')) return;
    const int e = splitelem(name, stem, &row);
    if (e <= 0 || stem[0] == 0) return;
    // When the stem itself is an entry, the name was split as intended and there is nothing to
    // explain.
    if (vam->find(stem) >= 0) return;
    // An entry named by the stem and some or all of the digits.
    const size_t stemlen = std::strlen(stem);
    // Relies on the stem being an unchanged prefix of the name.
    const char* digits = name + stemlen;
    std::string entry;
    // Tries ever longer names, x3 and then x31 for x31, and keeps the last match, which is the
    // longest. The terminating NUL is no digit and ends the loop.
    for (size_t n = 1; isdigit_k(static_cast<unsigned char>(digits[n - 1])); ++n) {
        const std::string candidate = std::string(stem) + std::string(digits, n);
        if (vam->find(candidate.c_str()) >= 0) entry = candidate;
    }
    if (!entry.empty())
        rprintf("%s was read as element %d of entry %s, and bank %c has no entry %s (the digits that end a name"
                " are read as the element number, so the elements of entry %s cannot be named this way).\n",
                name, e, stem, letter, stem, entry.c_str());
}

// Hands back no values: loadcmd does the loading, and the code returned says whether it was a
// vector or a matrix row. An empty slot, an overlong name and an unknown entry all give -1.
int loaddefvam(int slot, const char* name) {
    if (slot < 0 || slot >= NBANKSLOTS || !banks[slot]) return -1;
    DataBank* vam = banks[slot];
    char stem[256];
    int row = 0;
    if (std::strlen(name) >= sizeof stem) return -1;
    int e = splitelem(name, stem, &row);
    int idx = vam->find(stem);
    if (idx < 0) return -1;
    int t = vam->elemtype(idx);
    if (e == 0) {
        if (ismatrixtype(t) && row <= 0) return -1;
        return vam->loadcmd(stem, 'x', 0) == 0 ? GS_VAMVECTOR : -1;
    }
    if (!ismatrixtype(t) || row <= 0) return -1;
    return vam->loadcmd(stem, 'r', static_cast<float>(row)) == 0 ? GS_VAMROW : -1;
}

float fillvalue() { return missmode == 'n' ? 0.0f : MISSING; }
}  // namespace

void zeromissing(float* values, int count) {
    // In the other modes missing codes stay visible to the caller.
    if (missmode != 'n') return;
    for (int i = 0; i < count; ++i)
        if (ismissing(values[i])) values[i] = 0.0f;
}

// Applies a subscript that follows a series name, in place over nobs values. A positive number
// lags: 10, 20, 30 with [1] becomes fill, 10, 20, and with [-1] it becomes 20, 30, fill. A date in
// braces spreads that date's value over the whole series. Returns the shift, 0 for a date or no
// subscript, and 32000 on a syntax error.
int readsubscript(float* values, char*& text, const char* textend, CmdSource* src) {
    FILE* fp = src ? src->fp : nullptr;
    if (!fp && listmode == 'n' && boxinput == 'n') return 0;
    char tok[80];
    int k = gettoken(tok, fp, 0, 78);
    if (k == '[') {
        append(text, textend, "[");
        int n = getint(fp);
        append(text, textend, kformat("%d", n).c_str());
        const float fill = fillvalue();
        const int m = nobs;
        if (n > 0) {
            // Runs from the top down so that each source value is read before it is overwritten;
            // the lead below runs upward for the same reason.
            for (int i = m - 1; i >= n; --i) values[i] = values[i - n];
            // The lag may exceed the length of the workspace, in which case everything becomes
            // fill.
            for (int i = 0; i < std::min(n, m); ++i) values[i] = fill;
        } else if (n < 0) {
            const int s = -n;
            for (int i = 0; i + s < m; ++i) values[i] = values[i + s];
            for (int i = std::max(m - s, 0); i < m; ++i) values[i] = fill;
        }
        if (gettoken(tok, fp, 0, 78) != ']') {
            rprintf("Missing bracket.\n");
            return 32000;
        }
        append(text, textend, "]");
        return n;
    }
    if (k == '{') {
        append(text, textend, "{");
        if (gettoken(tok, fp, 0, 78) != TK_NUMBER) {
            rprintf("Date must be a number.\n");
            return 32000;
        }
        append(text, textend, tok);
        int idx = obsno(static_cast<float>(std::strtod(tok, nullptr)));
        // A date outside the workspace gives the missing value.
        float v = (idx >= 0 && idx < nobs) ? values[idx] : fillvalue();
        // The value was copied to v beforehand because this loop also overwrites its source.
        for (int i = 0; i < nobs; ++i) values[i] = v;
        if (gettoken(tok, fp, 0, 78) != '}') {
            rprintf("Missing right brace.\n");
            return 32000;
        }
        append(text, textend, "}");
        return 0;
    }
    // The token belongs to the rest of the expression and has to be put back for the next reader.
    ungettoken();
    return 0;
}

int getseries(const char* name, float* values, char* text, CmdSource* src, int report, const char* textend) {
    return getseries(name, values, text, src, report, textend, nullptr);
}

int getseries(const char* name, float* values, char* text, CmdSource* src, int report, const char* textend,
              int* owed) {
    // Set before any return, so the caller finds a defined value whatever the outcome.
    if (owed) *owed = -1;
    lastbank = nullptr;
    const bool probe = values == nullptr;
    char* tp = text;
    // A caller passing text without an end must provide at least 64 bytes.
    const char* tend = textend ? textend : (text ? text + 64 : nullptr);

    // Trial parameters of nl: a0, a1, ...
    if (nlactive == 'y' && name[0] == 'a' && isdigit_k(static_cast<unsigned char>(name[1]))) {
        // While nl is active, a name starting with a and a digit is taken as a parameter, so a
        // stored series of such a name is out of reach. a2 yields nlparams[2] for every
        // observation, and curfreq is left alone.
        int n = std::atoi(name + 1);
        if (!probe) {
            float v = (nlparams && n < nlparamcount) ? static_cast<float>(nlparams[n]) : MISSING;
            for (int i = 0; i < nobs; ++i) values[i] = v;
        }
        if (owed) *owed = -2;
        return 0;
    }
    // Unless probing, the values start as missing over the whole array; the
    // workspace's own fetch does that filling itself.
    const int filllen = std::max(nobs, MAXOBS);
    const bool wsfirst = wsbank && !(name[0] && name[1] == '.');
    // The fill covers the larger of nobs and MAXOBS, so the caller's array needs that room however
    // short the workspace is.
    if (!probe && !wsfirst) std::fill(values, values + filllen, MISSING);

    auto found = [&](DataBank* b) {
        lastbank = b;
        // With report 0, as the f command calls it, the tokens after the name stay unread.
        if (report) readsubscript(values, tp, tend, src);
        curfreq = b->freq();
        zeromissing(values, nobs);
        return 0;
    };
    auto notfound = [&]() {
        if (report) rprintf("\n%s can't be found.\n", name);
        if (!probe) {
            const float f = missmode == 'y' ? MISSING : 0.0f;
            for (int i = 0; i < nobs; ++i) values[i] = f;
        }
        return -1;
    };

    if (name[0] && name[1] == '.') {
        const char letter = name[0];
        const char* sname = name + 2;
        // The prefix w means the workspace bank, so no slot can be addressed by that letter.
        if (letter == 'w') {
            if (!wsbank) return notfound();
            if (probe) return wsbank->find(sname) != -1 ? 0 : notfound();
            const int r = wsbank->getser(sname, values, -1);
            if (r == 0) return found(wsbank);
            if (r == KBANK_READERROR) return GS_READERROR;
            return notfound();
        }
        // Guards the slot index below, where a is 0 and c is 2.
        if (letter < 'a' || letter > 'z') {
            if (report && !probe) rprintf("\r\nIllegal name: %s.\r\n", name);
            return -1;
        }
        const int slot = letter - 'a';
        if (banktype[slot] == ' ' || !banks[slot]) {
            rprintf("Bank %c not assigned.\r\n", letter);
            return -1;
        }
        DataBank* b = banks[slot];
        if (!probe) {
            int r = b->getser(sname, values, -1);
            if (r >= 0) {
                lastbank = b;
                // A vector skips the subscript, the frequency and the zeroing that found applies
                // to a series.
                if (r == GS_VAMVECTOR) return r;
                return found(b);
            }
            // Only for a KBank does this code mean a failed read; from other banks it counts as
            // not found.
            if (r == KBANK_READERROR && dynamic_cast<KBank*>(b)) return GS_READERROR;
            rprintf("Cannot find %s\n", name);
            if (banktype[slot] == 'v') explainelement(b, letter, sname);
            return -1;
        }
        if (banktype[slot] != 'v') return b->find(sname) != -1 ? 0 : -1;
        return vamexists(b, sname) ? 0 : -1;
    }

    if (wsbank) {
        if (probe) {
            if (wsbank->find(name) != -1) return 0;
        } else {
            // This fetch takes the fill value itself, which is why the array was not filled
            // beforehand.
            const int r = wsbank->fetch(name, values, filllen, MISSING, owed);
            if (r == 0) return found(wsbank);
            // Ends the search: going on could silently deliver a series of the same name from
            // another bank.
            if (r == KBANK_READERROR) return GS_READERROR;
        }
    }
    for (int slot = 0; slot < NBANKSLOTS; ++slot) {
        if (banktype[slot] == ' ' || !banks[slot]) continue;
        // In this mode only slot 0 and the default VAM slot are searched.
        if (findmode == 'm' && slot != 0 && slot != defvam) continue;
        DataBank* b = banks[slot];
        if (probe) {
            if (b->find(name) != -1) return 0;
            continue;
        }
        int r = b->getser(name, values, -1);
        if (r == KBANK_READERROR && dynamic_cast<KBank*>(b)) return GS_READERROR;
        if (r < 0) continue;
        if (findmode == 'm' && slot == 0 && (r == GS_VAMVECTOR || r == GS_VAMROW)) return r;
        return found(b);
    }
    // Comes last, so a series of that name in a searched bank takes precedence over a VAM entry.
    if (defvam >= 0) {
        int r = loaddefvam(defvam, name);
        if (r == GS_VAMVECTOR || r == GS_VAMROW) return r;
    }
    return notfound();
}
