// Add files: the add command and the runner shared by add, do blocks, user
// functions and the command-cache replay; the nested add of start-up files
// and of the estimation commands; fadd, the ':' block comment and addpause.
#pragma once

#include <cstdio>
#include <functional>

#include "lang/cmdstatus.h"
#include "lang/macro.h"

// When non-zero every add asks before it runs.
extern int addpause;
// Set when a failed add has printed its usage lines, cleared when the next
// command starts: the add files that the same failure ends print them no more.
extern bool addusageshown;

// Runs a script: path is a file name, "keyboard" for standard input, or null
// for the current line list. The arguments and group specifications are read
// from the rest of src's line. quiet switches the echo off for the run.
CmdStatus runadd(const char* path, CmdSource* src, int quiet);

// The add used from inside other commands (the start-up add file of k.cfg,
// add lines in the input of estimation commands): reads the file name and up
// to 10 arguments from fp's line and runs the file.
CmdStatus nestedadd(FILE* fp);

// Work that a command leaves pending on the add file that ran it (a Chow test
// still collecting its regressions): drop runs when that file, or a file that
// runs it, ends on an error or a stop, so that a script that failed half way
// leaves nothing to catch the commands of the next one. Outside every add file
// nothing is registered.
void onaddstop(std::function<void()> drop);

// Limits of the argument stores: every argument text with its terminating
// zero, and each group member slot, must fit.
constexpr int ADD_MAXARGS = 99;
constexpr int ADD_ARGSTORE = 3000;
constexpr int ADD_SLOTSIZE = 7;  // any 16-bit member number and its zero
constexpr int ADD_MAXGROUPS = 10;
// With three or more groups each group holds at most this many members.
constexpr int ADD_MAXCOMBOMEMBERS = 12000;
constexpr int NESTED_MAXARGS = 10;
constexpr int NESTED_ARGSTORE = 92;
