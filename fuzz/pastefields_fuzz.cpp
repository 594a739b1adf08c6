// Arbitrary clipboard text pasted into a show grid: split into lines and
// fields, each field read as a number, the numbers written back in the
// scientific form of a copy. No crash, no read past the text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "matrix/showcells.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t fields = 0;
    for (const auto& line : pastefields(text))
        for (const std::string& f : line) {
            ++fields;
            double v = 0;
            if (readnumber(f, v)) (void)scientific7(v);
        }
    // Every field comes from the text: there are never more fields than
    // characters plus one empty field a line end.
    if (fields > 2 * size + 1) __builtin_trap();
    return 0;
}
