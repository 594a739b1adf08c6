// The journal is written in two steps, the bytes and then the complete mark:
// a write cut short by a kill stops between pages, so a journal marked
// complete always holds all of its bytes.
#include "platform/journal.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/binio.h"

namespace {
constexpr unsigned char MAGIC[4] = {'K', 'J', 'N', 'L'};
constexpr unsigned char LOGMAGIC[4] = {'K', 'J', 'L', 'G'};
constexpr size_t LOGTRAILER = 16;

void putu64(unsigned char* p, unsigned long long v) {
    putu32(p, static_cast<uint32_t>(v));
    putu32(p + 4, static_cast<uint32_t>(v >> 32));
}
unsigned long long getu64(const unsigned char* p) {
    return getu32(p) | (static_cast<unsigned long long>(getu32(p + 4)) << 32);
}

// A range's target, spare word, position and length.
void range(unsigned char* h, int target, uint32_t spare, long long pos, size_t n) {
    putu32(h, static_cast<uint32_t>(target));
    putu32(h + 4, spare);
    putu64(h + 8, static_cast<unsigned long long>(pos));
    putu64(h + 16, static_cast<unsigned long long>(n));
}

void header(unsigned char* h, uint32_t state, int target, long long pos, size_t n, uint32_t more = 0) {
    std::memcpy(h, MAGIC, 4);
    putu32(h + 4, state);
    range(h + 8, target, more, pos, n);
}

// Where the side log of a journal of size bytes begins (its bytes, then the
// trailer), and what its trailer says; false when it has none.
struct Log {
    unsigned long long start = 0;
    uint32_t tag = 0, used = 0, room = 0;
};
bool findlog(int j, unsigned long long size, Log& l) {
    unsigned char t[LOGTRAILER];
    if (size < JOURNAL_HEADER + LOGTRAILER || !readatfd(j, static_cast<long long>(size - LOGTRAILER), t, sizeof t) ||
        std::memcmp(t, LOGMAGIC, 4) != 0)
        return false;
    l.tag = getu32(t + 4);
    l.used = getu32(t + 8);
    l.room = getu32(t + 12);
    if (l.room > size - JOURNAL_HEADER - LOGTRAILER || l.used > l.room) return false;
    l.start = size - LOGTRAILER - l.room;
    return true;
}

struct Range {
    uint32_t target;
    unsigned long long pos, n, at;  // at: where its bytes are in the journal
};

// The ranges of the complete update in the journal j of size bytes, each
// checked against the journal and the targets; empty when there is none or
// it does not hold together.
std::vector<Range> ranges(int j, unsigned long long size, const int* fds, int ntargets, uint32_t& state) {
    unsigned char h[JOURNAL_HEADER];
    state = 0;
    if (size < JOURNAL_HEADER || !readatfd(j, 0, h, sizeof h) || std::memcmp(h, MAGIC, 4) != 0) return {};
    state = getu32(h + 4);
    if (state != 1 && state != 2) return {};
    const uint32_t more = getu32(h + 12);
    if (more > size / JOURNAL_RANGEHEADER) return {};
    std::vector<Range> r;
    unsigned long long at = JOURNAL_HEADER;
    const unsigned char* rh = h + 8;
    unsigned char sub[JOURNAL_RANGEHEADER];
    for (uint32_t k = 0;; ++k) {
        const Range x{getu32(rh), getu64(rh + 8), getu64(rh + 16), at};
        if (x.target >= static_cast<uint32_t>(ntargets) || fds[x.target] < 0 || x.pos >= (1ULL << 62) ||
            x.n > size - at)
            return {};
        r.push_back(x);
        at += x.n;
        if (k == more) break;
        if (JOURNAL_RANGEHEADER > size - at || !readatfd(j, static_cast<long long>(at), sub, sizeof sub)) return {};
        rh = sub;
        at += JOURNAL_RANGEHEADER;
    }
    return r;
}
}  // namespace

bool journalwrite(const std::string& path, int fd, long long pos, const void* data, size_t n) {
    const int j = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (j < 0) return false;
    unsigned char h[JOURNAL_HEADER];
    header(h, 0, 0, pos, n);
    const unsigned char one[4] = {1, 0, 0, 0};
    bool ok = writeatfd(j, 0, h, sizeof h) && writeatfd(j, JOURNAL_HEADER, data, n) && writeatfd(j, 4, one, 4);
    if (ok) ok = writeatfd(fd, pos, data, n);
    ::close(j);
    // A failed update is not replayed later over what the caller does next.
    ::unlink(path.c_str());
    return ok;
}

bool journalwriteranges(const std::string& path, int fd, const JournalRange* rs, size_t count) {
    if (count == 0) return true;
    if (count == 1) return journalwrite(path, fd, rs[0].pos, rs[0].data, rs[0].n);
    size_t total = JOURNAL_HEADER + rs[0].n;
    for (size_t k = 1; k < count; ++k) total += JOURNAL_RANGEHEADER + rs[k].n;
    std::vector<unsigned char> b(total);
    header(b.data(), 0, 0, rs[0].pos, rs[0].n, static_cast<uint32_t>(count - 1));
    size_t at = JOURNAL_HEADER;
    if (rs[0].n) std::memcpy(b.data() + at, rs[0].data, rs[0].n);
    at += rs[0].n;
    for (size_t k = 1; k < count; ++k) {
        range(b.data() + at, 0, 0, rs[k].pos, rs[k].n);
        at += JOURNAL_RANGEHEADER;
        if (rs[k].n) std::memcpy(b.data() + at, rs[k].data, rs[k].n);
        at += rs[k].n;
    }
    const int j = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (j < 0) return false;
    const unsigned char one[4] = {1, 0, 0, 0};
    bool ok = writeatfd(j, 0, b.data(), b.size()) && writeatfd(j, 4, one, 4);
    for (size_t k = 0; ok && k < count; ++k) ok = writeatfd(fd, rs[k].pos, rs[k].data, rs[k].n);
    ::close(j);
    // A failed update is not replayed later over what the caller does next.
    ::unlink(path.c_str());
    return ok;
}

int journalrecover(const std::string& path, const int* fds, int ntargets, JournalLog* log) {
    const int j = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (j < 0) return 0;
    struct stat st;
    int result = 0;
    bool keep = false;
    if (::fstat(j, &st) == 0 && st.st_size > 0) {
        unsigned long long size = static_cast<unsigned long long>(st.st_size);
        Log l;
        const bool haslog = findlog(j, size, l);
        // The update's ranges lie before the log.
        if (haslog) size = l.start;
        uint32_t state = 0;
        const std::vector<Range> rs = ranges(j, size, fds, ntargets, state);
        // All read before any is written.
        std::vector<std::vector<unsigned char>> data;
        for (const Range& x : rs) {
            data.emplace_back(static_cast<size_t>(x.n));
            if (!readatfd(j, static_cast<long long>(x.at), data.back().data(), data.back().size())) result = -1;
        }
        for (size_t k = 0; result == 0 && k < rs.size(); ++k)
            if (!writeatfd(fds[rs[k].target], static_cast<long long>(rs[k].pos), data[k].data(), data[k].size()))
                result = -1;
        if (result == 0 && !rs.empty()) result = 1;
        const bool settled = !rs.empty() && state == 2;
        if (result >= 0 && log && haslog && l.used > 0 && !settled) {
            log->tag = l.tag;
            log->bytes.resize(l.used);
            if (readatfd(j, static_cast<long long>(l.start), log->bytes.data(), l.used))
                keep = true;
            else
                result = -1;
        }
    }
    ::close(j);
    if (result >= 0 && !keep) ::unlink(path.c_str());
    return result;
}

bool journalsettle(const std::string& path, int target, int fd, long long pos, const void* data, size_t n) {
    const int j = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (j < 0) return false;
    struct stat st;
    Log l;
    bool ok = ::fstat(j, &st) == 0 && findlog(j, static_cast<unsigned long long>(st.st_size), l) &&
              JOURNAL_HEADER + n <= l.start;
    // The update the journal held was replayed before: it is dropped, the
    // new one written and only then marked complete and settling.
    unsigned char h[JOURNAL_HEADER];
    header(h, 0, target, pos, n);
    const unsigned char two[4] = {2, 0, 0, 0};
    ok = ok && writeatfd(j, 0, h, sizeof h) && writeatfd(j, JOURNAL_HEADER, data, n) && writeatfd(j, 4, two, 4) &&
         writeatfd(fd, pos, data, n);
    ::close(j);
    if (ok) ::unlink(path.c_str());
    return ok;
}

bool MappedJournal::open(const std::string& path, size_t capacity, size_t logcapacity) {
    close();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    // The log's trailer is stored to word by word: it starts on a 4-byte
    // boundary, after the update's room.
    const size_t room = (logcapacity + 3) & ~size_t{3};
    const size_t len = logcapacity ? ((JOURNAL_HEADER + capacity + 3) & ~size_t{3}) + room + LOGTRAILER
                                   : JOURNAL_HEADER + capacity;
    int r = ::posix_fallocate(fd, 0, static_cast<off_t>(len));
    if (r == EOPNOTSUPP || r == EINVAL) {
        // Blocks written once are the file's, fallocate or not.
        std::vector<unsigned char> zero(len, 0);
        r = writeatfd(fd, 0, zero.data(), zero.size()) ? 0 : errno;
    }
    void* p = r == 0 ? ::mmap(nullptr, len, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0) : MAP_FAILED;
    const int err = r != 0 ? r : errno;
    ::close(fd);
    if (p == MAP_FAILED) {
        ::unlink(path.c_str());
        errno = err;
        return false;
    }
    base_ = static_cast<unsigned char*>(p);
    cap_ = capacity;
    logcap_ = logcapacity ? room : 0;
    maplen_ = len;
    path_ = path;
    header(base_, 0, 0, 0, 0);
    if (logcap_) {
        unsigned char* t = base_ + maplen_ - LOGTRAILER;
        std::memcpy(t, LOGMAGIC, 4);
        putu32(t + 4, 0);
        putu32(t + 8, 0);
        putu32(t + 12, static_cast<uint32_t>(logcap_));
    }
    logowner = nullptr;
    return true;
}

void MappedJournal::close() {
    logowner = nullptr;
    if (!base_) return;
    ::munmap(base_, maplen_);
    base_ = nullptr;
    ::unlink(path_.c_str());
    path_.clear();
}

void MappedJournal::begin(int target, long long pos, size_t n, bool settles) {
    // The mark is stored last: the compiler may not move the bytes past it,
    // and a killed program's stores reach the file in the order they ran.
    header(base_, 0, target, pos, n);
    placed_ = 0;
    mark(settles ? 2 : 1);
}

void MappedJournal::mark(unsigned char state) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_release);
    reinterpret_cast<volatile unsigned char*>(base_)[4] = state;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

namespace {
// One aligned 32-bit store of the mapping: a kill sees it whole or not at all.
void store32(unsigned char* p, uint32_t v) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_release);
    unsigned char b[4];
    putu32(b, v);
    uint32_t w;
    std::memcpy(&w, b, 4);
    *reinterpret_cast<volatile uint32_t*>(p) = w;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}
}  // namespace

void MappedJournal::logreset(uint32_t tag) {
    if (!base_ || !logcap_) return;
    unsigned char* t = base_ + maplen_ - LOGTRAILER;
    // Emptied first: a kill in between leaves an empty log under either tag.
    store32(t + 8, 0);
    store32(t + 4, tag);
}

bool MappedJournal::logappend(const void* data, size_t n) {
    if (!base_ || !logcap_) return false;
    unsigned char* t = base_ + maplen_ - LOGTRAILER;
    const size_t used = getu32(t + 8);
    if (n > logcap_ - used) return false;
    std::memcpy(base_ + maplen_ - LOGTRAILER - logcap_ + used, data, n);
    // The new length is stored last: the record is in the log only then.
    store32(t + 8, static_cast<uint32_t>(used + n));
    return true;
}

unsigned char* MappedJournal::place(int k, int target, long long pos, size_t n) {
    if (k == 0) {
        placed_ = 0;
        used_ = 0;
        if (n > cap_) return nullptr;
        firsttarget_ = target;
        firstpos_ = pos;
        firstlen_ = used_ = n;
        placed_ = 1;
        return area();
    }
    if (k != placed_ || JOURNAL_RANGEHEADER + n > cap_ - used_) return nullptr;
    unsigned char* h = area() + used_;
    range(h, target, 0, pos, n);
    used_ += JOURNAL_RANGEHEADER + n;
    ++placed_;
    return h + JOURNAL_RANGEHEADER;
}

void MappedJournal::beginplaced(bool settles) {
    header(base_, 0, firsttarget_, firstpos_, firstlen_, static_cast<uint32_t>(placed_ - 1));
    mark(settles ? 2 : 1);
}

void MappedJournal::end() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_release);
    reinterpret_cast<volatile unsigned char*>(base_)[4] = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}
