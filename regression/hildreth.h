// The hl command: the Hildreth-Lu grid search for a regression with first-order
// autocorrelated errors. Each trial rho regresses the quasi-differences
// y(t) - rho y(t-1) on x(t) - rho x(t-1); a table compares the one-step and the
// long-run (levels) fits, and the last rho's predictions are stored as the
// series hllong and hlshort.
#pragma once

#include "lang/cmdtable.h"

// The grid holds at most this many values of rho, and the variable texts of the
// equation at most this many characters with their ends.
constexpr int HL_MAXGRID = 10;
constexpr int HL_NAMEPOOL = 512;

CmdStatus hlcmd(CmdSource* src, const CmdEntry& e);
