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
// equations: per entry, the equation of a regression, or each equation of a
// pooled (common-coefficient) one; serial: which test this is.
struct ChowTable {
    int size = 0;
    int recorded = 0;
    std::vector<ChowEntry> entries;
    std::vector<std::vector<std::string>> equations;
    std::vector<char> pooled;
    long serial = 0;
};
extern ChowTable chowtable;

// The equation of a regression as the test compares it: the dependent
// variable's text and the regressors' texts, in order.
std::string chowequation(const std::string* names, int n);
// Records one regression while a test runs, never past the announced size,
// with its equations (one, or several when pooled is true). The report checks
// that they belong to one test (see chowreport).
void chowrecord(double ssr, int k, int t, const std::vector<std::string>& equations, bool pooled = false);
// True when the test is complete and due for its report.
bool chowdue();

CmdStatus chowcmd(CmdSource* src, const CmdEntry& e);
int chowreport();
CmdStatus normalitycmd(CmdSource* src, const CmdEntry& e);
// The Jarque-Bera statistic of n residuals; prints the moments in the full setting.
float jarquebera(int n, const float* resid);
