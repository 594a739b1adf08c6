// Rich-text prolog and text escaping.
#include "vevozed/rtf.h"

#include <cstdint>

namespace vz {

int rtfHeader(FILE* file) {
    // A null file is accepted: nothing is written and the result is the same 0.
    if (!file) return 0;
    std::fputs("{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033\\deflangfe1033{\\fonttbl{\\f0\\fmodern\\fprq1\\fcharset0 "
               "LinePrinter;}}\n",
               file);
    std::fputs("\\viewkind4\\uc1\\pard\\nowidctlpar\\f0\\fs17", file);
    return 0;
}

namespace {

void unicodeEscape(std::string& out, uint32_t cp) {
    auto one = [&](uint32_t unit) {
        out += "\\u" + std::to_string(static_cast<int16_t>(static_cast<uint16_t>(unit))) + "?";
    };
    if (cp > 0xFFFF) {
        // Splits into a surrogate pair: U+1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
        cp -= 0x10000;
        one(0xD800 + (cp >> 10));
        one(0xDC00 + (cp & 0x3FF));
    } else {
        one(cp);
    }
}

// Length of the valid UTF-8 sequence at s[i] and its code point; 0 when none.
size_t utf8At(const std::string& s, size_t i, uint32_t& cp) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    size_t n;
    // 0xC0 and 0xC1 could begin only overlong forms, so two-byte sequences need no later check.
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
        cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        cp = c & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is not valid.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3Fu);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

}  // namespace

std::string rtfText(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\f') {
            out += "\\page ";
        } else if (c == '\n' || c == '\r') {
            out += static_cast<char>(c);  // a reader of rich text skips them
        } else if (c == '\t') {
            out += "\\tab ";
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            uint32_t cp = 0;
            // A byte that begins no valid sequence is escaped alone, as \'e9 for 0xE9, and
            // decoding tries again at the next byte.
            const size_t n = c >= 0x80 ? utf8At(text, i, cp) : 0;
            if (n) {
                unicodeEscape(out, cp);
                i += n;
                continue;
            }
            out += "\\'";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
        ++i;
    }
    return out;
}

}  // namespace vz
