// Script blocks and control flow: if / else if / else, try / catch, return,
// continue and break. A block that runs is collected into a line list and run
// by a nested command loop; a block that does not run is skipped token by token.
#include "command/blocks.h"

#include <cmath>
#include <cstring>
#include <string>

#include "command/cmdloop.h"
#include "command/ifcond.h"
#include "command/macro.h"
#include "command/output.h"
#include "command/runstate.h"
#include "command/scriptcmds.h"

namespace {

// Runs or steps over the text between braces. A branch that applies goes through runblock:
// collectblock reads the body off the current input into a LineList, and cmdloop runs that list
// while the outer input waits. A branch that does not apply goes through skipblock. The two expect
// the input at different places: runblock with the opening brace already read, skipblock with it
// still to come, which is why callers use ungettoken first. They share the global reader state,
// such as macromode, addargs and pushch, so what one leaves there matters to the next read.
FILE* fpof(CmdSource* src) { return src ? src->fp : nullptr; }

const char* const ifformat =
    "\n\nFormat for if-else commands:\n   if(1 < 2 || 2 >= 1){\n      ...\n      }\n   else if( a < b && c != d "
    "){\n      ...\n      }\n   else{\n      ...\n      }\n";
const char* const tryformat =
    "\n\nFormat for try-catch commands:\n   try{\n      ...\n      }\n   catch{\n      ...\n      }\n";

CmdStatus iferror(const char* msg) {
    rprintf("%s", msg);
    rprintf("%s", ifformat);
    return CMD_ERR;
}

CmdStatus tryerror(const char* msg) {
    rprintf("%s", msg);
    rprintf("%s", tryformat);
    return CMD_ERR;
}

bool blockstop(CmdStatus s) { return isstopcode(s) || s == CMD_QUIT; }

// Whether the rest of the line at the read position holds a double quote.
bool quotefollows() {
    for (const char* p = linep; *p && *p != '\n'; ++p)
        if (*p == '"') return true;
    return false;
}

// Reads the next token that is not a line end.
int nexttoken(char* tok, FILE* in) {
    int k;
    do {
        k = gettoken(tok, in, 0, 78);
    } while (k == TK_EOL);
    return k;
}

bool isword(int k, const char* tok, const char* word) { return k == TK_WORD && std::strcmp(tok, word) == 0; }

}  // namespace

// Starts just after the opening brace, so depth 0 means inside the block and the first unmatched
// closing brace ends it: for a{b}c} the depth goes 0, 1, 0 and the stored text is a{b}c. Nested
// blocks are stored whole and collected again when their own command runs. After CMD_ERR, lines
// may hold part of the block.
int collectblock(LineList& lines, CmdSource* src) {
    FILE* in = fpof(src);
    const int savedprint = addprintflag;
    const int savedmacro = macromode;
    addprintflag = 0;
    macromode = 0;
    int depth = 0;
    bool comment = false;
    bool string = false;
    bool closed = false;
    std::string cur;
    for (;;) {
        int c = chop(in);
        if (c == -1 || c == 27 || c == 15 || c == 18) break;
        if (c == '\r' || c == '\n') {
            comment = false;
            string = false;
        } else if (string) {
            if (c == '"') string = false;
        } else if (!comment) {
            if (c == '#') {
                comment = true;
            } else if (c == '"') {
                // A quote with no partner on its line is ordinary text. Without this look ahead,
                // the brace in size 5" } would count as string text and the block would not end
                // there.
                string = quotefollows();
            } else if (c == '{') {
                ++depth;
            } else if (c == '}') {
                if (depth == 0) {
                    closed = true;
                    break;
                }
                --depth;
            }
        }
        cur.push_back(static_cast<char>(c));
        if (c == '\n') {
            lines.push_back(std::move(cur));
            cur.clear();
        }
    }
    // Text may share a line with the closing brace: { f a = 1 } on one line leaves " f a = 1 " as
    // the last entry, without a newline or the brace.
    if (closed && !cur.empty()) lines.push_back(std::move(cur));
    addprintflag = savedprint;
    if (!closed) rprintflong("Right brace sign is missing\r\n");
    macromode = savedmacro;
    return closed ? 0 : CMD_ERR;
}

CmdStatus runblock(CmdSource* src) {
    LineList lines;
    {
        ArgsGuard args;
        addargs = nullptr;  // %-items stay unexpanded until the block runs
        if (collectblock(lines, src) != 0) {
            pushch = 0;
            return CMD_ERR;
        }
    }
    // Taken before the run, because commands in the block may change addprintflag.
    const bool echo = addprintflag != 0;
    CmdStatus s;
    {
        // The rest of the line after the closing brace is what the reader
        // goes on with afterwards.
        RunnerGuard guard(false);
        guard.saveinput();
        boxinput = 'n';
        lastch = '\n';
        pushch = 0;
        tokenback = 0;
        // lines is declared outside the guard's scope, so it outlives the nested loop that reads
        // through this pointer.
        linelist = &lines;
        linepos = 0;
        listmode = 'y';
        CmdSource none;
        s = cmdloop(&none);
    }
    if (echo) rprintf("   }\n");
    return s;
}

// The opening brace must be the next token: it lifts depth to 1, and the block ends when depth is
// back at 0, so { a { b } } counts 1, 2, 1, 0.
int skipblock(CmdSource* src) {
    FILE* in = fpof(src);
    ArgsGuard args;
    addargs = nullptr;
    const int savedprint = addprintflag;
    addprintflag = 0;
    macromode = 0;
    int depth = 0;
    bool balanced = false;
    char tok[104];
    for (bool first = true;; first = false) {
        int k = gettoken(tok, in, 0, first ? 100 : 78);
        if (k == TK_EOF || k == TK_ABORT) break;
        if (k == '{') ++depth;
        if (k == '}' && --depth <= 0) {
            balanced = true;
            break;
        }
    }
    // Restored before the brace is printed below, so that echo follows the caller's setting.
    addprintflag = savedprint;
    if (balanced) {
        if (addprintflag) rprintf("      }\n");
        int k = gettoken(tok, in, 0, 78);
        if (k != TK_EOF && k != TK_ABORT) ungettoken();
    }
    // Left at 1 whatever it was on entry, so a caller that needs another mode must set it again
    // after the call, as ifchain does.
    macromode = 1;
    if (!balanced) {
        rprintf("\nError:  the \"if\" command requires a closing bracket \"}\".");
        rprintf("%s", ifformat);
        return CMD_ERR;
    }
    return 0;
}

namespace {

// Handles one condition and its block, and calls itself for an else if, so the chain is walked
// until one branch runs or none is left. A block's status is passed on only when blockstop accepts
// it; otherwise the result is CMD_OK.
CmdStatus ifchain(CmdSource* src) {
    FILE* in = fpof(src);
    nargs = countargs();
    char tok[80];
    if (gettoken(tok, in, 0, 78) != '(') return iferror("\nError:  the \"if\" command must be followed by a \"(\".\n");
    const int savedmacro = macromode;
    macromode = 2;
    double v = ifcompare(src);
    macromode = savedmacro;
    if (v == IFERR) return iferror("\nError:  in the arguments for the \"if\" command.\n");
    // Truncated to an integer: only a value of magnitude 1 or more is true.
    const bool truth = !(std::fabs(v) < 1.0);
    if (gettoken(tok, in, 0, 78) != '{') return iferror("\nError:  the \"if\" command must be followed by a \"{\".\n");

    if (truth) {
        CmdStatus s = runblock(src);
        // A stop leaves at once, with the else branches still unread.
        if (blockstop(s)) return s;
        // Skip every else branch that follows; their conditions are not read.
        for (;;) {
            macromode = 2;
            int k = nexttoken(tok, in);
            if (!isword(k, tok, "else")) {
                if (k != TK_EOF && k != TK_ABORT) ungettoken();
                break;
            }
            do {
                k = gettoken(tok, in, 0, 78);
            } while (k != '{' && k != TK_EOF && k != TK_ABORT);
            if (k != '{') {
                macromode = savedmacro;
                rprintf("\nError:  the \"else\" command must be followed by a \"{\" or an \"if\" command.\n");
                return CMD_ERR;
            }
            ungettoken();
            if (skipblock(src) != 0) {
                macromode = savedmacro;
                return CMD_ERR;
            }
        }
        macromode = savedmacro;
        return CMD_OK;
    }

    macromode = 2;
    ungettoken();  // the '{' for skipblock
    if (skipblock(src) != 0) {
        macromode = savedmacro;
        return CMD_ERR;
    }
    macromode = 2;
    int k = nexttoken(tok, in);
    if (!isword(k, tok, "else")) {
        if (k != TK_EOF && k != TK_ABORT) ungettoken();
        macromode = savedmacro;
        return CMD_OK;
    }
    // Line ends are not skipped here, unlike before else: the brace or the if has to stand on the
    // same line as else.
    k = gettoken(tok, in, 0, 78);
    macromode = savedmacro;
    if (isword(k, tok, "if")) {
        CmdStatus s = ifchain(src);
        if (s == CMD_ERR) rprintf("%s", ifformat);
        return s;
    }
    if (k != '{') {
        rprintf("\nError:  the \"else\" command must be followed by a \"{\" or an \"if\" command.\n");
        return CMD_ERR;
    }
    CmdStatus s = runblock(src);
    return blockstop(s) ? s : CMD_OK;
}

}  // namespace

CmdStatus ifcmd(CmdSource* src, const CmdEntry&) { return ifchain(src); }

CmdStatus trycmd(CmdSource* src, const CmdEntry&) {
    FILE* in = fpof(src);
    char tok[80];
    if (gettoken(tok, in, 0, 78) != '{') return tryerror("\nError:  the \"try\" command must be followed by a \"{\".\n");
    CmdStatus s = runblock(src);
    int k;
    // The catch word is looked for whatever status the try block gave, past line ends and other
    // tokens that are not words.
    do {
        k = gettoken(tok, in, 0, 78);
    } while (k != TK_WORD && k != TK_EOF && k != TK_ABORT);
    if (!isword(k, tok, "catch")) return tryerror("Error:  try{} must be followed by a catch{} block.\n");
    if (gettoken(tok, in, 0, 78) != '{')
        return tryerror("\nError:  the \"catch\" command must be followed by a \"{\".\n");
    // Only CMD_ERR runs the catch block, whose status then replaces that of the try block; with
    // another status the block is skipped and that status is returned.
    if (s == CMD_ERR) return runblock(src);
    ungettoken();
    if (skipblock(src) != 0) return CMD_ERR;
    return s;
}

CmdStatus returncmd(CmdSource* src, const CmdEntry&) {
    char tok[80];
    int k = gettoken(tok, fpof(src), 0, 78);
    CmdStatus s = CMD_OK;
    if (k == TK_WORD || k == TK_STRING) {
        if (std::strcmp(tok, "esc") == 0 || std::strcmp(tok, "ESC") == 0) s = CMD_ESC;
        if (std::strcmp(tok, "err") == 0 || std::strcmp(tok, "ERR") == 0) s = CMD_ERR;
    }
    // Carries the request to return apart from the status, which may be plain CMD_OK: a bare
    // return gives CMD_OK, while return err gives CMD_ERR.
    loopaction = LoopAction::Return;
    return s;
}

CmdStatus continuecmd(CmdSource*, const CmdEntry&) { return CMD_CONTINUE; }

CmdStatus breakcmd(CmdSource* src, const CmdEntry&) {
    closesource(src);
    return CMD_BREAK;
}
