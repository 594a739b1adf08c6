// The series expression evaluator: one expression read from the command input
// into one float value per workspace observation, used by f, print, the if
// conditions, the %-functions, the @-functions and most commands that take an
// expression.
#pragma once

#include "lang/cmdstatus.h"
#include "series/missing.h"

// Return codes of rhs besides CMD_ERR (-1) and CMD_ESC (27): the code of the
// token that ended the expression, or 0 when an operand followed an operand.
enum : int {
    RHS_EOL = 102,     // end of the line
    RHS_RPAREN = 41,   // ')', kept in the text
    RHS_COMMA = 44,    // ','
    RHS_SEMI = 59,     // ';'
    RHS_EQUALS = 61,   // '='
    RHS_LESS = 60,     // '<'
    RHS_GREATER = 62,  // '>'
};

// Evaluations nest (parentheses, the arguments of @-functions) at most this
// deep; a deeper one prints a message, skips the rest of the command and
// gives CMD_ERR, and the levels around it give CMD_ERR without a word.
constexpr int RHS_MAXDEPTH = 200;

// Smallest text buffer a caller may hand to the three-argument form when no
// evaluation is running: the bound used when nobody gave one.
constexpr int RHS_TEXTMIN = 256;

// Evaluates the expression that src supplies next into values (room for at
// least MAXOBS floats; the first MAXOBS are cleared, nobs are filled), sets
// curfreq to the expression's frequency and appends the expression's compact
// text at cursor, ending it with a NUL and leaving cursor just past that NUL.
// The text never runs past textend (one past the last usable byte): a longer
// expression is cut there.
int rhs(float* values, CmdSource* src, char*& cursor, const char* textend);

// The same for a caller that reads no more than the first clearlen values
// (never fewer than nobs): only those are cleared on entry.
int rhs(float* values, CmdSource* src, char*& cursor, const char* textend, int clearlen);

// The same inside a running evaluation (the @-functions evaluating their
// arguments): the text keeps the bound of the outermost call. At top level
// the caller's buffer must hold RHS_TEXTMIN characters.
int rhs(float* values, CmdSource* src, char*& cursor);

// After an evaluation that gave 0 (an operand followed the expression), reads
// the rest of the line (leaving its line end) and prints one warning naming
// the text that was not used: the operand that ended the expression and what
// followed it, up to a comment. Callers that keep the result of such an
// expression call it, so that a missing comma or operator is not passed over
// in silence. 1 when there was such text, else 0.
int warnunused(CmdSource* src);

// Workspace indexes of the fdates range: the first date's index, or 0 when no
// range is set; the second date's index, or nobs when it has none.
int fdfirst();
int fdlast();
