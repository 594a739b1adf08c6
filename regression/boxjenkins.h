// The bj command: a regression whose error is a moving average of order q,
// e(t) = u(t) + mu_1 u(t-1) + ... + mu_q u(t-q), estimated by Gauss-Newton
// steps on the linearised model with a step search, from the least-squares
// estimate. The MA coefficients enter the table as variables named
// "<dep>_mu[j]".
#pragma once

#include <vector>

#include "lang/cmdtable.h"
#include "regression/regress.h"

constexpr int BJ_MAXITER = 100;

CmdStatus bjcmd(CmdSource* src, const CmdEntry& e);

// The state of the iteration. D holds the equation's rows 0..n as read, row
// n+1 the structural residuals e(t) and row n+2 the innovations u(t); b[1..n]
// and mu[0..q] (mu[0] = 1) the current point; E rows 0..2 (columns 1..n+q) the
// trial point, the last accepted point and the one accepted before it.
struct BjState {
    int n = 0, q = 0, nfit = 0, nall = 0;
    DataRows D;
    std::vector<double> b, mu;
    std::vector<std::vector<double>> E;
};

// The innovations of the current point over the fit period into D rows n+1
// and n+2; the sum of their squares. Summing stops once it exceeds limit.
double bjresiduals(BjState& s, double limit);
// The regressors filtered by 1/mu(L) into data rows 1..n and the derivatives of
// the innovations with respect to the MA coefficients (L^j u filtered by
// 1/mu(L)) into rows n+1..n+q.
void bjfilter(BjState& s, DataRows& data);
// The pseudo-dependent variable u + sum b_i x~_i + sum mu_j z_j in data row 0,
// whose regression on rows 1..n+q gives the next Gauss-Newton point.
void bjdepvar(BjState& s, DataRows& data);
// The trial point at step from the last accepted point towards the
// coefficients of the swept moment matrix m (averaged with the last accepted
// point when it heads back towards the one before, from the fourth iteration
// on); change is its largest move of an MA coefficient.
void bjstep(BjState& s, double step, const Moments& m, double& change, int iteration);
// Predictions, stored series and the table of the final point. means and
// sigma hold those of the equation's rows 0..n; the MA rows n+1..n+q get those
// of the lagged innovations.
int bjfinal(BjState& s, Moments& m, std::vector<double>& means, NameTable& names, std::vector<float>& sigma,
            const std::vector<double>& pssr);
