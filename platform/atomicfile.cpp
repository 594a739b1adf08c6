// The temporary file takes the target's name with a unique suffix, in the
// target's folder (a rename never crosses file systems), and the target's
// permissions, or the umask's for a new file.
#include "platform/atomicfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

AtomicFile::AtomicFile(std::string target) : target_(std::move(target)) {}

AtomicFile::~AtomicFile() { abort(); }

FILE* AtomicFile::open() {
    abort();
    struct stat st;
    if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        // A device or a pipe (/dev/stdout, /dev/full) is written as it is:
        // there is no old file to keep, and nothing may take its place.
        fp_ = std::fopen(target_.c_str(), "wb");
        if (!fp_) error_ = std::strerror(errno);
        return fp_;
    }
    // Through a symbolic link, the file it names is the one replaced.
    if (char* real = ::realpath(target_.c_str(), nullptr)) {
        target_ = real;
        std::free(real);
    }
    std::string pattern = target_ + ".new-XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        error_ = std::strerror(errno);
        return nullptr;
    }
    temp_ = pattern;
    mode_t m;
    if (::stat(target_.c_str(), &st) == 0) {
        m = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        m = 0666 & ~mask;
    }
    (void)::fchmod(fd, m);
    fp_ = ::fdopen(fd, "wb");
    if (!fp_) {
        error_ = std::strerror(errno);
        ::close(fd);
        ::unlink(temp_.c_str());
        temp_.clear();
    }
    return fp_;
}

bool AtomicFile::finish(bool closestream) {
    if (!fp_) {
        if (error_.empty()) error_ = std::strerror(EBADF);
        return false;
    }
    bool ok = std::fflush(fp_) == 0 && !std::ferror(fp_);
    int err = ok ? 0 : errno;
    if (ok && !temp_.empty() && ::fsync(::fileno(fp_)) != 0 && errno != EINVAL && errno != EROFS) {
        ok = false;
        err = errno;
    }
    if (closestream && std::fclose(fp_) != 0 && ok) {
        ok = false;
        err = errno;
    }
    fp_ = nullptr;
    if (ok && !temp_.empty() && std::rename(temp_.c_str(), target_.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        error_ = std::strerror(err ? err : EIO);
        if (!temp_.empty()) ::unlink(temp_.c_str());
    }
    temp_.clear();
    return ok;
}

bool AtomicFile::publish() {
    if (!fp_ || temp_.empty()) return fp_ != nullptr;
    if (std::fflush(fp_) != 0 || std::rename(temp_.c_str(), target_.c_str()) != 0) {
        error_ = std::strerror(errno);
        return false;
    }
    temp_.clear();
    return true;
}

void AtomicFile::abort() {
    if (fp_) std::fclose(fp_);
    fp_ = nullptr;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
}

bool writefileatomic(const std::string& path, const void* data, size_t n, std::string* why) {
    AtomicFile f(path);
    FILE* fp = f.open();
    // A short write leaves the stream's error flag set, which commit reports.
    bool ok = fp != nullptr;
    if (ok && n > 0) std::fwrite(data, 1, n, fp);
    ok = ok && f.commit();
    if (!ok && why) *why = f.error();
    return ok;
}

namespace {
std::map<FILE*, std::unique_ptr<AtomicFile>>& replacing() {
    static std::map<FILE*, std::unique_ptr<AtomicFile>> m;
    return m;
}

// At the end of the program the streams' owners may still close them after
// this: each file takes its place, and its stream is left to them.
void closeallreplacing() {
    auto& m = replacing();
    for (auto& [fp, f] : m) f->commitleaveopen();
    m.clear();
}
}  // namespace

FILE* openreplacing(const std::string& path) {
    // The list first, so that it is still there when the handler runs.
    replacing();
    static const bool registered = std::atexit(closeallreplacing) == 0;
    (void)registered;
    auto f = std::make_unique<AtomicFile>(path);
    FILE* fp = f->open();
    if (fp) replacing()[fp] = std::move(f);
    return fp;
}

FILE* openappending(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return std::fopen(path.c_str(), "ab");
    FILE* fp = openreplacing(path);
    if (!fp) return nullptr;
    bool ok = true;
    int err = 0;
    if (FILE* old = std::fopen(path.c_str(), "rb")) {
        char buf[65536];
        size_t n;
        while (ok && (n = std::fread(buf, 1, sizeof buf, old)) > 0) {
            if (std::fwrite(buf, 1, n, fp) != n) {
                ok = false;
                err = errno;
            }
        }
        if (ok && std::ferror(old)) {
            ok = false;
            err = errno;
        }
        std::fclose(old);
    } else if (errno != ENOENT) {
        ok = false;
        err = errno;
    }
    // The copy must be on the disk before anything is appended to it: a disk
    // that is full now refuses the append at once.
    if (ok && std::fflush(fp) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        dropreplacing(fp);
        errno = err ? err : EIO;
        return nullptr;
    }
    return fp;
}

void dropreplacing(FILE* fp) {
    if (!fp) return;
    auto& m = replacing();
    auto it = m.find(fp);
    if (it == m.end()) {
        std::fclose(fp);
        return;
    }
    std::unique_ptr<AtomicFile> f = std::move(it->second);
    m.erase(it);
    f->abort();
}

bool closereplacing(FILE* fp) {
    if (!fp) return true;
    auto& m = replacing();
    auto it = m.find(fp);
    if (it == m.end()) return std::fclose(fp) == 0;
    std::unique_ptr<AtomicFile> f = std::move(it->second);
    m.erase(it);
    return f->commit();
}

void publishreplacing() {
    for (auto& [fp, f] : replacing()) f->publish();
}
