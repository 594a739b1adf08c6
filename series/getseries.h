// Series lookup by name: the workspace bank, the bank slots in the order of
// the find mode, the default VAM file; bank-letter prefixes, the lag and date
// subscripts that may follow a name, and the missing-value mode.
#pragma once

#include "lang/cmdstatus.h"

// Results besides 0 (found) and -1 (not found): the name was a whole vector
// (2) or a matrix row (3) of a VAM file, loaded into its view instead.
// A name found whose values could not be read is GS_READERROR (-2), after
// a message: an error, never a new series.
enum : int { GS_VAMVECTOR = 2, GS_VAMROW = 3, GS_READERROR = -2 };

// Fetches name into values (MAXOBS floats; null only asks whether the name
// exists). With report set, a subscript after the name is read from src, its
// text appended at text (never past textend; null text appends nothing) and
// the not-found messages are printed. Sets lastbank and curfreq.
int getseries(const char* name, float* values, char* text, CmdSource* src, int report,
              const char* textend = nullptr);

// The same for a caller that reads only the first nobs values at once (the
// evaluator's operands): the values from *owed on may be left as they were
// where the lookup would only have filled them with the missing value, so a
// fetch costs one copy of the record. *owed is then where they start; -1 when
// the lookup filled the whole array; -2 when it left everything past nobs as
// it was anyway (the nl parameters).
int getseries(const char* name, float* values, char* text, CmdSource* src, int report, const char* textend,
              int* owed);

// Reads a [lag] or {date} subscript after a name: the lag, 0, or 32000 after a
// syntax message.
int readsubscript(float* values, char*& text, const char* textend, CmdSource* src);

// Missing values become 0 when the missing mode is 'n'.
void zeromissing(float* values, int count);

// While the nl command evaluates its statements: its trial parameters, which
// the names a0, a1, ... stand for.
extern const double* nlparams;
extern int nlparamcount;
