// The @-functions of series expressions: the dispatcher, the ordered table of
// their names and the helpers that every handler uses to read its arguments.
#pragma once

#include <span>
#include <string>

#include "lang/cmdstatus.h"

// A handler reads "(arguments)" from src, writes nobs values into result,
// appends its argument text at the cursor (leaving it on the ending NUL) and
// returns 0, or non-zero after its message. arg tells shared handlers apart.
using AtHandler = int (*)(float* result, CmdSource* src, char*& cursor, int arg);

struct AtEntry {
    const char* name;
    AtHandler handler;  // null: not part of this build yet
    int arg;
    int prefix;  // > 0: any name whose first prefix characters agree matches
};

std::span<const AtEntry> attable();

// A function a program adds to the language for itself (the comparison
// program's @lshort): looked up after the table, so it can never shadow a
// name of the language.
void addatfunction(const char* name, AtHandler handler);

// True when name is the whole name of a function of the table (or an added
// one) that this build runs: the evaluator names it when a series of that
// name cannot be found.
bool isatfunction(const char* name);

// Called by the evaluator right after '@': reads the function name and runs it.
int atfunction(float* result, CmdSource* src, char*& cursor);

// Helpers for handlers. Each appends what it reads to the expression text.
// Reads the '(' (0) or fails (-1, no message).
int atopen(CmdSource* src, char*& cursor);
// Evaluates one argument that must end with ',' (RHS_COMMA) or ')' (RHS_RPAREN)
// as expect says (expect 0: either); returns the ending code, or -1.
int atarg(float* values, CmdSource* src, char*& cursor, int expect);
// Reads one token of the given kind (a number, a word, ')' or ','), appends
// it and returns its kind, or -1 when it is another kind.
int attoken(char* buf, int maxlen, CmdSource* src, char*& cursor, int kind);
// Appends s to the expression text, never past its bound.
void atappend(char*& cursor, const char* s);
inline void atappend(char*& cursor, const std::string& s) { atappend(cursor, s.c_str()); }
// "\r\n error in %s function \r\n" and -1.
int aterror(const char* name);

// The text bound of the running evaluation.
const char* rhstextend();
