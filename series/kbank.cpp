// KBank on its .bnk/.ind pair: opening and checking the files, fetching and
// storing series records, deleting and renaming, the index file and the title.
// Names are found through a hash of the in-memory index (the first of two equal
// names wins, as the file order says); a record is copied to or from the
// shared mapping of the data file, or moved with one positioned transfer when
// the file is not mapped.
#include "series/kbank.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <csetjmp>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lang/options.h"
#include "lang/output.h"
#include "lang/textutil.h"
#include "lang/tokens.h"
#include "platform/binio.h"
#include "platform/host.h"
#include "platform/journal.h"
#include "platform/paths.h"
#include "series/kdate.h"
#include "lang/savefiles.h"
#include "series/workspace.h"

namespace {
// Series records hold at most as many values as a workspace series.
constexpr int KBANK_MAXM = MAXOBS;
// The series count is a signed 16-bit field.
constexpr int KBANK_MAXSERIES = 32767;

void nobank() { rprintf("No bank now assigned\n"); }

// Room for the largest update: a whole index (the count, 32768 offsets and
// 65535 bytes of names) with one record beside it (a delete).
constexpr size_t KBANK_INDEXMAX = 2 + 2 * 32768 + 65536;
constexpr size_t KBANK_JOURNALCAP = KBANK_INDEXMAX + JOURNAL_RANGEHEADER + 1 + 4 * static_cast<size_t>(KBANK_MAXM);
// The journal's side log holds the names of the series added since the index
// file was last written (each with its NUL), tagged with the count of names
// that file holds: a kill before the next index write loses none of them.
constexpr size_t KBANK_LOGCAP = 65536;

// Banks of this program that write the same file (they share its lock) share
// its journal too, so that one never empties the other's.
using JournalKey = std::pair<unsigned long long, unsigned long long>;
std::map<JournalKey, std::weak_ptr<MappedJournal>>& openjournals() {
    static std::map<JournalKey, std::weak_ptr<MappedJournal>> open;
    return open;
}

// A bank of this program writes the file through its journal now.
bool livejournal(const unsigned long long* id) {
    const auto it = openjournals().find(std::make_pair(id[0], id[1]));
    return it != openjournals().end() && !it->second.expired();
}

std::shared_ptr<MappedJournal> sharedjournal(const std::string& path, const unsigned long long* id) {
    auto& open = openjournals();
    const auto key = std::make_pair(id[0], id[1]);
    if (auto j = open[key].lock()) return j;
    auto j = std::make_shared<MappedJournal>();
    if (!j->open(path, KBANK_JOURNALCAP, KBANK_LOGCAP)) return nullptr;
    open[key] = j;
    return j;
}

// The journal's targets.
constexpr int TO_DATA = 0, TO_INDEX = 1;
}  // namespace

namespace {
// Banks of this program that map their data file.
std::vector<KBank*>& mappers() {
    static std::vector<KBank*> v;
    return v;
}
}  // namespace

// ---- copies to and from the mapping
// Another program may cut the file short while it is mapped; touching a page
// past its new end raises SIGBUS. A bank's copies run under a guard that
// turns the signal into a failed copy: the bank lets go of the mapping and
// goes on with positioned transfers, which report the short file as they
// always did. A SIGBUS outside a guarded copy goes to whatever handled it
// before.
namespace {
sigjmp_buf* volatile busjump = nullptr;
struct sigaction oldbus;

void onbus(int, siginfo_t*, void*) {
    if (busjump) siglongjmp(*busjump, 1);
    sigaction(SIGBUS, &oldbus, nullptr);  // the access faults again, under the old handler
}

void catchbus() {
    static bool done = false;
    if (done) return;
    done = true;
    struct sigaction sa = {};
    sa.sa_sigaction = onbus;
    sa.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGBUS, &sa, &oldbus);
}

// Runs copy; false when it touched a page the file no longer has.
template <typename F>
bool guarded(F copy) {
    sigjmp_buf jb;
    if (sigsetjmp(jb, 0) != 0) {
        busjump = nullptr;
        return false;
    }
    busjump = &jb;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    copy();
    std::atomic_signal_fence(std::memory_order_seq_cst);
    busjump = nullptr;
    return true;
}
}  // namespace

// ---- the name table

uint32_t KBank::NameTable::hash(const char* s, size_t& len) {
    uint32_t h = 2166136261u;
    const char* p = s;
    for (; *p; ++p) h = (h ^ static_cast<unsigned char>(*p)) * 16777619u;
    len = static_cast<size_t>(p - s);
    return h;
}

void KBank::NameTable::clear() {
    std::fill(slot.begin(), slot.end(), -1);
    used = 0;
}

void KBank::NameTable::reserve(size_t n) {
    size_t cap = 16;
    while (cap < 2 * n + 2) cap *= 2;
    if (cap <= slot.size()) return;
    slot.assign(cap, -1);
    hashes.assign(cap, 0);
    used = 0;
}

size_t KBank::NameTable::slotof(const char* s, size_t len, uint32_t h, const std::vector<std::string>& names) const {
    const size_t mask = slot.size() - 1;
    for (size_t k = h & mask;; k = (k + 1) & mask) {
        const int32_t x = slot[k];
        if (x < 0) return k;
        if (hashes[k] == h) {
            const std::string& t = names[static_cast<size_t>(x)];
            if (t.size() == len && std::memcmp(t.data(), s, len) == 0) return k;
        }
    }
}

int KBank::NameTable::find(const char* name, const std::vector<std::string>& names) const {
    if (slot.empty()) return -1;
    size_t len = 0;
    const uint32_t h = hash(name, len);
    return slot[slotof(name, len, h, names)];
}

void KBank::NameTable::insert(const std::string& name, int index, const std::vector<std::string>& names) {
    if (2 * (used + 1) > slot.size()) {
        // Grow and put back every name that is in the table.
        std::vector<int32_t> old;
        old.swap(slot);
        hashes.clear();
        reserve(std::max<size_t>(used + 1, old.size()));
        for (int32_t x : old)
            if (x >= 0) insert(names[static_cast<size_t>(x)], x, names);
    }
    size_t len = 0;
    const uint32_t h = hash(name.c_str(), len);
    const size_t k = slotof(name.c_str(), len, h, names);
    if (slot[k] >= 0) return;
    slot[k] = index;
    hashes[k] = h;
    ++used;
}

void KBank::NameTable::erase(const std::string& name, const std::vector<std::string>& names) {
    if (slot.empty()) return;
    size_t len = 0;
    const uint32_t h = hash(name.c_str(), len);
    size_t k = slotof(name.c_str(), len, h, names);
    if (slot[k] < 0) return;
    // Linear probing: move later entries of the run back into the hole.
    const size_t mask = slot.size() - 1;
    slot[k] = -1;
    --used;
    for (size_t j = (k + 1) & mask; slot[j] >= 0; j = (j + 1) & mask) {
        const size_t home = hashes[j] & mask;
        const bool movable = k <= j ? (home <= k || home > j) : (home <= k && home > j);
        if (movable) {
            slot[k] = slot[j];
            hashes[k] = hashes[j];
            slot[j] = -1;
            k = j;
        }
    }
}

// ---- the mapping of the data file

void KBank::identify() {
    struct stat st;
    if (!pbank || fstat(fileno(pbank), &st) != 0) return;
    fileid[0] = static_cast<unsigned long long>(st.st_dev);
    fileid[1] = static_cast<unsigned long long>(st.st_ino);
}

void KBank::mapfile() {
    struct stat st;
    if (!pbank || fstat(fileno(pbank), &st) != 0 || !S_ISREG(st.st_mode)) return;
    const long size = static_cast<long>(st.st_size);
    const long page = sysconf(_SC_PAGESIZE) > 0 ? sysconf(_SC_PAGESIZE) : 4096;
    size_t cap;
    int prot;
    if (mode == 'r') {
        if (size <= 0) return;
        cap = static_cast<size_t>(size);
        prot = PROT_READ;
    } else {
        // Room for every record the bank may hold, so the mapping never moves.
        const long most = std::max(size, recordpos(KBANK_MAXSERIES));
        cap = static_cast<size_t>((most + page - 1) / page * page);
        prot = PROT_READ | PROT_WRITE;
    }
    void* p = mmap(nullptr, cap, prot, MAP_SHARED, fileno(pbank), 0);
    if (p == MAP_FAILED) return;
    catchbus();
    map_ = static_cast<unsigned char*>(p);
    mapcap_ = cap;
    filelen_ = size;
    mapwrite_ = mode != 'r';
    mappers().push_back(this);
}

void KBank::unmapfile() {
    if (!map_) return;
    munmap(map_, mapcap_);
    map_ = nullptr;
    mapcap_ = 0;
    mapwrite_ = false;
    auto& v = mappers();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void KBank::unmapothers(const std::string& path, const KBank* except) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return;
    const auto dev = static_cast<unsigned long long>(st.st_dev), ino = static_cast<unsigned long long>(st.st_ino);
    const std::vector<KBank*> v = mappers();
    for (KBank* b : v)
        if (b != except && b->fileid[0] == dev && b->fileid[1] == ino) b->unmapfile();
}

KBank::KBank(const char* root, const char* modetext, int baseyear, int maxobs, int firstpert, int quiet) {
    tname = "KBank";
    std::string r = root ? root : "";
    fname = r + ".bnk";
    iname = r + ".ind";
    openflag = -1;
    std::string m = modetext ? modetext : "";
    const char* fmode;
    if (m == "New") {
        mode = 'n';
        fmode = "w+b";
    } else if (m == "ReadWrite") {
        mode = '+';
        fmode = "r+b";
    } else {
        mode = 'r';
        fmode = "rb";
    }

    auto fail = [&]() {
        openflag = -1;
        namelist_.clear();
        lookup.clear();
        nameend = 0;
        if (pbank) std::fclose(pbank);
        if (ipbank) std::fclose(ipbank);
        pbank = ipbank = nullptr;
        journal_.reset();
        lock_.release();
    };
    // Another program writes the bank: it is left wholly alone.
    auto refused = [&]() {
        if (!quiet)
            rprintf("\nError:  %s is being written by another program; it is not opened for writing.\n",
                    fname.c_str());
        lockrefused_ = true;
        btype = 'x';
        fail();
    };

    const std::string bpath = hostpath(fname);
    if (mode == 'n') {
        // The lock comes before the file is emptied: another program's bank
        // is never re-created under it.
        const int fd = ::open(bpath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd >= 0 && !lock_.acquire(bpath)) {
            ::close(fd);
            refused();
            return;
        }
        // Creating empties the file: banks of this program that map it must
        // let go first, or their next access would fall past its end.
        if (fd >= 0) unmapothers(bpath, this);
        if (fd >= 0 && ::ftruncate(fd, 0) == 0) {
            pbank = ::fdopen(fd, fmode);
            if (!pbank) ::close(fd);
        } else if (fd >= 0) {
            ::close(fd);
        }
        ::unlink((bpath + "-journal").c_str());
    } else {
        pbank = std::fopen(bpath.c_str(), fmode);
        if (pbank && mode == '+' && !lock_.acquire(bpath)) {
            refused();
            return;
        }
    }
    identify();
    if (pbank && mode == 'n') {
        baseyr = static_cast<uint16_t>(baseyear);
        maxobs_ = static_cast<uint16_t>(std::clamp(maxobs, 0, KBANK_MAXM));
        firstper = static_cast<uint16_t>(firstpert);
        title = "Untitled";
        if (!writeheader()) {
            std::fclose(pbank);
            pbank = nullptr;
        }
    } else if (pbank) {
        unsigned char h[KBANK_HEADER];
        if (!readat(pbank, 0, h, sizeof h)) {
            std::fclose(pbank);
            pbank = nullptr;
        } else {
            baseyr = getu16(h);
            if (baseyr < 1900) baseyr = static_cast<uint16_t>(baseyr + 1900);
            firstper = getu16(h + 2);
            maxobs_ = getu16(h + 4);
            char t[KBANK_TITLELEN + 1];
            std::memcpy(t, h + 6, KBANK_TITLELEN);
            t[KBANK_TITLELEN] = 0;
            title = t;
        }
    }
    if (!pbank) {
        if (!quiet) rprintf("Cannot open %s\r\nNo bank now assigned\n", fname.c_str());
        btype = 'x';
        fail();
        return;
    }
    if (mode != 'n' && maxobs_ > KBANK_MAXM) {
        rprintf("\nError:  bank file %s holds %d observations per series; a series holds at most %d.\n",
                fname.c_str(), maxobs_, KBANK_MAXM);
        nobank();
        btype = 'x';
        fail();
        return;
    }

    ipbank = std::fopen(hostpath(iname).c_str(), fmode);
    if (!ipbank) {
        if (!quiet) rprintf(" Cannot open index file %s\r\nNo bank now assigned\n", iname.c_str());
        fail();
        return;
    }
    if (mode == 'n') {
        unsigned char z[2] = {0, 0};
        if (!writeat(ipbank, 0, z, 2)) {
            if (!quiet) rprintf("Unable to write to index.\r\n");
            fail();
            return;
        }
        nameslen = 1;
    } else if (recover() != 0 || readindex(quiet) != 0) {
        fail();
        return;
    }
    if (mode != 'r') {
        journal_ = sharedjournal(bpath + "-journal", fileid);
        if (!journal_)
            rprintf("\nError:  cannot make the journal %s-journal (%s); the bank is read but not written.\n",
                    fname.c_str(), std::strerror(errno));
        else if (!journal_->logowner)
            startlog();
    }
    syncnser();
    freq_ = 1;
    btype = 'w';
    openflag = 1;
    mapfile();
}

KBank::~KBank() {
    if (openflag == 1 && mode != 'r') {
        // Series kept in the cache exist nowhere else: write them back first.
        if (cachemode) flushcache();
        if (indexstale) writeindex();
    }
    unmapfile();
    if (journal_ && journal_->logowner == this) journal_->logowner = nullptr;
    journal_.reset();
    lock_.release();
}

int KBank::recover() {
    const std::string jpath = hostpath(fname) + "-journal";
    if (!pathexists(jpath)) return 0;
    // A journal is replayed only by a program that may write the files: one
    // that another program is writing belongs to that program's update, and
    // so does one a bank of this program is writing through.
    if (livejournal(fileid)) return 0;
    FileLock held;
    if (!lock_.held() && !held.acquire(hostpath(fname))) return 0;
    int fds[2] = {-1, -1};
    if (mode == 'r') {
        fds[0] = ::open(hostpath(fname).c_str(), O_RDWR | O_CLOEXEC);
        fds[1] = ::open(hostpath(iname).c_str(), O_RDWR | O_CLOEXEC);
    }
    const int use[2] = {mode == 'r' ? fds[0] : fileno(pbank), mode == 'r' ? fds[1] : fileno(ipbank)};
    JournalLog log;
    int r = journalrecover(jpath, use, 2, &log);
    if (r >= 0 && !log.bytes.empty()) {
        const int added = addlogged(log, jpath, use[1]);
        if (added < 0) r = -1;
        if (added > 0) r = 1;
    }
    for (int fd : fds)
        if (fd >= 0) ::close(fd);
    if (r < 0) {
        rprintf("\nError:  cannot complete the interrupted update of %s from %s-journal.\n", fname.c_str(),
                fname.c_str());
        nobank();
        return -1;
    }
    if (r > 0) rprintf("Completed an interrupted update of %s from its journal.\n", fname.c_str());
    return 0;
}

int KBank::addlogged(const JournalLog& log, const std::string& jpath, int indexfd) {
    // The names the killed writer added after the index file it left: they
    // apply only to that file (the count it held when they were logged), and
    // only as far as their records reached the data file.
    if (readindex(1) != 0) return -1;
    const long size = filesize(pbank);
    size_t at = 0;
    int added = 0;
    if (namelist_.size() == log.tag) {
        while (at < log.bytes.size()) {
            const auto* p = reinterpret_cast<const char*>(log.bytes.data()) + at;
            const size_t len = strnlen(p, log.bytes.size() - at);
            if (len == 0 || at + len >= log.bytes.size()) break;
            const int i = static_cast<int>(namelist_.size());
            if (static_cast<long>(nameend) + static_cast<long>(len) > KBANK_NAMEEND || i >= KBANK_MAXSERIES ||
                recordpos(i) + 1 + 4L * maxobs_ > size || find(p) >= 0)
                break;
            namelist_.emplace_back(p, len);
            nameend += static_cast<int32_t>(len + 1);
            lookup.insert(namelist_.back(), i, namelist_);
            at += len + 1;
            ++added;
        }
    }
    if (added == 0) {
        ::unlink(jpath.c_str());
        return 0;
    }
    std::vector<unsigned char> ind(indexbytes());
    buildindex(ind.data());
    return journalsettle(jpath, TO_INDEX, indexfd, 0, ind.data(), ind.size()) ? added : -1;
}

void KBank::startlog() {
    journal_->logowner = this;
    journal_->logreset(static_cast<uint32_t>(namelist_.size()));
}

int KBank::readindex(int quiet) {
    long isize = filesize(ipbank);
    unsigned char c2[2];
    if (isize < 2 || !readat(ipbank, 0, c2, 2)) {
        if (!quiet) rprintf("Cannot read index file.\n");
        rprintf("\nError:  index file %s is empty or unreadable.\n", iname.c_str());
        nobank();
        return -1;
    }
    int n = geti16(c2);
    if (n < 0) {
        rprintf("\nError:  index file %s gives a negative series count (%d).\n", iname.c_str(), n);
        nobank();
        return -1;
    }
    namelist_.clear();
    lookup.clear();
    nameend = 0;
    if (n == 0) {
        nameslen = 1;
        indexstale = false;
        return 0;
    }
    const long offbytes = 2L * (n + 1);
    if (isize < 2 + offbytes) {
        if (!quiet) rprintf("Index file not read \n");
        rprintf("\nError:  index file %s is too short for its %d names.\n", iname.c_str(), n);
        nobank();
        return -1;
    }
    std::vector<unsigned char> ob(static_cast<size_t>(offbytes));
    if (!readat(ipbank, 2, ob.data(), ob.size())) {
        if (!quiet) rprintf("Index file not read \n");
        nobank();
        return -1;
    }
    std::vector<uint16_t> off(static_cast<size_t>(n) + 1);
    for (int i = 0; i <= n; ++i) off[i] = getu16(ob.data() + 2 * i);
    if (off[n] == 0xFFFF) {
        rprintf("\nError:  overflow in Kbank constructor.\n\n");
        return -1;
    }
    const long areapos = 2 + offbytes;
    // The names end with the zero byte of the last one. Our own writer puts
    // one byte more after it, which nothing reads; an index written by
    // another program of the system may end without it.
    const long arealen = static_cast<long>(off[n]);
    if (isize < areapos + arealen) {
        if (!quiet) rprintf("Index file not read.\n");
        rprintf("\nError:  index file %s is too short for its names.\n", iname.c_str());
        nobank();
        return -1;
    }
    std::vector<char> area(static_cast<size_t>(arealen));
    if (!readat(ipbank, areapos, area.data(), area.size())) {
        if (!quiet) rprintf("Index file not read.\n");
        nobank();
        return -1;
    }
    // Each name must fill its slot exactly: offsets rise, a NUL ends each name
    // and none comes earlier.
    if (off[0] != 0) {
        rprintf("\nError:  index file %s is damaged: its first name offset is %d, not 0.\n", iname.c_str(), off[0]);
        nobank();
        return -1;
    }
    namelist_.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        uint16_t a = off[i], b = off[i + 1];
        if (b <= a || b > off[n] || std::memchr(area.data() + a, 0, b - a) != area.data() + b - 1) {
            rprintf("\nError:  index file %s is damaged: name %d does not fit its offsets.\n", iname.c_str(), i + 1);
            nobank();
            namelist_.clear();
            return -1;
        }
        namelist_.emplace_back(area.data() + a, static_cast<size_t>(b - a - 1));
    }
    nameend = off[n];
    nameslen = nameend + 1;
    long need = recordpos(n);
    long bsize = filesize(pbank);
    if (bsize < need) {
        rprintf("\nError:  bank file %s is too short for the %d series of its index.\n", fname.c_str(), n);
        nobank();
        namelist_.clear();
        nameend = 0;
        return -1;
    }
    rebuildlookup();
    indexstale = false;
    return 0;
}

void KBank::rebuildlookup() {
    lookup.clear();
    lookup.reserve(namelist_.size());
    for (size_t i = 0; i < namelist_.size(); ++i) lookup.insert(namelist_[i], static_cast<int>(i), namelist_);
}

void KBank::syncnser() {
    size_t n = cachemode ? cache.map.size() : namelist_.size();
    nser = static_cast<uint16_t>(n);
}

const char* KBank::nameat(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= namelist_.size()) return nullptr;
    return namelist_[static_cast<size_t>(i)].c_str();
}

bool KBank::writeheader() {
    unsigned char h[KBANK_HEADER] = {};
    putu16(h, baseyr);
    putu16(h + 2, firstper);
    putu16(h + 4, maxobs_);
    size_t n = std::min(title.size(), static_cast<size_t>(KBANK_TITLELEN - 1));
    std::memcpy(h + 6, title.data(), n);
    if (!writeat(pbank, 0, h, sizeof h)) return false;
    filelen_ = std::max(filelen_, static_cast<long>(KBANK_HEADER));
    return true;
}

int KBank::find(const char* name) {
    if (!name) return -1;
    if (cachemode) return cache.map.find(std::string_view(name)) != cache.map.end() ? 0 : -1;
    return lookup.find(name, namelist_);
}

namespace {
// Record values to and from the file's little-endian floats.
// The values of a record start at an odd byte: a plain loop of unaligned
// loads copies them faster than a block copy does.
void decode(float* dst, const unsigned char* p, int count) {
    if constexpr (std::endian::native == std::endian::little)
        for (int k = 0; k < count; ++k) std::memcpy(dst + k, p + 4 * k, 4);
    else
        for (int k = 0; k < count; ++k) dst[k] = getf32(p + 4 * k);
}
void encode(unsigned char* p, const float* values, int count) {
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(p, values, 4 * static_cast<size_t>(count));
    else
        for (int k = 0; k < count; ++k) putf32(p + 4 * k, values[k]);
}
}  // namespace

bool KBank::readrecord(int i, int& freq, float* dst, int count) {
    const size_t len = 1 + 4 * static_cast<size_t>(count);
    const long pos = recordpos(i);
    const long have = mapwrite_ ? filelen_ : static_cast<long>(mapcap_);
    if (map_ && pos + static_cast<long>(len) <= have) {
        const unsigned char* rec = map_ + pos;
        int f = 0;
        if (guarded([&] {
                f = rec[0];
                decode(dst, rec + 1, count);
            })) {
            freq = f;
            return true;
        }
        unmapfile();
    }
    if (recbuf.size() < len) recbuf.resize(len);
    if (!readat(pbank, pos, recbuf.data(), len)) return false;
    freq = recbuf[0];
    decode(dst, recbuf.data() + 1, count);
    return true;
}

bool KBank::writerecord(int i, int freq, const float* values, int count) {
    if (!journal_) return false;
    const size_t len = 1 + 4 * static_cast<size_t>(count);
    // The record is built in the journal and copied from there: a kill
    // during the copy leaves it to be completed when the bank next opens.
    unsigned char* rec = journal_->area();
    rec[0] = static_cast<unsigned char>(freq & 0xFF);
    encode(rec + 1, values, count);
    journal_->begin(TO_DATA, recordpos(i), len);
    struct Done {
        MappedJournal& j;
        ~Done() { j.end(); }
    } done{*journal_};
    return storerecord(recordpos(i), rec, len);
}

bool KBank::storerecord(long pos, const unsigned char* rec, size_t len) {
    const long end = pos + static_cast<long>(len);
    // Where the file ends, asked only when the record may lengthen it:
    // another bank of this program may have lengthened it.
    const long before = end > filelen_ ? filesize(pbank) : filelen_;
    // A record inside the file is copied into the mapping. One that lengthens
    // the file takes the positioned write: growing the file under its mapping
    // would cost a truncate, which takes the last page out of the mapping, and
    // a fault to bring it back.
    if (mapwrite_ && end <= static_cast<long>(mapcap_) && before >= end) {
        if (filelen_ < before) filelen_ = before;
        unsigned char* to = map_ + pos;
        if (guarded([&] { std::memcpy(to, rec, len); })) return true;
        unmapfile();
    }
    if (!writeat(pbank, pos, rec, len)) {
        // A record that found no room (a full disk) leaves the file as long
        // as it was.
        if (before >= 0 && end > before && filesize(pbank) > before && ::ftruncate(fileno(pbank), static_cast<off_t>(before)) == 0)
            filelen_ = before;
        return false;
    }
    filelen_ = std::max(filelen_, end);
    return true;
}

int KBank::getser(const char* name, float* dst, int count) {
    if (openflag != 1 || !name) return -1;
    const int m = maxobs_;
    if (count < 0) count = m;
    if (count > MAXOBS) count = MAXOBS;
    if (cachemode) {
        auto it = cache.map.find(std::string_view(name));
        if (it == cache.map.end()) return -1;
        if (!dst) return 0;
        lastfreq = static_cast<uint8_t>(it->second.first);
        freq_ = static_cast<uint16_t>(it->second.first);
        const auto& v = it->second.second;
        int have = std::min(count, static_cast<int>(v.size()));
        std::fill(dst, dst + count, 0.0f);
        std::copy(v.begin(), v.begin() + have, dst);
    } else {
        int i = find(name);
        if (i < 0) return -1;
        if (!dst) return 0;
        if (recordpos(i) > 0x7FFFFFFFL) {
            rprintf("\n\nError:  Overflow in KBank::getser.\n");
            return -1;
        }
        const int have = std::min(count, m);
        std::fill(dst + have, dst + count, 0.0f);
        int f = 0;
        if (!readrecord(i, f, dst, have)) {
            std::fill(dst, dst + have, 0.0f);
            rprintf("\nError:  cannot read series %s from %s.\n", name, fname.c_str());
            return KBANK_READERROR;
        }
        lastfreq = static_cast<uint8_t>(f);
        freq_ = static_cast<uint16_t>(f);
    }
    if (lastfreq == 0) return 0;

    // Place the values on the workspace: index 0 is the workspace start.
    KDate start;
    start.setmonth(baseyr, firstper, lastfreq);
    const int d = start.wsindex();
    if (d < 0) {
        const int s = -d;
        const int lim = std::min(count + s, MAXOBS - s);
        for (int i = 0; i < lim; ++i) dst[i] = dst[i + s];
    } else if (d > 0) {
        const int top = std::min(count + d, MAXOBS);
        for (int k = top - 1; k >= d; --k) dst[k] = dst[k - d];
        const int fill = std::min(d, MAXOBS);
        for (int k = 0; k < fill; ++k) dst[k] = MISSING;
    }
    return 0;
}

int KBank::fetch(const char* name, float* dst, int len, float fill, int* owed) {
    if (owed) *owed = -1;
    if (openflag == 1 && name && !cachemode && map_) {
        const int i = find(name);
        if (i < 0) {
            std::fill(dst, dst + len, fill);
            return -1;
        }
        const int m = std::min<int>(maxobs_, MAXOBS);
        const long pos = recordpos(i);
        const long have = mapwrite_ ? filelen_ : static_cast<long>(mapcap_);
        int f = -1;
        if (pos + 1 + 4L * m <= have && !guarded([&] { f = map_[pos]; })) {
            unmapfile();
            f = -1;
        }
        // The record as it stands when the series starts with the workspace;
        // anything else takes the general road below.
        bool same = f == 0;
        if (f == 1 || f == 2 || f == 4 || f == 12 || f == 13) {
            KDate start;
            start.setmonth(baseyr, firstper, f);
            same = start.wsindex() == 0;
        }
        if (same && pos <= 0x7FFFFFFFL && map_) {
            if (!guarded([&] { decode(dst, map_ + pos + 1, m); })) {
                unmapfile();
                std::fill(dst, dst + len, fill);
                return getser(name, dst, -1);
            }
            const int upto = owed ? std::min(len, std::max(m, nobs)) : len;
            if (upto > m) std::fill(dst + m, dst + upto, fill);
            if (owed && upto < len) *owed = upto;
            lastfreq = static_cast<uint8_t>(f);
            freq_ = static_cast<uint16_t>(f);
            return 0;
        }
    }
    std::fill(dst, dst + len, fill);
    return getser(name, dst, -1);
}

int KBank::addser(const char* name, const float* values, char rewrite, int count) {
    if (openflag != 1) {
        rprintf("\nError:  workspace bank is not open.  Cannot write to file.\n");
        return -1;
    }
    if (mode == 'r') {
        rprintf("\nError:  bank %s was opened for reading only.  Cannot write %s to it.\n", fname.c_str(), name);
        return -1;
    }
    if (!journal_ && !cachemode) {
        rprintf("\nError:  bank %s has no journal.  Cannot write %s to it.\n", fname.c_str(), name);
        return -1;
    }
    const int m = maxobs_;
    if (count < 0 || count > m) count = m;
    const int f = freq_ & 0xFF;
    if (cachemode) {
        auto& e = cache.map[name];
        e.first = f;
        e.second.assign(values, values + count);
        syncnser();
        return 0;
    }

    int i = find(name);
    bool appended = false;
    const bool wasstale = indexstale;
    if (i < 0) {
        size_t len = std::strlen(name);
        if (static_cast<long>(nameend) + static_cast<long>(len) > KBANK_NAMEEND ||
            namelist_.size() >= static_cast<size_t>(KBANK_MAXSERIES)) {
            rprintflong(" No more room for %s in workspace bank!\r\n", name);
            return -1;
        }
        namelist_.emplace_back(name, len);
        nameend += static_cast<int32_t>(len + 1);
        i = static_cast<int>(namelist_.size()) - 1;
        lookup.insert(namelist_.back(), i, namelist_);
        indexstale = true;
        appended = true;
        syncnser();
    }

    auto undo = [&]() {
        if (!appended) return;
        lookup.erase(namelist_.back(), namelist_);
        nameend -= static_cast<int32_t>(namelist_.back().size() + 1);
        namelist_.pop_back();
        indexstale = wasstale;
        syncnser();
    };

    if (recordpos(i) > 0x7FFFFFFFL) {
        rprintf("\n\nError:  Overflow in KBank::addser.\n");
        undo();
        return -1;
    }
    if (!writerecord(i, f, values, count)) {
        rprintf("\nError:  cannot write series %s to %s.\n", name, fname.c_str());
        undo();
        return -1;
    }
    // The new name goes to the journal's log until the index file has it; a
    // name the log cannot take has the index written at once.
    bool logged = !appended;
    if (appended && journal_->logowner == this)
        logged = journal_->logappend(namelist_.back().c_str(), namelist_.back().size() + 1);
    if ((!logged || (rewrite == 'y' && !(this == wsbank && wrindex == 'n'))) && indexstale) {
        if (writeindex() != 0) {
            // The index file goes back to the names it held before.
            undo();
            putindex();
            return -1;
        }
    }
    const int n = static_cast<int>(namelist_.size());
    if (n >= 65535 || nameend >= KBANK_NAMEWARN) {
        // The series is stored; the bank only warns that it is nearly full.
        rprintf("No room for any more variables in data bank\n");
        rprintf("Series = %d; Characters in names = %d\n", n, nameend);
    }
    return i;
}

size_t KBank::indexbytes() const { return 2 + 2 * (namelist_.size() + 1) + static_cast<size_t>(nameend) + 1; }

void KBank::buildindex(unsigned char* buf) const {
    const size_t n = namelist_.size();
    puti16(buf, static_cast<int16_t>(n));
    unsigned char* op = buf + 2;
    unsigned char* np = op + 2 * (n + 1);
    uint32_t off = 0;
    putu16(op, 0);
    for (size_t i = 0; i < n; ++i) {
        const std::string& s = namelist_[i];
        std::memcpy(np + off, s.data(), s.size());
        np[off + s.size()] = 0;
        off += static_cast<uint32_t>(s.size() + 1);
        putu16(op + 2 * (i + 1), static_cast<uint16_t>(off));
    }
    np[off] = 0;
}

bool KBank::putindex() {
    const size_t len = indexbytes();
    if (!journal_ || len > journal_->capacity()) return false;
    // Built in the journal, marked complete, then written: a kill half way
    // through the index leaves it to be completed at the next opening.
    unsigned char* buf = journal_->area();
    buildindex(buf);
    journal_->begin(TO_INDEX, 0, len, true);
    const bool ok = writeat(ipbank, 0, buf, len);
    // The index file holds every name now: the log starts again from it.
    if (ok) startlog();
    journal_->end();
    return ok;
}

int KBank::writeindex() {
    if (cachemode) return 0;
    if (openflag != 1 || mode == 'r') return -1;
    if (!putindex()) {
        rprintf("Cannot write index file.\n");
        return -1;
    }
    nameslen = nameend + 1;
    indexstale = false;
    return 0;
}

int KBank::deleteser(const char* name) {
    if (cachemode) {
        auto it = cache.map.find(std::string_view(name));
        if (it == cache.map.end()) {
            rprintf("Cannot find %s\n", name);
            return -1;
        }
        cache.map.erase(it);
        syncnser();
        return 0;
    }
    int i = find(name);
    if (i < 0) {
        rprintf("Cannot find %s\n", name);
        return -1;
    }
    if (mode == 'r') {
        rprintf("\nError:  bank %s was opened for reading only.  Cannot delete %s.\n", fname.c_str(), name);
        return -1;
    }
    const int last = static_cast<int>(namelist_.size()) - 1;
    // The file is as long as its records: the one the delete frees (the last
    // one's, whose series moved into the gap or went) is cut off. A program
    // killed before the cut leaves that record past the count, where nothing
    // reads it.
    auto shorten = [&]() {
        const long want = recordpos(static_cast<int>(namelist_.size()));
        if (filesize(pbank) <= want) return;
        // Banks of this program that map the file let go first: their next
        // access would fall past its end.
        unmapothers(hostpath(fname), this);
        if (::ftruncate(fileno(pbank), static_cast<off_t>(want)) == 0) filelen_ = std::min(filelen_, want);
    };
    const std::vector<std::string> before = namelist_;
    const int32_t beforeend = nameend;
    auto restore = [&]() {
        namelist_ = before;
        nameend = beforeend;
        rebuildlookup();
        syncnser();
    };
    if (i != last) namelist_[static_cast<size_t>(i)] = namelist_[static_cast<size_t>(last)];
    namelist_.pop_back();
    nameend = 0;
    for (const auto& s : namelist_) nameend += static_cast<int32_t>(s.size() + 1);
    rebuildlookup();
    syncnser();
    indexstale = true;
    if (i == last) {
        if (writeindex() == 0) {
            shorten();
            return 0;
        }
        restore();
        return -1;
    }
    // The last series moves into the gap, record and name: the record and
    // the index that says so are one update, so a kill leaves the bank as it
    // was or as it is after the delete, never the deleted name over the
    // moved series' values.
    const size_t reclen = 1 + 4 * static_cast<size_t>(maxobs_);
    const size_t indlen = indexbytes();
    unsigned char* rec = journal_ ? journal_->place(0, TO_DATA, recordpos(i), reclen) : nullptr;
    unsigned char* ind = rec ? journal_->place(1, TO_INDEX, 0, indlen) : nullptr;
    if (!ind) {
        restore();
        rprintf("Cannot write index file.\n");
        return -1;
    }
    std::vector<float> v(static_cast<size_t>(maxobs_) + 1), old(v.size());
    int f = 0, oldf = 0;
    if (!readrecord(last, f, v.data(), maxobs_) || !readrecord(i, oldf, old.data(), maxobs_)) {
        restore();
        rprintf("\nError:  cannot read series %s from %s.\n", before[static_cast<size_t>(last)].c_str(), fname.c_str());
        return -1;
    }
    rec[0] = static_cast<unsigned char>(f & 0xFF);
    encode(rec + 1, v.data(), maxobs_);
    buildindex(ind);
    journal_->beginplaced(true);
    bool stored = storerecord(recordpos(i), rec, reclen);
    const bool indexed = stored && writeat(ipbank, 0, ind, indlen);
    if (indexed) {
        startlog();
        shorten();
    }
    journal_->end();
    if (!indexed) {
        // The moved record goes back, so the deleted name still reads its own.
        if (stored) writerecord(i, oldf, old.data(), maxobs_);
        restore();
        if (stored)
            rprintf("Cannot write index file.\n");
        else
            rprintf("\nError:  cannot write series %s to %s.\n", before[static_cast<size_t>(last)].c_str(), fname.c_str());
        return -1;
    }
    nameslen = nameend + 1;
    indexstale = false;
    return 0;
}

int KBank::renameser(const char* oldname, const char* newname) {
    if (std::strcmp(oldname, newname) == 0) return find(oldname) < 0 ? (rprintf("Cannot find %s\n", oldname), -1) : 0;
    if (cachemode) {
        auto it = cache.map.find(std::string_view(oldname));
        if (it == cache.map.end()) {
            rprintf("Cannot find %s\n", oldname);
            return -1;
        }
        if (cache.map.count(std::string_view(newname))) {
            rprintf("\nError:  %s exists already in the workspace bank.  %s is not renamed.\n", newname, oldname);
            return -1;
        }
        SeriesCache::Entry e = std::move(it->second);
        cache.map.erase(it);
        cache.map.emplace(newname, std::move(e));
        return 0;
    }
    int i = find(oldname);
    if (i < 0) {
        rprintf("Cannot find %s\n", oldname);
        return -1;
    }
    if (find(newname) >= 0) {
        // A second equal name could never be reached again: refuse.
        rprintf("\nError:  %s exists already in the workspace bank.  %s is not renamed.\n", newname, oldname);
        return -1;
    }
    if (mode == 'r') {
        rprintf("\nError:  bank %s was opened for reading only.  Cannot rename %s.\n", fname.c_str(), oldname);
        return -1;
    }
    long newend = static_cast<long>(nameend) - static_cast<long>(std::strlen(oldname)) + static_cast<long>(std::strlen(newname));
    if (newend - 1 > KBANK_NAMEEND) {
        rprintflong(" No more room for %s in workspace bank!\r\n", newname);
        return -1;
    }
    namelist_[static_cast<size_t>(i)] = newname;
    nameend = static_cast<int32_t>(newend);
    rebuildlookup();
    indexstale = true;
    return writeindex();
}

const char* KBank::settitle(const char* newtitle) {
    std::string t = newtitle ? newtitle : "";
    if (t.size() > static_cast<size_t>(KBANK_TITLELEN - 1)) t.resize(KBANK_TITLELEN - 1);
    title = t;
    if (mode == 'r' || openflag != 1) return title.c_str();
    if (!writeheader()) {
        rprintf("Cannot open %s\r\nNo bank now assigned\n", fname.c_str());
        return nullptr;
    }
    return title.c_str();
}

namespace {
template <typename F>
void eachname(const std::vector<std::string>& names, const SeriesCache& cache, bool cached, F f) {
    if (cached) {
        for (const auto& kv : cache.map)
            if (!f(kv.first)) return;
    } else {
        for (const auto& s : names)
            if (!f(s)) return;
    }
}
}  // namespace

int KBank::listnames(FILE* out, const char* pattern, int columns) {
    const char* pat = pattern ? pattern : "";
    const bool pane = out == stdout || out == nullptr;
    const int perline = columns ? 5 : 1;
    int found = 0;
    int lines = 0;
    eachname(namelist_, cache, cachemode != 0, [&](const std::string& s) {
        if (host().escapePressed()) return false;
        if (!wildmatch(s.c_str(), pat)) return true;
        if (found % perline == 0) {
            if (pane) {
                if (lines > 0 && lines % 24 == 0) {
                    rprintflong("\r");
                    rprintflong("=== more ====");
                    if (getkey() == 27) return false;
                }
                rprintflong("\r\n");
            } else if (found > 0) {
                std::fputc('\n', out);
            }
            ++lines;
        }
        if (pane)
            rprintflong(columns ? "%-15s" : "%s", s.c_str());
        else
            std::fprintf(out, columns ? "%-15s" : "%s", s.c_str());
        ++found;
        return true;
    });
    if (!pane && found > 0) std::fputc('\n', out);
    if (found == 0) {
        const char* shown = *pat ? pat : "\"\"";
        if (addprintflag == 1) rprintf("\nSorry:  no matches found for %s.\n", shown);
        if (!pane && saveflag == 'y') std::fprintf(out, "\n\nSorry:  no matches found for %s\n\n", shown);
    }
    return 0;
}

int KBank::namelist(std::vector<std::string>& list, const char* pattern, int) {
    list.clear();
    const char* pat = pattern ? pattern : "";
    eachname(namelist_, cache, cachemode != 0, [&](const std::string& s) {
        if (wildmatch(s.c_str(), pat)) list.push_back(s);
        return true;
    });
    return 0;
}

void KBank::setcachemode(int m) {
    cache.clear();
    cachemode = static_cast<char>(m ? 1 : 0);
    syncnser();
}

int KBank::cacheon() {
    if (cachemode) return 0;
    std::vector<float> v(static_cast<size_t>(maxobs_) + 1);
    cache.clear();
    for (size_t i = 0; i < namelist_.size(); ++i) {
        if (host().escapePressed()) break;
        int f = 0;
        if (!readrecord(static_cast<int>(i), f, v.data(), maxobs_)) {
            rprintf("\nError:  cannot read series %s from %s.\n", namelist_[i].c_str(), fname.c_str());
            cache.clear();
            return -1;
        }
        cache.map.emplace(namelist_[i], SeriesCache::Entry(f, std::vector<float>(v.begin(), v.begin() + maxobs_)));
    }
    cachemode = 1;
    syncnser();
    return 0;
}

int KBank::flushcache() {
    if (!cachemode) return 0;
    const uint16_t savedfreq = freq_;
    cachemode = 0;
    namelist_.clear();
    lookup.clear();
    nameend = 0;
    indexstale = true;
    int status = writeindex();
    std::vector<float> v(static_cast<size_t>(maxobs_) + 1);
    for (const auto& kv : cache.map) {
        const auto& vals = kv.second.second;
        std::fill(v.begin(), v.end(), MISSING);
        std::copy(vals.begin(), vals.begin() + std::min<size_t>(vals.size(), maxobs_), v.begin());
        freq_ = static_cast<uint16_t>(kv.second.first);
        if (addser(kv.first.c_str(), v.data(), 'n', maxobs_) < 0) status = -1;
    }
    cache.clear();
    if (writeindex() != 0) status = -1;
    freq_ = savedfreq;
    syncnser();
    return status;
}

KBank* newworkspace(const char* root, int baseyear, int maxobs, int firstper) {
    static std::string own;  // the root taken in place of one in use, and that one
    static std::string taken;
    const std::string r = root ? root : "";
    const std::string use = !own.empty() && r == taken ? own : r;
    auto* b = new KBank(use.c_str(), "New", baseyear, maxobs, firstper, 0);
    if (!b->lockrefused()) return b;
    // The first of root-2, root-3, ... that no other program holds: a name
    // that does not change from run to run, made anew like the workspace.
    for (int k = 2; k < 100; ++k) {
        delete b;
        const std::string mine = r + "-" + std::to_string(k);
        b = new KBank(mine.c_str(), "New", baseyear, maxobs, firstper, 1);
        if (b->lockrefused()) continue;
        taken = r;
        own = mine;
        rprintf("The workspace bank %s.bnk is in use by another program; this kuvo works in its own, %s.bnk.\n",
                r.c_str(), own.c_str());
        break;
    }
    return b;
}
