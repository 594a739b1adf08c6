// Definitions of the run's globals.
#include "vevozed/globals.h"

namespace vz {

short quiet = 0;
FILE* answersFile = nullptr;
char answerBuf[kAnswerBuf] = {};
short bankCount = 0;
DataBank* altBanks[kMaxAlternatives] = {};
KBank* scratchBanks[kMaxAlternatives] = {};
short scratchOpen = 0;
short allVam = 0;
short groupsLoaded = 0;
char matlistCfg[kNameBuf] = "matlist.cfg";
char stubName[kNameBuf] = {};
FILE* stubFile = nullptr;
char outName[kNameBuf] = {};
FILE* outFile = nullptr;
short status = 0;
short tokenKind = 0;
char tokenBuf[kTokenBuf] = {};

Chopper& stubReader() {
    static Chopper reader;
    return reader;
}

TableLine& theTable() {
    static TableLine table;
    return table;
}

}  // namespace vz
