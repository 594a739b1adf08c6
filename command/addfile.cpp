// The add command and the add-file runner.
#include "command/addfile.h"

#include <cstring>
#include <string>
#include <vector>

#include "command/cmdloop.h"
#include "command/handlers.h"
#include "command/output.h"
#include "command/tokens.h"

// Runs command scripts with their own arguments. addcmd reads the script name, checks that it
// opens and sets an active line list aside; runadd then reads the arguments off the same line,
// chooses the input (file, standard input or line list) and hands it to cmdloop. The arguments
// reach the script through this global, which is null when there are none and holds the caller's
// again once runadd returns.
AddArgs* addargs = nullptr;

namespace {
constexpr int MAXARGS = 99;

// Restores addargs, boxinput and addprintflag on every way out of a run.
struct RunGuard {
    AddArgs* args = addargs;
    char box = boxinput;
    int print = addprintflag;
    ~RunGuard() {
        addargs = args;
        boxinput = box;
        addprintflag = print;
    }
};

void usage() {
    rprintflong("Format for add command: \r\n");
    rprintflong(" add <addfile> [RegularArguments] [(Group)]\r\n");
    rprintflong(" eg: add afile.add \"sector\" (1-30(10))\r\n");
}
}  // namespace

CmdStatus runadd(const char* path, CmdSource* src, int quiet) {
    RunGuard guard;
    boxinput = 'n';
    FILE* in = src ? src->fp : nullptr;
    bool keyboard = path && std::strcmp(path, "keyboard") == 0;

    AddArgs list;
    char tok[252];
    int k;
    for (;;) {
        k = gettoken(tok, in, 0, 250);
        if (k == TK_EOL || k == TK_EOF || k == TK_ABORT) break;
        if (k == '(' || k == '{') break;
        // Tested before storing, so 99 arguments are kept and the 100th brings the warning; the
        // rest of the line is dropped and the script still runs.
        if (static_cast<int>(list.args.size()) == MAXARGS) {
            rprintf("\nWarning:  too many arguments.  Only first %d arguments read.\n", MAXARGS);
            skipline(in);
            k = TK_EOL;
            break;
        }
        list.args.emplace_back(tok);
        list.present.push_back(true);
    }
    if (k == TK_EOF || k == TK_ABORT) {
        rprintf("\nWarning:  trouble in argument list.\n");
        skipline(in);
        return k == TK_EOF ? CMD_END : CMD_ERR;
    }
    if (k == '(' || k == '{') {
        rprintf("Group definition invalid.\n");
        skipline(in);
        return CMD_ERR;
    }

    if (quiet) addprintflag = 0;
    if (linelist) {
        *linep = 0;
        pushch = 0;
        listmode = 'y';
    }
    // Points at a local list, so it is good only until runadd returns; the guard then puts the
    // caller's pointer back.
    addargs = list.args.empty() ? nullptr : &list;

    CmdSource run;
    if (path && !keyboard) {
        run.fp = std::fopen(path, "r");
        if (!run.fp) {
            rprintf("Cannot open %s.\n", path);
            return CMD_ERR;
        }
    } else if (keyboard) {
        run.fp = stdin;
    }
    lastch = '\n';
    CmdStatus s = cmdloop(&run);
    // Standard input belongs to the whole process and stays open for later reads.
    if (run.fp && run.fp != stdin) std::fclose(run.fp);
    return s;
}

CmdStatus addcmd(CmdSource* src, const CmdEntry&) {
    char name[80];
    FILE* in = src ? src->fp : nullptr;
    int k = gettoken(name, in, 0, 78);
    if (k != TK_WORD && k != TK_STRING) {
        rprintf("No name in add command.\n ");
        usage();
        return CMD_ERR;
    }
    if (std::strcmp(name, "keyboard") != 0) {
        FILE* f = std::fopen(name, "r");
        if (!f) {
            rprintf("Cannot open %s.\n", name);
            usage();
            return CMD_ERR;
        }
        std::fclose(f);
    }
    // RunGuard does not cover these three, so they are saved here. With linelist still set, runadd
    // would blank the rest of the line and switch to list mode; restoring linepos lets the outer
    // list go on where it stopped.
    char savedlist = listmode;
    LineList* savedll = linelist;
    size_t savedpos = linepos;
    if (linelist) {
        listmode = 'n';
        linelist = nullptr;
        linepos = 0;
    }
    CmdStatus s = runadd(name, src, 0);
    listmode = savedlist;
    linelist = savedll;
    linepos = savedpos;
    if (s == CMD_ERR) usage();
    return s;
}
