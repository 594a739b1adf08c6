// The generated files: the fixed files opened at start-up, the current source
// file that equations write into, break and iadd, and the declarations and
// scripts written at the end of the run.
#pragma once

#include <cstdio>
#include <string>

#include "codegen/reader.h"

namespace vq {

struct GenFiles {
    FILE* heartH = nullptr;
    FILE* chk = nullptr;
    FILE* callall = nullptr;
    FILE* dat = nullptr;
    FILE* dim = nullptr;
    FILE* skip = nullptr;
    FILE* cpp = nullptr;       // current source file
    std::string cppName, guard;
    std::string stamp;         // time line of this run
    int regCount = 0;          // regressions, for heart.dim
    int coefRow = 0;           // row of the next r in coef
};
extern GenFiles gen;

std::string timeStamp();

// Creates HEART.H and VANTEQ.CHK with their headers (exit 2 on failure).
void openFixedFiles();
// Creates CALLALL.CPP with its prolog, then heart.dat, heart.dim, skipall.fix.
void openLaterFiles();

// Printf into the current source file (nothing when none is open).
void codePrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void codePuts(const std::string& s);
void datPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void dimPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

int breakCmd(Source src, const std::string& givenName);
int breakCommand(Source src);   // the break statement: close, then open the next
void closeCpp();
int iaddCmd(Source src);
int finishFiles();
// run.lag; false after a message when it could not be written whole.
bool writeRunLag();
// The end of the run: index, scripts, counts and closing lines. q, or q after
// "Trouble when finishing" with the trouble flag set.
int finishRun();
bool finishTrouble();

void closeGenFiles();
void resetGenFiles();

}  // namespace vq
