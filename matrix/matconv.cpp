// The shared ground of the matrix commands: operand lookup across the bank
// slots, the period range, the per-period load and store, and the two boxes.
#include "matrix/matconv.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "series/datecmds.h"
#include "lang/output.h"
#include "matrix/vamfile.h"
#include "platform/host.h"
#include "series/workspace.h"

int loadfailure(VamFile*, const char* text) {
    host().okBox(kformat("Unable to load vector in %s.", text ? text : ""), "Load failure");
    return 0;
}

void memfatal(const char* text) {
    host().okBox(kformat("Ran out of memory %s.\n", text ? text : ""), "Fatal Error");
    // A runtime_error cannot be built from a null pointer, so a null text becomes an empty string
    // here as it does in the box.
    throw MemFatal(text ? text : "");
}

void storeheld(VamFile* vam) {
    if (vam && vam->loaded()) vam->store();
}

bool findoperand(const char* typed, VamFile* deflt, bool prefixok, MatOperand& op) {
    op = MatOperand{};
    op.typed = typed ? typed : "";
    VamFile* vam = deflt;
    const char* name = op.typed.c_str();
    // With the prefix "b.", for example, the slot is 1 and the search name starts after the point.
    // The vam is cleared first, so a bad prefix fails the lookup instead of falling back to deflt.
    // An upper-case letter gives a negative slot and fails too.
    if (prefixok && name[0] && name[1] == '.') {
        const int slot = static_cast<unsigned char>(name[0]) - 'a';
        vam = nullptr;
        // The slot's type must be tested before the cast, which checks nothing itself.
        if (slot >= 0 && slot < NBANKSLOTS && banks[slot] && banktype[slot] == 'v')
            vam = static_cast<VamFile*>(banks[slot]);
        name += 2;
    }
    op.name = name;
    if (!vam || !vam->isopen()) return false;
    const int idx = vam->find(op.name.c_str());
    if (idx < 0) return false;
    op.vam = vam;
    op.idx = idx;
    op.rows = vam->getRows(idx);
    op.cols = vam->getCols(idx);
    op.type = vam->getType(idx);
    return true;
}

bool findmatrix(const char* typed, VamFile* deflt, bool prefixok, MatOperand& op) {
    if (findoperand(typed, deflt, prefixok, op) && (op.type == 'm' || op.type == 'p')) return true;
    rprintflong("\r\nNo such matrix as %s\r\n", typed ? typed : "");
    return false;
}

float yearof(const char* token) {
    if (!token) return 0;
    return static_cast<float>(std::strtod(token, nullptr));
}

PeriodSpan matperiods(float year, std::initializer_list<const VamFile*> files) {
    PeriodSpan s;
    KDate a = year != 0 ? KDate(year) : fdatek[0];
    KDate b = year != 0 ? KDate(year) : fdatek[1];
    bool known = false;  // a and b carry the files' frequency
    for (const VamFile* f : files) {
        if (!f) continue;
        const KDate f0 = f->firstkdate();
        const KDate f1 = f0 + (f->getNumPeriods() - 1);
        // Dates are compared only within one frequency, so a date of another frequency is
        // converted to the file's; one with frequency 0 passes through and is replaced by the
        // file's end below.
        auto tofile = [&](const KDate& d) {
            return d.frequency == 0 || d.frequency == f0.frequency ? d : d.tofreq(f0.frequency);
        };
        a = tofile(a);
        b = tofile(b);
        // The start only moves later and the end only earlier, so the files can come in any order.
        // Annual f dates 1990 to 2030 with files 1995-2020 and 2000-2025 leave 2000 to 2020, a
        // count of 21.
        if (a.frequency == 0 || a - f0 < 0) a = f0;
        if (b.frequency == 0 || f1 - b < 0) b = f1;
        known = true;
    }
    if (!known || a.frequency == 0 || b.frequency == 0 || a.frequency != b.frequency) return s;
    const int n = b - a + 1;
    // A year outside a file crosses the ends over: 1990 against 1995-2020 gives a = 1995, b = 1990
    // and n = -4, hence an empty span.
    if (n <= 0) return s;
    s.first = a;
    s.count = n;
    return s;
}

float* loady(const MatOperand& op, float date, const char* ctx) {
    if (!op.vam || op.vam->loadcmd(op.name.c_str(), 'y', date) != 0 || !op.vam->loadeddata()) {
        loadfailure(op.vam, ctx);
        return nullptr;
    }
    // This is the file's own loaded table, not a copy, so changes made through it are what
    // storeview writes.
    return op.vam->loadeddata();
}

bool loadcopy(const MatOperand& op, float date, const char* ctx, std::vector<float>& out) {
    const float* a = loady(op, date, ctx);
    if (!a) return false;
    // Both factors are widened before multiplying, so a large matrix cannot overflow int.
    out.assign(a, a + static_cast<size_t>(op.rows) * static_cast<size_t>(op.cols));
    return true;
}

int storeview(const MatOperand& op) {
    op.vam->setmodified();
    return op.vam->store() == 0 ? 0 : -1;
}

void dropheld(const MatOperand& op) {
    if (op.vam) op.vam->unload();
}
