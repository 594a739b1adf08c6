// Reading the office's lock files: bounded, read-only, and any text that is
// not an entry is reported as such rather than guessed at.
#include "spreadsheet/officelock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

std::string officelockpath(const std::string& doc) {
    const std::filesystem::path p(doc);
    return (p.parent_path() / (".~lock." + p.filename().string() + "#")).string();
}

bool parseofficelock(const std::string& text, OfficeLock& out) {
    if (text.size() > OFFICELOCK_MAXBYTES) return false;
    std::string* fields[] = {&out.name, &out.account, &out.host, &out.date, &out.profile};
    for (std::string* f : fields) f->clear();
    size_t field = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\') {
            // An escape at the very end escapes nothing: the entry is cut short.
            if (++i == text.size()) return false;
            fields[field]->push_back(text[i]);
        } else if (c == ',' || c == ';') {
            if (++field == 5) return c == ';';
            // A ';' ends the entry: before the fifth field it is too short.
            if (c == ';') return false;
        } else {
            fields[field]->push_back(c);
        }
    }
    return false;
}

bool readofficelock(const std::string& doc, OfficeLock& out, bool& present) {
    const std::string path = officelockpath(doc);
    struct stat st {};
    present = lstat(path.c_str(), &st) == 0;
    // Only a regular file is read: a pipe or a device there would block or
    // never end.
    if (!present || !S_ISREG(st.st_mode)) return false;
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    std::string text;
    char buf[1024];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
        if (text.size() > OFFICELOCK_MAXBYTES) break;
    }
    close(fd);
    // A file past the limit is no lock file of the office's, whatever it begins with.
    if (text.size() > OFFICELOCK_MAXBYTES) return false;
    // The entry may be followed by a line end.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return parseofficelock(text, out);
}

std::string officelockholder(const OfficeLock& lock) {
    std::string who;
    if (!lock.name.empty()) who = lock.name + (lock.account.empty() ? "" : " (" + lock.account + ")");
    else who = lock.account.empty() ? "an unnamed user" : lock.account;
    if (!lock.host.empty()) who += " on " + lock.host;
    if (!lock.date.empty()) who += " since " + lock.date;
    return who;
}
