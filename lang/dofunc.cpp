// do blocks and user functions. Both collect a block and hand it to the add
// runner in list mode, so arguments, groups, continue and break work as in
// add files.
#include "lang/dofunc.h"

#include <cstring>

#include "lang/addfile.h"
#include "lang/blocks.h"
#include "lang/output.h"
#include "lang/runstate.h"
#include "lang/scriptcmds.h"

std::map<std::string, LineList> userfuncs;

namespace {


void dousage() {
    rprintflong("Format for do command: \r\n");
    rprintflong(" do <{commands with variables}> [RegularArguments] [(Group)]\r\n");
    rprintflong(" eg: do {gr out%%1} (1-30(10))\r\n");
}

void functionusage() {
    rprintflong("Format for function command: \r\n");
    rprintflong(" function <FunctionName> {\r\n");
    rprintflong("    Kuvo script\r\n");
    rprintflong("    }\r\n");
}

void printfunction(const std::string& name, const LineList& body) {
    rprintf("function %s{", name.c_str());
    for (const auto& line : body) rprintflong("%s", line.c_str());
    rprintf("}\n");
}

}  // namespace

CmdStatus docmd(CmdSource* src, const CmdEntry&) {
    FILE* in = fpof(src);
    LineList lines;
    {
        ArgsGuard args;
        addargs = nullptr;  // the block's %-items wait for its own arguments
        char tok[80];
        if (gettoken(tok, in, 0, 78) != '{') {
            dousage();
            return CMD_ERR;
        }
        // collectblock echoes the rest of the line from its first '%'.
        if (collectblock(lines, src) != 0) {
            dousage();
            return CMD_ERR;
        }
    }
    // The line list and its position are saved only now that the block has
    // been read: the caller goes on after the closing brace, not before the
    // block (read again, the block would run a second time as ordinary lines).
    ListGuard lists;
    linelist = &lines;
    linepos = 0;
    CmdSource none;
    CmdStatus s = runadd(nullptr, &none, 0);
    // The block is the loop (of one pass without a group): break leaves it
    // and continue ends its pass, and either way the script goes on after it.
    return s == CMD_BREAK || s == CMD_CONTINUE ? CMD_OK : s;
}

CmdStatus functioncmd(CmdSource* src, const CmdEntry&) {
    FILE* in = fpof(src);
    CmdStatus s = CMD_OK;
    {
        ArgsGuard args;
        addargs = nullptr;
        char name[120];
        int k = gettoken(name, in, 0, 115);
        if (k != TK_WORD) {
            rprintf("No function name in \"function\" command.\n ");
            s = CMD_ERR;
        } else {
            char tok[80];
            k = gettoken(tok, in, 0, 78);
            const bool hasarg = k == TK_WORD || k == TK_STRING;
            const std::string arg = hasarg ? tok : "";
            if (k == '{') {
                LineList body;
                if (collectblock(body, src) == 0)
                    userfuncs[name] = std::move(body);
                else
                    s = CMD_ERR;  // the function is not defined
            } else if (std::strcmp(name, "print") == 0) {
                if (!hasarg) {
                    for (const auto& [fname, body] : userfuncs) printfunction(fname, body);
                } else if (auto f = userfuncs.find(arg); f != userfuncs.end()) {
                    printfunction(f->first, f->second);
                } else {
                    rprintf("\nError:  user function \"%s\" not found.\n", arg.c_str());
                    if (in) skipcmd(in);
                    s = CMD_ERR;
                }
            } else if (std::strcmp(name, "list") == 0 && (k == TK_EOL || k == TK_EOF)) {
                if (userfuncs.empty()) {
                    rprintf("\n");
                } else {
                    rprintf("# functions: \n");
                    for (const auto& f : userfuncs) rprintf("%s\n", f.first.c_str());
                }
            } else if (std::strcmp(name, "clear") == 0) {
                if (!hasarg) {
                    userfuncs.clear();
                } else if (userfuncs.erase(arg) == 0) {
                    rprintf("\nError:  user function \"%s\" not found, so cannot clear it.\n", arg.c_str());
                    if (in) skipcmd(in);
                    s = CMD_ERR;
                }
            } else {
                rprintf("No \"{\" in \"function\" command.\n ");
                s = CMD_ERR;
            }
        }
    }
    if (s == CMD_ERR) functionusage();
    return s;
}
