// The logit command: a multinomial logit model of the shares (or choice
// frequencies) of J alternatives, estimated by maximum likelihood with the
// quasi-Newton minimiser, with its covariance, marginal effects, a per-period
// calibration of the alternative constants and the predicted shares.
//
// The work is split by concern: logit.cpp reads the block and drives the
// estimate, logitlik.cpp holds the likelihood and the calibration equations,
// logitreport.cpp the statistics, report and save-file block, and
// logitpredict.cpp the stored series.
#pragma once

#include <string>
#include <vector>

#include "lang/cmdtable.h"
#include "matrix/vorm.h"

// Limits of one block. Each is checked while the block is read, before
// anything is stored past it.
constexpr int LOGIT_MAXEQS = 60;     // equations
constexpr int LOGIT_MAXSERIES = 500;  // dependents, constants and right-hand series together
constexpr int LOGIT_MAXTEXT = 3500;  // characters of expression text, each text with its end

// The parameter block of the likelihood, the calibration and the predictions.
// One global instance; every pointer is null while no logit command runs.
struct LogitData {
    int obs = 0;  // the fit observation (1..T) that logitadj calibrates
    int T = 0;    // fit observations
    Vector<double>* grad = nullptr;
    Vector<double>* c = nullptr;  // calibration unknowns: the constants of alternatives 2..J
    Vector<double>* b = nullptr;
    Vector<double>* rho = nullptr;  // AR(1) coefficient of each calibrated constant
    Vector<double>* mu = nullptr;
    Vector<double>* fvec = nullptr;  // where logitadj writes its values (set by broydn)
    Vector<int>* eqstart = nullptr;  // first coefficient of each alternative
    Matrix<double>* X = nullptr;     // right-hand series, all equations side by side
    Matrix<double>* Y = nullptr;     // dependent series, one column per alternative
    Matrix<double>* H = nullptr;     // empty during the search; then the information matrix
    Matrix<double>* A = nullptr;     // calibrated constants, fit period by alternative 2..J
    void (*vecfunc)(Vector<double>&, LogitData&) = nullptr;
};
extern LogitData logitdata;

// 1: the constants are calibrated period by period (the rhoadj setting).
extern char rhoadjflag;

CmdStatus logitcmd(CmdSource* src, const CmdEntry& e);

// The series table of a block: rows of nall + 1 floats (element t is
// observation first + t), with their expression texts.
struct LogitSeries {
    std::vector<std::vector<float>> rows;
    std::vector<std::string> names;
    std::vector<int> start;  // start[j]: row of equation j's dependent; start[J] = rows
    std::vector<int> nvars;  // right-hand series of equation j
};
// Reads the block up to "do" into the table; the normalized equation ends up
// first. 0, -1, or the end-of-input ('e') or Escape (27) status that ended it.
int logiteqs(CmdSource* src, LogitSeries& s, int first, int last, int nall, int& J, int& nseries);

// exp guarded only against overflow and underflow: the utilities and shares
// must never take the missing-value band that safeexpd keeps.
double logitexp(double x);
double safeexpd(double x);
double safelogd(double x);

// Negative log-likelihood at b over the fit observations.
double logitll(Vector<double>& b, LogitData& d);
// Its gradient; when H has rows, the information matrix is built into H too.
void logitgrad(Vector<double>& b, Vector<double>& grad, LogitData& d);
// Predicted minus observed shares of alternatives 2..J at observation d.obs,
// with c the constants added to their utilities.
void logitadj(Vector<double>& c, LogitData& d);

// Statistics, calibration, report and save-file block after a converged
// search; 0, or -1 (an Errors object is thrown for a singular matrix).
struct LogitFit {
    int J = 0, K = 0, T = 0, nall = 0;
    int iterations = 0;
    double fret = 0;
    std::vector<std::string> coefnames;  // 1..K (entry 0 unused)
    std::vector<std::string> depnames;   // 1..J (entry 0 unused)
    // The calibration, read by the predictions through the block.
    Vector<double> c, rho, mu;  // J - 1 each
    Matrix<double> A;           // T by J - 1
};
int logitreport(LogitFit& fit, Vector<double>& b, Vector<double>& grad, Matrix<double>& H, Vector<int>& eqstart,
                Matrix<double>& X);

// The series of alternative n (1..J): resid<n>, predic<n>, predp1<n>,
// bpred<n> and depvar<n>. 0, or -1 when its buffers cannot be had.
int predictlogit(const LogitSeries& s, const LogitFit& fit, int n, float* rbuf);
