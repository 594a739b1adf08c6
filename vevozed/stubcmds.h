// The stub commands: the vocabulary of backslash words (one table, tested in
// its order) and the argument readers and handlers the words run.
#pragma once

#include <string>

namespace vz {

class Chopper;
struct TableLine;

// Results of a command handler.
enum StubOutcome : short {
    kStubDone = 0,      // the rest of the line is discarded
    kStubStop = -1,     // the stub processing ends with -1
    kStubKeepRest = 1,  // the rest of the line is read as if it began a line
};

using StubHandler = short (*)(TableLine* table, Chopper& reader);

// One word of the vocabulary: its alternative (or null), the number of
// leading letters compared (0: the typed word must equal the word; the
// alternative is always compared whole) and its handler (null: a command of
// the stub language that this build takes and ignores).
struct StubWord {
    const char* word;
    const char* alternative;
    int letters;
    StubHandler handler;
};

constexpr int kStubWordCount = 89;
extern const StubWord kStubWords[kStubWordCount];

// The first row that the typed word (in small letters) passes, or null.
const StubWord* findStubWord(const char* word);

// Argument readers over the global token buffer: the next token's kind, the
// integer part of a number token (0 to 32767), and the characters up to the
// line end (the line feed is read, not kept).
int nextToken(Chopper& reader);
int tokenInt();
double tokenValue();
std::string restOfLine(Chopper& reader);

// Layout and number settings.
// A title width above the row-title field is refused for 20, with its message.
void setTitleWidth(TableLine* t, int width);
short fieldCmd(TableLine* t, Chopper& r);
short decsCmd(TableLine* t, Chopper& r);
short coefdecsCmd(TableLine* t, Chopper& r);
short growthdecsCmd(TableLine* t, Chopper& r);
short growthwidthCmd(TableLine* t, Chopper& r);
short pagelengthCmd(TableLine* t, Chopper& r);
short topmarginCmd(TableLine* t, Chopper& r);
short bottommarginCmd(TableLine* t, Chopper& r);
short leftmarginCmd(TableLine* t, Chopper& r);
short titlewidthCmd(TableLine* t, Chopper& r);
short pagewidthCmd(TableLine* t, Chopper& r);
short landscapeCmd(TableLine* t, Chopper& r);
short spacingCmd(TableLine* t, Chopper& r);
short linesperpageCmd(TableLine* t, Chopper& r);
short spaceheadCmd(TableLine* t, Chopper& r);
short yearformatCmd(TableLine* t, Chopper& r);
short pagesCmd(TableLine* t, Chopper& r);
short pageprefixCmd(TableLine* t, Chopper& r);
short nocommentCmd(TableLine* t, Chopper& r);
short modeCmd(TableLine* t, Chopper& r);
short gCmd(TableLine* t, Chopper& r);
short nCmd(TableLine* t, Chopper& r);
short growthtypeCmd(TableLine* t, Chopper& r);
short aggtypeCmd(TableLine* t, Chopper& r);
short arCmd(TableLine* t, Chopper& r);
short prCmd(TableLine* t, Chopper& r);
short divCmd(TableLine* t, Chopper& r);
short threshholdCmd(TableLine* t, Chopper& r);
short commasCmd(TableLine* t, Chopper& r);
short blankzeroesCmd(TableLine* t, Chopper& r);
short nozerorowsCmd(TableLine* t, Chopper& r);
short gzeroesCmd(TableLine* t, Chopper& r);
short printbaseCmd(TableLine* t, Chopper& r);
short missingCmd(TableLine* t, Chopper& r);
short oneperlineCmd(TableLine* t, Chopper& r);
short gdataCmd(TableLine* t, Chopper& r);

// Data commands.
short datesCmd(TableLine* t, Chopper& r);

}  // namespace vz
