// CompBank: opening and checking the .cbk/.cin pair, finding names through a
// hash of the names held in memory, and fetching records.
#include "series/compbank.h"

#include <cstring>

#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "platform/binio.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "lang/savefiles.h"

// Loads the names and record positions of a bank into memory when it is constructed, then reads
// single records from the open file on demand. A name goes through the hash to an index, the index
// to a file position, and getser decodes the record there. Only a complete load sets openflag to
// 1, and find refuses every name until then. Each successful fetch also changes the bank's
// frequency and first period to those of the record.
CompBank::CompBank(const char* root, int quiet) : DataBank("") {
    tname = "CompBank";
    const std::string r = root ? root : "";
    fname = r + ".cbk";
    iname = r + ".cin";
    btype = 'c';
    openflag = -1;
    // A constructor returns no status, so callers learn of failure from isopen(). The tables are
    // emptied because loading may have stopped halfway; files already opened stay open until the
    // destructor.
    if (!readfiles(quiet)) {
        names.clear();
        positions.clear();
        lookup.clear();
    }
}

CompBank::~CompBank() {
    if (pbank) std::fclose(pbank);
    if (ipbank) std::fclose(ipbank);
    // The base destructor runs next and closes the same two handles if they are not null, so they
    // must be cleared to avoid a second fclose.
    pbank = ipbank = nullptr;
}

bool CompBank::readfiles(int quiet) {
    auto cannot = [&](const std::string& f) {
        if (!quiet) rprintf("Cannot open %s\r\nNo bank now assigned\n", f.c_str());
        return false;
    };
    // Damage is reported whatever quiet says: the files exist but are wrong.
    auto bad = [&](const std::string& f, const char* why) {
        rprintf("\nError:  %s is not a sound compressed bank: %s.\n", f.c_str(), why);
        return false;
    };
    pbank = hostfopen(fname, "rb");
    unsigned char h[COMPBANK_HEADER];
    if (!pbank || !readat(pbank, 0, h, sizeof h)) return cannot(fname);
    title = fixedtext(h, COMPBANK_TITLELEN);
    // The count is an unsigned 16-bit value right after the 80-byte title, and the table position
    // fills the remaining four header bytes.
    const int n = getu16(h + 80);
    tablepos = geti32(h + 82);
    const long size = filesize(pbank);
    // The sum is made in 64 bits because a position near the 32-bit limit plus 4 bytes per series
    // could overflow. It is checked before the table is allocated and read.
    if (tablepos < 0 || static_cast<long long>(tablepos) + 4LL * n > size)
        return bad(fname, "its table of records runs past the end of the file");
    std::vector<unsigned char> t(4u * static_cast<size_t>(n));
    if (!readat(pbank, tablepos, t.data(), t.size())) return bad(fname, "its table of records cannot be read");
    positions.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) positions[static_cast<size_t>(i)] = geti32(t.data() + 4 * i);

    ipbank = hostfopen(iname, "rb");
    unsigned char c[4];
    if (!ipbank) return cannot(iname);
    if (!readat(ipbank, 0, c, 2)) return bad(iname, "it is shorter than its count");
    // Names and positions are matched purely by order, so differing counts would pair names with
    // the wrong records.
    if (getu16(c) != n) {
        rprintf("Warning: .cin file does not match .cbk file.\n");
        return false;
    }
    if (!readat(ipbank, 2, c + 2, 2)) return bad(iname, "it is shorter than its header");
    // The length is a signed 16-bit field, so an area above 32767 bytes shows up as negative.
    nameslen = geti16(c + 2);
    if (nameslen < 0) return bad(iname, "its names area is larger than 32767 bytes");
    std::vector<char> area(static_cast<size_t>(nameslen));
    if (!readat(ipbank, 4, area.data(), area.size())) return bad(iname, "its names run past the end of the file");
    names.reserve(static_cast<size_t>(n));
    size_t p = 0;
    for (int i = 0; i < n; ++i) {
        // Each name ends in a zero byte, and the search never leaves the area. For "ab", zero,
        // "c", zero, p goes 0, 3, 5; asking for a third name at 5 gives null and the bank is
        // refused.
        const void* z = p < area.size() ? std::memchr(area.data() + p, 0, area.size() - p) : nullptr;
        if (!z) return bad(iname, "it holds fewer names than the bank has series");
        const size_t e = static_cast<size_t>(static_cast<const char*>(z) - area.data());
        names.emplace_back(area.data() + p, e - p);
        p = e + 1;
    }
    lookup.reserve(names.size());
    // emplace leaves an existing key alone, so for a duplicate name the first record is the one
    // found.
    for (int i = 0; i < n; ++i) lookup.emplace(names[static_cast<size_t>(i)], i);
    nser = static_cast<uint16_t>(n);
    baseyr = 1925;
    freq_ = 1;
    maxobs_ = 1999;
    firstper = 1;
    openflag = 1;
    return true;
}

int CompBank::find(const char* name) {
    if (!name || openflag != 1) return -1;
    auto it = lookup.find(std::string_view(name));
    return it == lookup.end() ? -1 : it->second;
}

int CompBank::getser(const char* name, float* dst, int) {
    const int i = find(name);
    if (i < 0) return -1;
    // Asking only whether a series exists reads no record, and so leaves the frequency and first
    // period as they were.
    if (!dst) return 0;
    const int r = readbankrecord(pbank, positions[static_cast<size_t>(i)], dst, rec);
    if (r == RECORD_TOOLONG) {
        rprintf("\nError:  the record of %s in %s holds more values than a record can.\n", name, fname.c_str());
        return -1;
    }
    if (r != RECORD_OK) return -1;
    // freq() now describes this series, which is what storefreq in the chain functions picks up
    // through lastbank.
    freq_ = static_cast<uint16_t>(rec.freq);
    firstper = static_cast<uint16_t>(rec.firstper);
    return 0;
}

int CompBank::listnames(FILE* out, const char* pattern, int columns) {
    const char* pat = pattern ? pattern : "";
    NameLister lister(out, columns);
    for (const std::string& s : names)
        if (wildmatch(s.c_str(), pat) && !lister.put(s)) break;
    lister.finish();
    if (lister.found() == 0) {
        const char* shown = *pat ? pat : "\"\"";
        if (addprintflag == 1) rprintf("\nSorry:  no matches found for %s.\n", shown);
        if (!lister.pane() && saveflag == 'y') std::fprintf(out, "\n\nSorry:  no matches found for %s\n\n", shown);
    }
    return 0;
}

int CompBank::namelist(std::vector<std::string>& list, const char* pattern, int) {
    list.clear();
    const char* pat = pattern ? pattern : "";
    for (const std::string& s : names) {
        // Escape ends the scan early, yet the result is still 0 and the list keeps the names
        // gathered so far.
        if (host().escapePressed()) break;
        if (wildmatch(s.c_str(), pat)) list.push_back(s);
    }
    return 0;
}

int CompBank::info(int slot) { return recordbankinfo(title, maxobs_, nser, slot); }
