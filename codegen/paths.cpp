// Path normaliser for names typed in master files and build.cfg.
#include "codegen/paths.h"

#include <cctype>
#include <dirent.h>
#include <sys/stat.h>

namespace vq {

namespace {

// Maps typed names, including Windows-style ones, to names on this system. normalisePath rewrites
// the text, tries it as it stands and only then scans the folder for a match ignoring case;
// openFile and sameFile both go through it.
bool exists(const std::string& p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0;
}

bool equalNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == 0;
}

}  // namespace

std::string normalisePath(const std::string& name) {
    std::string p = name;
    for (char& c : p)
        if (c == '\\') c = '/';
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':') p.erase(0, 2);
    // An exact match wins over the folder scan. A name that matches nothing comes back rewritten
    // but otherwise as typed, so a new file can be created under it.
    if (p.empty() || exists(p)) return p;
    size_t slash = p.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
    std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
    if (last.empty()) return p;
    DIR* d = opendir(dir.c_str());
    if (!d) return p;
    std::string found;
    while (struct dirent* e = readdir(d)) {
        // The first match is taken in readdir order, which is not sorted, so names differing only
        // in case have no fixed winner.
        if (equalNoCase(last, e->d_name)) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    if (found.empty()) return p;
    return slash == std::string::npos ? found : p.substr(0, slash + 1) + found;
}

FILE* openFile(const std::string& name, const char* mode) {
    return fopen(normalisePath(name).c_str(), mode);
}

bool sameFile(const std::string& a, const std::string& b) {
    std::string na = normalisePath(a), nb = normalisePath(b);
    if (na == nb) return true;
    struct stat sa, sb;
    if (stat(na.c_str(), &sa) != 0 || stat(nb.c_str(), &sb) != 0) return false;
    // Comparing device and inode also recognises one file reached through links or different
    // relative paths.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace vq
