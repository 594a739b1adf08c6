// The matrix-listing configuration: the identity line of matlist.cfg checked
// against the first alternative's VAM directory, the titles files and labels
// that follow it, and the sector list of \matlist.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "matrix/vamfile.h"
#include "platform/console.h"
#include "vevozed/chopper.h"
#include "vevozed/globals.h"
#include "vevozed/groupcmds.h"
#include "vevozed/matlist.h"
#include "vevozed/stubcmds.h"
#include "vevozed/titlefile.h"

namespace vz {

// The settings of the listing, with the same defaults as resetMatlistSettings; the two places must
// agree. A negative cutoffYear means that no single year is chosen and the cutoff is tested over
// all years.
short matlistByRow = 1;
short matlistFlows = 1;
float cutoffRate = 0.0f;
short cutoffYear = -1;
short noSubtotals = 0;
short noSectionTitles = 0;

void resetMatlistSettings() {
    matlistByRow = 1;
    matlistFlows = 1;
    cutoffRate = 0.0f;
    cutoffYear = -1;
    noSubtotals = 0;
    noSectionTitles = 0;
}

namespace {
bool isMatrixType(char c) { return c == 'm' || c == 'p'; }
bool isVectorType(char c) { return c == 'v' || c == 'l'; }
}  // namespace

// Leaves usable at 0 on any failure, and the caller must test it before using the rest. The
// identity is read first, because its counts of terms say how many quoted texts must follow.
MatListStruc::MatListStruc(const char* file, VamFile* v) : vam(v) {
    usable = 1;
    FILE* fp = std::fopen(file, "r");
    if (!fp) {
        conPrintf("\nCannot open %s", file);
        conPrintf("\nPrepare it before using the matlist command.\n");
        usable = 0;
        return;
    }
    noteRead(file, "the matrix listing configuration");
    if (!vam || !vam->isopen()) {
        usable = 0;
        std::fclose(fp);
        return;
    }
    Chopper reader(fp);
    if (readConfig(reader) != 0) {
        usable = 0;
        std::fclose(fp);
        return;
    }
    // The names and labels are fixed fields of the listing: a text that does
    // not fit, or one that is missing, makes the configuration unusable
    // rather than cut or shifted against the terms.
    const int needed = matrixTermCount + 1 + entryCount;
    // The names come first, one for the left side and one for each matrix term, then a label for
    // each entry. An identity such as a = m*a + f has three entries and one matrix term, so it
    // needs 2 names and 3 labels, 5 texts in all. The labels keep the order of the entries, so the
    // part number serves as index to both.
    char text[kChopperQuotedMax + 1];
    for (int i = 0; i < needed && usable; ++i) {
        if (reader.readQuoted(text) != 0) {
            conPrintf("Error:  %s holds %d of the %d quoted titles-file names and labels that its identity needs.\n",
                      file, i, needed);
            usable = 0;
            break;
        }
        const bool isName = i <= matrixTermCount;
        const size_t room = isName ? kTitleFileNameRoom : kLabelRoom;
        if (std::strlen(text) > room) {
            conPrintf("Error:  %s \"%s\" in %s is longer than %d characters.\n",
                      isName ? "titles-file name" : "label", text, file, static_cast<int>(room));
            usable = 0;
            break;
        }
        if (isName) {
            titles[i] = std::make_unique<TitleFile>(text);
            if (!titles[i]->isOpen()) usable = 0;
        } else {
            labels.emplace_back(text);
        }
    }
    std::fclose(fp);
    if (!usable) return;
    part = 0;
    // Years count from 1 and slot 0 stays unused, hence the 2: 1990 to 2000 are 11 years and take
    // 12 slots. A span that is nonsense or longer than the file's periods falls back to the number
    // of periods plus one.
    int yearSlots = static_cast<int>(vam->getLastYear() - vam->getFirstYear()) + 2;
    if (yearSlots < 1 || yearSlots > vam->getNumPeriods() + 1) yearSlots = vam->getNumPeriods() + 1;
    sector = 0;
    sectorTotals.assign(static_cast<size_t>(yearSlots), 0.0f);
}

// Deleting the title files through their unique pointers needs the complete TitleFile type, which
// is known in this file.
MatListStruc::~MatListStruc() = default;

int MatListStruc::readConfig(Chopper& file) {
    char line[kConfigLineMax + 2] = {};
    // Only a read that fails and leaves no text is an error here; text that came with a nonzero
    // result still goes to readIdentity.
    if (file.readConfigLine(line, kIdentityRoom) != 0 && line[0] == 0) {
        usable = 0;
        return -1;
    }
    return readIdentity(line);
}

// Splits the identity into entries: entry 0 is the left side, the others are the terms, each with
// its sign, a vector and perhaps a matrix. What a name stands for is decided by its type in the
// VAM directory, not by its place around the '*'.
int MatListStruc::readIdentity(const char* identity) {
    for (IdentityEntry& e : entries) e = IdentityEntry{};
    entryCount = 0;
    matrixTermCount = 0;
    Chopper tok;
    tok.setString(identity);
    char buf[kChopperTokenMax + 1];
    auto fail = [this] {
        usable = 0;
        return -1;
    };
    int k = tok.getWord(buf, sizeof buf);
    if (k != 'a') {
        conPrintf("%s undefined\n", k == 'f' || k == 'e' ? "" : buf);
        return fail();
    }
    int lhs = vam ? vam->find(buf) : -1;
    if (lhs < 0) {
        conPrintf("%s undefined\n", buf);
        return fail();
    }
    entries[0] = IdentityEntry{static_cast<short>(lhs), -1, '='};
    entryCount = 1;
    // The first term is positive unless a sign follows the '=' directly; the later terms get the
    // sign that ends the term before them.
    entries[1].op = '+';
    if (tok.getWord(buf, sizeof buf) != '=') {
        conPrintf("= missing in matrix listing identity\n");
        return fail();
    }
    bool complete = false;
    int previous = '=';
    while (entryCount < kMaxIdentityEntries) {
        k = tok.getWord(buf, sizeof buf);
        IdentityEntry& e = entries[entryCount];
        if (k == ';' || k == 'f' || k == 'e') {
            ++entryCount;
            complete = true;
            break;
        }
        const int before = previous;
        previous = k;
        if (k == '*') continue;
        if (k == '+' || k == '-') {
            // A sign right after the '=' belongs to the first term. Any other sign closes the
            // current term, which must have its vector by then, so "a = b + - c" is refused.
            if (before == '=') {
                e.op = static_cast<short>(k);
                continue;
            }
            if (e.vector < 0) {
                conPrintf("invalid operations\n");
                return fail();
            }
            ++entryCount;
            // The entry just closed may have been the last place in the table, so the sign is
            // stored only if there is another one.
            if (entryCount < kMaxIdentityEntries) entries[entryCount].op = static_cast<short>(k);
            continue;
        }
        if (k == 'a') {
            const int i = vam->find(buf);
            if (i < 0) {
                conPrintf("Cannot find %s\r\n", buf);
                return fail();
            }
            const char type = vam->getType(i);
            if (isMatrixType(type)) {
                if (e.matrix >= 0) {
                    conPrintf("= missing in matrix listing identity\n");
                    return fail();
                }
                e.matrix = static_cast<short>(i);
            } else if (isVectorType(type)) {
                if (e.vector >= 0) {
                    conPrintf("= missing in matrix listing identity\n");
                    return fail();
                }
                e.vector = static_cast<short>(i);
            }
            continue;
        }
        // An identity read only in part would be listed with the titles
        // files and labels counted for the part, so they would fall on the
        // wrong terms: it is refused whole, as the other identity errors.
        conPrintf("Incorrect expression\n");
        return fail();
    }
    // The loop also ends when the table is full. An identity that fills the last place and then
    // ends is complete; one that goes on after a sign is not.
    if (!complete && entryCount >= kMaxIdentityEntries) {
        conPrintf("Error: Two many matrix-vector pairs in Matlist.cfg file.\r\n");
        return fail();
    }
    // A matrix needs as many columns as its vector has elements and as many rows as the left side:
    // 10 by 20 goes with a vector of 20 and a left side of 10. An empty entry, as after a trailing
    // '+', fails here too. The matrix terms counted here set the number of titles files that the
    // constructor reads.
    const long long lhsSize = vam->getSize(entries[0].vector);
    for (int j = 0; j < entryCount; ++j) {
        const IdentityEntry& e = entries[j];
        bool ok = e.matrix >= 0 || e.vector >= 0;
        if (ok && e.matrix >= 0) {
            ++matrixTermCount;
            ok = vam->getCols(e.matrix) == vam->getSize(e.vector) && vam->getRows(e.matrix) == lhsSize;
        }
        if (!ok) {
            conPrintf("Sizes of matrix and vector in multiplication do not match\n");
            return fail();
        }
    }
    return 0;
}

// Gives one alternative's vector, loaded at the first request and kept for the later sectors. A
// failed load is not kept, so the next request tries again. Returns null on failure.
const MatListStruc::VectorCopy* MatListStruc::vectorOf(int alt, VamFile* file, int element) {
    if (alt < 0 || alt >= 10 || !file) return nullptr;
    for (const VectorCopy& c : copies_[alt])
        if (c.element == element) return &c;
    // The identity's elements are those of the first alternative's
    // directory; every other run is asked for them by name.
    const char* name = vam ? vam->getName(element) : nullptr;
    const int own = name ? file->find(name) : -1;
    if (own < 0 || !isVectorType(file->getType(own)) || file->loadcmd(name, 'x', 0) != 0 || !file->loaded()) {
        conPrintf("Error in loading data\n");
        return nullptr;
    }
    VectorCopy c;
    c.element = element;
    c.width = file->viewwidth();
    c.years = file->viewlines();
    const float* data = file->loadeddata();
    // Copied because MatList::load goes on to load a matrix from the same file while it still uses
    // the vector. The values lie year by year: year y, sector s is at (y - 1) * width + s - 1, so
    // with a width of 3, year 2 of sector 1 is at index 3.
    c.values.assign(data, data + static_cast<size_t>(c.width) * static_cast<size_t>(c.years));
    copies_[alt].push_back(std::move(c));
    return &copies_[alt].back();
}

// Needs the sector set before. The totals are cleared first, so after a failure they are 0, which
// the cutoff takes as nothing to test against, and not those of the sector before. By row the
// total is the left side's value, by column that of the first term's vector.
int MatListStruc::loadTotals() {
    std::fill(sectorTotals.begin(), sectorTotals.end(), 0.0f);
    const int element = matlistByRow || entryCount < 2 ? entries[0].vector : entries[1].vector;
    const VectorCopy* v = vectorOf(0, vam, element);
    if (!v) return -1;
    if (sector < 1 || sector > v->width) return -1;
    for (int y = 1; y <= v->years && y < static_cast<int>(sectorTotals.size()); ++y)
        sectorTotals[static_cast<size_t>(y)] =
            v->values[static_cast<size_t>(y - 1) * static_cast<size_t>(v->width) + static_cast<size_t>(sector - 1)];
    return 0;
}

void matlistSectors(Chopper& r, std::vector<int>& sectors) {
    // Flags instead of a list: a sector named twice is listed once, and a later item can clear
    // what an earlier one set when at.include is 0. The result is in ascending order, whatever
    // order was typed.
    std::vector<char> flags(kMaxSector + 1, 0);
    int last = 0;
    auto inWindow = [](int n) {
        if (n >= 1 && n <= kMaxSector) return true;
        conPrintf("\r\nSector %d is outside 1 to %d; it is ignored.", n, kMaxSector);
        return false;
    };
    RangeReading at;
    for (int k = 0; nextRangeItem(r, at, k);) {
        if (k == 'n') {
            // Clamped before the cast, since converting a double beyond the range of int is
            // undefined.
            const int n = static_cast<int>(std::clamp(tokenValue(), -1.0, 1e6));
            if (!inWindow(n)) continue;
            flags[static_cast<size_t>(n)] = at.include;
            last = n;
            continue;
        }
        if (k == '-') {
            if (nextToken(r) != 'n') {
                conPrintf("\r\nA - must be followed by a number.");
                break;
            }
            at.lastKind = 'n';
            // The end of a range is brought to the nearest bound, so the rest of the range still
            // counts. The two ends may come in either order: 5-2 marks 2 to 5. With no number
            // before the '-', the range starts at 1.
            int m = static_cast<int>(std::clamp(tokenValue(), -1.0, 1e6));
            if (!inWindow(m)) m = std::clamp(m, 1, kMaxSector);
            for (int j = std::max(1, std::min(last, m)); j <= std::max(last, m); ++j)
                flags[static_cast<size_t>(j)] = at.include;
            last = m;
            continue;
        }
        if (k == ':') {
            const int k2 = nextToken(r);
            if (k2 == 'a' || k2 == 'n') {
                std::vector<char> members;
                if (groupFlags(tokenBuf, members) < 0) {
                    conPrintf("Group: %s is not defined\r\n", tokenBuf);
                    continue;
                }
                for (int j = 1; j <= kMaxSector; ++j)
                    if (members[static_cast<size_t>(j)]) flags[static_cast<size_t>(j)] = at.include;
                at.lastKind = k2;
                continue;
            }
            // A ':' without a name takes the current group's members. The ')' was read here and
            // not by nextRangeItem, so the closing of the level is done here as well: include is
            // turned round and depth falls by one.
            if (k2 == ')' || k2 == 'f' || k2 == 'e') {
                for (int m : currentMembers())
                    if (m >= 1 && m <= kMaxSector) flags[static_cast<size_t>(m)] = 1;
                if (k2 == ')') {
                    at.include = static_cast<char>(!at.include);
                    if (--at.depth < 0) break;
                    at.lastKind = k2;
                    continue;
                }
                break;
            }
            conPrintf("\r\nA : must be followed by a number.");
            break;
        }
        conPrintf("\r\nUnrecognized element %s", tokenBuf);
        break;
    }
    sectors.clear();
    for (int j = 1; j <= kMaxSector; ++j)
        if (flags[static_cast<size_t>(j)]) sectors.push_back(j);
}

}  // namespace vz
