// Fuzz target of what the Look window takes from a stub file's line and a
// bank's file name: the title keeps at most 89 characters and no comment, the
// series name begins with a letter and ends in no blank, and the stub file's
// name always ends in .stb.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "graphs/lookcmd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        const StubLine s = parsestubline(line);
        if (s.title.size() > 89 || s.title.find('#') != std::string::npos) std::abort();
        if (!s.name.empty()) {
            const unsigned char c = static_cast<unsigned char>(s.name[0]);
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) std::abort();
            if (s.name.back() == ' ' || s.name.back() == '\t') std::abort();
            if (s.name.find(';') != std::string::npos && s.name.find(';') < 80) std::abort();
        }
        const std::string stub = stubname(line);
        if (stub.size() < 4 || stub.compare(stub.size() - 4, 4, ".stb") != 0) std::abort();
        start = end + 1;
    }
    return 0;
}
