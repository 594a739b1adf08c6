// Constraints on the coefficients of the next regression: con and sma add soft
// constraints (weighted pseudo-observations), qpcon adds hard equalities and
// inequalities that turn the regression into a quadratic programme. Both
// tables wait here until the next regression command consumes and clears them.
#pragma once

#include <array>
#include <span>

#include "lang/cmdtable.h"
#include "regression/regress.h"

constexpr int MAXCONS = 50;      // rows of each table
constexpr int MAXCONCOLS = 500;  // parameter columns a0 .. a499 of each row

struct SoftCons {
    int count = 0;
    std::array<float, MAXCONS> tradeoff{};
    std::array<float, MAXCONS> value{};
    std::array<std::array<float, MAXCONCOLS>, MAXCONS> row{};
};
struct QpCons {
    int count = 0;
    std::array<float, MAXCONS> relation{};  // +1 '<', 0 '=', -1 '>'
    std::array<float, MAXCONS> scalar{};
    std::array<std::array<float, MAXCONCOLS>, MAXCONS> row{};
};
extern SoftCons softcons;
extern QpCons qpcons;

// The equation offsets of a system regression: parameter b<k> of the second
// equation lies at column offsets[1] + k - 1, and so on. Outside the system
// regressions the table holds the single entry 0.
using ConOffsets = std::span<const int>;

int concmd(CmdSource* src, ConOffsets offsets);
int smacmd(CmdSource* src, ConOffsets offsets);
int qpconcmd(CmdSource* src, ConOffsets offsets);
// The command-table forms: the single-equation offset table.
CmdStatus concmd(CmdSource* src, const CmdEntry& e);
CmdStatus smacmd(CmdSource* src, const CmdEntry& e);
CmdStatus qpconcmd(CmdSource* src, const CmdEntry& e);

// The column of a parameter name (a letter and digits), or -1 when the text is
// not one; -2 when its letter names an equation beyond the offset table.
int paramcolumn(const char* name, ConOffsets offsets);
// Stores value at the parameter's column of soft-constraint row `which`.
int setcoef(const char* name, int which, float value, ConOffsets offsets);
// (-1)^j times n over j.
int signedbinom(int n, int j);
// Adds the soft constraints to a moment matrix of n right-hand variables as
// pseudo-observations of weight nfit x trade-off. With intercept 1 the matrix is
// the bordered one of xpx (already swept on the constant's row): a constraint
// that names the constant is then added to the raw moments and the border is
// rebuilt, since adding it to the centred block would leave the constant out.
void addsoftcons(int nfit, int n, Moments& m, int intercept = 0);
// Empties both tables.
void clearcons(int n);
// Clears the tables when a regression command ends, on every way out.
struct ConsClearer {
    ~ConsClearer() { clearcons(0); }
};

// The regression under hard constraints. system 0: the single equation of r
// (moments from the data rows, soft constraints folded into the objective,
// prediction and table); system 1: the caller's moment matrix of d equations
// with nx[k] right-hand rows after data row eqstart[k], no prediction.
int qpreg(DataRows& data, Moments& m, std::vector<double>& means, int n, NameTable& names, int nfit, int nall,
          int intercept, std::vector<float>& sigma, float* residrow, int d, std::vector<double>& pssr, int system,
          const int* nx = nullptr, const int* eqstart = nullptr);
