// The tests that ride on every regression: the Chow test over a run of
// regressions announced by "chow <number>", and the normality setting that adds
// the Jarque-Bera statistic of the fit-period residuals to each table.
#pragma once

#include <vector>

#include "lang/cmdtable.h"

struct ChowEntry {
    double ssr = 0;
    int k = 0;  // coefficients
    int t = 0;  // fit observations
};

// size: regressions in the running test (0: none); recorded: how many so far.
struct ChowTable {
    int size = 0;
    int recorded = 0;
    std::vector<ChowEntry> entries;
};
extern ChowTable chowtable;

// Records one regression while a test runs, never past the announced size.
void chowrecord(double ssr, int k, int t);
// True when the test is complete and due for its report.
bool chowdue();

CmdStatus chowcmd(CmdSource* src, const CmdEntry& e);
int chowreport();
CmdStatus normalitycmd(CmdSource* src, const CmdEntry& e);
// The Jarque-Bera statistic of n residuals; prints the moments in the full setting.
float jarquebera(int n, const float* resid);
