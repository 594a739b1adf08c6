// Non-linear least squares: the model is written as ordinary statements
// (f, r and con statements, then "target = expression" with the parameters
// a0, a1, ...), re-run for every trial point. nl searches with the simplex
// method, nlp (regression/powell.cpp) with Powell's direction set; both share
// the statement capture, the objective, the progress line, the save-file
// lines and the covariance report declared here.
#pragma once

#include <string>
#include <vector>

#include "lang/cmdtable.h"
#include "lang/tokens.h"

// The fixed sizes of the estimators: the statement text holds at most
// NL_MAXTEXT characters; nl takes at most NL_MAXPARAM parameters, nlp NLP_MAXPARAM.
constexpr int NL_MAXTEXT = 998;
constexpr int NL_MAXPARAM = 20;
constexpr int NLP_MAXPARAM = 21;

// Objective evaluations of the running command, and 1 after an evaluation failed.
extern int nlevals;
extern char nlerror;

// One model under estimation: its text, its parameter count, the fit range and
// the series of the last evaluation.
struct NlModel {
    const char* cmdname = "nl";
    std::string text;  // the statements on one line, ended by a line feed
    int n = 0;
    int first = 0, last = 0;  // fit range as workspace indexes
    std::vector<float> target, fitted;
    double trial[NLP_MAXPARAM] = {};
    bool verbose = false;
    // The reader as the command left it after its numbers; every evaluation
    // puts it back so.
    const InputState* reader = nullptr;
    const CmdEntry* fentry = nullptr;
    const CmdEntry* rentry = nullptr;
    const CmdEntry* conentry = nullptr;

    int fitcount() const { return last - first + 1; }
};

// Reads what follows the command word: verbose dashes, the statement text, the
// parameter count and the start values and step sizes (count checked against
// maxparam). -1 after a message.
int readnlcommand(NlModel& m, CmdSource* src, int maxparam, std::vector<float>& start, std::vector<float>& step);
// Reads n numbers ("-" before a number negates it); -1 with a message when the
// input ends first.
int readparams(float* values, int n, CmdSource* src, const char* cmdname);
// The objective at the trial point x (n floats), the closing expression's
// values going into fitted. A failed statement sets nlerror and gives +infinity,
// so that the point never wins a comparison.
double evaluate(NlModel& m, const float* x, float* fitted);
void printprogress(const float* x, int n, double value);
// Writes the statement with the estimates in place of a0, a1, ... into savefp.
int nlsave(NlModel& m, const float* rcoef);
// Prints the covariance report from 5-point derivatives with steps 0.1 x step;
// stores the t-values.
int varcov(NlModel& m, double objective, const float* point, const float* step, float* tvalues);

CmdStatus nlcmd(CmdSource* src, const CmdEntry& e);
CmdStatus nlpcmd(CmdSource* src, const CmdEntry& e);
