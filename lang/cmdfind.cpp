// The command table the loop was given, and the lookup of a word in it.
#include <cstring>

#include "lang/cmdtable.h"

namespace {
// Views the caller's table without owning it, so that storage must outlive every lookup.
std::span<const CmdEntry> installed;
}  // namespace

void setcommandtable(std::span<const CmdEntry> table) { installed = table; }

std::span<const CmdEntry> commandtable() { return installed; }

bool matchentry(const CmdEntry& e, const char* word) {
    switch (e.rule) {
    case Match::Exact:
        return std::strcmp(word, e.word) == 0;
    case Match::Prefix: {
        size_t len = std::strlen(word);
        // With n = 3 and the entry "catch", "cat" matches, "ca" fails at its terminating null and
        // "catx" at its fourth character.
        size_t n = len > static_cast<size_t>(e.n) ? len : static_cast<size_t>(e.n);
        return std::strncmp(word, e.word, n) == 0;
    }
    case Match::Fixed:
        // Whatever follows the first n characters is ignored.
        return std::strncmp(word, e.word, static_cast<size_t>(e.n)) == 0;
    }
    return false;
}

const CmdEntry* findcommand(const char* word) {
    // The first match wins, so table order decides between overlapping entries.
    for (const CmdEntry& e : installed)
        if (matchentry(e, word)) return &e;
    return nullptr;
}
