// The reader of the tool chain's configuration files.
#include "shell/modelcfg.h"

#include <cstdlib>
#include <cstring>

#include "lang/output.h"
#include "series/kcfg.h"

CfgFileInput::CfgFileInput(FILE* f)
    : addprint_(addprintflag), copy1_(copyline), copy2_(copyline2), f_(f) {
    linebuf[0] = 0;
    linep = linebuf;
    lastch = 0;
    pushch = 0;
    tokenback = 0;
    addprintflag = 0;
    copyline = 'n';
    copyline2 = 'n';
    macromode = 0;
    boxinput = 'n';
    listmode = 'n';
    linelist = nullptr;
}

CfgFileInput::~CfgFileInput() {
    if (f_) std::fclose(f_);
    addprintflag = addprint_;
    copyline = copy1_;
    copyline2 = copy2_;
    // The guard, destroyed after this body, puts the reading state back.
}

namespace {
bool endsword(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c <= 0 || c == 18 || c == 27; }
}  // namespace

bool readword(std::string& out, FILE* f) {
    out.clear();
    int c;
    do {
        c = chop(f);
    } while (c == ' ' || c == '\t');
    if (c == '"') {
        for (c = chop(f); c != '"' && c != '\n' && c > 0 && c != 18 && c != 27; c = chop(f)) out += static_cast<char>(c);
        if (c == '"') return true;
    } else {
        for (; !endsword(c); c = chop(f)) out += static_cast<char>(c);
    }
    if (c == '\n' || c == '\r') unchop(c);
    return !out.empty();
}

int cfgword(std::string& out, FILE* f) {
    out.clear();
    if (!f) return -1;
    char buf[80];
    int k;
    do {
        k = gettoken(buf, f, 0, 78);
    } while (k != ';' && k != TK_EOF && k != TK_ABORT);
    if (k != ';') return 101;
    readword(out, f);
    return 0;
}

std::string cutline(const std::string& s) { return s.substr(0, s.find_first_of("\r\n")); }

std::string rootof(const std::string& s) { return s.substr(0, s.find_first_of("\r\n.")); }

std::string withoutExtension(const std::string& name) {
    const size_t slash = name.rfind('/');
    const size_t start = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = name.find('.', start);
    if (dot == std::string::npos || dot == start) return name;
    return name.substr(0, dot);
}

namespace {
// A name in tables.in is its whole line, as vevozed reads it, so a name with
// a blank comes back whole and the next OK writes the same file; a quoted
// name is read as readword reads it. Trailing blanks are dropped.
bool readlinename(std::string& out, FILE* f) {
    int c;
    do {
        c = chop(f);
    } while (c == ' ' || c == '\t');
    if (c == '"') {
        unchop(c);
        return readword(out, f);
    }
    out.clear();
    for (; c != '\n' && c != '\r' && c > 0 && c != 18 && c != 27; c = chop(f)) out += static_cast<char>(c);
    if (c == '\n' || c == '\r') unchop(c);
    while (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out.pop_back();
    return !out.empty();
}

int typeOfLetter(char c) {
    for (int i = 1; i < 6; ++i)
        if (kTablesTypeLetters[i] == c) return i;
    return 0;
}

// One bank: the rest of the line, its type letter, the next line's root name.
bool readTablesRow(FILE* f, TablesAnswers& a, int i) {
    char buf[80];
    skipline(f);
    const int k = gettoken(buf, f, 0, 78);
    if (k != TK_WORD && k != TK_STRING) return false;
    a.type[i] = typeOfLetter(buf[0]);
    skipline(f);
    std::string word;
    if (!readlinename(word, f)) return false;
    a.name[i] = withoutExtension(word);
    return true;
}
}  // namespace

void readTablesAnswers(FILE* f, TablesAnswers& a) {
    CfgFileInput in(f);
    char buf[80];
    if (gettoken(buf, f, 0, 78) == TK_NUMBER) {
        const double v = std::atof(buf);
        if (v >= 1 && v <= kTablesMaxBanks && v == static_cast<int>(v)) a.count = static_cast<int>(v);
    }
    if (a.count == 0) {
        a.error = true;
        return;
    }
    for (int i = 0; i < a.count; ++i) {
        if (!readTablesRow(f, a, i)) {
            a.error = true;
            return;
        }
    }
    if (a.count > 1) {
        skipline(f);
        const int k = gettoken(buf, f, 0, 78);
        if (k != TK_WORD && k != TK_STRING) {
            a.error = true;
            return;
        }
        a.mode = buf[0] == 'd' ? 1 : buf[0] == 'p' ? 2 : 0;
    }
    std::string word;
    skipline(f);
    if (!readlinename(word, f)) {
        a.error = true;
        return;
    }
    a.stub = withoutExtension(word);
    skipline(f);
    if (!readlinename(word, f)) {
        a.error = true;
        return;
    }
    a.out = word;
}

void readBuildCfgValues(FILE* f, BuildCfgValues& v) {
    CfgFileInput in(f);
    char buf[80];
    std::string word;
    auto entry = [&](std::optional<std::string>& to) {
        if (cfgentry(buf, f, 78) == 0) to = cutline(buf);
    };
    // File names are whole words up to a blank, as vanteq reads them, so
    // that a folder with '/' survives.
    auto name = [&](std::optional<std::string>& to) {
        if (cfgword(word, f) == 0) to = cutline(word);
    };
    name(v.ws);
    cfgentry(buf, f, 78);
    name(v.hist);
    cfgentry(buf, f, 78);
    name(v.path);
    cfgentry(buf, f, 78);
    if (cfgentry(buf, f, 78) == 0) {
        v.rd1 = cutline(buf);
        const int k = gettoken(buf, f, 0, 78);
        if (k == TK_NUMBER) v.rd2 = buf;
        // A line of two limits ends after the second: the last one repeats it.
        const int k3 = k == TK_EOL || k == TK_EOF || k == TK_ABORT ? k : gettoken(buf, f, 0, 78);
        if (k3 == TK_NUMBER)
            v.rd3 = buf;
        else
            v.rd3FromRd2 = true;
    }
    entry(v.dby);
    entry(v.month);
    entry(v.obs);
    entry(v.converge);
    entry(v.global);
}

void readFixToolValues(FILE* f, std::optional<std::string> (&v)[4]) {
    CfgFileInput in(f);
    std::string word;
    for (auto& item : v)
        if (cfgword(word, f) == 0) item = rootof(word);
}

int readCfgValue(FILE* f, std::string& buf, size_t n) {
    // The whole line is taken, however long, so that an overlong line is
    // reported as such and never read as the start of the next one.
    std::string line;
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!any) return -1;
    while (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t semi = line.find(';');
    if (semi == std::string::npos) {
        rprintf("Config line missing ;: %s\n", line.c_str());
        return -1;
    }
    size_t at = semi + 1;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    size_t end = line.find_first_of("\r\n", at);
    if (end == std::string::npos) end = line.size();
    // A NUL ends the value as the end of the line does.
    const size_t nul = line.find('\0', at);
    if (nul != std::string::npos && nul < end) end = nul;
    if (end - at > n) {
        buf = line.substr(at, n);
        rprintf("Config line too long: %s\n", line.c_str());
        return -1;
    }
    buf = line.substr(at, end - at);
    return 0;
}

namespace {
bool beginsYes(const std::string& s) { return !s.empty() && (s[0] == 'y' || s[0] == 'Y'); }
}  // namespace

void readModelRunValues(FILE* f, ModelRunValues& v) {
    std::string buf;
    int failures = 0;
    for (int i = 0; i < 12; ++i) {
        if (readCfgValue(f, buf, kModelRunLimits[i]) != 0) ++failures;
        v.head[i] = buf;
    }
    if (failures) {
        rprintf("Error in reading configuration file.\n");
        v.error = true;
        std::fclose(f);
        return;
    }
    // A line that is not there decides nothing: the type stays as shown.
    bool failed = readCfgValue(f, buf, kModelRunLimits[12]) != 0;
    if (!failed && buf != "none") {
        v.type = SimType::Optimizing;
        v.opt = buf;
    } else if (!failed) {
        failed = readCfgValue(f, buf, kModelRunLimits[13]) != 0;
        if (!failed && std::atoi(buf.c_str()) < 1) {
            v.type = SimType::Deterministic;
        } else if (!failed) {
            v.type = SimType::Stochastic;
            v.draws = buf;
            failed = readCfgValue(f, buf, kModelRunLimits[14]) != 0;
            if (!failed) {
                v.addErr = beginsYes(buf);
                failed = readCfgValue(f, buf, kModelRunLimits[15]) != 0;
                if (!failed) {
                    v.coefErr = beginsYes(buf);
                    v.stochComplete = true;
                }
            }
        }
    }
    if (failed) {
        rprintf("Error in reading configuration file.\n");
        v.error = true;
    }
    std::fclose(f);
}
