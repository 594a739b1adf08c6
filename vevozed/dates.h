// The dates of the comparison tables: KDate values made and read by the
// comparison program's rules (two-digit years, year.period numbers and texts,
// frequencies 1, 4 and 12 only), printed with or without the century.
#pragma once

#include <string>

#include "series/kdate.h"

namespace vz {

// Sets d from year, period and frequency: years below 25 are 2000 + year,
// other years below 200 are 1900 + year. A year from 200 to 1899 (or one too
// large to hold), a frequency other than 1, 4 or 12 and a period outside 1 to
// the frequency are reported; d then keeps its value and the result is -1.
int setDate(KDate& d, int year, int period, int freq);
// "1995" annual, "1995.2" quarterly, "1995.011" monthly, a period of 0 annual.
int dateFromText(KDate& d, const char* text);
// A number year.period: the first three digits after the point give 1-13 a
// month, 14-449 a quarter (d/100), 451 and above a half year ((d-400)/100),
// anything else the year itself.
int dateFromNumber(KDate& d, double number);
// Annual "%d", quarterly "%d.%d", monthly "%d.%03d"; fullYear 0 drops the
// century (less 1900 up to 2000, less 2000 after it).
std::string dateText(const KDate& d, int fullYear);
// Observations from start to d: -1 when the frequencies differ, -2 when d lies before start.
int dateIndex(const KDate& d, const KDate& start);
// 1 or 0; -1 after a message when the frequencies differ.
int dateBefore(const KDate& a, const KDate& b);
int dateAtMost(const KDate& a, const KDate& b);
void nextPeriod(KDate& d);

}  // namespace vz
