// The data-entry commands: typed series (data, update, monup), columns of
// series (matdata, matup), update by expression (bupdate), a series'
// frequency (frequency) and the default frequency of new series (dfreq).
#pragma once

#include "lang/cmdtable.h"

// Reads data lines into x (WORKLEN floats indexed from the workspace start):
// 0, -1 after a message, or the stop code met while reading (27, 18).
// wantfreq other than 0 refuses a date of another frequency (the series
// being updated has that one). toworkspace refuses a value past the
// workspace's last observation (a workspace series would drop it); without
// it the values may run on to the array's end (a VAM file's dates).
int readdata(float* x, CmdSource* src, int wantfreq = 0, bool toworkspace = false);

CmdStatus datacmd(CmdSource* src, const CmdEntry& e);
CmdStatus updatecmd(CmdSource* src, const CmdEntry& e);
CmdStatus monupcmd(CmdSource* src, const CmdEntry& e);
CmdStatus matdatacmd(CmdSource* src, const CmdEntry& e);
CmdStatus bupcmd(CmdSource* src, const CmdEntry& e);
CmdStatus freqcmd(CmdSource* src, const CmdEntry& e);
CmdStatus dfreqcmd(CmdSource* src, const CmdEntry& e);
