// The process-wide state of a vevozed run: the answers, the alternatives'
// banks and the files of the run. One owner (this file) for all of them.
#pragma once

#include <cstdio>
#include <string>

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
// The text table file the tables went to before a worksheet or workbook took
// them over; they go back to it when the spreadsheet is switched off.
extern char tableName[kNameBuf];
// The table file is written beside its name and takes the place of the file
// of that name only when closed whole, so a run that cannot write it (a full
// disk) leaves the old file as it was. openOutFile makes outFile on name
// (null when it cannot: the old outFile is kept); closeOutFile puts it in
// place (false when it could not be written whole); dropOutFile gives it up.
FILE* openOutFile(const char* name);
bool closeOutFile();
void dropOutFile();
// The table file given up with the text written to it: dropped, and (when
// one was open) the file of its name deleted too.
void discardOutFile(const char* name);
// As openOutFile, keeping what the file of that name holds: the new text
// follows it.
FILE* openOutFileAppending(const char* name);
// The table file given up for a new one on name: the new file is made first,
// and only then is the current one dropped and the file of oldName deleted,
// so a name that cannot be opened (null) leaves the tables where they were.
FILE* replaceOutFile(const char* name, const char* oldName);
// The files the run's writers have taken (by full path), by kind: the text
// table files (the one the run began with and each \break file), the
// rich-text files (text tables too) and the worksheets and workbooks.
enum class RunFileKind { Table, RichText, Sheet };
void noteRunFile(const std::string& name, RunFileKind kind);
// A rich-text file, worksheet or workbook of the run: a later writer of the
// run never starts one of them again, as that would throw away the tables
// already in it.
bool writtenThisRun(const std::string& name);
// A worksheet or workbook of the run: no text table ever goes into it.
bool sheetWrittenThisRun(const std::string& name);
// A text table file of the run (rich text included). Going back to one of
// them (\break) keeps the tables it holds; the new ones follow them, as pages
// go on across files anyway.
bool tableFileThisRun(const std::string& name);
// The files the stub has read (add files, argument files, titles files, the
// matrix listing configuration) with what each is: no writer of the run
// starts on one. readThisRun gives the what, or empty.
void noteRead(const std::string& name, const char* what);
std::string readThisRun(const std::string& name);
// A table or worksheet file of the run could not be written whole: the run
// ends with an error status.
extern bool outputFailed;
extern short status;
extern short tokenKind;
extern char tokenBuf[kTokenBuf];

// The page state, shared by the stub processor and the table printers: pages
// started so far, lines written on the current page, running worksheet row.
extern short pageNumber;
extern short pageLine;
extern int sheetRow;

// The stub processor's run state, shared by nested stub files.
extern long rowStart;        // file position of the current stub line
extern short firstRowDone;   // the first row, dates row or page break has started a page
extern short echoStub;       // echo the stub's characters on the console
extern short stubDebug;      // print each expression before it is evaluated
extern unsigned char excelOpen;  // the workbook output is open
extern short obsCount;       // observations of the current alternative's bank
extern short sortActive;     // data rows are collected for sorting, not printed
extern short lineEnded;      // the command's argument readers have read its line end
extern float rowValues[kAltValues + 1];

// Clears the page and run state for a new run.
void resetRunState();

Chopper& stubReader();
TableLine& theTable();

}  // namespace vz
