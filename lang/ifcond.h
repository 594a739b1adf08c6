// The conditions of the if command and of %if: numbers with the four
// operators (strictly left to right), comparisons of numbers and of texts,
// negation, && and ||, parentheses, and the functions of if conditions.
#pragma once

#include <string>

#include "lang/cmdstatus.h"
#include "lang/tokens.h"

// The value a condition gives after it has printed an error.
constexpr double IFERR = -987659128.0;

// The number of arguments of the running script, counted by every if command.
extern int nargs;

// Reads and evaluates the condition after an if's '(' up to and including
// its closing ')': the value (non-zero is true) or IFERR.
double ifcompare(CmdSource* src);

// Turns a function call that starts with the word tok into its result: the
// text becomes the number and the kind TK_NUMBER; a failed function gives
// IFCOND_FAILED. Any other token is left as it is.
constexpr int IFCOND_FAILED = 136;
int ifcond(std::string& tok, int kind, CmdSource* src);

// The condition of %if over the macro text (the same language with the
// function's own messages, silent while macromode is 2); ends at ',' or ')'.
double pctcondition(std::string& text, size_t& pos);

// The reader of a function's arguments: one token at a time from the command
// input, and the function's own error message.
struct FnReader {
    FnReader(CmdSource* s, const char* n) : src(s), name(n) {}
    CmdSource* src;
    const char* name;
    std::string tok;
    int kind = 0;
    int next();
    // "Error:  in "if(NAME())" command, WHAT" and IFCOND_FAILED.
    int fail(const char* what);
    bool text() const { return kind == TK_WORD || kind == TK_STRING; }
};

// A function's result: tok becomes the text, and the kind TK_NUMBER.
int numberresult(std::string& tok, const std::string& text);

// The functions of if conditions that read series (eval, exists) belong to
// the series layer above, which installs them at start-up: called with every
// word before the language's own functions, they give kind back for a word
// that is none of theirs.
using IfFunctions = int (*)(std::string& tok, int kind, CmdSource* src);
extern IfFunctions ifseriesfunctions;
