// The fixed-metric measurer, the typeface table and the installed measurer.
#include "graphs/textmeasure.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "platform/host.h"

namespace {
// Measures text without real fonts and holds the measurer that graph code asks for. The fixed one
// counts UTF-8 characters and gives each half an em. graphmeasurer() returns the installed
// measurer, or the fixed one while none is set.
size_t codepoints(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

const FixedMeasurer fixedmeasurer;
const TextMeasurer* installed = nullptr;

struct FontSubst {
    const char* face;
    const char* free;
};
const FontSubst fontsubst[] = {
    {"courier", "Liberation Mono"},
    {"courier new", "Liberation Mono"},
    {"times new roman", "Liberation Serif"},
    {"arial", "Liberation Sans"},
};
}  // namespace

int FixedMeasurer::width(const FontSpec& f, std::string_view utf8) const {
    // Multiplied in 64 bits and capped: "Ab" at height -16 gives 2 x 8 = 16.
    const int64_t w = static_cast<int64_t>(codepoints(utf8)) * (em(f) / 2);
    return static_cast<int>(std::min<int64_t>(w, INT32_MAX));
}

int FixedMeasurer::height(const FontSpec& f, std::string_view utf8) const { return utf8.empty() ? 0 : em(f); }

int FixedMeasurer::advance(const FontSpec& f, char32_t) const { return em(f) / 2; }

const char* substitutefont(std::string_view face) {
    std::string low(face);
    // The table's faces are in lower case, so "Arial" has to become "arial".
    for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const FontSubst& s : fontsubst)
        if (low == s.face) return s.free;
    return nullptr;
}

const TextMeasurer& graphmeasurer() {
    // Loading the late parts may install a measurer, so the pointer is tested again.
    if (!installed) loadlateparts();
    return installed ? *installed : fixedmeasurer;
}

void setgraphmeasurer(const TextMeasurer* m) { installed = m; }
