// The ac command: the autocorrelation and partial autocorrelation functions of
// a series over the fit period; the autocorrelations are stored as the series
// "<name>_ac" from the workspace start.
#pragma once

#include <vector>

#include "lang/cmdtable.h"

constexpr int AC_DEFAULTORDER = 11;

CmdStatus accmd(CmdSource* src, const CmdEntry& e);

// Solves the Yule-Walker system of the given order (rows 0..order-1, the
// right-hand side in column order) by Gauss-Jordan elimination, printing after
// each column i the coefficients of the autoregression of order i + 1, whose
// last one is the partial autocorrelation at lag i + 1. -1 on a zero pivot.
int acpartial(std::vector<std::vector<double>>& a, int order);
