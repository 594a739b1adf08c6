// %-expansion of arbitrary lines with arbitrary arguments: the reader's
// expansion in place, the expressions, the %if conditions and the argument
// signatures. No crash, no hang, no write past the line buffer.
//
// Input: a first line of arguments separated by tabs, a second line whose
// first byte picks the macromode and whose rest is a signature, then the
// text to read.
#include <cstdint>
#include <string>
#include <vector>

#include "lang/macro.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "fuzz/fuzzkit.h"

namespace {
std::string takeline(const uint8_t*& p, const uint8_t* end) {
    std::string s;
    while (p < end && *p != '\n') s.push_back(static_cast<char>(*p++));
    if (p < end) ++p;
    return s;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quiethost();
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    std::string argline = takeline(p, end);
    std::string control = takeline(p, end);
    std::string body(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p));

    AddArgs args;
    size_t from = 0;
    while (from <= argline.size() && args.args.size() < 99) {
        size_t tab = argline.find('\t', from);
        if (tab == std::string::npos) tab = argline.size();
        args.push(argline.substr(from, tab - from));
        from = tab + 1;
    }
    const int mode = control.empty() ? 1 : static_cast<unsigned char>(control[0]) % 3;
    const std::string sig = control.size() > 1 ? control.substr(1, 16) : "(So,no,n)";

    // The reader over the text as one typed line.
    resetinput();
    resetoutput();
    addargs = &args;
    macromode = mode;
    addprintflag = 1;
    setboxline(body.substr(0, 2000));
    for (int n = 0; n < 100000; ++n) {
        int c = chop(nullptr);
        if (c == '\n' || c == -1 || c == 18 || c == 27) break;
        if (linep < linebuf || linep > linebuf + LINEBUF_SIZE - 1) __builtin_trap();
    }

    // The pieces of the macro language on their own.
    std::string text = body.substr(0, 2000);
    size_t pos = 0;
    std::string value;
    pctclear();
    pctexpr(value, text, pos);
    text = body.substr(0, 2000);
    pos = 0;
    int kind = 0;
    int truth = 0;
    pctclear();
    pctif(text, pos, kind, truth);
    text = body.substr(0, 2000);
    pos = 0;
    std::vector<std::string> list;
    pctclear();
    pctsig(text, pos, kind, sig.c_str(), list);
    text = body.substr(0, 2000);
    pos = text.find('%');
    if (pos != std::string::npos) expandpct(value, text, pos);

    pctclear();
    addargs = nullptr;
    resetinput();
    resetoutput();
    return 0;
}
