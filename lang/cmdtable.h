// The shape of a command table: every command word of the language, in the
// order that decides abbreviations, with its matching rule, its handler and the
// constants that the handler receives. The table itself sits above every
// subsystem (command/cmdtable.cpp) and is handed to the loop at start-up.
#pragma once

#include <cstddef>
#include <span>

#include "lang/cmdstatus.h"

struct CmdEntry;

// Every handler takes the loop's source and its own table entry (for the
// constants and the full keyword) and returns a status.
using CmdHandler = CmdStatus (*)(CmdSource* src, const CmdEntry& entry);

enum class Match : unsigned char {
    Exact,   // the word equals the keyword
    Prefix,  // the keyword or one of its prefixes of at least n characters
    Fixed,   // the first n characters agree, whatever follows
};

struct CmdEntry {
    const char* word;
    Match rule;
    int n;
    CmdHandler handler;  // null: belongs to a part of the program not built yet
    int k1 = 0;          // constants of shared handlers (a variant letter, flags)
    int k2 = 0;
    int k3 = 0;
    const char* name = nullptr;  // the name passed on to a router, when not the keyword
    int chain = 1;               // 1..4: how the dispatcher passes statuses back
};

// The command loop knows no command words of its own: the program gives it
// its table at start-up, and every lookup below searches that table.
void setcommandtable(std::span<const CmdEntry> table);

// The table the loop was given, in order (empty before).
std::span<const CmdEntry> commandtable();

// True when the entry accepts the word.
bool matchentry(const CmdEntry& e, const char* word);

// The first entry that accepts the word, or null.
const CmdEntry* findcommand(const char* word);
