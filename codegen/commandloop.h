// The command loop: statements read from a command source, matched against the
// command table and dispatched, until the source ends, an error or Escape
// comes back, or end/quit finishes the run.
#pragma once

#include <cstddef>

#include "codegen/reader.h"

namespace vq {

enum class Match { Exact, Prefix, First };

struct CommandRow {
    const char* word;
    Match match;
    int n;                   // least number of letters for Prefix and First
    int (*handler)(Source);
    bool statusCounts;       // false: the result is not looked at (taken as 0)
};

// The command table, in the order the words are tried.
extern const CommandRow kCommands[];
extern const size_t kCommandCount;

// The row whose word the command word selects, null when none does.
const CommandRow* findCommand(const char* word);

int commandLoop(Source src);

// Handlers of the loop's own commands.
int checkCmd(Source src);
int pauseCmd(Source src);
int commandsCmd(Source src);
int endCmd(Source src);
int skipCmd(Source src);
int clearCmd(Source src);

}  // namespace vq
