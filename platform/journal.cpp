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

void header(unsigned char* h, uint32_t state, int target, long long pos, size_t n) {
    std::memcpy(h, MAGIC, 4);
    putu32(h + 4, state);
    putu32(h + 8, static_cast<uint32_t>(target));
    putu32(h + 12, 0);
    putu32(h + 16, static_cast<uint32_t>(static_cast<unsigned long long>(pos)));
    putu32(h + 20, static_cast<uint32_t>(static_cast<unsigned long long>(pos) >> 32));
    putu32(h + 24, static_cast<uint32_t>(static_cast<unsigned long long>(n)));
    putu32(h + 28, static_cast<uint32_t>(static_cast<unsigned long long>(n) >> 32));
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

int journalrecover(const std::string& path, const int* fds, int ntargets) {
    const int j = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (j < 0) return 0;
    struct stat st;
    unsigned char h[JOURNAL_HEADER];
    int result = 0;
    if (::fstat(j, &st) == 0 && st.st_size >= static_cast<off_t>(JOURNAL_HEADER) && readatfd(j, 0, h, sizeof h) &&
        std::memcmp(h, MAGIC, 4) == 0 && getu32(h + 4) == 1) {
        const uint32_t target = getu32(h + 8);
        const unsigned long long pos = getu32(h + 16) | (static_cast<unsigned long long>(getu32(h + 20)) << 32);
        const unsigned long long n = getu32(h + 24) | (static_cast<unsigned long long>(getu32(h + 28)) << 32);
        if (target < static_cast<uint32_t>(ntargets) && fds[target] >= 0 && pos < (1ULL << 62) &&
            n <= static_cast<unsigned long long>(st.st_size) - JOURNAL_HEADER) {
            std::vector<unsigned char> data(static_cast<size_t>(n));
            if (readatfd(j, JOURNAL_HEADER, data.data(), data.size()) &&
                writeatfd(fds[target], static_cast<long long>(pos), data.data(), data.size()))
                result = 1;
            else
                result = -1;
        }
    }
    ::close(j);
    if (result >= 0) ::unlink(path.c_str());
    return result;
}

bool MappedJournal::open(const std::string& path, size_t capacity) {
    close();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const size_t len = JOURNAL_HEADER + capacity;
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
    maplen_ = len;
    path_ = path;
    header(base_, 0, 0, 0, 0);
    return true;
}

void MappedJournal::close() {
    if (!base_) return;
    ::munmap(base_, maplen_);
    base_ = nullptr;
    ::unlink(path_.c_str());
    path_.clear();
}

void MappedJournal::begin(int target, long long pos, size_t n) {
    // The mark is stored last: the compiler may not move the bytes past it,
    // and a killed program's stores reach the file in the order they ran.
    header(base_, 0, target, pos, n);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_release);
    reinterpret_cast<volatile unsigned char*>(base_)[4] = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void MappedJournal::end() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_release);
    reinterpret_cast<volatile unsigned char*>(base_)[4] = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}
