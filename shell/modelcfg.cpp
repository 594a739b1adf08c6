// The reader of the tool chain's configuration files.
#include "shell/modelcfg.h"

#include <cstring>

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
