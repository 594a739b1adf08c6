// Statistics, growth rates, extremes and conditions of series expressions:
// @mean, @stdev, @ma, @yoy, @ggr, @max, @min and @if; the stock and peak
// builders @cum and @peak, which also store their result under a name.
#pragma once

#include "lang/cmdstatus.h"

int atmean(float* result, CmdSource* src, char*& cursor, int arg);
int atstdev(float* result, CmdSource* src, char*& cursor, int arg);
int atma(float* result, CmdSource* src, char*& cursor, int arg);
int atyoy(float* result, CmdSource* src, char*& cursor, int arg);
int atggr(float* result, CmdSource* src, char*& cursor, int arg);
// arg: 'x' @max, 'n' @min.
int atextreme(float* result, CmdSource* src, char*& cursor, int arg);
int atif(float* result, CmdSource* src, char*& cursor, int arg);
int atcum(float* result, CmdSource* src, char*& cursor, int arg);
int atpeak(float* result, CmdSource* src, char*& cursor, int arg);

// The fdates range as workspace indexes, held to the workspace (first > last
// when it holds no observation): the statistics write their one number over it.
struct AtRange {
    int first;
    int last;
};
AtRange atrange();

// A number token as a float; a value beyond every float gives NaN, which the
// date constructors take as no date.
float atnumber(const char* token);

