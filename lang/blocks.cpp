// Script blocks and control flow: if / else if / else, try / catch, return,
// continue and break. A block that runs is collected into a line list and run
// by a nested command loop; a block that does not run is skipped token by token.
#include "lang/blocks.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lang/cmdloop.h"
#include "lang/ifcond.h"
#include "lang/macro.h"
#include "lang/output.h"
#include "lang/runstate.h"
#include "lang/scriptcmds.h"

namespace {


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

int collectblock(LineList& lines, CmdSource* src) {
    FILE* in = fpof(src);
    const int savedprint = addprintflag;
    const int savedmacro = macromode;
    // The echo of the current line stops at each '%' until the item there is
    // expanded; read here as plain text, the rest of the line is echoed as
    // the reader passes its '%' signs (the items run when the block's lines
    // do). The lines after it are not echoed: they are when they run.
    const bool restechoed = addprintflag == 1 && lineechoed && lastch > 0 && lastch != '\n';
    addprintflag = restechoed ? savedprint : 0;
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
            addprintflag = 0;
            lines.push_back(std::move(cur));
            cur.clear();
        }
    }
    if (closed && !cur.empty()) lines.push_back(std::move(cur));
    addprintflag = savedprint;
    if (!closed) rprintflong("Right brace sign is missing\r\n");
    macromode = savedmacro;
    return closed ? 0 : CMD_ERR;
}

namespace {

constexpr size_t NPOS = std::string::npos;
constexpr uint64_t NOKEY = ~static_cast<uint64_t>(0);

// The key of a place in a base list: line index and column of the placed line.
uint64_t bracekey(size_t line, size_t col) { return (static_cast<uint64_t>(line) << 16) | col; }

// Where line i of a list lies in the list's base: the base line, and the
// column of that line at which its text begins (NPOS when not known).
struct Origin {
    size_t line;
    size_t col;
};

Origin origin(const LineList& l, size_t i) {
    if (!l.span) return {i, 0};
    const ListSpan& sp = *l.span;
    if (i == 0) return {sp.headline, sp.headcol};
    if (i - 1 < sp.last - sp.first) return {sp.first + i - 1, 0};
    return {sp.last, 0};
}

// The list line that holds base line `line` at column `col`, after line
// `after`; NPOS when the list does not reach it.
size_t lineof(const LineList& l, size_t line, size_t col, size_t after) {
    size_t j = NPOS;
    if (!l.span) {
        if (line < l.size()) j = line;
    } else {
        const ListSpan& sp = *l.span;
        if (line >= sp.first && line < sp.last)
            j = line - sp.first + 1;
        else if (line == sp.last && col < sp.tail.size())
            j = l.count() - 1;
    }
    return j != NPOS && j > after ? j : NPOS;
}

// collectblock's reading of the characters of a block, one line at a time,
// with the pairs of braces it meets inside.
struct BraceScan {
    std::vector<uint64_t> open;                          // keys of the open braces
    std::vector<std::pair<uint64_t, uint64_t>> matched;  // '{' -> '}'
    bool ok = true;  // false: a line the span cannot stand for

    // Reads one line (its text up to and including its line feed), whose
    // first character lies at (line, col) of the base (line NPOS: not
    // known). The position of the '}' that closes the block, or NPOS.
    size_t readline(std::string_view text, size_t line, size_t col) {
        const bool known = line != NPOS && col != NPOS;
        bool comment = false;
        bool string = false;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            // The reader drops carriage returns (collectblock never sees
            // them) and ends a line at its first line feed; lines that hold
            // either elsewhere are collected the usual way.
            if (c == '\r' || (c == '\n' && i + 1 != text.size())) {
                ok = false;
                return NPOS;
            }
            if (c == '\n') break;
            if (string) {
                if (c == '"') string = false;
            } else if (!comment) {
                if (c == '#') {
                    comment = true;
                } else if (c == '"') {
                    string = text.find('"', i + 1) != std::string_view::npos;
                } else if (c == '{') {
                    open.push_back(known ? bracekey(line, col + i) : NOKEY);
                } else if (c == '}') {
                    if (open.empty()) return i;
                    if (open.back() != NOKEY && known) matched.emplace_back(open.back(), bracekey(line, col + i));
                    open.pop_back();
                }
            }
        }
        return NPOS;
    }
};

// Takes the block after the '{' just read from the running line list
// without copying its lines: a block on one line becomes a list of that one
// line; a longer one becomes a span of the list it lies in (the rest of this
// line, the whole lines, the part of the closing line before the '}'), and
// the braces inside it are noted so that the blocks nested in it find their
// ends without reading them again. So blocks nested n deep cost n times
// their lines, not n squared. The reader is left after the closing brace,
// as collectblock leaves it. False, with nothing read, when the block must
// be collected the usual way: no line list, a pushed-back character, lines
// copied to the save files, a line the span cannot stand for, or a block
// that the list does not close (collectblock then says so).
bool spanblock(LineList& lines) {
    if (listmode != 'y' || !linelist) return false;
    if (pushch != 0 || tokenback != 0 || lastch == '\n' || lastch < 0) return false;
    if (copyline == 'y' || copyline2 == 'y') return false;
    if (linep <= linebuf || linep[-1] != '{') return false;
    const LineList& list = *linelist;
    const size_t n = list.count();
    if (linepos == 0 || linepos > n) return false;
    const std::string_view rest(linep);
    if (rest.empty() || rest.back() != '\n') return false;

    // Where the '{' lies in the base: known when the text from it on is the
    // end of the list's line as placed (expansions rewrite only what the
    // reader has passed).
    const size_t cur = linepos - 1;
    const Origin o = origin(list, cur);
    size_t bline = NPOS;
    size_t bcol = NPOS;
    {
        bool cut = false;
        const std::string_view e = list.line(cur);
        const std::string placed = placedline(e.data(), e.size(), cut);
        const size_t k = rest.size() + 1;
        if (o.line != NPOS && o.col != NPOS && !cut && k <= placed.size() &&
            placed.compare(placed.size() - k, k, linep - 1) == 0) {
            bline = o.line;
            bcol = o.col + placed.size() - k;
        }
    }

    BraceScan scan;
    const size_t close = scan.readline(rest, bline, bline == NPOS ? NPOS : bcol + 1);
    if (!scan.ok) return false;
    // As collectblock's reading would: the line's echo goes on over the items
    // of the block, up to the first '%' after it (the reader echoes from there).
    auto echoitems = [&]() {
        if (addprintflag != 1 || !lineechoed) return;
        const size_t pct = rest.find('%');
        if (pct == std::string_view::npos || (close != NPOS && pct > close)) return;
        const size_t next = close == NPOS ? std::string_view::npos : rest.find('%', close + 1);
        rprintf("%.*s", static_cast<int>((next == std::string_view::npos ? rest.size() : next) - pct), rest.data() + pct);
    };
    if (close != NPOS) {
        echoitems();
        if (close > 0) lines.push_back(std::string(rest.substr(0, close)));
        linep += close + 1;
        lastch = '}';
        return true;
    }

    std::shared_ptr<BraceIndex> index = list.span ? list.span->index : nullptr;
    size_t endline = NPOS;
    size_t endcol = NPOS;
    if (index && bline != NPOS) {
        auto it = index->find(bracekey(bline, bcol));
        if (it != index->end()) {
            const size_t ml = static_cast<size_t>(it->second >> 16);
            const size_t mc = static_cast<size_t>(it->second & 0xffff);
            endline = lineof(list, ml, mc, cur);
            if (endline != NPOS) endcol = mc;
        }
    }
    if (endline == NPOS) {
        for (size_t j = cur + 1; j < n && endline == NPOS; ++j) {
            const Origin oj = origin(list, j);
            const std::string_view ej = list.line(j);
            bool cut = false;
            const std::string pj = placedline(ej.data(), ej.size(), cut);
            if (cut) return false;  // warned about when read, as the copy would be
            const size_t c = scan.readline(pj, oj.line, oj.col);
            if (!scan.ok) return false;
            if (c != NPOS) {
                endline = j;
                endcol = c;
            }
        }
        if (endline == NPOS) return false;
        if (!index) index = std::make_shared<BraceIndex>();
        for (const auto& m : scan.matched) index->emplace(m.first, m.second);
        if (bline != NPOS) index->emplace(bracekey(bline, bcol), bracekey(origin(list, endline).line, endcol));
    }

    auto span = std::make_shared<ListSpan>();
    span->base = list.span ? list.span->base : &list;
    span->head = std::string(rest);
    span->headline = bline;
    span->headcol = bline == NPOS ? NPOS : bcol + 1;
    span->first = origin(list, cur + 1).line;
    span->last = origin(list, endline).line;
    bool cut = false;
    const std::string_view ee = list.line(endline);
    const std::string closing = placedline(ee.data(), ee.size(), cut);
    span->tail = closing.substr(0, endcol);
    span->index = index;
    echoitems();
    lines.span = std::move(span);

    // The reader stands after the closing brace, as after collectblock.
    std::memcpy(linebuf, closing.data(), closing.size());
    linebuf[closing.size()] = 0;
    linep = linebuf + endcol + 1;
    lastch = '}';
    linepos = endline + 1;
    return true;
}

}  // namespace

CmdStatus runblock(CmdSource* src) {
    LineList lines;
    {
        ArgsGuard args;
        addargs = nullptr;  // %-items stay unexpanded until the block runs
        if (!spanblock(lines) && collectblock(lines, src) != 0) {
            pushch = 0;
            return CMD_ERR;
        }
    }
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
        linelist = &lines;
        linepos = 0;
        listmode = 'y';
        CmdSource none;
        s = cmdloop(&none);
    }
    if (echo) rprintf("   }\n");
    return s;
}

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
    addprintflag = savedprint;
    // The echo of the line was cut by the skip: a block that follows on it
    // does not echo the line's rest after the closing brace printed here.
    lineechoed = false;
    if (balanced) {
        if (addprintflag) rprintf("      }\n");
        int k = gettoken(tok, in, 0, 78);
        if (k != TK_EOF && k != TK_ABORT) ungettoken();
    }
    macromode = 1;
    if (!balanced) {
        rprintf("\nError:  the \"if\" command requires a closing bracket \"}\".");
        rprintf("%s", ifformat);
        return CMD_ERR;
    }
    return 0;
}

namespace {

// One link of an if / else-if chain: its condition and its block, the
// else blocks skipped after a block that ran. Sets next when an else-if
// follows a false condition: its "if" has been read and the next link is its
// own if command.
CmdStatus iflink(CmdSource* src, bool& next) {
    next = false;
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
    k = gettoken(tok, in, 0, 78);
    macromode = savedmacro;
    if (isword(k, tok, "if")) {
        next = true;
        return CMD_OK;
    }
    if (k != '{') {
        rprintf("\nError:  the \"else\" command must be followed by a \"{\" or an \"if\" command.\n");
        return CMD_ERR;
    }
    CmdStatus s = runblock(src);
    return blockstop(s) ? s : CMD_OK;
}

}  // namespace

CmdStatus ifcmd(CmdSource* src, const CmdEntry&) {
    // The links of an else-if chain run one after the other, not inside each
    // other, so that a chain of any length takes the stack of one if. Each
    // else-if that leads to an error adds the format text once, as it would
    // on its way back out of nested ifs.
    long links = 0;
    for (;;) {
        bool next = false;
        CmdStatus s = iflink(src, next);
        if (!next) {
            if (s == CMD_ERR)
                for (long i = 0; i < links; ++i) rprintf("%s", ifformat);
            return s;
        }
        ++links;
    }
}

CmdStatus trycmd(CmdSource* src, const CmdEntry&) {
    FILE* in = fpof(src);
    char tok[80];
    if (gettoken(tok, in, 0, 78) != '{') return tryerror("\nError:  the \"try\" command must be followed by a \"{\".\n");
    CmdStatus s = runblock(src);
    int k;
    do {
        k = gettoken(tok, in, 0, 78);
    } while (k != TK_WORD && k != TK_EOF && k != TK_ABORT);
    if (!isword(k, tok, "catch")) return tryerror("Error:  try{} must be followed by a catch{} block.\n");
    if (gettoken(tok, in, 0, 78) != '{')
        return tryerror("\nError:  the \"catch\" command must be followed by a \"{\".\n");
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
    loopaction = LoopAction::Return;
    return s;
}

CmdStatus continuecmd(CmdSource*, const CmdEntry&) { return CMD_CONTINUE; }

CmdStatus breakcmd(CmdSource* src, const CmdEntry&) {
    closesource(src);
    return CMD_BREAK;
}
