// The four date ranges that steer most commands (f range, print range, graph
// dates, regression limits), the commands that set them, and the conversions
// between date numbers (1990, 1990.1, 1990.012) and workspace observations.
#pragma once

#include "lang/cmdtable.h"
#include "series/kdate.h"

// fdates: first and last date of the f range; -1 means not set, and a date
// that is not set has a KDate without frequency (the whole workspace on that side).
extern float fdates[2];
extern KDate fdatek[2];
extern float tdates[2];  // first and last print date
extern KDate tdatek[2];  // their KDate forms, refreshed by the print commands
extern float gdates[3];  // first, middle and last graph date
extern float rdates[3];  // regression limits: first, last, forecast end

// Sets fdates[i] and its KDate form (-1 gives a date without frequency).
void setfdate(int i, float datenumber);

// Saves both forms of the f range and puts them back on every way out.
class FdatesGuard {
public:
    FdatesGuard();
    ~FdatesGuard();
    FdatesGuard(const FdatesGuard&) = delete;
    FdatesGuard& operator=(const FdatesGuard&) = delete;

private:
    float f_[2];
    KDate k_[2];
};

// Observation index of a date number (-1 before the base year); sets curfreq.
int obsno(double datenumber);
// Date number of an observation index at frequency curfreq (1, 4 or 12), or -1.
double dateno(int index);
// 1 for a digit, '+', '-' or '.', else 0.
int isnumchar(int c);

// Up to two optional dates (year.period numbers) from the command line: one
// sets both first and last. Returns the number of dates read (a token that is
// not a number is given back to the reader), or -1 when last lies before first.
int xlDatesArg(CmdSource* src, KDate& first, KDate& last);

CmdStatus fdatescmd(CmdSource* src, const CmdEntry& e);
CmdStatus tdatescmd(CmdSource* src, const CmdEntry& e);
CmdStatus gdatescmd(CmdSource* src, const CmdEntry& e);
CmdStatus limitscmd(CmdSource* src, const CmdEntry& e);
