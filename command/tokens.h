// The token reader: one character reader (chop) and one tokenizer (gettoken)
// over the single input state of the program, plus the small number readers.
#pragma once

#include <string>
#include <vector>

#include "command/cmdstatus.h"

enum TokenKind : int {
    TK_WORD = 'a',
    TK_NUMBER = 'n',
    TK_STRING = '"',
    TK_EOL = 'f',
    TK_EOF = 'e',
    TK_OTHER = 'c',
    TK_ABORT = -1,
};

constexpr int LINEBUF_SIZE = 3000;
constexpr int MAX_SCRIPT_LINE = 2988;

using LineList = std::vector<std::string>;

// The input state.
extern char linebuf[LINEBUF_SIZE];
extern char* linep;
extern int lastch;
extern char pushch;
extern char lasttoken[LINEBUF_SIZE];
extern char lastkind;
extern char tokenback;
extern unsigned literallen;
extern char boxinput;
extern char listmode;
extern LineList* linelist;
extern size_t linepos;
extern int macromode;
extern int addprintflag;
extern char copyline;
extern char copyline2;

int chop(FILE* src);
int unchop(int c);
int gettoken(char* buf, FILE* src, int dateflag, int maxlen);
int ungettoken();
double getnum(FILE* src);
int getint(FILE* src);
int getfloat(FILE* src, float* value);
int skipcmd(FILE* src);
int skipline(FILE* src);

// Character classes of the reader (8-bit values).
bool ispunct_k(int c);
inline bool isletter_k(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isdigit_k(int c) { return c >= '0' && c <= '9'; }

// Puts a typed line into the input state as the command box does: a line feed
// appended, pushed-back token and character cleared, read position at the start.
void setboxline(const std::string& line);

// A copy of the reading state (line, position, pushed-back items, source kind,
// line list); restoring it puts every field back. The echo and copy flags are
// settings, not reading state, and are left alone.
struct InputState {
    std::string linebuf;
    long linep_offset = 0;
    int lastch = '\n';
    char pushch = 0;
    std::string lasttoken;
    char lastkind = 0;
    char tokenback = 0;
    char boxinput = 'y';
    char listmode = 'n';
    LineList* linelist = nullptr;
    size_t linepos = 0;
    int macromode = 1;
    static InputState save();
    void restore() const;
};

// Saves the input state on construction and restores it on every way out.
class InputStateGuard {
public:
    InputStateGuard() : saved_(InputState::save()) {}
    ~InputStateGuard() { saved_.restore(); }
    InputStateGuard(const InputStateGuard&) = delete;
    InputStateGuard& operator=(const InputStateGuard&) = delete;
    const InputState& saved() const { return saved_; }

private:
    InputState saved_;
};

// Resets the whole input state to its start values.
void resetinput();
