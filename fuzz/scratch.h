// Scratch folders of the fuzz targets: one private folder a target under
// $TMPDIR (or /tmp), removed when the target exits, so a run of arbitrary
// input leaves no files behind.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <unistd.h>

namespace fuzzscratch {
inline std::string& made() {
    static std::string dir;
    return dir;
}
inline void removemade() {
    std::error_code ec;
    if (!made().empty()) std::filesystem::remove_all(made(), ec);
}
}  // namespace fuzzscratch

// Makes (once) and returns the target's scratch folder.
inline std::string scratchdir(const char* tag) {
    std::string& dir = fuzzscratch::made();
    if (!dir.empty()) return dir;
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string t = (base / (std::string("kuvo-fuzz-") + tag + "-XXXXXX")).string();
    if (!mkdtemp(t.data())) std::abort();
    dir = t;
    std::atexit(fuzzscratch::removemade);
    return dir;
}

// Empties a scratch folder but for the files named in keep, so that the
// names the inputs make do not pile up from one input to the next.
inline void emptyscratch(const std::string& dir, std::initializer_list<const char*> keep = {}) {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        const std::string n = e.path().filename().string();
        bool kept = false;
        for (const char* k : keep) kept = kept || n == k;
        if (!kept) std::filesystem::remove_all(e.path(), ec);
    }
}

// For targets that work inside their scratch folder: the folder the fuzzer
// started in (where it finds its corpus), taken on first use, before any
// set-up moves, and returned to when the guard goes out of scope.
inline const std::string& fuzzhome() {
    static const std::string home = std::filesystem::current_path().string();
    return home;
}
struct BackHome {
    BackHome() { fuzzhome(); }
    ~BackHome() {
        if (chdir(fuzzhome().c_str()) != 0) std::abort();
    }
    BackHome(const BackHome&) = delete;
    BackHome& operator=(const BackHome&) = delete;
};
