// The 26 bank slots, the workspace bank and the workspace's dates and size:
// global state read by every command that fetches or stores a series.
#pragma once

#include <string>

#include "series/kdate.h"

class DataBank;
class KBank;

constexpr int NBANKSLOTS = 26;

extern DataBank* banks[NBANKSLOTS];  // the bank of letter 'a' + i, or null
extern char banktype[NBANKSLOTS];    // ' ' free, 'w', 'c', 'h', 'd', 'v'
extern int nbanks;                   // assigned slots
extern std::string bankaname;        // file name of the bank of letter a
extern KBank* wsbank;                // the workspace bank
extern int wsbaseyear;               // base year of the workspace
extern int wsfirstmonth;             // first period covered in the base year
extern int nobs;                     // observations per workspace series (at most 1999)
extern KDate wsstart;                // workspace start: base year, first period, day 1, daily
extern DataBank* lastbank;           // bank of the series last found by getseries
extern int curfreq;                  // frequency of the series last fetched or computed
extern int dfreq;                    // frequency given to a new series that has none

// The bank of slot defvam when that slot holds a VAM file; otherwise defvam
// is reset to -1 (the slot was closed or reassigned) and the result is null.
DataBank* defaultvambank();

// True, after a message naming cmd, when file is a file of an assigned bank
// or of the workspace bank (its data or index, or the series bank that comes
// with a VAM file): a command writing a file by a name the user typed checks
// it first, so that a slip of the name cannot replace an open bank.
bool refuseopenbankfile(const std::string& file, const char* cmd);

// Clears the slots and forgets the workspace bank (start-up state).
void clearbankslots();

// Deletes the workspace bank and every assigned bank (shutdown). A workspace
// bank in cache mode writes its cached series to its files first.
void deleteallbanks();

// Stores into the workspace bank with the index rewritten (the usual store of
// a command's result) and sets the workspace bank's current frequency.
int wsaddser(const char* name, const float* values);
int wssetfreq(int freq);
