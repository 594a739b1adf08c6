// The VAM commands that sum matrices into vectors (getsum), build guide
// matrices (gidmake), read packed matrices from script text (pmatin,
// pmatin1) and rewrite element series (index, lint), with the element
// helpers that the packed lint shares.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "matrix/vamrouter.h"
#include "series/kdate.h"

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

// The guide of index: a workspace series (kind 0), the same for every row
// and element, or a whole vector or matrix of a VAM file (kind 2), whose
// value r guides row or element r.
struct IndexGuide {
    int kind = 0;
    std::string name;            // as typed, for messages
    std::vector<float> series;   // kind 0: MAXOBS values from the workspace start
    std::vector<float> table;    // kind 2: lines x width, line 1 the period first
    int lines = 0, width = 0;
    KDate first;
    // The guide for row or element r at d: 0 where it holds no value there
    // (outside the workspace or the guide's file, or beyond its width), 1
    // with v set, and 2 (after a warning naming the guide and d) where the
    // value is missing: a missing
    // guide is no number to scale by, and the period it stands for is left
    // as it was, as ctrl leaves a period whose control is missing.
    // At the base (base true) the warning says that nothing is indexed by it.
    int lookup(const KDate& d, int r, double& v, bool base = false) const;
};

// The element series of the view: c (index 0 the file's first period) set
// to guide value el scaled to agree with c at base; the fdates range only,
// and only where the guide has a value. 0 (also after "Zero in base year of
// index."), or -1 after a message when base is no period of the file or the
// guide has no value there. lintcolumn fills the inner gaps of nobs values.
int indexcolumn(const VamFile& vam, float* c, const IndexGuide& g, int el, float base);
void lintcolumn(float* c, int n);

// index and lint of a packed matrix in its file; 0 or -1 after a message.
int pmxrow(VamFile* vam, const char* file, float base, const IndexGuide& guide, int first, int last);
int pmlint(VamFile* vam, const char* file);
