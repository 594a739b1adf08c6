// The matrix commands of the VAM router: the text readers of matrix data
// (vmatdata, matin, matin5, fvread), the coefficient, flow, inverse and
// transpose commands (coef, flow, linv, minv, mtrans), the arithmetic
// (madd, mmult) and the expanded input-output layout (IO2expIO, expIO2IO).
// Each runs on the router's default VAM file and returns 0 or -1.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "matrix/vamrouter.h"

// Text readers (matrix/matread.cpp).
CmdStatus vmatdatacmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus matincmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus matin5cmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus fvreadcmd(VamFile* vam, CmdSource* src, int mode);

// The number readers of the data lines that follow a command. Each passes
// over what is not a number, taking further lines from the reader's source
// (readdataline) at a line end, and leaves *p after the number read.
// readfloatnum: digits, signs, '.' and 'E' (and 'e' inside a number, as an
// exponent); a line of at most skip
// characters is passed over and reading goes on at column skip.
int readfloatnum(std::string& line, FILE* src, int16_t* p, int skip, float* out);
// readintnum: at most 15 digits after an optional sign (not kept).
int readintnum(std::string& line, FILE* src, int16_t* p, int* out);
// readmaskednum: digits, signs and '.', over lines masked by mask (only the
// characters at its 'r' places are kept, the others become blanks); a number
// with two points gives the decimal-point message, out 0 and -1.
int readmaskednum(const std::string& mask, std::string& line, FILE* src, int16_t* p, int skip, float* out);
// Blanks the characters of line at places where mask does not hold 'r'
// (places past the mask count as marked when pastmarked).
void applymask(const std::string& mask, std::string& line, bool pastmarked);

// Coefficients, flows, inverses and transposes (matrix/matcmds.cpp).
CmdStatus coefcmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus flowcmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus linvcmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus minvcmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus mtranscmd(VamFile* vam, CmdSource* src, int mode);
// The packed variants of coef and flow, in the packed-matrix file itself;
// date 0 means the f dates. direction 'c' divides columns, 'r' rows.
int pmcoef(VamFile* vam, const char* pmfile, const char* vecname, float date, char direction);
int pmdecoef(VamFile* vam, const char* pmfile, const char* vecname, float date);

// Matrix arithmetic (matrix/matarith.cpp).
CmdStatus maddcmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus mmultcmd(VamFile* vam, CmdSource* src, int mode);

// The expanded input-output layout (matrix/ioexpand.cpp).
CmdStatus IO2expIOcmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus expIO2IOcmd(VamFile* vam, CmdSource* src, int mode);
