// The stub commands: the vocabulary of backslash words (one table, tested in
// its order) and the argument readers and handlers the words run.
#pragma once

#include <ctime>
#include <string>

class KFont;
class KDate;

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

// Sector groups and the commands of VAM runs.
short groupWordCmd(TableLine* t, Chopper& r);
short listgroupsCmd(TableLine* t, Chopper& r);
short grouplistCmd(TableLine* t, Chopper& r);
short loadCmd(TableLine* t, Chopper& r);
short rowCmd(TableLine* t, Chopper& r);
short colCmd(TableLine* t, Chopper& r);
short coefCmd(TableLine* t, Chopper& r);
short flowCmd(TableLine* t, Chopper& r);
short matlistCmd(TableLine* t, Chopper& r);
short cutoffCmd(TableLine* t, Chopper& r);
short nosubtotCmd(TableLine* t, Chopper& r);
short nstCmd(TableLine* t, Chopper& r);
short matcfgCmd(TableLine* t, Chopper& r);

// The text after the first blank of the rest of the line (the line end read).
std::string textAfterBlank(Chopper& r);
// The worksheet writer finished: its used range written, then closed.
void finishWriter(TableLine* t);

// Output commands.
short prnCmd(TableLine* t, Chopper& r);
short wk1Cmd(TableLine* t, Chopper& r);
short rtfCmd(TableLine* t, Chopper& r);
short breakCmd(TableLine* t, Chopper& r);
short filetypeCmd(TableLine* t, Chopper& r);
short noformatCmd(TableLine* t, Chopper& r);
short pcontrolCmd(TableLine* t, Chopper& r);

// Workbook output: the worksheet name, frozen panes and charts of table rows.
short wstitleCmd(TableLine* t, Chopper& r);
short wsfreezeCmd(TableLine* t, Chopper& r);
short xlgraphCmd(TableLine* t, Chopper& r);
// A date or a date range: 0 no date (the token given back), 1 one date (first
// and last both), 2 two dates in order, -1 the second before the first or of
// another frequency.
int parseDateRange(Chopper& r, KDate& first, KDate& last);

// Fonts: a font specification read to the end of the line into font; 0, or
// -1 after an element that could not be set (those before it stay set).
int parseFontSpec(Chopper& r, KFont& font);
short fontCmd(TableLine* t, Chopper& r);
short fontheadCmd(TableLine* t, Chopper& r);
short fonttitleCmd(TableLine* t, Chopper& r);
short fontdateCmd(TableLine* t, Chopper& r);
short fontbankCmd(TableLine* t, Chopper& r);
short fontnameCmd(TableLine* t, Chopper& r);
short fontdataCmd(TableLine* t, Chopper& r);
short underlineCmd(TableLine* t, Chopper& r);

// Titles, rule rows and the console.
short lineCmd(TableLine* t, Chopper& r);
short centerCmd(TableLine* t, Chopper& r);
short titleCmd(TableLine* t, Chopper& r);
short subtitleCmd(TableLine* t, Chopper& r);
short headCmd(TableLine* t, Chopper& r);
short timestampCmd(TableLine* t, Chopper& r);
short tellCmd(TableLine* t, Chopper& r);
short tocCmd(TableLine* t, Chopper& r);
short announceCmd(TableLine* t, Chopper& r);
short debugCmd(TableLine* t, Chopper& r);
short memCmd(TableLine* t, Chopper& r);
short checkCmd(TableLine* t, Chopper& r);

// The local time of tell and timestamp; a test sets it (null: the real clock again).
void setClockForTests(const std::tm* when);
std::tm localNow();

}  // namespace vz
