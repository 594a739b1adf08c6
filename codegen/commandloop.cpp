// The command loop and the commands that belong to it: check, pause,
// commands, end and quit, clear, and the words that pass their statement over.
#include "codegen/commandloop.h"

#include <cstdlib>
#include <cstring>

#include "codegen/genfiles.h"
#include "codegen/state.h"
#include "platform/console.h"

namespace vq {

namespace {

// Tests one row against a typed word; the comparison is case-sensitive under all three rules.
bool matches(const CommandRow& row, const char* word) {
    size_t wl = std::strlen(word), kl = std::strlen(row.word);
    switch (row.match) {
    case Match::Exact:
        return std::strcmp(word, row.word) == 0;
    case Match::Prefix:
        // The word must be an abbreviation of the row's word. The upper bound on its length keeps
        // "quitx" from passing as "quit".
        return wl >= static_cast<size_t>(row.n) && wl <= kl && std::strncmp(word, row.word, wl) == 0;
    case Match::First:
        // Letters after the first n are ignored, so "checkdata" selects check, whose n is 2.
        return wl >= static_cast<size_t>(row.n) && std::strncmp(word, row.word, static_cast<size_t>(row.n)) == 0;
    }
    return false;
}

}  // namespace

const CommandRow* findCommand(const char* word) {
    for (size_t i = 0; i < kCommandCount; ++i)
        if (matches(kCommands[i], word)) return &kCommands[i];
    return nullptr;
}

int commandLoop(Source src) {
    std::string word;
    while (true) {
        if (src == conIn) conPrintf("\n:");
        int k;
        // Line ends, numbers and stray punctuation between statements are passed over until a name
        // or the end of the source. The fault test sits inside the loop so that a reader fault
        // stops it at once.
        do {
            k = getToken(word, src);
            if (takeInputFault()) {
                noteError();
                return kError;
            }
        } while (k != kName && k != kSourceEnd);
        if (k == kSourceEnd) return kEnd;
        const CommandRow* row = findCommand(word.c_str());
        int st = kDone;
        // An unknown word costs only its own statement: the operands are skipped so they are not
        // tried as commands, the error is counted, and the loop goes on.
        if (!row) {
            conPrintf("\n %s is not an Vanteq command.", word.c_str());
            noteError();
            skipStatement(src);
            waitKey();
        } else {
            st = row->handler(src);
            // A row whose status does not count can still end the run, because kQuit is let
            // through.
            if (!row->statusCounts && st != kQuit) st = kDone;
        }
        // A fault raised while the handler was reading overrides its status, even kDone or kQuit.
        if (takeInputFault()) {
            noteError();
            return kError;
        }
        // Both results end the loop, but Escape is the user's choice and is not counted as an
        // error.
        if (st == kError || st == kEscape) {
            if (st == kError) noteError();
            return st;
        }
        if (st == kQuit) return kQuit;
    }
}

// Takes a name and a tolerance, and appends them to checks only when both have been read. A
// missing operand returns kError, which also ends the command loop for this source.
int checkCmd(Source src) {
    std::string name, num;
    if (getToken(name, src) != kName) {
        conPrintf("\nNeed variable name in check command.\n");
        waitKey();
        return kError;
    }
    if (getToken(num, src) != kNumber) {
        conPrintf("\nNeed tolerance number in check command.\n");
        waitKey();
        return kError;
    }
    checks.push_back({name, static_cast<float>(strtod(num.c_str(), nullptr))});
    return kDone;
}

int pauseCmd(Source src) {
    conPrintf("\r\n Paused.  Hit any key to continue:\r\n:");
    int key = getKey();
    // 27 is the Escape key. It abandons a command file, but at the console there is no file to
    // leave, so the session goes on.
    if (key == 27 && src != conIn) return kEscape;
    return kDone;
}

int commandsCmd(Source) {
    static const char* const kList[] = {
        "add(ad)", "addprint(addp)", "addtype(addt)", "(ba)nk", "break",        "cbk",          "cc",
        "(ch)eckdata", "end",        "f",              "fdup",   "fex",         "hbk",          "iadd",
        "id",          "(isv)ector", "(listv)ector",   "matrix", "memory",      "mop",          "pause",
        "(q)uitr",     "(ti)tle",    "(up)date",       "vector"};
    int i = 0;
    for (const char* e : kList) {
        // 96 entries are 24 rows of four. The test precedes the print, so the prompt appears only
        // when another entry follows.
        if (i > 0 && i % 96 == 0) {
            conPrintf("\r");
            conPrintf("=== more ====");
            if (getKey() == 27) break;
            clearWindow();
        }
        conPrintf("%-19s", e);
        ++i;
        if (i % 4 == 0) conPrintf("\r\n");
    }
    conPrintf("\r\n");
    return kDone;
}

// The loop acts on the status finishRun returns; kQuit leaves the loop.
int endCmd(Source) { return finishRun(); }

int skipCmd(Source src) {
    skipStatement(src);
    return kDone;
}

// Only the rest of the current line is dropped, whereas skipCmd passes over a whole statement.
int clearCmd(Source src) {
    clearWindow();
    skipLine(src);
    return kDone;
}

}  // namespace vq
