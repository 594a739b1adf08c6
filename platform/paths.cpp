// The one normaliser of file names taken from scripts and master files.
#include "platform/paths.h"

#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>

namespace {
// Turns a file name as a script wrote it into one the system calls can use. The lookups, the
// opener and the comparison below all pass their names through hostpath, which changes the text
// first and searches the folder only when the exact result is missing. The one piece of shared
// state is this flag: confinepaths sets it and hostpath reads it on each call, so a change affects
// later names only.
bool confined = false;

bool exists(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0;
}

bool sameignoringcase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both must end together: "hist" against "hist.vam" leaves the loop without a mismatch and is
    // still no match.
    return i == a.size() && b[i] == 0;
}
}  // namespace

std::string hostpath(const std::string& name) {
    std::string p = name;
    for (char& c : p)
        if (c == '\\') c = '/';
    // Needs a single letter before the colon: "C:/data/x.vam" becomes "/data/x.vam", while "ab:c"
    // is kept.
    if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0]))) p.erase(0, 2);
    if (confined) {
        while (!p.empty() && p.back() == '/') p.pop_back();
        size_t cut = p.find_last_of('/');
        if (cut != std::string::npos) p.erase(0, cut + 1);
        if (p.empty() || p == "." || p == "..") return ".";
    }
    // An exact name wins over one that differs in case, and spares the folder scan.
    if (p.empty() || exists(p)) return p;
    size_t slash = p.find_last_of('/');
    // For a slash at position 0 the text before it is empty, so the root is spelled out.
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
    std::string last = slash == std::string::npos ? p : p.substr(slash + 1);
    if (last.empty()) return p;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return p;
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (sameignoringcase(last, e->d_name)) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    if (found.empty()) return p;
    // The folder part stays as given; only the last component is matched without regard to case.
    return slash == std::string::npos ? found : p.substr(0, slash + 1) + found;
}

void confinepaths(bool on) { confined = on; }

bool pathexists(const std::string& name) { return exists(hostpath(name)); }

std::string nextprintpdf(const std::string& dir) {
    for (int n = 1;; ++n) {
        std::string name = dir + "/kuvo-print-" + std::to_string(n) + ".pdf";
        // The check goes through hostpath, so KUVO-PRINT-1.PDF in that folder also uses up number
        // 1.
        if (!pathexists(name)) return name;
    }
}

bool isfolder(const std::string& name) {
    struct stat st;
    return ::stat(hostpath(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

FILE* hostfopen(const std::string& name, const char* mode) {
    const std::string path = hostpath(name);
    // A folder opens for reading as an empty file: an add file that runs
    // nothing, a text that reads as empty. It is refused as no file.
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return nullptr;
    }
    return std::fopen(path.c_str(), mode);
}

bool samefile(const std::string& a, const std::string& b) {
    std::string na = hostpath(a), nb = hostpath(b);
    // Equal text is enough even when no such file exists; past this point both files must exist.
    if (na == nb) return true;
    struct stat sa, sb;
    if (::stat(na.c_str(), &sa) != 0 || ::stat(nb.c_str(), &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}
