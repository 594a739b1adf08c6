// The tests that ride on every regression: the Chow test over a run of
// regressions announced by "chow <number>", and the normality setting that adds
// the Jarque-Bera statistic of the fit-period residuals to each table.
#pragma once

#include <string>
#include <vector>

#include "lang/cmdtable.h"

struct ChowEntry {
    double ssr = 0;
    int k = 0;  // coefficients
    int t = 0;  // fit observations
};

// size: regressions in the running test (0: none); recorded: how many so far.
// equation: the dependent variable and the regressors of the first regression
// recorded, which every later one must repeat; serial: which test this is.
struct ChowTable {
    int size = 0;
    int recorded = 0;
    std::vector<ChowEntry> entries;
    std::string equation;
    long serial = 0;
};
extern ChowTable chowtable;

// The equation of a regression as the test compares it: the dependent
// variable's text and the regressors' texts, in order.
std::string chowequation(const std::string* names, int n);
// Records one regression while a test runs, never past the announced size. A
// regression of another equation than the first ends the test with a message.
void chowrecord(double ssr, int k, int t, const std::string& equation);
// True when the test is complete and due for its report.
bool chowdue();

CmdStatus chowcmd(CmdSource* src, const CmdEntry& e);
int chowreport();
CmdStatus normalitycmd(CmdSource* src, const CmdEntry& e);
// The Jarque-Bera statistic of n residuals; prints the moments in the full setting.
float jarquebera(int n, const float* resid);
