// Checks and escapes for names and texts copied into generated sources.
#include "codegen/cppnames.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace vq {

namespace {
// Includes the alternative operator spellings such as "and" and "xor", which C++ also reserves.
// The search is linear, so the order is free.
constexpr std::string_view kKeywords[] = {
    "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
    "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
    "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
    "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
    "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
    "requires", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct",
    "switch", "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename",
    "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq"};
}  // namespace

// A bank name such as "gdp$" becomes "gdp_". Callers test the result, not the bank name, with
// isCppIdentifier.
std::string codeName(const std::string& bankName) {
    std::string s = bankName;
    std::replace(s.begin(), s.end(), '$', '_');
    return s;
}

bool isCppIdentifier(const std::string& s) {
    if (s.empty()) return false;
    // The cast is needed here and below: the cctype functions are undefined for negative char
    // values other than EOF.
    if (!(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return std::find(std::begin(kKeywords), std::end(kKeywords), s) == std::end(kKeywords);
}

// Characters other than the backslash and the double quote pass unchanged, so a\b"c becomes
// a\\b\"c.
std::string cppString(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '\\' || c == '"') o += '\\';
        o += c;
    }
    return o;
}

std::string cppFormatString(const std::string& s) {
    std::string o;
    // Escaping first is harmless to the doubling, as it adds only backslashes: 5%" becomes 5%%\".
    for (char c : cppString(s)) {
        if (c == '%') o += '%';
        o += c;
    }
    return o;
}

std::string cppComment(const std::string& s) {
    std::string o;
    for (size_t i = 0; i < s.size(); ++i) {
        o += s[i];
        if (s[i] == '*' && i + 1 < s.size() && s[i + 1] == '/') o += ' ';
    }
    return o;
}

// For example, "model.v2.h" gives "MODEL_V2_H".
std::string guardName(const std::string& fileName) {
    std::string g = fileName;
    size_t dot = g.find('.');
    if (dot != std::string::npos) g[dot] = '_';
    for (char& c : g) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) c = '_';
    }
    // A macro name cannot begin with a digit, so "2model.h" gives "_2MODEL_H". The cut to 100
    // characters comes after this and counts the added "_".
    if (!g.empty() && std::isdigit(static_cast<unsigned char>(g[0]))) g.insert(g.begin(), '_');
    if (g.size() > 100) g.resize(100);
    return g;
}

}  // namespace vq
