// Splits one fuzz input into several files: each part but the last is
// preceded by its 16-bit little-endian length (cut to what is left), the
// last part takes the rest. Shared by the targets of readers of file sets,
// with a guard that runs an input inside the scratch folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

inline void splitinput(const uint8_t* data, size_t size, const std::vector<std::string>& files) {
    size_t at = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        size_t len = size - at;
        if (i + 1 < files.size()) {
            len = at + 2 <= size ? static_cast<size_t>(data[at] | data[at + 1] << 8) : 0;
            at = at + 2 <= size ? at + 2 : size;
            if (len > size - at) len = size - at;
        }
        FILE* f = std::fopen(files[i].c_str(), "wb");
        if (!f) continue;
        if (len) std::fwrite(data + at, 1, len, f);
        std::fclose(f);
        at += len;
    }
}

// Runs an input in the scratch folder, for readers that name their files
// relative to the working folder; the fuzzer's own folder is restored
// afterwards, so that it still finds its corpus.
struct InScratch {
    std::string old;
    explicit InScratch(const std::string& dir) {
        char buf[4096];
        old = getcwd(buf, sizeof buf) ? buf : ".";
        if (chdir(dir.c_str()) != 0) std::abort();
    }
    ~InScratch() {
        if (chdir(old.c_str()) != 0) std::abort();
    }
};

