// Stub commands choosing where the tables go: the text table file, a new
// text file, the printer-file layout, rich text, a .wk1 worksheet or a
// workbook of the spreadsheet program, and the printer control line.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/console.h"
#include "platform/paths.h"
#include "vevozed/chopper.h"
#include "vevozed/globals.h"
#include "vevozed/pcl.h"
#include "vevozed/rtf.h"
#include "vevozed/startup.h"
#include "vevozed/stubcmds.h"
#include "vevozed/tableline.h"
#include "vevozed/wk1sheet.h"
#include "vevozed/xlsbook.h"

namespace vz {

namespace {

bool outEndKind(int k) { return k == 'f' || k == 'e'; }

char lowerFirst() { return static_cast<char>(std::tolower(static_cast<unsigned char>(tokenBuf[0]))); }

// The output name holds kNameBuf - 1 characters; a longer one is refused.
bool nameFits(const std::string& name, const char* command) {
    if (name.size() < static_cast<size_t>(kNameBuf)) return true;
    conPrintf("\nError:  the file name given to \\%s is longer than %d characters.  Command ignored.\n", command,
              kNameBuf - 1);
    return false;
}

void setOutName(const std::string& name) { std::snprintf(outName, sizeof outName, "%s", name.c_str()); }

// The table file closed, and no longer where the tables go.
void closeTableFile(TableLine* t) {
    if (t->tableFile == outFile) t->tableFile = nullptr;
    closeOutFile();
}

// The table file is given up for another output: closed and, with it, the
// text written to it so far (the file of its name is gone too).
void dropTableFile(TableLine* t) {
    if (t->tableFile == outFile) t->tableFile = nullptr;
    discardOutFile(outName);
}

// The same file, also while neither exists yet (the workbook is saved only
// when finished).
bool sameTarget(const std::string& a, const std::string& b) {
    if (a.empty() || b.empty()) return false;
    std::error_code ec;
    const std::filesystem::path pa = std::filesystem::absolute(hostpath(a), ec).lexically_normal();
    const std::filesystem::path pb = std::filesystem::absolute(hostpath(b), ec).lexically_normal();
    return pa == pb || samefile(a, b);
}

// The output name without its extension. While a worksheet is written the
// output name is already its root: cutting it again would take a second
// extension off a name such as tab.v2.out.
std::string outRoot(const TableLine* t) {
    return t->wk1Writer && !t->wk1Writer->book() ? std::string(outName) : cutExtension(outName);
}

// A writer of the run is not started on a file another writer of the run
// has taken: the message, and true.
bool refusedAsWritten(const std::string& name, const char* command) {
    if (!writtenThisRun(name)) return false;
    conPrintf("\nError:  %s already holds tables of this run; \\%s does not write over it.\n", name.c_str(),
              command);
    return true;
}

// No writer of the run starts on a file the run reads (a compared bank's file,
// the stub, the answers file): the message, and true.
bool refusedAsInput(const std::string& name, const char* command) {
    const std::string input = name.empty() ? std::string() : inputNamed(name.c_str());
    if (input.empty()) return false;
    conPrintf("\nError:  %s is %s; \\%s does not write over it.\n", name.c_str(), input.c_str(), command);
    return true;
}

// A file name runs to the next blank, quoted or not: the rest of a word the
// tokenizer ended early (at a '/', after its longest length) or of a number
// (as "../x") is read on to the blank. The kind is 'a' once anything was added.
int nameToBlank(Chopper& r, int kind) {
    std::string name = tokenBuf;
    int c = r.getChar();
    for (; c != -1 && c != ' ' && c != '\t' && c != '\n' && c != 0; c = r.getChar()) {
        if (echoStub) conPrintf("%c", c);
        name.push_back(static_cast<char>(c));
    }
    r.putBack(c);
    if (name.size() == std::strlen(tokenBuf)) return kind;
    std::snprintf(tokenBuf, sizeof tokenBuf, "%s", name.c_str());
    return 'a';
}

// The spreadsheet is switched off: the tables go on in the text table file
// they went to before it, reopened with what it holds kept, and the writer is
// finished. When that file cannot take them (it is the spreadsheet's own file,
// or it cannot be opened) the spreadsheet stays open and false comes back:
// rows are never printed to no file at all.
bool backToTableFile(TableLine* t) {
    if (outFile) {
        // A \break file opened meanwhile already takes the text.
        finishWriter(t);
        t->tableFile = outFile;
        return true;
    }
    const std::string name = tableName;
    if (name.empty()) {
        conPrintf("\nError:  there is no table file for the tables to go back to.  The spreadsheet stays open.\n");
        return false;
    }
    if (sameTarget(name, t->wk1Writer->fileName())) {
        conPrintf("\nError:  the tables cannot go back to the table file %s: it is the spreadsheet's own file.  "
                  "The spreadsheet stays open.\n",
                  name.c_str());
        return false;
    }
    FILE* f = openOutFileAppending(name.c_str());
    if (!f) {
        conPrintf("\nError:  cannot reopen the table file %s.  The spreadsheet stays open.\n", name.c_str());
        return false;
    }
    finishWriter(t);
    t->tableFile = f;
    setOutName(name);
    // A rich-text file that was given up starts again with its prolog.
    if (t->toRtf && std::ftell(f) == 0) rtfHeader(f);
    conPrintf("\r\nWriting %s ...\r\n", outName);
    return true;
}

}  // namespace

std::string textAfterBlank(Chopper& r) {
    std::string rest = restOfLine(r);
    size_t blank = rest.find(' ');
    return blank == std::string::npos ? std::string() : rest.substr(blank + 1);
}

void finishWriter(TableLine* t) {
    if (!t->wk1Writer) return;
    t->wk1Writer->writeRange(0, 0, sheetRow, t->columnCount);
    delete t->wk1Writer;
    t->wk1Writer = nullptr;
}

short prnCmd(TableLine* t, Chopper& r) {
    int k = nextToken(r);
    if (outEndKind(k))
        t->prn = 1;
    else if (k == 'a')
        t->prn = lowerFirst() == 'n' || tokenBuf[0] == '0' ? 0 : 1;
    if (t->gdata && t->prn) {
        conPrintf("\\gdata and \\prn options inconsistent.\n");
        conPrintf("Turning off \\prn option. \n");
        t->prn = 0;
    }
    return kStubDone;
}

short noformatCmd(TableLine* t, Chopper& r) {
    int k = nextToken(r);
    if (outEndKind(k))
        t->noFormat = 1;
    else if (k == 'a')
        t->noFormat = lowerFirst() == 'y' ? 1 : 0;
    return kStubDone;
}

short filetypeCmd(TableLine* t, Chopper& r) {
    if (nextToken(r) != 'a') {
        conPrintf("\nError:  Illegal specification for \\filetype.\n");
        return kStubStop;
    }
    t->fileType = tokenBuf;
    return kStubDone;
}

short pcontrolCmd(TableLine* t, Chopper& r) {
    std::string text = textAfterBlank(r);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    writePcl(t, text.c_str(), 1);
    return kStubDone;
}

short breakCmd(TableLine* t, Chopper& r) {
    const std::string name = textAfterBlank(r);
    if (!nameFits(name, "break")) return kStubDone;
    // The tables already go to that file: they simply go on in it.
    if (outFile && t->tableFile == outFile && sameTarget(name, outName)) {
        setOutName(name);
        conPrintf("\r\nWriting %s ...\r\n", outName);
        return kStubDone;
    }
    // A file the run reads would be replaced by the tables.
    if (refusedAsInput(name, "break")) return kStubStop;
    // A worksheet or workbook of the run would lose its tables to the text.
    if (!name.empty() && sheetWrittenThisRun(name) && refusedAsWritten(name, "break")) return kStubStop;
    // A table file the run left earlier keeps its tables; the rows follow them.
    FILE* old = outFile;
    FILE* f = nullptr;
    if (!name.empty()) f = tableFileThisRun(name) ? openOutFileAppending(name.c_str()) : openOutFile(name.c_str());
    if (!f) {
        conPrintf("Sorry, but I can't open %s as a table file.\r\n Continuing with %s\r\n", name.c_str(), outName);
        return kStubDone;
    }
    if (t->tableFile == old) t->tableFile = nullptr;
    t->tableFile = f;
    setOutName(name);
    noteRunFile(name, RunFileKind::Table);
    conPrintf("\r\nWriting %s ...\r\n", outName);
    return kStubDone;
}

short rtfCmd(TableLine* t, Chopper& r) {
    const short was = t->toRtf;
    int k = nextToken(r);
    if (outEndKind(k))
        t->toRtf = 1;
    else if (k == 'a')
        t->toRtf = lowerFirst() == 'n' || tokenBuf[0] == '0' ? 0 : 1;
    // Turning rich text off keeps the output where it is. A rich-text file
    // already begun stays rich text to its end: its closing brace and page
    // marks are what keep the document readable.
    if (!t->toRtf) {
        if (was && outFile && t->tableFile == outFile) t->toRtf = was;
        return kStubDone;
    }
    const std::string name = outRoot(t) + ".rtf";
    if (!nameFits(name, "rtf")) return kStubDone;
    // The tables already go to this rich-text file: starting it again would
    // throw them away, so they simply go on in it.
    if (was && outFile && t->tableFile == outFile && sameTarget(name, outName)) {
        conPrintf("You gave the \\rtf command.  Output will be in %s.\r\n", outName);
        return kStubDone;
    }
    if (refusedAsInput(name, "rtf") || refusedAsWritten(name, "rtf")) {
        t->toRtf = was;
        return kStubStop;
    }
    // The new file is opened before the table file is given up, so a name
    // that cannot be opened costs none of the tables written so far.
    const std::string oldName = outName;
    FILE* f = replaceOutFile(name.c_str(), oldName.c_str());
    if (!f) {
        conPrintf("Unable to open %s for writing.  Check if it is open in WordPad.\r\n", name.c_str());
        t->toRtf = was;
        return kStubStop;
    }
    noteRunFile(name, RunFileKind::RichText);
    t->tableFile = f;
    setOutName(name);
    t->noFormat = 1;
    conPrintf("You gave the \\rtf command.  Output will be in %s.\r\n", outName);
    rtfHeader(f);
    std::snprintf(t->lineEnd, sizeof t->lineEnd, "%s", "\\par\n");
    return kStubDone;
}

namespace {

// The workbook kind of writer on the new name or the output name. The text
// table file is closed first and deleted only once the workbook stands, so a
// run that cannot reach the spreadsheet program keeps the tables written so far.
short openWorkbook(TableLine* t, const std::string& newName) {
    const std::string textFile = outFile ? std::string(outName) : std::string();
    if (!textFile.empty()) std::snprintf(tableName, sizeof tableName, "%s", textFile.c_str());
    closeTableFile(t);
    std::string name = newName.empty() ? std::string(outName) : newName;
    if (!nameFits(name, "xls")) return kStubStop;
    XlsBook* book = new XlsBook(name, t);
    t->wk1Writer = book;
    if (!book->isOpen()) return kStubStop;
    if (!textFile.empty() && !samefile(textFile, book->fullName())) std::remove(textFile.c_str());
    setOutName(name);
    pageNumber = 0;
    pageLine = 0;
    sheetRow = 0;
    book->writeColWidth(0, t->titleWidth);
    book->setMissingSymbol(t->missingText);
    conPrintf("Writing Excel XLS spreadsheet to %s.\r\n", outName);
    return kStubDone;
}

}  // namespace

short wk1Cmd(TableLine* t, Chopper& r) {
    const bool workbook = std::strcmp(tokenBuf, "xls") == 0;
    if (workbook) excelOpen = 1;
    std::string newName;
    int k = nextToken(r);
    if (k == 'a' || k == 'n') k = nameToBlank(r, k);
    if (outEndKind(k)) {
        t->toSpreadsheet = 1;
    } else if (k == 'a') {
        const bool no = (tokenBuf[0] == 'n' || tokenBuf[0] == 'N') &&
                        (tokenBuf[1] == 0 || ((tokenBuf[1] == 'o' || tokenBuf[1] == 'O') && tokenBuf[2] == 0));
        t->toSpreadsheet = no ? 0 : 1;
        if (!no) newName = tokenBuf;
    }
    if (t->gdata) {
        if (excelOpen) {
            conPrintf("\\gdata and \\xls options inconsistent.\n");
            conPrintf("Turning off \\xls option. \n");
        } else {
            conPrintf("\\gdata and \\wk1 options inconsistent.\n");
            conPrintf("Turning off \\wk1 option. \n");
        }
        t->toSpreadsheet = 0;
        excelOpen = 0;
    }
    if (t->toSpreadsheet) {
        // The file the new writer will take (the workbook's or the worksheet's).
        std::string target;
        if (excelOpen) {
            std::string work, extension;
            workbookName(newName.empty() ? std::string(outName) : newName, t->fileType, work, extension);
            target = work + "." + extension;
        } else {
            target = (newName.empty() ? outRoot(t) : cutExtension(newName)) + "." +
                     (t->fileType.empty() ? std::string("wk1") : t->fileType);
        }
        if (refusedAsInput(target, workbook ? "xls" : "wk1") || refusedAsWritten(target, workbook ? "xls" : "wk1"))
            return kStubStop;
    }
    if (t->wk1Writer) {
        if (!t->toSpreadsheet) {
            if (!backToTableFile(t)) {
                t->toSpreadsheet = 1;
                excelOpen = t->wk1Writer->book() ? 1 : 0;
                return kStubStop;
            }
            excelOpen = 0;
            return kStubKeepRest;
        }
        finishWriter(t);
    } else if (!t->toSpreadsheet) {
        return kStubDone;
    } else if (!excelOpen) {
        if (outFile) std::snprintf(tableName, sizeof tableName, "%s", outName);
        dropTableFile(t);
        setOutName(cutExtension(outName));
    }
    if (excelOpen) return openWorkbook(t, newName);
    if (!newName.empty()) {
        if (!nameFits(newName, "wk1")) return kStubStop;
        setOutName(cutExtension(newName));
    }
    t->wk1Writer = new Wk1Sheet(outName, t->fileType);
    if (!t->wk1Writer->isOpen()) return kStubStop;
    t->noFormat = 1;
    pageNumber = 0;
    pageLine = 0;
    sheetRow = 0;
    t->wk1Writer->writeColWidth(0, t->titleWidth);
    conPrintf("Writing Lotus WK1 spreadsheet to %s.wk1.\r\n", outName);
    return kStubDone;
}

}  // namespace vz
