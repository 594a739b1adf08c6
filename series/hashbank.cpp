// HashBank: opening and checking the .hbk/.hin pair, the bucket hash, lookups
// through one bucket read, and the listings that walk every bucket.
#include "series/hashbank.h"

#include <cstring>

#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "platform/binio.h"
#include "platform/host.h"
#include "platform/paths.h"
#include "series/missing.h"
#include "lang/savefiles.h"
#include "series/workspace.h"

// The bank stays unusable until readfiles reaches its last step: openflag is -1 here and becomes 1
// only after both files have passed their checks, and find refuses any other value. On failure the
// tables are emptied and nbuckets goes to 0, because the listings loop on nbuckets without looking
// at openflag.
HashBank::HashBank(const char* root, int quiet) : DataBank("") {
    tname = "HashBank";
    const std::string r = root ? root : "";
    fname = r + ".hbk";
    iname = r + ".hin";
    btype = 'h';
    openflag = -1;
    if (!readfiles(quiet)) {
        counts.clear();
        lens.clear();
        pos.clear();
        nbuckets = 0;
    }
}

// Files that readfiles opened before it failed are still open, so they are closed here too. The
// pointers are cleared because the base class destructor runs next.
HashBank::~HashBank() {
    if (pbank) std::fclose(pbank);
    if (ipbank) std::fclose(ipbank);
    pbank = ipbank = nullptr;
}

bool HashBank::readfiles(int quiet) {
    auto cannot = [&](const std::string& f) {
        if (!quiet) rprintf("Cannot open %s\r\nNo bank now assigned\n", f.c_str());
        return false;
    };
    // Unlike cannot, this ignores quiet: a damaged index is reported even when a missing file
    // would not be.
    auto bad = [&](const char* why) {
        rprintf("\nError:  %s is not a sound hashed bank index: %s.\n", iname.c_str(), why);
        return false;
    };
    pbank = hostfopen(fname, "rb");
    unsigned char h[HASHBANK_TITLELEN + 4];
    if (!pbank || !readat(pbank, 0, h, HASHBANK_TITLELEN)) return cannot(fname);
    title = fixedtext(h, HASHBANK_TITLELEN);
    // A .hbk that ends right after its title is accepted; its count is then taken as 0.
    const bool hascount = readat(pbank, HASHBANK_TITLELEN, h + HASHBANK_TITLELEN, 4);
    const uint16_t low = hascount ? getu16(h + HASHBANK_TITLELEN) : 0;

    ipbank = hostfopen(iname, "rb");
    if (!ipbank) return cannot(iname);
    unsigned char t[6];
    if (!readat(ipbank, 0, t, sizeof t)) return bad("it is shorter than its header");
    n = geti32(t);
    nbuckets = getu16(t + 4);
    const long size = filesize(ipbank);
    // Each bucket takes 8 bytes, spread over three tables: all 16-bit counts, then all 16-bit name
    // lengths, then all 32-bit positions. With 3 buckets they start at bytes 6, 12 and 18 and end
    // at 30. The size is compared with the file before any memory is taken for it.
    const long long tables = 8LL * nbuckets;
    if (6 + tables > size) return bad("its bucket tables run past the end of the file");
    std::vector<unsigned char> tb(static_cast<size_t>(tables));
    if (!readat(ipbank, 6, tb.data(), tb.size())) return bad("its bucket tables cannot be read");
    counts.resize(nbuckets);
    lens.resize(nbuckets);
    pos.resize(nbuckets);
    for (int k = 0; k < nbuckets; ++k) {
        counts[static_cast<size_t>(k)] = getu16(tb.data() + 2 * k);
        lens[static_cast<size_t>(k)] = getu16(tb.data() + 2 * (nbuckets + k));
        pos[static_cast<size_t>(k)] = geti32(tb.data() + 4 * nbuckets + 4 * k);
        const long long c = counts[static_cast<size_t>(k)], l = lens[static_cast<size_t>(k)];
        const long long p = pos[static_cast<size_t>(k)];
        if (c > HASHBANK_MAXBUCKET || l > HASHBANK_MAXBUCKET) return bad("a bucket is larger than 32767");
        // A bucket is l bytes of names followed by one 4-byte position per name. Checking its
        // extent once here lets readbucket size its buffer from the tables without testing them
        // again.
        if (p < 0 || p + l + 4 * c > size) return bad("a bucket runs past the end of the file");
    }
    // Equal low 16 bits are enough to match, so a stored 4464 passes for 70000 series. A mismatch
    // only warns, and the count of the .hin file is the one used.
    if (low != static_cast<uint16_t>(n)) {
        int32_t whole = hascount ? geti32(h + HASHBANK_TITLELEN) : 0;
        if (whole != n) {
            rprintf("Warning: .hin file does not match .hbk file.\n");
            rprintf("Warning: # of series set to # in .hin file!\n");
        }
    }
    // Only the low 16 bits fit: 70000 series give 4464 here, while count() returns the full
    // number.
    nser = static_cast<uint16_t>(n);
    baseyr = 1925;
    freq_ = 1;
    maxobs_ = 1999;
    firstper = 1;
    // The bank's frequency starts as that of the first series of bucket 0.
    if (nbuckets > 0 && counts[0] > 0 && readbucket(0)) {
        const size_t l = lens[0];
        // The positions follow the names, so the first one lies at offset l; the test on counts[0]
        // ensures it is there.
        const long long p0 = geti32(buf.data() + l);
        std::vector<float> v(MAXOBS);
        // readrecord also sets firstper. If the read fails, both keep the 1 given above and the
        // bank still opens.
        if (readrecord(p0, v.data()) == 0) freq_ = static_cast<uint16_t>(rec.freq);
    }
    openflag = 1;
    return true;
}

// The result decides which single bucket find reads, so it must agree with the placement in the
// file. The sum wraps at 16 bits after each character, and bytes above 127 count as negative. For
// "ab": 97, then 31 * 97 + 98 = 3105, which is bucket 5 of 100. Without buckets the result is 0,
// avoiding a division by zero.
int HashBank::hash(const char* name) const {
    uint16_t h = 0;
    for (const char* p = name; *p; ++p)
        h = static_cast<uint16_t>(31u * h + static_cast<unsigned>(static_cast<int>(static_cast<signed char>(*p))));
    return nbuckets ? h % nbuckets : 0;
}

// Replaces buf, so pointers into the previous bucket die here. The caller must have checked k. An
// empty bucket succeeds without touching the file.
bool HashBank::readbucket(int k) {
    const size_t l = lens[static_cast<size_t>(k)], c = counts[static_cast<size_t>(k)];
    buf.resize(l + 4 * c);
    return buf.empty() || readat(ipbank, pos[static_cast<size_t>(k)], buf.data(), buf.size());
}

// Walks the names of the bucket in buf: f(name, record position) until f
// returns false. A bucket whose names end early stops there.
template <typename F>
static void eachinbucket(const std::vector<unsigned char>& buf, size_t len, size_t count, F f) {
    size_t p = 0;
    for (size_t i = 0; i < count && p < len; ++i) {
        const void* z = std::memchr(buf.data() + p, 0, len - p);
        if (!z) return;
        const size_t e = static_cast<size_t>(static_cast<const unsigned char*>(z) - buf.data());
        // The i-th name goes with the i-th position. For the names "gdp" and "c", len is 6: they
        // start at 0 and 4, and their positions at 6 and 10.
        if (!f(reinterpret_cast<const char*>(buf.data() + p), e - p, geti32(buf.data() + len + 4 * i))) return;
        p = e + 1;
    }
}

int HashBank::find(const char* name) {
    if (!name || openflag != 1 || nbuckets == 0) return -1;
    const size_t klen = std::strlen(name);
    if (klen > HASHBANK_MAXNAME) return -1;
    const int k = hash(name);
    if (!readbucket(k)) return -1;
    int found = -1;
    eachinbucket(buf, lens[static_cast<size_t>(k)], counts[static_cast<size_t>(k)],
                 [&](const char* s, size_t len, int32_t p) {
                     // Lengths are compared first, so "gdp" does not match the start of "gdpx".
                     // The first equal name ends the walk.
                     if (len == klen && std::memcmp(s, name, len) == 0) {
                         // A negative position counts as not found, since callers test for a
                         // result below 0.
                         found = p < 0 ? -1 : p;
                         return false;
                     }
                     return true;
                 });
    return found;
}

// Appends to the vectors without clearing them; either pointer may be null.
bool HashBank::bucket(int k, std::vector<std::string>* names, std::vector<int32_t>* positions) {
    if (k < 0 || k >= nbuckets || !readbucket(k)) return false;
    eachinbucket(buf, lens[static_cast<size_t>(k)], counts[static_cast<size_t>(k)],
                 [&](const char* s, size_t len, int32_t p) {
                     if (names) names->emplace_back(s, len);
                     if (positions) positions->push_back(p);
                     return true;
                 });
    return true;
}

// freq_ and firstper change only after a successful read. An overlong record gets a message; other
// failures just return -1.
int HashBank::readrecord(long long p, float* dst) {
    const int r = readbankrecord(pbank, p, dst, rec);
    if (r == RECORD_TOOLONG) {
        rprintf("\nError:  the record at byte %lld of %s holds more values than a record can.\n", p, fname.c_str());
        return -1;
    }
    if (r != RECORD_OK) return -1;
    freq_ = static_cast<uint16_t>(rec.freq);
    firstper = static_cast<uint16_t>(rec.firstper);
    return 0;
}

int HashBank::getser(const char* name, float* dst, int) {
    const int p = find(name);
    if (p < 0) return -1;
    // A null dst asks only whether the name exists, and the .hbk file is not read.
    if (!dst) return 0;
    return readrecord(p, dst);
}

int HashBank::listnames(FILE* out, const char* pattern, int columns) {
    const char* pat = pattern ? pattern : "";
    NameLister lister(out, columns);
    bool go = true;
    std::vector<std::string> names;
    for (int k = 0; k < nbuckets && go; ++k) {
        names.clear();
        // An unreadable bucket adds no names, and the listing goes on with the next one.
        bucket(k, &names, nullptr);
        for (const std::string& s : names)
            if (wildmatch(s.c_str(), pat) && !(go = lister.put(s))) break;
    }
    if (lister.found() > 0) {
        if (lister.pane())
            rprintflong("\r\n");
        else
            std::fputs("\r\n", out);
        return 1;
    }
    const char* shown = *pat ? pat : "\"\"";
    int slot = 0;
    while (slot < NBANKSLOTS && banks[slot] != this) ++slot;
    // The letter is the bank's slot, so slot 2 is bank c; a bank in no slot is shown as a.
    const char letter = static_cast<char>('a' + (slot < NBANKSLOTS ? slot : 0));
    if (addprintflag == 1) rprintf("\nSorry:  no matches to %s found in bank %c.\n\n", shown, letter);
    if (saveflag == 'y' && out && !lister.pane())
        std::fprintf(out, "\n\nSorry:  no matches found for %s in bank %c\n\n", shown, letter);
    return 1;
}

// Names come in bucket order, not sorted. Escape ends the walk, but the names gathered so far stay
// in list and the result is still 0.
int HashBank::namelist(std::vector<std::string>& list, const char* pattern, int) {
    list.clear();
    const char* pat = pattern ? pattern : "";
    std::vector<std::string> names;
    for (int k = 0; k < nbuckets; ++k) {
        if (host().escapePressed()) break;
        names.clear();
        bucket(k, &names, nullptr);
        for (const std::string& s : names)
            if (wildmatch(s.c_str(), pat)) list.push_back(s);
    }
    return 0;
}

int HashBank::info(int slot) { return recordbankinfo(title, maxobs_, nser, slot); }
