// Arbitrary text read as a group specification (after its opening
// parenthesis), in 16-bit and in 32-bit form: no crash, no read past a
// buffer, no runaway allocation.
#include <cstdint>
#include <string>
#include <vector>

#include "lang/output.h"
#include "lang/tokens.h"
#include "fuzz/fuzzkit.h"
#include "lang/groupspec.h"

namespace {
bool members(const char* name, std::vector<int>& out) {
    if (!name) {
        out = {3, 1, 2};
        return true;
    }
    if (std::string(name) == "big") {
        out.assign(1501, 7);
        return true;
    }
    if (std::string(name) == "g") {
        out = {10, 20, 30, 20};
        return true;
    }
    return false;
}

void setup() {
    static const bool done = [] {
        quiethost();
        groupmembers = members;
        return true;
    }();
    (void)done;
}

// The input as the lines of a line list, so that a comma at a line end may
// carry the specification on.
LineList lines(const uint8_t* data, size_t size) {
    LineList out;
    std::string cur;
    for (size_t i = 0; i < size; ++i) {
        cur.push_back(static_cast<char>(data[i]));
        if (data[i] == '\n') {
            out.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

void start(LineList& list) {
    resetinput();
    resetoutput();
    addprintflag = 0;
    boxinput = 'n';
    listmode = 'y';
    linelist = &list;
    linepos = 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setup();
    LineList list = lines(data, size);
    CmdSource src;
    {
        start(list);
        std::vector<int16_t> m;
        std::string text;
        int n = readgroup(&src, &text, m);
        if (n >= 0 && static_cast<size_t>(n) != m.size()) __builtin_trap();
    }
    {
        start(list);
        std::vector<int> m;
        std::string display;
        int n = readgrouptext(&src, nullptr, m, display);
        if (n >= 0 && static_cast<size_t>(n) != m.size()) __builtin_trap();
    }
    resetinput();
    resetoutput();
    return 0;
}
