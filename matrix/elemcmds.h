// The VAM commands that sum matrices into vectors (getsum), build guide
// matrices (gidmake), read packed matrices from script text (pmatin,
// pmatin1) and rewrite element series (index, lint), with the element
// helpers that the packed lint shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "matrix/vamrouter.h"

class VamFile;

CmdStatus getsumcmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus gidmakecmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus pmatincmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus pmatin1cmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus indexcmd(VamFile* vam, CmdSource* src, int mode);
CmdStatus lintcmd(VamFile* vam, CmdSource* src, int mode);

// The structure bitmap of pmatin: one bit per (row, column), both from 0.
void setbit(std::vector<unsigned char>& bits, int rowbytes, int row, int col);
bool testbit(const std::vector<unsigned char>& bits, int rowbytes, int row, int col);

// One element's values over count rows of a table of rows (col from 0):
// gather copies them out, scatter back; both give count.
int gatherelement(VamFile* vam, float* dest, int col, int count, float* const* rows);
int scatterelement(VamFile* vam, const float* source, int col, int count, float* const* rows);
// Fills the inner gaps (zeros and missing values) of a series linearly;
// leading gaps stay. 0.
int lintelement(VamFile* vam, float* series, int count);

// The element series of the view: c (index 0 the file's first period) set
// to the guide g (workspace-aligned) scaled to agree with c at base; the
// fdates range only. lintcolumn fills the inner gaps of nobs values.
void indexcolumn(const VamFile& vam, float* c, const float* g, float base);
void lintcolumn(float* c, int n);

// index and lint of a packed matrix in its file; 0 or -1 after a message.
int pmxrow(VamFile* vam, const char* file, float base, int guidekind, const float* guide, int first, int last);
int pmlint(VamFile* vam, const char* file);
