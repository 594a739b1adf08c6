// The process-wide state of a vevozed run: the answers, the alternatives'
// banks and the files of the run. One owner (this file) for all of them.
#pragma once

#include <cstdio>

#include "vevozed/chopper.h"
#include "vevozed/tableline.h"

class DataBank;
class KBank;

namespace vz {

// Room of the fixed answer fields; a text that does not fit is refused with a
// message naming the limit.
constexpr int kAnswerBuf = 600;
constexpr int kNameBuf = 120;
constexpr int kTokenBuf = 1024;

extern short quiet;
extern FILE* answersFile;
extern char answerBuf[kAnswerBuf];
extern short bankCount;
extern DataBank* altBanks[kMaxAlternatives];
extern KBank* scratchBanks[kMaxAlternatives];
extern short scratchOpen;
extern short allVam;
extern short groupsLoaded;
extern char matlistCfg[kNameBuf];
extern char stubName[kNameBuf];
extern FILE* stubFile;
extern char outName[kNameBuf];
extern FILE* outFile;
extern short status;
extern short tokenKind;
extern char tokenBuf[kTokenBuf];

Chopper& stubReader();
TableLine& theTable();

}  // namespace vz
