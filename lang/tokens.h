// The token reader: one character reader (chop) and one tokenizer (gettoken)
// over the single input state of the program, plus the small number readers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lang/cmdstatus.h"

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
// The longest number token; a longer one is refused, never cut in two.
constexpr int MAXNUMBERLEN = 39;

struct ListSpan;

// A line list (function bodies, blocks, replayed lines). A block that lies
// inside another list is not copied out of it: its list holds no lines of its
// own but a span of the other list's lines (see ListSpan), so that blocks
// nested many deep cost no more than their lines.
struct LineList : std::vector<std::string> {
    using std::vector<std::string>::vector;
    std::shared_ptr<const ListSpan> span;

    // The number of lines and line i, whether held or spanned.
    size_t count() const;
    std::string_view line(size_t i) const;
};

// Brace matches found in the lines of one list: from the place of a '{' to
// that of its '}', each a line index and a column of the placed line, packed
// into one number (blocks.cpp).
using BraceIndex = std::unordered_map<uint64_t, uint64_t>;

// The lines of a block inside the list base: its first line (the rest of the
// line after the '{', with its line feed), the whole lines base[first, last)
// and the part of base[last] before the closing '}' (no line when empty).
struct ListSpan {
    const LineList* base = nullptr;
    std::string head;
    // Where head begins in base: line and column of the placed line
    // (npos when not known, for a head that an expansion rewrote).
    size_t headline = std::string::npos;
    size_t headcol = std::string::npos;
    size_t first = 0;
    size_t last = 0;
    std::string tail;
    // Brace matches of base, shared by the spans nested inside each other.
    std::shared_ptr<BraceIndex> index;
};

// A fetched line as the reader puts it into linebuf: cut at a CR LF pair and
// at MAX_SCRIPT_LINE characters (cutlong set then) and at a NUL, and ended
// with a line feed.
std::string placedline(const char* text, size_t len, bool& cutlong);

// The input state.
extern char linebuf[LINEBUF_SIZE];
extern char* linep;

// The blank-delimited word of the input line that holds the token just read,
// as the person typed it: a number with letters glued to it (199x, 1959q1,
// 1e3) reads as a number and a word, and only the whole shows what to change.
// The token itself when the line no longer holds it.
std::string typedword(const char* tok);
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
// A file name, read as a person types it: a name that begins as a word, a
// number or a path ('/', '~', '_') runs on to the next blank, so that
// "sub/x.txt", "../x" and "2019.txt" are one name (within maxlen - 1
// characters); a quoted name is the text between the quotes. Returns TK_WORD
// for a name read on, TK_STRING for a quoted one, else the kind gettoken gave
// (no name: the line end, the end of input, punctuation).
int getpathtoken(char* buf, FILE* src, int maxlen);
// The rest of a file name whose first token (a word) is already in buf: the
// characters up to the next blank are added to it (within maxlen - 1), for
// readers that must look at that token before they know it is a name.
void pathrest(char* buf, FILE* src, int maxlen);
double getnum(FILE* src);
int getint(FILE* src);
int getfloat(FILE* src, float* value);
// The next token with a leading '-' taken as the sign of what follows, so that
// a coordinate or an index typed "-0.1" is one signed value and not a '-'
// followed by a number: returns the kind of the token after the sign and sets
// negative when a '-' came first.
int getsignedtoken(char* buf, FILE* src, int maxlen, bool& negative);
int skipcmd(FILE* src);
int skipline(FILE* src);

// Character classes of the reader (8-bit values).
bool ispunct_k(int c);
inline bool isletter_k(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool isdigit_k(int c) { return c >= '0' && c <= '9'; }

// Set when the reader stopped on an error it has reported (a %-item that
// could not be expanded, a line that would not fit once expanded): from then
// on chop gives the end of input, and the command loop that meets it ends its
// source with CMD_ERR, so that no script stops on an error as if it had run
// to its end. takeinputfailure() tells whether it is set and clears it.
extern bool inputfailed;

// Whether the line in linebuf was echoed to the results pane when it was
// fetched (up to its first '%'; the rest is echoed as the reader passes its
// '%' signs). A block read as plain text from such a line echoes the rest.
extern bool lineechoed;
bool takeinputfailure();

// The number of the script file's line in linebuf (1 for the first line), for
// the messages that name a line; 0 when the line came from a line list or was
// typed.
extern long scriptline;

// The warning of a line too long for the reader (a script line that fills
// MAX_SCRIPT_LINE characters without its line feed, an over-long list entry or
// typed line): the message and the question, whose answer is not used. Such a
// line is not run, not even in part: the reader fails as on its other errors.
void warnlongline();

// Puts a typed line into the input state as the command box does: a line feed
// appended, pushed-back token and character cleared, read position at the start,
// no failure pending.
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
    long expandwork = 0;  // the %-expansion work of the line (macro.h)
    bool inputfailed = false;
    long scriptline = 0;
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

// The next line of the reader's own source for a command whose data lines
// follow it in the script (matin, fvread): the rest of the current line is
// dropped, so that the reader goes on after the last line taken. In list mode
// the line comes from the line list, else from the script file, at most
// maxlen characters at a time (a longer line gives its rest next); a CR LF
// ends a line as LF does, and line becomes the text with its line feed.
// 0, or -1 at the end of the source, at a line that begins with Ctrl-Z, and
// for typed input, which has no lines after the command.
int readdataline(FILE* src, std::string& line, size_t maxlen);
