// The least-squares engine: the r command and the routines that every estimator
// shares (reading the equation into data rows, the bordered moment matrix, the
// sweep that inverts it, prediction, the table and the published results).
// The estimators built on it pass their own rows, offsets and counts, so the
// argument lists below are the engine's interface, not private detail.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "lang/cmdtable.h"
#include "lang/options.h"

// Data rows of one regression: row 0 the dependent variable, rows 1..n the
// right-hand variables in the order written, row n+1 the fit-period residuals.
// Every row holds nall + 1 values; element t is observation first + t.
using DataRows = std::vector<std::vector<float>>;
// Expression texts: name 0 the dependent variable, names 1..n the right-hand
// variables ("intercept" for the constant). The tables grow with the equation,
// so neither the number of variables nor the length of their texts is capped.
using NameTable = std::vector<std::string>;

// A square double table [0..dim-1][0..dim-1] stored row after row, so that a
// sweep step and the moment accumulation run along contiguous memory.
class Moments {
public:
    void resize(int dim) {
        dim_ = dim;
        a_.assign(static_cast<size_t>(dim) * static_cast<size_t>(dim), 0.0);
    }
    int dim() const { return dim_; }
    double* operator[](int i) { return a_.data() + static_cast<size_t>(i) * static_cast<size_t>(dim_); }
    const double* operator[](int i) const {
        return a_.data() + static_cast<size_t>(i) * static_cast<size_t>(dim_);
    }

private:
    int dim_ = 0;
    std::vector<double> a_;
};

// Globals of the last regression and the switches the other estimators set.
extern float regsee;      // SEE of the last regression table
extern float regrho;      // 1 - DW/2 of the last prediction
extern char predictflag;  // 'y': the sweep goes on to prediction and the table
extern int maxlagvar;     // highest right-hand position holding the lagged dependent, 0 none
extern char hlmode;       // 'y' while the Hildreth-Lu search runs its regressions
extern float hlrho;       // the rho of that search
// The results of the last regression printed, read by the %-functions.
extern std::map<std::string, float> regresults;
void clearregresults(std::map<std::string, float>& results);
// The text of one result: the value, or "NA" when the last regression did not
// give it; ncoef is "0" while no regression has been printed.
std::string regresulttext(const std::string& key);
// The title line of a regression table: the title centred in 90 columns.
void printtitleline();

// The command.
CmdStatus rcmd(CmdSource* src, const CmdEntry& e);

// Reads "dep = [!] x1, x2, ..." from src over observations first..last into data
// and names; intercept is 1 with a constant, 0 after "!", -1 without "=".
// freqs, when given, receives the frequency of each row's expression (0 for
// the constant and the residual row).
int xmatrix(DataRows& data, CmdSource* src, NameTable& names, int& n, int& intercept, int first, int last,
            int nall, std::vector<int>* freqs = nullptr);
// Where the rows of an equation came from, for saying which value is missing.
struct RowOrigin {
    const NameTable& names;
    const std::vector<int>& freqs;
    int first;  // the workspace observation of element 0 of the rows
};
// The line that follows "Missing value in variable k.": row k's expression as
// written and the date of its first missing value among elements from..to-1,
// and why, when the regression limits are of another frequency or run beyond
// its data (every element from there up to end-1 is missing). Nothing when
// no element from..to-1 is missing.
void reportmissing(const RowOrigin& origin, int k, const float* row, int from, int to, int end);
// Copies series[first..last] to row[0..], zeroing values a float cannot hold
// and magnitudes below the smallest normal float.
void place(float* row, const float* series, int first, int last);
// The fit-period moments, bordered by the constant's row when there is one.
int xpx(const DataRows& data, Moments& m, std::vector<double>& means, int n, int intercept, int nfit,
        std::vector<float>& sigma, const RowOrigin* origin = nullptr);
// Sweeps the right-hand rows; -1 on a pivot that is not positive.
int xpxinv(DataRows& data, Moments& m, std::vector<double>& means, int n, NameTable& names, int nfit, int nall,
           int intercept, std::vector<float>& sigma, float* residrow, int d, std::vector<double>& pssr);
int predictreg(DataRows& data, Moments& m, std::vector<double>& means, int n, NameTable& names, int ncov, int nfit,
               int nall, std::vector<float>& sigma, float* residrow, int row, int index, int d, int e, int number,
               std::vector<double>& pssr, int intercept);
// lags[1..n]: L where right-hand text i is the dependent's text followed by [L].
void lagdep(std::vector<int>& lags, const std::string* names, int n);
// The hat values of the fit period as series lever.
void leverage(const Moments& m, const DataRows& data, int n, int row, int index, int number, int start, int nfit);
int printreg(Moments& m, const std::vector<double>& means, const NameTable& names, const std::vector<double>& pssr,
             int n, int nfit, int nall, const std::vector<float>& sigma, float dw, float mape, double ssr,
             float seetest, float mapetest, float seep1, int row, int index, int d, int e, int number, int maxlag,
             float jb);
