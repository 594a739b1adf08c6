// Fuzz target of vevozed's line tokenizer: the input is a stub or add file
// read through tokens, statements, quoted texts and configuration lines, with
// two add-file arguments in place (%3 and beyond would end the program by
// design, so the input never names them: those bytes are changed).
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz/fuzzkit.h"
#include "vevozed/chopper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quiethost();
    if (size < 1) return 0;
    const int mode = data[0] % 4;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == '%' && text[i + 1] >= '3' && text[i + 1] <= '9') text[i + 1] = '1';
    FILE* fp = fmemopen(text.data(), text.size(), "r");
    if (!fp) return 0;
    static char a1[] = "alpha", a2[] = "12";
    static char* args[] = {a1, a2, nullptr};
    vz::Chopper c(fp);
    c.setArgs(args);
    char buf[vz::kChopperTokenMax + 1];
    char quoted[vz::kChopperQuotedMax + 1];
    char line[vz::kConfigLineMax + 1];
    for (int step = 0; step < 10000; ++step) {
        int k = 0;
        switch ((mode + step) % 4) {
        case 0:
            k = c.getWord(buf, sizeof buf);
                break;
        case 1: k = c.skipStatement(); break;
        case 2: k = c.readQuoted(quoted) == 0 ? 'a' : 'e'; break;
        default: k = c.readConfigLine(line, 0) == 0 ? 'a' : 'e'; break;
        }
        if (k == 'e' || k == -1) break;
        (void)c.position();
    }
    std::fclose(fp);
    return 0;
}
