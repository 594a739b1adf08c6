// The conditions of the if command and of %if: numbers with the four
// operators (strictly left to right), comparisons of numbers and of texts,
// negation, && and ||, parentheses, and the functions of if conditions.
#pragma once

#include <string>

#include "lang/cmdstatus.h"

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

// Whether a series of that name can be found (the exists function).
bool seriesexists(const std::string& name);
