// Stub commands of the workbook output: the worksheet name (\wstitle), frozen
// panes (\wsfreeze) and charts of table rows (\xlgraph), with the date-range
// reader of \xlgraph.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/console.h"
#include "vevozed/chopper.h"
#include "vevozed/dates.h"
#include "vevozed/globals.h"
#include "vevozed/rowchart.h"
#include "vevozed/stubcmds.h"
#include "vevozed/stubfile.h"
#include "vevozed/tableline.h"
#include "vevozed/wk1file.h"
#include "vevozed/xlsbook.h"

namespace vz {

namespace {

// The writer while the workbook output is open, else null.
XlsBook* openBook(TableLine* t) {
    XlsBook* book = excelOpen && t->wk1Writer ? t->wk1Writer->book() : nullptr;
    return book && book->isOpen() ? book : nullptr;
}

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    const size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// The word's leading letters name the keyword: at least letters of them, all
// of its own (the rule of the stub words).
bool namesWord(const std::string& typed, const char* word, size_t letters) {
    return typed.size() >= letters && typed.compare(0, letters, word, letters) == 0;
}

const char kGraphStops[] = "\nError:  Excel spreadsheet is not open.  Cannot create graph.\n";

// The table's dates come back after the chart's.
void restoreDates(TableLine* t) {
    t->columnCount = static_cast<int>(t->savedDates.size());
    std::copy(t->savedDates.begin(), t->savedDates.end(), t->dateTexts);
    t->savedDates.clear();
}

short closeGraph(TableLine* t, XlsBook& book) {
    t->graphOpen = 0;
    book.dropRepeatedRows();
    stubxlgraph(t, book);
    t->setChartRecording(false);
    restoreDates(t);
    return kStubDone;
}

short openGraph(TableLine* t, Chopper& r, XlsBook& book, int kind) {
    if (kind != 'n') {
        conPrintf("\nError:  After first \\xlgraph command, a valid date must follow.\n");
        return kStubStop;
    }
    r.ungetWord();
    KDate first, last;
    if (parseDateRange(r, first, last) <= 0) {
        conPrintf("\nError:  Invalide date for xl graph.\n");
        return kStubStop;
    }
    if (t->columnCount > kMaxColumns) {
        conPrintf("\nError:  \\xlgraph keeps at most %d dates of the table; it has %d.\n", kMaxColumns,
                  t->columnCount);
        return kStubStop;
    }
    t->savedDates.assign(t->dateTexts, t->dateTexts + std::max(t->columnCount, 0));
    t->setChartRecording(true);
    const std::string span = dateText(first, 1) + ":" + dateText(last, 1) + " ";
    if (t->setDates(span.c_str()) != 0) {
        // Too many periods for the table's columns (reported): the table keeps its own.
        t->setChartRecording(false);
        restoreDates(t);
        return kStubStop;
    }
    t->datesGiven = 1;
    // The first page starts before the chart's dates row, as it does for a
    // '&' row: started by the first data row instead, its heading would
    // stand between the dates and the rows, and the chart would lose its
    // categories.
    if (!firstRowDone) {
        if (t->newPage() == -1) return kStubStop;
        firstRow(t);
    }
    if (t->printDates() == -1) return kStubStop;
    if (nextToken(r) != 'a' || book.setChartType(tokenBuf) != 0) {
        conPrintf("\nError:  Invalide type for xl graph.\n");
        return kStubStop;
    }
    t->graphOpen = 1;
    return kStubDone;
}

}  // namespace

int parseDateRange(Chopper& r, KDate& first, KDate& last) {
    if (nextToken(r) != 'n') {
        r.ungetWord();
        return 0;
    }
    if (dateFromNumber(first, tokenValue()) != 0) return -1;
    last = first;
    if (nextToken(r) != 'n') {
        r.ungetWord();
        return 1;
    }
    if (dateFromNumber(last, tokenValue()) != 0) return -1;
    return dateBefore(last, first) != 0 ? -1 : 2;
}

short wstitleCmd(TableLine* t, Chopper& r) {
    std::string name = trimmed(restOfLine(r));
    if (name.size() > static_cast<size_t>(kSheetNameMax)) {
        name.resize(static_cast<size_t>(kSheetNameMax));
        conPrintf("Warning:  Abbreviating worksheet title to \"%s\".\n", name.c_str());
    }
    t->xlsName = name;
    XlsBook* book = openBook(t);
    if (!name.empty() && book && book->setSheetName(name) != 0)
        conPrintf("\nError:  Trouble setting worksheet name.\n");
    return kStubDone;
}

short wsfreezeCmd(TableLine* t, Chopper& r) {
    XlsBook* book = openBook(t);
    if (!book) return kStubDone;
    std::string words[3];
    int kinds[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        kinds[i] = nextToken(r);
        if (kinds[i] != 'n' && kinds[i] != 'a') break;
        words[i] = tokenBuf;
    }
    char kind = 0;
    if ((kinds[0] != 'n' && kinds[0] != 'a') || book->freeze(words, kinds, kind) != 0)
        conPrintf("\nError:  Trouble freezing worksheet pane.\n");
    return kStubDone;
}

short xlgraphCmd(TableLine* t, Chopper& r) {
    XlsBook* book = openBook(t);
    if (!book) {
        conPrintf("%s", kGraphStops);
        return kStubStop;
    }
    const int k = nextToken(r);
    if (!t->graphOpen) return openGraph(t, r, *book, k);
    if (k == 'f' || k == 'e') return closeGraph(t, *book);
    if (k != 'a') {
        conPrintf("\nError:  Illegal specification for \\xlgraph.\n");
        return kStubStop;
    }
    const std::string typed = tokenBuf;
    std::string word = typed;
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (nextToken(r) != 'a') {
        conPrintf("\nError:  Illegal specification for \\xlgraph %s.\n", typed.c_str());
        return kStubStop;
    }
    if (namesWord(word, "title", 2))
        t->chartTitle = tokenBuf;
    else if (namesWord(word, "subtitle", 5))
        t->chartSubtitle = tokenBuf;
    else if (namesWord(word, "vaxtitle", 5))
        t->chartAxisTitle = tokenBuf;
    return kStubDone;
}

}  // namespace vz
