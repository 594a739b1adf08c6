// Fuzz target of vevozed's workbook output: the input is a stub run after
// "\xls" has opened a workbook on the in-memory spreadsheet of the tests, so
// the worksheet names of \wstitle, the pane words of \wsfreeze, the chart
// lines of \xlgraph and the workbook's pages, rule rows and held-back rows
// are all reachable. Rows find no banks and print zeros.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/stubfuzz.h"
#include "vevozed/globals.h"
#include "vevozed/tableline.h"

namespace {

// Files named by \add, \fadd, \f, \break and \rtf belong to other targets:
// a backslash, blanks or quotes, then a word beginning a, f, b or r is left out.
bool namesFiles(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') continue;
        size_t j = i + 1;
        while (j < text.size() && (text[j] == ' ' || text[j] == '\t' || text[j] == '"')) ++j;
        if (j < text.size() && std::strchr("afbrAFBR", text[j]) && text[j]) return true;
    }
    return false;
}

void start() {
    static bool done = [] {
        quiethost();
        confinestubfiles("vevozed-xls");
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8192) return 0;
    start();
    static std::string console;
    stubrunstart(console);
    {
        vz::TableLine t;
        t.titleWidth = 32;
        t.altCount = 1 + data[0] % 3;
        t.mode = "adp"[(data[0] / 3) % 3];
        t.showAltTitles = 1;
        for (int i = 0; i < t.altCount; ++i) t.altValues[i].assign(vz::kAltValues, 0.0f);
        std::string text = "\\xls f.xls\n" + std::string(reinterpret_cast<const char*>(data + 1), size - 1);
        size_t commands = 0;
        for (char c : text) commands += c == '\\';
        // The 501st titled table ends the program by design.
        if (commands < 500 && !namesFiles(text)) processstubtext(text, t);
    }
    conCapture(nullptr);
    return 0;
}
