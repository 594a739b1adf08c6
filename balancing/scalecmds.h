// The commands that impose control totals and link series: ctrl (a control
// series on a group of sector series, period by period), ls (a series moved by
// a guide series from a link date) and scale (the elements of a vector, or of
// a matrix row or column, of the default VAM file to a control series).
#pragma once

#include "lang/cmdtable.h"

class VamFile;

// ctrl <x> <rootname> <group> [r...]: 0, or -1 after an error or Cancel.
CmdStatus ctrlcmd(CmdSource* src, const CmdEntry& e);
// ls [-f|-i|-a] <x> <y> <date> [<date2>] [f|b]: 0, -1, or 27 when the
// negative-ratio question is cancelled.
CmdStatus lscmd(CmdSource* src, const CmdEntry& e);
// scale <control> <name> [r n | c n] [(group)] [year] [r...], routed with the
// default VAM file: 0, or -1 after an error or Cancel.
CmdStatus scalecmd(VamFile* vam, CmdSource* src, int mode);
