// Scratch folders of the fuzz targets: one private folder a target under
// $TMPDIR (or /tmp), removed when the target exits, so a run of arbitrary
// input leaves no files behind.
#pragma once

#include <cstdlib>
#include <filesystem>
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
