// p123 and rp123: series between two dates written straight into a Lotus
// 1-2-3 worksheet (.wk1), no spreadsheet application needed.
#pragma once

#include "lang/cmdtable.h"

// The one handler of both words; the entry's first constant is the mode
// letter: 'c' a series a column (p123), 'r' a series a row (rp123).
CmdStatus p123(CmdSource* src, const CmdEntry& e);

// The most series each mode takes.
constexpr int P123_MAXSERIES = 256;
constexpr int RP123_MAXSERIES = 4096;
