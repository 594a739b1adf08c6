// The command cache of typed lines and the commandcache command.
#include "lang/cmdcache.h"

#include <cstring>

#include "lang/addfile.h"
#include "lang/output.h"
#include "lang/runstate.h"
#include "lang/tokens.h"

CommandCache commandcache;

namespace {

// The cache holds the replay line itself: run again from inside a replay it
// would replay the cache without end.
bool replaying = false;
}  // namespace

void CommandCache::print() const {
    rprintf("# Command History:\n");
    for (const std::string& l : lines_) rprintflong("%s\n", l.c_str());
}

CmdStatus CommandCache::replay() const {
    // A copy: the lines run may change the cache (commandcache clear).
    LineList lines(lines_.begin(), lines_.end());
    ListGuard lists;
    linelist = &lines;
    linepos = 0;
    CmdSource none;
    return runadd(nullptr, &none, 0);
}

CmdStatus cachecmd(CmdSource* src, const CmdEntry&) {
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, fpof(src), 0, 78);
    if (k == TK_WORD && std::strcmp(tok, "clear") == 0) {
        commandcache.clear();
        return CMD_OK;
    }
    if (k == TK_WORD && std::strcmp(tok, "print") == 0) {
        commandcache.print();
        return CMD_OK;
    }
    if (k == TK_WORD && std::strcmp(tok, "replay") == 0) {
        if (replaying) {
            rprintf("commandcache replay is passed over while the cache is being replayed.\n");
            return CMD_OK;
        }
        replaying = true;
        commandcache.replay();
        replaying = false;
        return CMD_OK;
    }
    rprintf("Error:  invalid option in commandcache.\n");
    if (k != TK_EOL && k != TK_EOF) skipline(fpof(src));
    return CMD_ERR;
}
