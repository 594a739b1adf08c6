// One flock per file per program, on a descriptor of its own (closed on exec,
// so programs started by a command hold nothing), counted by its users: a
// flock belongs to an open file, so two descriptors of one program would
// otherwise lock each other out.
#include "platform/filelock.h"

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
struct Held {
    int fd = -1;
    int users = 0;
};
using Key = std::pair<dev_t, ino_t>;
std::map<Key, Held>& heldlocks() {
    static std::map<Key, Held> m;
    return m;
}
}  // namespace

bool FileLock::acquire(const std::string& path) {
    release();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    return fd >= 0 && take(fd);
}

bool FileLock::acquirefd(int openfd) {
    release();
    const int fd = ::fcntl(openfd, F_DUPFD_CLOEXEC, 0);
    return fd >= 0 && take(fd);
}

bool FileLock::take(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return false;
    }
    auto& m = heldlocks();
    const Key k{st.st_dev, st.st_ino};
    auto it = m.find(k);
    if (it != m.end()) {
        ::close(fd);
        ++it->second.users;
        key_ = &*it;
        return true;
    }
    int r;
    do r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0) {
        ::close(fd);
        return false;
    }
    auto& h = m[k];
    h.fd = fd;
    h.users = 1;
    key_ = &*m.find(k);
    return true;
}

bool FileLock::writtenelsewhere(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0) return false;
    // This program's own lock would stand in the way of the probe below.
    if (heldlocks().count(Key{st.st_dev, st.st_ino}) != 0) return false;
    int r;
    do r = ::flock(fd, LOCK_SH | LOCK_NB);
    while (r != 0 && errno == EINTR);
    if (r != 0) return errno == EWOULDBLOCK;
    ::flock(fd, LOCK_UN);
    return false;
}

bool FileLock::sharedhere() const {
    return key_ && static_cast<const std::pair<const Key, Held>*>(key_)->second.users > 1;
}

void FileLock::release() {
    if (!key_) return;
    auto* e = static_cast<std::pair<const Key, Held>*>(key_);
    key_ = nullptr;
    if (--e->second.users > 0) return;
    ::close(e->second.fd);
    heldlocks().erase(e->first);
}
