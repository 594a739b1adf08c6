// Add files and their runners: add/a with arguments and group loops, the
// nested add, fadd (one run per line of an argument file), the ':' block
// comment and addpause.
#include "lang/addfile.h"

#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "lang/cmdloop.h"
#include "platform/host.h"
#include "lang/inlinecmds.h"
#include "lang/output.h"
#include "lang/runstate.h"
#include "lang/tokens.h"
#include "platform/paths.h"
#include "lang/groupspec.h"

int addpause = 0;
bool addusageshown = false;

namespace {


void addusage() {
    rprintflong("Format for add command: \r\n");
    rprintflong(" add <addfile> [RegularArguments] [(Group)]\r\n");
    rprintflong(" eg: add afile.add \"sector\" (1-30(10))\r\n");
    addusageshown = true;
}

// Standard input as a script of its own: the loop closes what it reads, and
// closing the program's standard input would end every later read.
FILE* openkeyboard() {
    int fd = dup(0);
    if (fd < 0) return nullptr;
    FILE* f = fdopen(fd, "r");
    if (!f) close(fd);
    return f;
}

bool stops(CmdStatus s) { return s == CMD_ESC || s == CMD_ERR || s == CMD_BREAK || s == CMD_QUIT; }

bool iskeyboard(const char* path) { return path && std::strcmp(path, "keyboard") == 0; }

// The members of a group with the non-members (0) left out.
std::vector<int> members(const std::vector<int16_t>& g, size_t cut) {
    std::vector<int> out;
    for (size_t i = 0; i < g.size() && i < cut; ++i)
        if (g[i] != 0) out.push_back(g[i]);
    return out;
}

enum class LoopMode { Single, Crossed, Matched, Combinations };

// Reads the group specifications after the first '(' or '{': false after a
// message.
bool readgroups(CmdSource* src, std::vector<std::vector<int16_t>>& groups, bool& matched) {
    FILE* in = fpof(src);
    matched = false;
    for (;;) {
        std::vector<int16_t> g;
        int n = readgroup(src, nullptr, g);
        if (n < 1) {
            if (groups.empty())
                rprintf("Group definition invalid.\n");
            else
                rprintf("\r\nGroup definition invalid\r\n");
            return false;
        }
        groups.push_back(std::move(g));
        // A group that ran to the line end has nothing after it.
        if (lastkind != ')') return true;
        char tok[80];
        int k = gettoken(tok, in, 0, 78);
        if (k == '(') {
            if (groups.size() == static_cast<size_t>(ADD_MAXGROUPS)) {
                rprintf("\nError:  at most %d groups may follow the arguments.\n", ADD_MAXGROUPS);
                skipline(in);
                return false;
            }
            continue;
        }
        if (k == TK_WORD && tok[0] == 'm' && groups.size() == 2) {
            matched = true;
            return true;
        }
        if (k != TK_EOF && k != TK_ABORT) ungettoken();
        return true;
    }
}

// The drops registered while each running add file runs, innermost last. A
// file that ends normally hands its drops to the file that ran it.
std::vector<std::vector<std::function<void()>>> pendingdrops;

class PendingScope {
public:
    PendingScope() { pendingdrops.emplace_back(); }
    ~PendingScope() {
        std::vector<std::function<void()>> drops = std::move(pendingdrops.back());
        pendingdrops.pop_back();
        if (stopped_) {
            for (auto& d : drops) d();
        } else if (!pendingdrops.empty()) {
            for (auto& d : drops) pendingdrops.back().push_back(std::move(d));
        }
    }
    PendingScope(const PendingScope&) = delete;
    PendingScope& operator=(const PendingScope&) = delete;
    void ended(CmdStatus s) { stopped_ = s == CMD_ERR || s == CMD_ESC || s == CMD_BREAK; }

private:
    bool stopped_ = false;
};

}  // namespace

void onaddstop(std::function<void()> drop) {
    if (!pendingdrops.empty()) pendingdrops.back().push_back(std::move(drop));
}

CmdStatus runadd(const char* path, CmdSource* src, int quiet) {
    RunnerGuard guard(true);
    boxinput = 'n';
    FILE* in = fpof(src);
    const bool keyboard = iskeyboard(path);
    const std::string file = path ? hostpath(path) : std::string();

    // Arguments: every token up to the line end or the first group.
    AddArgs list;
    int used = 0;
    char tok[252];
    int k;
    bool hasgroups = false;
    for (;;) {
        k = gettoken(tok, in, 0, 250);
        if (k == TK_EOL || k == TK_EOF || k == TK_ABORT) break;
        if (static_cast<int>(list.args.size()) == ADD_MAXARGS) {
            rprintf("\nWarning:  too many arguments.  Only first %d arguments read.\n", ADD_MAXARGS);
            skipline(in);
            k = TK_EOL;
            break;
        }
        if (k == '(' || k == '{') {
            hasgroups = true;
            break;
        }
        int len = static_cast<int>(std::strlen(tok)) + 1;
        if (used + len > ADD_ARGSTORE) {
            rprintf("\nError:  the arguments are too long: together they may hold %d characters.\n", ADD_ARGSTORE);
            skipline(in);
            return CMD_ERR;
        }
        used += len;
        list.push(tok);
    }
    if (k == TK_EOF || k == TK_ABORT) {
        rprintf("\nWarning:  trouble in argument list.\n");
        skipline(in);
        // The command line itself ends in a line feed: input that ends inside
        // the arguments is a %-item that could not be expanded. The file was
        // not run, and the caller must not go on as if it had been.
        return CMD_ERR;
    }

    std::vector<std::vector<int16_t>> groups;
    bool matched = false;
    if (hasgroups && !readgroups(src, groups, matched)) return CMD_ERR;
    const size_t ngroups = groups.size();
    if (list.args.size() + ngroups > static_cast<size_t>(ADD_MAXARGS)) {
        rprintf("\nError:  too many arguments: the arguments and the groups take at most %d places.\n", ADD_MAXARGS);
        return CMD_ERR;
    }
    if (used + static_cast<int>(ngroups) * ADD_SLOTSIZE > ADD_ARGSTORE) {
        rprintf("\nError:  the arguments are too long: together they may hold %d characters.\n", ADD_ARGSTORE);
        return CMD_ERR;
    }

    // Set-up: the caller's reading state is kept once for the whole run.
    if (quiet) addprintflag = 0;
    guard.saveinput();
    const bool listrun = linelist != nullptr;
    if (listrun) {
        *linep = 0;
        pushch = 0;
        listmode = 'y';
    } else if (!path) {
        return CMD_OK;  // nothing to run
    }
    const size_t nregular = list.args.size();
    for (size_t i = 0; i < ngroups; ++i) list.push("");
    addargs = list.args.empty() ? nullptr : &list;

    auto pass = [&](const int* member) -> CmdStatus {
        for (size_t i = 0; i < ngroups; ++i) list.args[nregular + i] = std::to_string(member[i]);
        CmdSource run;
        if (listrun) {
            if (ngroups > 0) linepos = 0;
        } else if (keyboard && ngroups == 0) {
            run.fp = openkeyboard();
        } else {
            run.fp = hostfopen(file, "r");
            if (!run.fp) {
                rprintf("Cannot open %s.\n", path);
                return CMD_ERR;
            }
        }
        lastch = '\n';
        pushch = 0;
        tokenback = 0;
        PendingScope pending;
        CmdStatus s = cmdloop(&run);
        closesource(&run);
        // Escape also ends a loop whose passes run no command at all.
        if (!isstopcode(s) && host().escapePressed()) s = CMD_ESC;
        pending.ended(s);
        return s;
    };

    if (ngroups == 0) return pass(nullptr);

    LoopMode mode = ngroups == 1 ? LoopMode::Single
                    : ngroups == 2 ? (matched ? LoopMode::Matched : LoopMode::Crossed)
                                   : LoopMode::Combinations;
    CmdStatus last = CMD_OK;
    switch (mode) {
    case LoopMode::Single:
        for (int m : members(groups[0], groups[0].size())) {
            last = pass(&m);
            if (stops(last)) break;
        }
        break;
    case LoopMode::Crossed: {
        const std::vector<int> a = members(groups[0], groups[0].size());
        const std::vector<int> b = members(groups[1], groups[1].size());
        long passes = 0;
        for (size_t i = 0; i < a.size() && !stops(last); ++i) {
            for (size_t j = 0; j < b.size(); ++j) {
                int pair[2] = {a[i], b[j]};
                if (++passes % 100 == 0) rprintflong("do(%d,%d)\r", pair[0], pair[1]);
                last = pass(pair);
                if (stops(last)) break;
            }
        }
        if (passes > 100) rprintflong("\r\n");
        break;
    }
    case LoopMode::Matched: {
        const std::vector<int> a = members(groups[0], groups[0].size());
        const std::vector<int> b = members(groups[1], groups[1].size());
        for (size_t i = 0; i < a.size(); ++i) {
            if (i >= b.size()) {
                rprintf("Error: number of members is not equal in two groups.\n");
                last = CMD_ERR;
                break;
            }
            int pair[2] = {a[i], b[i]};
            last = pass(pair);
            if (stops(last)) break;
        }
        break;
    }
    case LoopMode::Combinations: {
        // The loop's table holds 12000 members of each group. A larger group
        // is refused before any pass runs: cut to the table, its later
        // members would be lost without a word.
        std::vector<std::vector<int>> g;
        for (size_t i = 0; i < ngroups; ++i) {
            g.push_back(members(groups[i], groups[i].size()));
            if (g.back().size() > static_cast<size_t>(ADD_MAXCOMBOMEMBERS)) {
                rprintf("\nError:  group %d has %d members: with three or more groups each may hold at most %d.\n",
                        static_cast<int>(i + 1), static_cast<int>(g.back().size()), ADD_MAXCOMBOMEMBERS);
                return CMD_ERR;
            }
        }
        for (const auto& m : g)
            if (m.empty()) return CMD_OK;
        std::vector<size_t> at(ngroups, 0);
        std::vector<int> member(ngroups);
        for (;;) {
            for (size_t i = 0; i < ngroups; ++i) member[i] = g[i][at[i]];
            last = pass(member.data());
            if (stops(last)) break;
            // The last group changes fastest.
            size_t i = ngroups;
            while (i > 0) {
                --i;
                if (++at[i] < g[i].size()) break;
                at[i] = 0;
                if (i == 0) return last == CMD_CONTINUE ? CMD_OK : last;
            }
        }
        break;
    }
    }
    // continue ends its pass only, the last pass's too: the loop has taken
    // it, and the script that ran the loop goes on.
    return last == CMD_CONTINUE ? CMD_OK : last;
}

CmdStatus addcmd(CmdSource* src, const CmdEntry&) {
    char name[260];
    FILE* in = fpof(src);
    int k = getpathtoken(name, in, 258);
    if (k != TK_WORD && k != TK_STRING) {
        rprintf("No name in add command.\n ");
        addusage();
        return CMD_ERR;
    }
    if (!iskeyboard(name)) {
        FILE* f = hostfopen(name, "r");
        if (!f) {
            rprintf("Cannot open %s.\n", name);
            addusage();
            return CMD_ERR;
        }
        std::fclose(f);
    }
    if (addpause) {
        rprintf("Running %s\n", name);
        std::string q = kformat("AddPause stopped before %s", name);
        if (okcancel(q.c_str(), name) == 27) return CMD_ESC;
    }
    CmdStatus s;
    {
        // A running line list is suspended: the file, not the list, is read.
        ListGuard lists;
        if (linelist) {
            listmode = 'n';
            linelist = nullptr;
            linepos = 0;
        }
        s = runadd(name, src, 0);
    }
    // A failure inside a nested add has had its usage lines there already:
    // one failure gets them once, however many add files it ends.
    if (s == CMD_ERR && !addusageshown) addusage();
    return s;
}

CmdStatus nestedadd(FILE* fp) {
    char name[260];
    // A path runs on past its '/'; a quoted name stays no name here, as the
    // start-up line of k.cfg has always been read.
    int k = getpathtoken(name, fp, 258);
    if (k != TK_WORD) {
        rprintf("no name in add command.\n");
        return CMD_ERR;
    }
    // The file is looked for first: when it is missing, its arguments stay
    // unread on the caller's line.
    CmdSource run;
    run.fp = iskeyboard(name) ? openkeyboard() : hostfopen(name, "r");
    if (!run.fp) {
        rprintf("cannot open %s\n", name);
        return CMD_ERR;
    }
    AddArgs list;
    int used = 0;
    char tok[80];
    for (;;) {
        k = gettoken(tok, fp, 0, 78);
        if (k == TK_EOL || k == TK_EOF || k == TK_ABORT) break;
        if (static_cast<int>(list.args.size()) == NESTED_MAXARGS) break;  // the eleventh is dropped
        int len = static_cast<int>(std::strlen(tok)) + 1;
        if (used + len > NESTED_ARGSTORE) {
            rprintf("\nError:  the arguments of add %s are too long: together they may hold %d characters.\n", name,
                    NESTED_ARGSTORE);
            closesource(&run);
            return CMD_ERR;
        }
        used += len;
        list.push(tok);
    }
    RunnerGuard guard(false);
    guard.saveinput();
    addargs = list.args.empty() ? nullptr : &list;
    boxinput = 'n';
    listmode = 'n';
    linelist = nullptr;
    linepos = 0;
    lastch = '\n';
    pushch = 0;
    tokenback = 0;
    PendingScope pending;
    CmdStatus s = cmdloop(&run);
    closesource(&run);
    pending.ended(s);
    return s;
}

CmdStatus faddcmd(CmdSource* src, const CmdEntry&) {
    FILE* in = fpof(src);
    char cmdfile[260];
    char argfile[260];
    int k1 = getpathtoken(cmdfile, in, 258);
    int k2 = (k1 == TK_WORD || k1 == TK_STRING) ? getpathtoken(argfile, in, 258) : TK_EOL;
    if ((k1 != TK_WORD && k1 != TK_STRING) || (k2 != TK_WORD && k2 != TK_STRING)) {
        rprintf("Format is: fadd <CommandFile> <ArgumentFile>\n");
        return CMD_ERR;
    }
    FILE* af = hostfopen(argfile, "r");
    if (!af) {
        rprintf("cannot open %s\n", argfile);
        return CMD_ERR;
    }
    struct Closer {
        FILE* f;
        ~Closer() { std::fclose(f); }
    } closer{af};

    const std::string cmdpath = cmdfile;
    std::vector<std::string> extra;
    // The two line-sized buffers live on the heap: command files that run
    // fadd again nest this frame as deep as add files nest.
    std::vector<char> tokbuf(LINEBUF_SIZE);
    char* tok = tokbuf.data();
    for (;;) {
        int k = gettoken(tok, in, 0, 250);
        if (k == TK_EOL || k == TK_EOF || k == TK_ABORT) break;
        extra.emplace_back(tok);  // more than fit a run are refused with the first line
    }

    RunnerGuard guard(false);
    guard.saveinput();
    AddArgs* callerargs = guard.savedargs();
    boxinput = 'n';
    listmode = 'n';
    linelist = nullptr;
    linepos = 0;

    CmdStatus last = CMD_OK;
    std::vector<char> linebufk(LINEBUF_SIZE);
    char* line = linebufk.data();
    AddArgs args;
    while (std::fgets(line, LINEBUF_SIZE, af)) {
        const char* p = line;
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == 0 || *p == '\n' || *p == '\r' || *p == '#') continue;
        size_t len = std::strlen(line);
        if (len >= 2999) {
            // A line too long to hold is not cut: its tail would be read as
            // a line of its own and run once more with other arguments. The
            // command stops there, as on a line whose arguments do not fit.
            warnlongline();
            last = CMD_ERR;
            break;
        } else if (line[len - 1] != '\n') {
            line[len] = '\n';
            line[len + 1] = 0;
        }

        // The line is read with the token reader itself.
        std::strcpy(linebuf, line);
        linep = linebuf;
        lastch = 0;
        pushch = 0;
        tokenback = 0;
        addargs = callerargs;
        args.clear();
        int used = 0;
        bool aborted = false;
        bool toolong = false;
        bool toomany = false;
        for (;;) {
            int k = gettoken(tok, nullptr, 0, LINEBUF_SIZE);
            if (k == TK_EOL || k == TK_EOF) break;
            // A run with only the first 99 words would lose the rest without
            // a word: the line is refused instead.
            if (static_cast<int>(args.args.size()) == ADD_MAXARGS) {
                toomany = true;
                break;
            }
            if (k == TK_ABORT) {
                aborted = true;
                break;
            }
            std::string t = tok;
            if (k == '-') {
                // -5 is one argument.
                int c = chop(nullptr);
                unchop(c);
                if (isdigit_k(c) && gettoken(tok, nullptr, 0, LINEBUF_SIZE) == TK_NUMBER) t += tok;
            }
            used += static_cast<int>(t.size()) + 1;
            if (used > ADD_ARGSTORE) {
                toolong = true;
                break;
            }
            args.push(t);
        }
        if (args.args.size() + extra.size() > static_cast<size_t>(ADD_MAXARGS)) toomany = true;
        for (size_t i = 0; i < extra.size() && args.args.size() < static_cast<size_t>(ADD_MAXARGS); ++i)
            args.push(extra[i]);
        linebuf[0] = '\n';
        linebuf[1] = 0;
        linep = linebuf;
        lastch = '\n';
        pushch = 0;
        tokenback = 0;
        // A line whose reading stopped on an error (a %-item that could not
        // be expanded) is not run with the words read before it.
        if (aborted || inputfailed) {
            last = CMD_ERR;
            break;
        }
        if (toolong) {
            rprintf("\nError:  in fadd, the arguments of a line are too long: together they may hold %d characters.\n",
                    ADD_ARGSTORE);
            last = CMD_ERR;
            break;
        }
        if (toomany) {
            rprintf("\nError:  in fadd, a line and the extra words hold more than %d arguments.\n", ADD_MAXARGS);
            last = CMD_ERR;
            break;
        }
        if (args.args.empty()) continue;
        addargs = &args;
        CmdSource run;
        run.fp = hostfopen(cmdpath, "r");
        if (!run.fp) {
            rprintf("cannot open %s\n", cmdfile);
            last = CMD_ERR;
            break;
        }
        last = cmdloop(&run);
        closesource(&run);
        if (stops(last)) break;
    }
    // As in a group loop, continue on the last line ends that run only.
    return last == CMD_CONTINUE ? CMD_OK : last;
}

CmdStatus colonskip(CmdSource* src, const CmdEntry&) {
    FILE* in = fpof(src);
    ArgsGuard args;
    addargs = nullptr;  // %-items inside the comment raise no error
    if (int r = skipline(in); r != 0) return r == -1 ? CMD_OK : CMD_ERR;
    const int savedmacro = macromode;
    macromode = 2;
    char tok[80];
    int k;
    for (;;) {
        k = gettoken(tok, in, 0, 78);
        if (k == ':' || k == TK_EOF || k == TK_ABORT) break;
        if (k == TK_EOL) continue;  // an empty line, or a comment line, is already read
        int r = skipline(in);
        if (r == -1) {
            k = TK_EOF;
            break;
        }
        if (r != 0) {
            k = TK_ABORT;
            break;
        }
    }
    macromode = savedmacro;
    if (k == ':') skipline(in);
    return k == TK_ABORT ? CMD_ERR : CMD_OK;
}

CmdStatus addpausecmd(CmdSource* src, const CmdEntry&) {
    FILE* in = fpof(src);
    char tok[80];
    int k = gettoken(tok, in, 0, 78);
    if (k == TK_WORD) {
        addpause = tok[0] == 'y' ? 1 : 0;
        skipline(in);
    } else if (k != TK_EOL && k != TK_EOF && k != TK_ABORT) {
        ungettoken();
    }
    rprintf("AddPause is %s\n", addpause ? "yes" : "no");
    return CMD_OK;
}
