// A fresh working folder for one test, made under $TMPDIR (or /tmp) and
// removed with everything in it when the test ends; the old working folder
// comes back. Every test that writes files runs inside one, so a run leaves
// nothing behind.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

class ScratchFolder {
public:
    explicit ScratchFolder(const char* tag = "kuvo-test") {
        std::error_code ec;
        old_ = std::filesystem::current_path(ec);
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string t = (base / (std::string(tag) + "-XXXXXX")).string();
        if (!mkdtemp(t.data())) std::abort();
        path_ = t;
        std::filesystem::current_path(path_, ec);
        if (ec) std::abort();
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::filesystem::path old_;
};
