// @interp(file, x): every value of x mapped through a function given as a
// table of "x y" points in a text file, by the cubic through four neighbouring
// points; values outside the table take its first or last y.
#pragma once

#include <cstdio>
#include <string>

#include "lang/cmdstatus.h"

// Pairs a table holds; of a longer file the first TABPAIRS are used.
constexpr int TABPAIRS = 99;

int atinterp(float* result, CmdSource* src, char*& cursor, int arg);

// The cubic through the four table points around x (n of them, x rising, at
// least four), or the first or last y outside the table.
double tabinterp(double x, const float* xt, const float* yt, int n);

// Reads the pairs of a table file (CR LF reads as LF) into xt and yt (room for
// TABPAIRS each). Returns the number of pairs, or -1 with a reason in why
// when the text is not pairs of numbers, holds fewer than four, or its x
// values do not rise.
int readtable(FILE* fp, float* xt, float* yt, std::string& why);
