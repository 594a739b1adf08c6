// %-macro expansion of script lines: %1 to %99, %%, %{expression} and
// %name(...) functions, and the small tokenizer over the macro text that the
// %-functions and the expressions read their operands with.
#pragma once

#include <string>
#include <vector>

// Argument strings of the running add file, do block or user function: slot
// n-1 holds %n. A slot that is not present, or no list at all, is a missing
// argument.
struct AddArgs {
    std::vector<std::string> args;
    std::vector<bool> present;

    // The text of %n, or null when that argument is missing.
    const std::string* get(int n) const;
    // The number of leading slots that hold a text (at most 99).
    int leading() const;
    void push(const std::string& text);
    void clear();
};
extern AddArgs* addargs;

// The number of arguments of the running script, as the NARGS of conditions
// and of %NARGS count them: 0 without a list.
int countargs();

// Expands the %-item at text[pos] in place. On 0 the item is replaced by
// value and pos stands at the value's start; -1 error; 27 cancelled.
int expandpct(std::string& value, std::string& text, size_t& pos);

// Reads one token of the macro text, expanding %-items as it goes. 0 with
// the token and its kind; -1 at the end of the text or after a failed
// expansion (kind -1, or 27 when the user cancelled).
int pcttoken(std::string& tok, std::string& text, size_t& pos, int& kind);
// Pushes a token back; pcttoken gives the last one pushed first.
int pctpush(const std::string& tok, int kind);
// Forgets every pushed-back token.
void pctclear();

// Checks the arguments at pos against a signature (see macro.cpp); the texts
// of the tokens read are appended to list. 0 when they match, else -1.
int pctsig(std::string& text, size_t& pos, int& kind, const char* sig, std::vector<std::string>& list);

// The integer expression up to a ')' or '}' (consumed): 0 with the decimal
// text of the value, -1 on an error, 27 when a nested item was cancelled.
int pctexpr(std::string& value, std::string& text, size_t& pos);

// The condition of %if, read up to and including the ',' after it (or a
// closing ')'): -1 on an error, anything else with truth set to 0 or 1.
int pctif(std::string& text, size_t& pos, int& kind, int& truth);

// Character readers over the macro text: the next character (-1 at the end),
// one step back (-1 at the start), blanks and tabs skipped (-1 at the end).
int pcgetc(const std::string& text, size_t& pos);
int pcungetc(const std::string& text, size_t& pos);
int pcskipblank(const std::string& text, size_t& pos);

// A string argument: a quoted string as written, or a word naming a string
// variable, replaced by its text. -1 when it is neither.
int pcstrarg(std::string& value, std::string& text, size_t& pos);
// A quoted literal, taken as written (a backslash keeps itself and protects
// the character after it): the number of characters read, or -1.
int pcquoted(std::string& value, std::string& text, size_t& pos);
// Reads and drops tokens up to the line end or the end of the text.
void pctskip(std::string& text, size_t& pos);

// What a %-function gives when it does not know the name.
constexpr int PCT_UNKNOWN = 1;
// What a %-function read quietly (macromode 2) gives when its call cannot be
// read (no argument list, a wrong one, an unknown name): the item stays in
// the line as plain text. Dropping it, or the characters its reading passed,
// could take the line feed with it and run the next line into this one.
constexpr int PCT_ASTEXT = 2;

// The %-functions: called with the name read and pos just after it; reads its
// arguments from text and gives 0 with the value, -1 (message printed), 27,
// PCT_ASTEXT (read quietly), or PCT_UNKNOWN for a name it does not know. The
// program installs its table (command/pctfuncs.cpp) at start-up; none set:
// every name is unknown.
using PctFunctions = int (*)(const std::string& name, std::string& value, std::string& text, size_t& pos);
extern PctFunctions pctfunctions;

// The string variables that %-arguments and conditions may name: true with
// the variable's text. The string variables of kstring.h at start; none set:
// no variable exists.
using StringLookup = bool (*)(const std::string& name, std::string& value);
extern StringLookup kstringlookup;

// Reads the name of a %-function at pos and runs it (the letter after '%').
int pctfunction(std::string& value, std::string& text, size_t& pos);

// The work of the expansions of one line, counted in characters: each item
// (at any depth) adds the length of the text it works on, and each value its
// length. Past MAXEXPANDWORK every further item of the line fails at once (-1,
// so the reader ends the source), after one message, also when read quietly.
// The readers start the count again for every line they fetch or are given.
constexpr long MAXEXPANDWORK = 10000000;
extern long expandwork;
void resetexpandwork();
// Puts back the count of a line read before (the message is given once).
void setexpandwork(long work);

// Items whose values are empty are expanded one after another at one place;
// a text that keeps bringing new ones there would never give a character, so
// the readers give up after this many.
// Set when the missing-argument question was answered OK: the source ends
// there, and the one that ran it goes on (no error).
extern bool missingok;

// The error of a line that would not fit its buffer once its %-items are
// expanded.
inline constexpr const char* LONGEXPANSION = "\nError:  line length exceeds maximum length after expanding %-items.\n";
constexpr int MAXEMPTYITEMS = 10000;
