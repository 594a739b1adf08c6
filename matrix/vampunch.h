// The punch commands of VAM entries and their per-period writers: pmpunch
// (a matrix or packed matrix in the layout pmatin reads), punch5 and p5 (the
// layout matin5 reads) and punchvec and pv (a vector in the layout vmatdat
// reads). The writers take the entry's loaded view or, for packed matrices,
// the packed-matrix file itself.
#pragma once

#include <cstdio>

#include "lang/cmdtable.h"

class VamFile;

// Discards the loaded view without writing it; 0.
int dropview(VamFile& vam);
// One period of a matrix loaded with view y, as pmpunch writes it; 0.
int pmpunchperiod(VamFile& vam, FILE* out, float date, int decs);
// One period of a matrix loaded with view y, in the matin5 layout; 0, or
// negative when the file cannot be written.
int punch5matrix(VamFile& vam, FILE* out, const char* name, float date, int width, int decs, int iwidth);
// The same from the packed-matrix file of a packed entry; non-negative or -1.
int punch5packed(VamFile& vam, FILE* out, const char* name, float date, int width, int decs, int iwidth);
// A vector over the dates in the vmatdat layout; 0, -1, or 27 (cancelled).
int punchvecwrite(VamFile& vam, FILE* out, const char* name, float first, float last, int width, int decs);

// The router's pmpunch row and the dispatcher's punch5/p5 and punchvec/pv.
CmdStatus pmpunchcmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus punch5cmd(CmdSource* src, const CmdEntry& e);
CmdStatus punchveccmd(CmdSource* src, const CmdEntry& e);
