// The sur and stack commands: a system of up to ten linear equations read in a
// block that ends with "do", each first fitted by least squares, then all
// estimated together by one generalised-least-squares step with the inverse of
// the matrix Sigma of cross-equation residual moments (diagonal for stack),
// under any con, sma and qpcon constraints of the block.
#pragma once

#include <vector>

#include "lang/cmdtable.h"
#include "regression/regress.h"

// The limits of a system: equations, data rows (the residual rows, one per
// equation and one more, included) and characters of the variable texts, each
// with its end.
constexpr int SUR_MAXEQ = 10;
constexpr int SUR_MAXROWS = 500;
constexpr int SUR_NAMEPOOL = 700;

// The equations of a block. Equation k holds data rows eqstart[k] ..
// eqstart[k] + nx[k]: its dependent variable, then its nx[k] right-hand rows
// (the constant's row first when it has one); kind[k] is xmatrix's intercept
// flag. eqdata[k] keeps the rows of equation k as xmatrix read them (with its
// residual row), for its own least-squares fit.
struct SurSystem {
    int neq = 0;
    std::vector<int> eqstart{0};
    std::vector<int> nx, kind;
    DataRows data;
    NameTable names;
    std::vector<DataRows> eqdata;
    std::vector<NameTable> eqnames;
    int textused = 0;
    int rows() const { return eqstart.back(); }
    int coefficients() const { return rows() - neq; }
};

// mode 'u' (sur) or 't' (stack) comes from the table entry's k1.
CmdStatus surcmd(CmdSource* src, const CmdEntry& e);

// Reads the block up to "do": 0, 'q' for quit, 'e' for the end of the input,
// or the failing status (-1, 27) of an equation or another sub-command.
int readsurcmds(CmdSource* src, SurSystem& sys, const char* cmd, int first, int last);

// The system moment matrix: row and column 0 the stacked dependent variables,
// rows 1..K the coefficients in equation order, each block weighted by the
// element of the inverse Sigma W of its pair of equations (for stack, mode 't',
// only the equation with itself). Q is resized to K + 2.
void sigmamoments(const SurSystem& sys, int T, Moments& Q, int K, const std::vector<std::vector<double>>& W, char mode);
