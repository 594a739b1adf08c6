// The wregress command: a log-linear equation for a share, log s = a + bP log P
// + bQ log Q + bZ Z, whose elasticities must lie in bP in [A, 0] and bQ in
// [0, B]. Refits with variables dropped or coefficients fixed at a bound follow
// a fixed table of configurations until the estimate is accepted; each command
// appends one line to rcoef.dat in the working folder.
#pragma once

#include <array>
#include <cstdio>
#include <vector>

#include "lang/cmdtable.h"
#include "regression/regress.h"

constexpr double SHARE_ZERO = 0.0001;  // |s| below it is zero, |s - 1| below it is one
constexpr int SHARE_A = -4;            // the lowest accepted coefficient of P
constexpr int SHARE_B = 4;             // the highest accepted coefficient of Q
constexpr int SHARE_MAXATTEMPTS = 20;  // a bound the configuration table never reaches

// rcoef.dat while a wregress command runs, else null.
extern FILE* rcoeffp;
// 1 when Q has no positive value in the fit period.
extern int qmissing;
// Set by a wregress that skipped its estimate while zip was off: that command
// leaves zip on, and the next wregress turns it off again at its start.
extern int wregzip;

// The configurations C0..C13: the slots 2..nx besides the intercept (slot 1)
// hold P, Q, Z in that order unless QSECOND puts Q into slot 2 and ZLAST puts
// Z into slot nx; PFIX and QFIX move A x P and B x Q to the left-hand side.
enum ShareConfigId { C0, C1, C2, C3, C4, C5, C6, C7, C8, C9, C10, C11, C12, C13, SHARE_NCONFIGS };
struct ShareConfig {
    int nx;
    bool zlast, qsecond, pfix, qfix;
};
extern const std::array<ShareConfig, SHARE_NCONFIGS> shareconfigs;

// Data rows of the command: 0 the log share, 1 ones, 2 log P, 3 log Q, 4 Z,
// further right-hand variables after them, and one work row.
constexpr int SHARE_P = 2, SHARE_Q = 3, SHARE_Z = 4;

CmdStatus wregresscmd(CmdSource* src, const CmdEntry& e);

// Reads "[!] P, Q, Z [, ...]" into rows 1 and up over observations
// first..last; count is the number of right-hand expressions, kind 1 with the
// intercept and 0 after "!". Sets qmissing from the first T observations of Q.
// 0, or the failing status of an expression.
int mxmatrix(DataRows& data, CmdSource* src, NameTable& names, int& count, int& kind, int first, int last, int T);
// "Calculating ..." and the moment matrix of the configuration over the first T
// observations: the regressand y - PFIX A P - QFIX B Q and the slots 2..nx,
// bordered by the intercept's row (left zero without an intercept). -1 after
// the message of a missing value.
int mxpx(const DataRows& data, Moments& m, std::vector<double>& means, std::vector<float>& sigma, int config, int kind,
         int T);
// Sweeps the matrix and checks the estimates of the configuration: 0 when they
// are accepted (the rcoef.dat line is then written), 3 for a dependent slot
// (reported on the pane and in rcoef.dat), or the negative code of the check
// that failed.
int shareestimate(const DataRows& data, Moments& m, std::vector<double>& means, std::vector<float>& sigma, int config,
                  int kind, int T);
// The configuration that follows a failed check: a the attempt counter after
// counting this failure, code the check's code. -1 when the table has no row
// for it (the same configuration is fitted again).
int nextshareconfig(int a, int code, int config, bool qusable);
// The fit statistics of the final coefficients (intercept, bP, bQ, bZ) and the
// line of rcoef.dat.
void sharepredict(const DataRows& data, int T, const double coef[4]);
