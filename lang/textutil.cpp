// Name and text utilities: number suffixes, trimming, wildcards, echo into the
// save files, number/text conversions.
#include "lang/textutil.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <iomanip>

#include "lang/options.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "lang/savefiles.h"

// Builds and splits names that end in a number, trims and matches text, converts numbers, and
// copies pieces of the current input line to the save files. Most routines work only on their
// arguments; echoline reads the shared linebuf that the reader in tokens.cpp fills, and numtotext
// follows the decimals option. The char* versions check no sizes, so the caller's buffer must hold
// the result and its terminator. strcpyend returns the byte after the terminator, so repeated
// calls pack strings end to end.
char* strcpyend(char* dest, const char* src) {
    size_t n = std::strlen(src);
    std::memcpy(dest, src, n + 1);
    return dest + n + 1;
}

int numname(char* dest, const char* stem, int n) {
    if (n > 0)
        std::sprintf(dest, "%s%d", stem, n);
    else
        std::strcpy(dest, stem);
    return 0;
}

// Zero or a negative n gives the bare stem. The way back differs: splitnum reports 1 for a bare
// stem, and numname with 1 writes "x1".
std::string numname(const std::string& stem, int n) {
    return n > 0 ? stem + std::to_string(n) : stem;
}

namespace {
// Value of a run of digits, held within int.
int digitsvalue(const char* p, const char* end) {
    long long v = 0;
    for (; p < end; ++p) {
        v = v * 10 + (*p - '0');
        // Clamping at each digit keeps the next multiplication within long long, however long the
        // run.
        if (v > INT_MAX) v = INT_MAX;
    }
    return static_cast<int>(v);
}
}  // namespace

// "gdp4" gives stem "gdp" and 4; "gdp" gives 1, while "gdp0" gives 0.
int splitnum(const char* name, char* stem) {
    size_t n = std::strlen(name);
    size_t i = n;
    while (i > 0 && isdigit_k(static_cast<unsigned char>(name[i - 1]))) --i;
    std::memcpy(stem, name, i);
    stem[i] = 0;
    if (i == n) return 1;
    return digitsvalue(name + i, name + n);
}

// "x2.3" gives stem "x", row 2 and returns 3; "x.3" sets row to -1. With "x3" or no final digits,
// row is left untouched, so the caller must preset it.
int splitelem(const char* name, char* stem, int* row) {
    size_t n = std::strlen(name);
    size_t i = n;
    while (i > 0 && isdigit_k(static_cast<unsigned char>(name[i - 1]))) --i;
    if (i == n) {
        std::strcpy(stem, name);
        return 0;
    }
    int last = digitsvalue(name + i, name + n);
    if (i > 0 && name[i - 1] == '.') {
        size_t dot = i - 1;
        size_t j = dot;
        while (j > 0 && isdigit_k(static_cast<unsigned char>(name[j - 1]))) --j;
        std::memcpy(stem, name, j);
        stem[j] = 0;
        if (row) *row = (j == dot) ? -1 : digitsvalue(name + j, name + dot);
        return last;
    }
    std::memcpy(stem, name, i);
    stem[i] = 0;
    return last;
}

void rtrim(char* text) {
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
    text[n] = 0;
}

void rtrim(std::string& text) {
    size_t n = text.size();
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t')) --n;
    text.resize(n);
}

// Returns 1 for a match, 0 for none and -1 for a pattern it cannot use. '^' takes exactly one
// character.
int wildmatch(const char* name, const char* pattern) {
    if (*name == 0) return 0;
    if (*pattern == 0) return 1;
    const char* p = pattern;
    const char* s = name;
    while (*p) {
        if (*p == '*') {
            char next = p[1];
            if (next == 0) return 1;
            if (next == '*' || next == '^') return -1;
            // '*' jumps to the first occurrence of the character after it and consumes both: "g*2"
            // on "gdp2" lands past the 2 and matches.
            const char* f = std::strchr(s, next);
            if (!f) return 0;
            s = f + 1;
            p += 2;
        } else if (*p == '^') {
            if (*s == 0) return 0;
            ++s;
            ++p;
        } else {
            if (*s != *p) return 0;
            ++s;
            ++p;
        }
    }
    return *s == 0 ? 1 : 0;
}

int echoline(int pos, char mode, char stop) {
    if (pos < 0 || pos >= LINEBUF_SIZE) return 0;
    const char* start = linebuf + pos;
    size_t len = std::strlen(start);
    if (stop) {
        const char* s = std::strchr(start, stop);
        if (s) len = static_cast<size_t>(s - start);
    }
    size_t n = 0;
    while (n < len && start[n] != '\n' && start[n] != '\r') ++n;
    // A line feed is added only when a line break ended the piece, so pieces cut at stop join up
    // on one line.
    bool atend = (n == len);
    auto put = [&](FILE* fp) {
        std::fwrite(start, 1, n, fp);
        if (!atend) std::fputc('\n', fp);
    };
    if (saveflag == 'y' && savefp && mode == 'b') put(savefp);
    if (annsaveflag == 'y' && annsavefp) put(annsavefp);
    return 0;
}

int texttoint(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    if (end == p) return 0;
    // strtol saturates at the limits of long, which can be wider than int.
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    return static_cast<int>(v);
}

double texttodouble(const char* text) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    double v = std::strtod(p, &end);
    if (end == p) return 0;
    return v;
}

std::string numtotext(double v) {
    std::ostringstream os;
    if (decsgiven) {
        os << std::fixed << std::setprecision(prdecs) << v;
    } else {
        // Six significant digits here, not decimals: 1234567.0 becomes "1.23457e+06".
        os << std::setprecision(6) << v;
    }
    return os.str();
}

std::string numtotext(int v) {
    // Without the option an int keeps all its digits; with prdecs 2, 5 becomes "5.00".
    if (decsgiven) return numtotext(static_cast<double>(v));
    return std::to_string(v);
}
