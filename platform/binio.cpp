// Seeking a stream, and positioned whole-buffer transfers on the descriptor of
// an open file.
#include "platform/binio.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

bool seekto(FILE* f, long long pos) {
    // The upper bound is the largest 32-bit signed value, so the cast to long loses nothing even
    // where long has 32 bits: 0x7fffffff passes, 0x80000000 is refused.
    if (!f || pos < 0 || pos > 0x7fffffffLL) return false;
    return fseek(f, static_cast<long>(pos), SEEK_SET) == 0;
}

bool readatfd(int fd, long long offset, void* buf, size_t n) {
    if (fd < 0 || offset < 0) return false;
    auto* p = static_cast<unsigned char*>(buf);
    size_t done = 0;
    while (done < n) {
        // A transfer may stop short: if 60 of 100 bytes come, the next turn asks for 40 at offset
        // + 60. The descriptor's own position does not move.
        ssize_t r = pread(fd, p + done, n - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (r < 0 && errno == EINTR) continue;
        // Zero means the file ended before n bytes; buf may then already hold the part that was
        // read.
        if (r <= 0) return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

bool writeatfd(int fd, long long offset, const void* buf, size_t n) {
    if (fd < 0 || offset < 0) return false;
    const auto* p = static_cast<const unsigned char*>(buf);
    size_t done = 0;
    while (done < n) {
        ssize_t r = pwrite(fd, p + done, n - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (r < 0 && errno == EINTR) continue;
        // On failure the first done bytes stay written; nothing is rolled back.
        if (r <= 0) return false;
        done += static_cast<size_t>(r);
    }
    return true;
}

bool readat(FILE* fp, long offset, void* buf, size_t n) { return fp && readatfd(fileno(fp), offset, buf, n); }

bool writeat(FILE* fp, long offset, const void* buf, size_t n) { return fp && writeatfd(fileno(fp), offset, buf, n); }

long filesize(FILE* fp) {
    if (!fp) return -1;
    struct stat st;
    if (fstat(fileno(fp), &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}
