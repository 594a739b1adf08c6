// The string command: named text variables, their files, splitting and
// regular-expression replacement. Splitting drops empty pieces; replacement
// matches with RE2 (linear time), with $1 ... in the replacement text.
#include "lang/kstring.h"

#include <cstring>
#include <vector>

#include <re2/re2.h>

#include "lang/macro.h"
#include "lang/output.h"
#include "lang/tokens.h"
#include "platform/atomicfile.h"
#include "platform/host.h"
#include "platform/paths.h"

// Runs the string command of scripts on one shared object that holds the variables, the argument
// list, the last line read and the open text file. stringcmd reads the first word, then looks at
// the character after it to choose between an assignment and a sub-command, and the chosen method
// reads the rest of its arguments from the same input line. A text file must be opened before
// getline can read it; parse and getline both overwrite the argument list, and replace without a
// name works on the line that getline left. Methods return 0 or -1, and stringcmd turns that into
// a command status, with the usage text after a failed sub-command.
KString kstring;

namespace {
void stringusage() { rprintf("Format for string command: \r\n\tstring <FunctionName> = \"<string>\"\r\n"); }

// The character returned has been taken from the line, so a caller that does not use it must put
// it back with unchop.
int skipblanks(FILE* fp) {
    int c;
    do {
        c = chop(fp);
    } while (c == ' ' || c == '\t');
    return c;
}

// After one of these results nothing more can be taken from the line: readquoted gives up on them,
// and stringcmd does not try to skip the rest of the line.
bool strabort(int c) { return c == -1 || c == 18 || c == 27; }

// Reads the text after an opening double quote up to the closing one or the
// line end (left to be read), with %-items taken as plain text. With pairs set
// a backslash keeps the character after it (a \" does not close the text).
// 0, or -1 when the reader met the end of input or an abort.
int readquoted(FILE* fp, std::string& out, bool pairs) {
    out.clear();
    // The mode is put back after the loop, which is why the loop is left by break and not by
    // return; a return here would leave %-expansion off for the rest of the script.
    const int saved = macromode;
    macromode = 0;
    int r = 0;
    for (;;) {
        int c = chop(fp);
        if (strabort(c)) {
            r = -1;
            break;
        }
        if (c == '"') break;
        // A text without its closing quote is accepted as it stands. The line end goes back so
        // that the next reader still sees where the command stops.
        if (c == '\n') {
            unchop(c);
            break;
        }
        out.push_back(static_cast<char>(c));
        // Both the backslash and the character after it are stored, since separators or RE2
        // interprets the pair later. For example a\"b followed by a quote gives the four
        // characters a, \, " and b.
        if (pairs && c == '\\') {
            int d = chop(fp);
            if (strabort(d)) {
                r = -1;
                break;
            }
            if (d == '\n') {
                unchop(d);
                break;
            }
            out.push_back(static_cast<char>(d));
        }
    }
    macromode = saved;
    return r;
}

// The separator characters of a parse list: \t, \n, \r, \\ and \" stand for
// tab, line feed, carriage return, backslash and quote; any other backslash
// is a separator itself, as is the character after it.
std::string separators(const std::string& list) {
    std::string out;
    for (size_t i = 0; i < list.size(); ++i) {
        char c = list[i];
        // A backslash that ends the list has nothing to pair with and falls through as a
        // separator. The list \t; gives tab and semicolon, while \d gives backslash and d.
        if (c == '\\' && i + 1 < list.size()) {
            char d = list[i + 1];
            char e = d == 't' ? '\t' : d == 'n' ? '\n' : d == 'r' ? '\r' : d == '\\' ? '\\' : d == '"' ? '"' : 0;
            if (e) {
                out.push_back(e);
                ++i;
                continue;
            }
        }
        out.push_back(c);
    }
    return out;
}
}  // namespace

std::vector<std::string> splittext(const std::string& text, const std::string& seps) {
    bool issep[256] = {};
    // Going through unsigned char keeps bytes above 127 from becoming negative indexes into the
    // table.
    for (unsigned char c : seps) issep[c] = true;
    std::vector<std::string> out;
    size_t start = 0;
    // The loop goes one step past the last character so that the end of the text closes the last
    // piece as a separator would. With "a,,b" split at commas, i = 1 stores a, i = 2 finds start =
    // 2 and stores nothing, and i = 4, the end, stores b.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || issep[static_cast<unsigned char>(text[i])]) {
            if (i > start) out.emplace_back(text, start, i - start);
            start = i + 1;
        }
    }
    return out;
}

namespace {
// The replacement text with its $ items: $1 ... $9 and $nn the groups (a
// group that took no part gives nothing), $& the match, $` and $' the text
// before and after it, $$ a dollar sign; any other $ stands for itself.
void putreplacement(std::string& out, const std::string& repl, const std::vector<re2::StringPiece>& m,
                    const std::string& text) {
    // The match points into the text itself, so the pointer difference is its offset. This holds
    // only while text is the very string that was matched, not a copy.
    const size_t ms = static_cast<size_t>(m[0].data() - text.data());
    const size_t me = ms + m[0].size();
    auto group = [&](size_t n) {
        // RE2 leaves a null data pointer for a group that took no part. A number above the last
        // group is ignored in the same way, and $0 gives the whole match.
        if (n < m.size() && m[n].data()) out.append(m[n].data(), m[n].size());
    };
    for (size_t i = 0; i < repl.size(); ++i) {
        const char c = repl[i];
        if (c != '$' || i + 1 == repl.size()) {
            out.push_back(c);
            continue;
        }
        const char d = repl[i + 1];
        if (d == '$') {
            out.push_back('$');
        } else if (d == '&') {
            group(0);
        } else if (d == '`') {
            out.append(text, 0, ms);
        } else if (d == '\'') {
            out.append(text, me, std::string::npos);
        } else if (isdigit_k(static_cast<unsigned char>(d))) {
            size_t n = static_cast<size_t>(d - '0');
            // A second digit is always taken as part of the number, whatever groups exist: with
            // one group, $12 asks for group 12 and gives nothing, not group 1 followed by a 2.
            if (i + 2 < repl.size() && isdigit_k(static_cast<unsigned char>(repl[i + 2]))) {
                n = n * 10 + static_cast<size_t>(repl[i + 2] - '0');
                ++i;
            }
            group(n);
        } else {
            // Only the dollar sign is used up here. The step over the second character is skipped,
            // so that character is handled as ordinary text in the next round.
            out.push_back(c);
            continue;
        }
        ++i;
    }
}
}  // namespace

int regexreplace(const std::string& text, const std::string& expr, const std::string& repl, std::string& out,
                 std::string& error) {
    // Texts that came through the input line are never longer than it.
    if (text.size() > static_cast<size_t>(MAXREPLACETEXT)) {
        error = kformat("the text is longer than %d characters", MAXREPLACETEXT);
        return -1;
    }
    // RE2 runs in time linear in the text, whatever the expression: no
    // nested repetition can make it backtrack. Characters are bytes.
    RE2::Options opt;
    opt.set_encoding(RE2::Options::EncodingLatin1);
    // The reason for a bad expression goes back to the caller in error, so RE2 need not write it
    // to its log as well.
    opt.set_log_errors(false);
    const RE2 re(expr, opt);
    if (!re.ok()) {
        error = re.error();
        return -1;
    }
    // Slot 0 is the whole match and the groups follow from 1, the numbering that putreplacement
    // relies on.
    std::vector<re2::StringPiece> m(static_cast<size_t>(re.NumberOfCapturingGroups()) + 1);
    const re2::StringPiece all(text);
    std::string result;
    // pos is where the next search starts, and copied is the end of the text already carried over
    // into result.
    size_t pos = 0, copied = 0;
    // Every match in turn, as ECMAScript's global replace takes them: after
    // an empty match the search moves on one character.
    while (pos <= text.size()) {
        // Asked before each match, so a long run of replacements can be stopped. The result is
        // still local at this point and out keeps its old value.
        if (host().escapePressed()) {
            error = "stopped";
            return CMD_ESC;
        }
        // The whole text is passed with a start position, not a shortened piece, so that ^ and \b
        // still see what stands before pos. Replacing ^a in "aaa" therefore changes the first a
        // alone.
        if (!re.Match(all, pos, text.size(), RE2::UNANCHORED, m.data(), static_cast<int>(m.size()))) break;
        const size_t ms = static_cast<size_t>(m[0].data() - text.data());
        const size_t me = ms + m[0].size();
        result.append(text, copied, ms - copied);
        putreplacement(result, repl, m, text);
        copied = me;
        pos = me;
        // Without this step an empty match would be found at the same place for ever. Replacing x*
        // by - in "ab" gives - and a, then - and b, then a last - at the end: "-a-b-".
        if (me == ms) {
            if (ms < text.size()) result.push_back(text[ms]);
            copied = ms + 1;
            pos = ms + 1;
        }
    }
    // After an empty match at the end, copied is one past the size of the text, and append would
    // throw for such a position; hence the test.
    if (copied < text.size()) result.append(text, copied, std::string::npos);
    out = std::move(result);
    return 0;
}

// Turns the 0 of get into true, the form in which pcstrarg asks for a variable named in an
// expression.
bool kstringvalue(const std::string& name, std::string& value) { return kstring.get(name, value) == 0; }

KString::~KString() {
    if (file_) std::fclose(file_);
}

int KString::get(const std::string& name, std::string& text) const {
    auto it = vars_.find(name);
    if (it == vars_.end()) {
        text.clear();
        return -1;
    }
    text = it->second;
    return 0;
}

int KString::getarg(int n, std::string& text) const {
    if (n < 1 || static_cast<size_t>(n) > args_.size()) {
        text.clear();
        return -1;
    }
    text = args_[static_cast<size_t>(n - 1)];
    return 0;
}

int KString::mergemap(const std::map<std::string, std::string>& from) {
    // Entries are copied one by one, so when memory runs out part way, those already copied stay.
    try {
        for (const auto& [k, v] : from) vars_[k] = v;
    } catch (const std::exception&) {
        rprintf("\nError:  in string merge routine.\n");
        return -1;
    }
    return 0;
}

int KString::assign(CmdSource* src, const std::string& name, char op) {
    FILE* fp = src ? src->fp : nullptr;
    // The items are expanded here rather than by the reader, which would echo
    // them: show what the line held instead.
    if (addprintflag == 1) {
        if (const char* pct = std::strchr(linep, '%')) rprintf("%s", pct);
    }
    std::string value;
    for (;;) {
        // Works on a copy because pcstrarg rewrites the text it reads with its %-items expanded,
        // and because the tail is copied back below into the buffer that this text came from.
        std::string rest(linep);
        size_t pos = 0;
        std::string item;
        // pcttoken hands out pushed-back tokens before it reads any text, so a token left from an
        // earlier expansion would be taken as this item.
        pctclear();
        bool ok = pcstrarg(item, rest, pos) == 0;
        const size_t at = static_cast<size_t>(linep - linebuf);
        // Keeps the subtraction below from wrapping round to a huge length.
        if (pos > rest.size()) pos = rest.size();
        const size_t tail = rest.size() - pos;
        // The text before the item, the item and the tail must fit together with the closing zero;
        // this has to be known before anything is written to the buffer.
        if (ok && at + item.size() + tail > static_cast<size_t>(LINEBUF_SIZE - 1)) ok = false;
        if (!ok) {
            rprintf("Error:  No valid string on right-hand side of \"string\" command.\n");
            return -1;
        }
        // The item's text takes its place in the line; reading goes on after it.
        std::memcpy(linebuf + at, item.data(), item.size());
        std::memcpy(linebuf + at + item.size(), rest.data() + pos, tail);
        linebuf[at + item.size() + tail] = 0;
        // With str a = "xy" + b in the buffer and linep just after the = sign, at is 7, the item
        // is xy and the tail is " + b". The buffer becomes str a =xy + b and linep moves to 9, the
        // blank before the plus sign.
        linep = linebuf + at + item.size();
        value += item;
        char tok[LINEBUF_SIZE];
        // A plus sign asks for one more item to be joined on; any other token ends the value.
        int k = gettoken(tok, fp, 0, 2995);
        if (k != '+') break;
    }
    // Reached only when all items were read, so a bad right-hand side leaves the variable as it
    // was. With += an unknown name starts from an empty text.
    if (op == '+')
        vars_[name] += value;
    else
        vars_[name] = value;
    return 0;
}

int KString::clear(CmdSource* src) {
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, src ? src->fp : nullptr, 0, 90);
    if (k == TK_WORD || k == TK_STRING) {
        if (vars_.erase(tok) == 0) {
            rprintf("\nError:  String name \"%s\" not found.\n", tok);
            return -1;
        }
        return 0;
    }
    // Without a name all variables go, but the argument list, the last line read and the open text
    // file are kept.
    vars_.clear();
    return 0;
}

int KString::save(CmdSource* src) {
    char tok[LINEBUF_SIZE];
    int k = getpathtoken(tok, src ? src->fp : nullptr, 260);
    if (k != TK_WORD && k != TK_STRING) {
        rprintf("Error:  No valid file name following \"string save\" command.\n");
        return -1;
    }
    // Written beside the old file and renamed over it when whole: a full
    // disk leaves the old variables, never a part of the new ones.
    AtomicFile file(hostpath(tok));
    FILE* f = file.open();
    if (!f) {
        rprintf("Error:  Cannot create file %s in \"string save\" command.\n", tok);
        return -1;
    }
    // The map is ordered, so the lines come out sorted by name, in the same form that print shows.
    for (const auto& [n, t] : vars_) std::fprintf(f, "str %s = \"%s\"\n", n.c_str(), t.c_str());
    if (!file.commit()) {
        rprintf("\nError:  in \"string save\" command.\n");
        return -1;
    }
    return 0;
}

int KString::print() {
    for (const auto& [n, t] : vars_) {
        // Escape ends the listing early, but the command still counts as done and the script goes
        // on.
        if (host().escapePressed()) break;
        rprintf("str %s = \"%s\"\n", n.c_str(), t.c_str());
    }
    return 0;
}

int KString::open(CmdSource* src) {
    char tok[LINEBUF_SIZE];
    int k = getpathtoken(tok, src ? src->fp : nullptr, 260);
    if (k != TK_WORD && k != TK_STRING) {
        rprintf("Error:  No valid file name following \"string open\" command.\n");
        return -1;
    }
    // The earlier file is closed before the new one is tried, so after a failed open no text file
    // is open at all.
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    file_ = hostfopen(tok, "r");
    if (!file_) {
        rprintf("Error:  Cannot open file %s in \"string open\" command.\n", tok);
        return -1;
    }
    return 0;
}

int KString::close() {
    if (!file_) {
        rprintf("\nWarning:  string text file not open.\n");
        // Closing twice is only worth a warning; the result is still success, so a script does not
        // stop on it.
        return 0;
    }
    std::fclose(file_);
    file_ = nullptr;
    return 0;
}

int KString::getline(CmdSource* src) {
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, src ? src->fp : nullptr, 0, 2999);
    std::string name;
    if (k == TK_WORD || k == TK_STRING) {
        name = tok;
    } else if (k != TK_EOL && k != TK_EOF) {
        rprintf("Error:  No valid string name following \"string getline\" command.\n");
        return -1;
    }
    if (!file_) {
        rprintf("\nWarning:  string text file not open for reading.\n");
        return -1;
    }
    // Cleared before reading, so at the end of the file the argument list is empty.
    args_.clear();
    std::string l;
    // Tells an empty line from the end of the file: a lone line feed sets it and gives a line of
    // length 0, while the end leaves it unset and linelen then gives -1.
    bool got = false;
    int ch;
    while ((ch = std::fgetc(file_)) != EOF) {
        got = true;
        if (ch == '\n') break;
        l.push_back(static_cast<char>(ch));
    }
    if (!got) {
        // The end of the file is not an error, and a script recognizes it by the length of -1. A
        // named variable keeps its old text, and the last line is emptied only when no name was
        // given.
        lastread_ = false;
        if (name.empty()) lastline_.clear();
        return 0;
    }
    // Files may come from Windows.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lastread_ = true;
    lastline_ = l;
    // The whole line becomes the one element of the argument list, until a later parse splits a
    // text into pieces.
    args_.push_back(l);
    if (!name.empty()) vars_[name] = l;
    return 0;
}

int KString::parse(CmdSource* src) {
    FILE* fp = src ? src->fp : nullptr;
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, fp, 0, 2999);
    std::string text;
    // A bare word names a variable whose text is split; a quoted string is itself the text.
    if (k == TK_WORD) {
        if (get(tok, text) != 0) {
            rprintf("\nError:  String name \"%s\" not found.\n", tok);
            return -1;
        }
    } else if (k == TK_STRING) {
        text = tok;
    } else if (k == TK_ABORT) {
        return 0;
    } else {
        rprintf("\nError:  no valid separator list.\n");
        return -1;
    }
    std::string seps = " \t";
    std::string root;
    int c = skipblanks(fp);
    if (c == '"') {
        std::string list;
        if (readquoted(fp, list, true) != 0) return -1;
        seps = separators(list);
        int d = skipblanks(fp);
        // This range also takes in the few punctuation characters between Z and a. It only decides
        // whether to try for a name; the token read below must still be a word.
        if (d >= 'A' && d <= 'z') {
            unchop(d);
            char word[LINEBUF_SIZE];
            if (gettoken(word, fp, 0, 78) != TK_WORD) {
                rprintf("Error:  No valid string name following \"string parse %s\" command.\n", list.c_str());
                return -1;
            }
            root = word;
        } else {
            unchop(d);
        }
    } else if (c == '\n' || c == '\r' || c == -1) {
        unchop(c);
    } else {
        rprintf("\nError:  no valid separator list.\n");
        return -1;
    }
    // Done before the test for an empty text, so that splitting nothing leaves no arguments from
    // an earlier split.
    args_.clear();
    if (text.empty()) return 0;
    std::vector<std::string> pieces = splittext(text, seps);
    for (size_t i = 0; i < pieces.size(); ++i) {
        // With the text "a,b", a comma as separator and the root p, this sets p1 to a and p2 to b.
        // A p3 from an earlier, longer split is not removed, so the number of pieces has to come
        // from nargs.
        if (!root.empty()) vars_[root + std::to_string(i + 1)] = pieces[i];
    }
    args_ = std::move(pieces);
    return 0;
}

int KString::replace(CmdSource* src) {
    FILE* fp = src ? src->fp : nullptr;
    // Without a variable name the replacement changes the last line read by getline.
    std::string* target = &lastline_;
    int c = skipblanks(fp);
    if (c >= 'A' && c <= 'z') {
        unchop(c);
        char word[LINEBUF_SIZE];
        int k = gettoken(word, fp, 0, 2999);
        auto it = k == TK_WORD ? vars_.find(word) : vars_.end();
        if (it == vars_.end()) {
            rprintf("\nError:  String name \"%s\" not found.\n", word);
            return -1;
        }
        // Map entries do not move when others are added, so the pointer can be kept while the rest
        // of the line is read.
        target = &it->second;
        c = skipblanks(fp);
    }
    if (c != '"') {
        rprintf("\nError:  no valid replacement text.\n");
        return -1;
    }
    std::string expr, repl;
    // Backslash pairs are kept whole here, so \d and \" reach RE2 as written.
    if (readquoted(fp, expr, true) != 0) return -1;
    c = skipblanks(fp);
    if (c != '"') {
        rprintf("\nError:  no valid replacement text.\n");
        return -1;
    }
    // In the replacement a backslash is an ordinary character, so the next quote closes the text
    // even when a backslash stands before it.
    if (readquoted(fp, repl, false) != 0) return -1;
    while (repl.size() > 1 && (repl.back() == ' ' || repl.back() == '\t')) repl.pop_back();
    // An empty text returns before the expression is compiled, so a bad expression is not reported
    // in this case.
    if (target->empty()) return 0;
    // The result is collected apart from the target, which keeps its old text after an error or
    // Escape.
    std::string out, error;
    const int r = regexreplace(*target, expr, repl, out, error);
    if (r == CMD_ESC) return CMD_ESC;
    if (r != 0) {
        rprintf("\nError:  in \"string replace\" command.\n");
        rprintf("%s\n", error.c_str());
        return -1;
    }
    *target = out;
    return 0;
}

int KString::trim(CmdSource* src, const std::string& word) {
    FILE* fp = src ? src->fp : nullptr;
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, fp, 0, 90);
    if (k != TK_WORD && k != TK_STRING) {
        rprintf("Error:  No valid string in \"trim\" command.\n");
        return -1;
    }
    auto it = vars_.find(tok);
    if (it == vars_.end()) {
        rprintf("\nError:  String name \"%s\" not found in \"str %s\".\n", tok, word.c_str());
        return -1;
    }
    std::string set = " \t\f\v\n\r";
    int c = skipblanks(fp);
    if (c == '"') {
        if (readquoted(fp, set, true) != 0) return -1;
    } else if (strabort(c) && c != -1) {
        return -1;
    }
    std::string& t = it->second;
    const bool right = word == "trimright" || word == "trim";
    const bool left = word == "trimleft" || word == "trim";
    if (right) {
        size_t last = t.find_last_not_of(set);
        // When nothing outside the set is found the whole text goes. "  ab " has its last kept
        // character at 3 and is cut from 4 on; the left side then finds 2 and leaves "ab".
        t.erase(last == std::string::npos ? 0 : last + 1);
    }
    if (left) {
        size_t first = t.find_first_not_of(set);
        t.erase(0, first == std::string::npos ? t.size() : first);
    }
    return 0;
}

int KString::storeargs(CmdSource* src) {
    FILE* fp = src ? src->fp : nullptr;
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, fp, 0, 78);
    if (k != TK_WORD || std::strncmp(tok, "arg", 3) != 0) {
        rprintf("\nError:  \"str store\" must be followed by \"args\"\n");
        return -1;
    }
    k = gettoken(tok, fp, 0, 78);
    if (k != TK_WORD) {
        rprintf("\nError:  \"str store args\" must be followed by a valid root name.\n");
        return -1;
    }
    // The count stops at the first argument that was not given, so get returns a valid pointer for
    // all numbers from 1 to n in the loop below.
    const int n = countargs();
    if (n == 0) {
        if (addprintflag) rprintf("No arguments to store.\n");
        return 0;
    }
    for (int i = 1; i <= n && i <= 99; ++i) vars_[std::string(tok) + std::to_string(i)] = *addargs->get(i);
    return 0;
}

CmdStatus stringcmd(CmdSource* src, const CmdEntry&) {
    FILE* fp = src ? src->fp : nullptr;
    char tok[LINEBUF_SIZE];
    int k = gettoken(tok, fp, 0, 78);
    if (k != TK_WORD && k != TK_STRING) {
        rprintf("Error:  No valid string command or string name.\n ");
        stringusage();
        return CMD_ERR;
    }
    const std::string word = tok;
    // The character after the word decides the meaning before the word itself is looked at, so a
    // variable may bear the name of a sub-command: str clear = "x" assigns.
    int c = skipblanks(fp);
    char op = 0;
    if (c == '+') {
        int d = chop(fp);
        if (d != '=') {
            rprintf("Error:  in str command, a '+' following the left-hand-side must\n");
            rprintf("be followed by a '=', or \"+=\".\n");
            stringusage();
            // The rest of the broken line is no command of its own.
            if (d != '\n' && !strabort(d)) skipline(fp);
            return CMD_OK;
        }
        op = '+';
    } else if (c == '=') {
        op = '=';
    }
    if (op) return kstring.assign(src, word, op) == 0 ? CMD_OK : CMD_ERR;
    // The character was only looked at, and it may be the start of the sub-command's first
    // argument or the line end, so it goes back.
    unchop(c);
    int r;
    // Texts and lists can grow large; running out of memory in a sub-command becomes an ordinary
    // command error here.
    try {
        if (word == "clear")
            r = kstring.clear(src);
        else if (word == "save")
            r = kstring.save(src);
        else if (word == "print")
            r = kstring.print();
        else if (word == "open")
            r = kstring.open(src);
        else if (word == "close")
            r = kstring.close();
        else if (word == "getline")
            r = kstring.getline(src);
        else if (word == "parse")
            r = kstring.parse(src);
        else if (word == "replace")
            r = kstring.replace(src);
        else if (word == "store")
            r = kstring.storeargs(src);
        else if (word.compare(0, 4, "trim") == 0)
            r = kstring.trim(src, word);
        else {
            rprintf("Error:  No '=' in \"string\" command.\n ");
            return CMD_ERR;
        }
    } catch (const std::bad_alloc&) {
        if (word != "trim" && word.compare(0, 4, "trim") != 0) rprintf("\nError:  in \"string %s\" command.\n", word.c_str());
        return CMD_ERR;
    }
    // Escape during a replacement is passed on as its own status, without the usage text that
    // follows a -1.
    if (r == CMD_ESC) return CMD_ESC;
    if (r == -1) stringusage();
    return r == 0 ? CMD_OK : CMD_ERR;
}
