// The xl command: one sub-command word picked from a table, its arguments read
// by the shared readers below, and the work done on theExcel. The handlers of
// one family live in a file each (xlbook, xlwrite, xlread).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lang/cmdtable.h"
#include "lang/tokens.h"
#include "series/kdate.h"

CmdStatus xlCommand(CmdSource* src, const CmdEntry& e);

// Argument readers: 0 or -1 (the date range is read by xlDatesArg of
// command/datecmds.h).
// kind receives the token kind of the reader (TokenKind).
int xlColumnArg(CmdSource* src, std::string& col, int& kind);
// Whether a number token names a column for xlColumnArg (its whole part 1 to 256).
bool xlColumnNumber(const std::string& tok);
int xlRowArg(CmdSource* src, std::string& row, int& kind);
int xlCellArg(CmdSource* src, std::string& col, std::string& row);
// The column and row that start a sub-command's arguments; the refusal names
// the words read so far (command, e.g. "xl read").
int xlStartCellArg(CmdSource* src, const std::string& command, std::string& col, std::string& row);
// The first and last cells of a range (c1 r1 c2 r2); the refusal names the
// command as xlStartCellArg's does.
int xlRangeArg(CmdSource* src, const std::string& command, std::string& c1, std::string& r1, std::string& c2,
               std::string& r2);
int xlDirectionArg(CmdSource* src, char& direction);
int xlGroupArg(CmdSource* src, int limit, const char* prefix, std::vector<int16_t>& members);
// The indexes of the first and last dates of a read into a store of length
// periods: both within the workspace and the store, or -1 with the refusal.
int xlDateSpan(int i1, int i2, int length);

// Reads one token with date letters off: words and texts keep at most
// maxlen - 1 characters.
int xltoken(CmdSource* src, std::string& tok, int maxlen = 78);
// The length limit of the texts of xl write, superscript and gridlines.
constexpr int XL_LONGTEXT = 250;
// The most characters xl mkseries builds into a series name.
constexpr int XL_MAXSERIESNAME = 251;

// Handlers: 0 done, anything else failed (27: nothing to do).
int xlOpen(CmdSource* src);
int xlCreate(CmdSource* src);
int xlSave(CmdSource* src);
int xlName(CmdSource* src);
int excelWrite(CmdSource* src);
int xlFormula(CmdSource* src);
int xlSuperscript(CmdSource* src, int kind);
int xlMissing(CmdSource* src);
int xlPrint(CmdSource* src);
int xlRead(CmdSource* src);
int xlMkseries(CmdSource* src);
int xlModify(CmdSource* src);
int xlSetFrequency(CmdSource* src);
int xlVecwrite(CmdSource* src);
int xlVecread(CmdSource* src);
int xlMatread(CmdSource* src);
// mode 0: a range of cells; 1: the default applied by the writing routines.
int xlFont(CmdSource* src, int mode);
int xlBackground(CmdSource* src, int mode);
int xlBorder(CmdSource* src);
int xlGridlines(CmdSource* src);
int xlColumn(CmdSource* src);
int xlRow(CmdSource* src);
int xlMerge(CmdSource* src);
int xlFreeze(CmdSource* src);
int xlCondFormat(CmdSource* src);
int xlGraph(CmdSource* src);
int xlChart(CmdSource* src);
int xlPrinter(CmdSource* src);

// Token kinds that end a list of settings, and those that carry a word.
inline bool xlEnded(int kind) { return kind == TK_EOL || kind == TK_EOF || kind == TK_ABORT; }
inline bool xlWordish(int kind) { return kind == TK_WORD || kind == TK_STRING; }
// Gives a token read ahead back to the reader, unless it was the end of the
// input or a stop: given back, those would bring out the token before them
// again, and a loop that reads it would never end.
inline void xlGiveBack(int kind) {
    if (kind != TK_EOF && kind != TK_ABORT) ungettoken();
}

class KFont;
// A colour word into f: RGB(r,g,b) read after the word, or a colour name.
// 0; -1 on a bad RGB form; -2 for a name the font refuses.
int readColour(CmdSource* src, const std::string& word, KFont& f);
// One font word of an xl cf format or of an xl graph title (tok, of token
// kind kind) into f. cmd names the command in the messages ("xl cf"), rgbcmd
// in the message of a bad RGB form. 0, or -1 after the message.
int xlSectionFont(CmdSource* src, int kind, const std::string& tok, KFont& f, const char* cmd, const char* rgbcmd);
