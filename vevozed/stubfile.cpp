// The stub-file processor: the line loop, the dispatch on the first
// character, the numeric settings line, data rows, text rows, dates rows and
// page breaks. The backslash words are looked up in the vocabulary table.
#include "vevozed/stubfile.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "lang/tokens.h"
#include "platform/console.h"
#include "series/databank.h"
#include "series/kbank.h"
#include "series/rhs.h"
#include "series/workspace.h"
#include "vevozed/columndates.h"
#include "vevozed/evalscope.h"
#include "vevozed/globals.h"
#include "vevozed/sorttable.h"
#include "vevozed/stubcmds.h"
#include "vevozed/tableline.h"
#include "vevozed/wk1file.h"

namespace vz {

// Reads a stub file line by line and turns its lines into table rows, page breaks and changed
// settings. processStub chooses a branch by the first nonblank character. A data row goes to
// dataRow, which splits it at the semicolon, has evaluateRow fill altValues for the alternatives,
// and then prints the row or hands it on for sorting. The steps share the TableLine and globals
// such as pageLine, sortActive and firstRowDone. firstRow acts once while that flag stays set, so
// dataRow, datesRow and pageBreak call newPage before it.
void firstRow(TableLine* t) {
    if (firstRowDone) return;
    firstRowDone = 1;
    t->setSheetColumnWidths();
}

namespace {

// A row printed between the row-title font and the base font.
short printWithNameFont(TableLine* t) {
    t->fontOn(kNamePart);
    short s = t->printRow();
    t->fontOff(kNamePart);
    return s;
}

// Characters up to the line end (read, not kept), or up to stop when given;
// *ended receives the character that ended the text.
std::string readUntil(Chopper& r, int stop, int* ended) {
    // The character that ends the text is consumed, so a caller that needs to know whether it was
    // the stop or the line end must pass ended. A stop of -2 matches no character and reads to the
    // line end.
    std::string text;
    int c;
    for (c = r.getChar(); c != -1 && c != '\n' && c != 0 && c != stop; c = r.getChar()) {
        if (echoStub) conPrintf("%c", c);
        text.push_back(static_cast<char>(c));
    }
    if (ended) *ended = c;
    return text;
}

short textRow(TableLine* t, Chopper& r) {
    int c;
    do c = r.getChar();
    while (c == ' ' || c == '\t');
    std::string text;
    // A line holding nothing after the semicolon skips this block and prints as an empty row.
    if (c != -1 && c != '\n' && c != 0) {
        r.putBack(c);
        text = readUntil(r, -2, nullptr);
    }
    // The line has already been read whole, so returning 0 lets processStub go on with the next
    // one.
    if (text.size() > static_cast<size_t>(kTextField)) {
        conPrintf("\nError:  text row longer than %d characters, page %d line %d.  Line skipped.\n", kTextField,
                  pageNumber, pageLine);
        return 0;
    }
    t->rowTitle = text;
    firstRow(t);
    // The flag is up only while this row prints; it is lowered before the result is tested, so a
    // failed print does not leave it set.
    t->textRow = 1;
    short s = printWithNameFont(t);
    t->textRow = 0;
    return s == -1 ? -1 : 0;
}

short datesRow(TableLine* t) {
    if (!firstRowDone) {
        if (t->newPage() == -1) return -1;
        firstRow(t);
    }
    if (!t->datesGiven) {
        conPrintf("\r\nPlease give the dates of the periods to list.\r\n");
        t->readDates(answersFile);
        t->datesGiven = 1;
        // The dates just read can change columnCount, and the widths are set for columns 1 to
        // columnCount, so they are written again.
        t->setSheetColumnWidths();
    }
    return t->printDates() == -1 ? -1 : 0;
}

// Without a count the page breaks at once. With a count n, and perhaps a second number m, it
// breaks only when m lines plus n rows of altCount lines no longer fit.
short pageBreak(TableLine* t, Chopper& r) {
    bool now = true;
    if (nextToken(r) == 'n') {
        long n = tokenInt();
        long m = 0;
        if (nextToken(r) == 'n')
            m = tokenInt();
        else
            r.putBack(static_cast<unsigned char>(tokenBuf[0]) ? static_cast<unsigned char>(tokenBuf[0]) : '\n');
        now = false;
        // With a page length of 66 and a bottom margin of 9 the limit is 57. At pageLine 50 with
        // two alternatives, n = 3 needs 56 and stays, while n = 4 needs 58 and does not fit.
        if (pageLine + m + n * t->altCount > t->pageLength - t->bottomMargin) {
            if (m == 0) {
                // Here the page is only marked as full; newPage is not called from this branch.
                pageLine = static_cast<short>(t->pageLength);
            } else {
                sheetRow += pageLine;
                now = true;
            }
        }
    } else {
        r.putBack(tokenKind == 'e' ? -1 : static_cast<unsigned char>(tokenBuf[0]));
    }
    if (!now) return 0;
    if (t->newPage() == -1) return -1;
    if (!firstRowDone)
        firstRow(t);
    else if (excelOpen)
        t->setSheetColumnWidths();
    return 0;
}

void numericLine(TableLine* t, Chopper& r) {
    // The order of this list is the order of the numbers on the line. The sixth slot is null
    // because the title width goes through setTitleWidth, which checks it.
    int* fields[6] = {&t->fieldWidth, &t->decimals, &t->pageLength, &t->topMargin, &t->bottomMargin, nullptr};
    int taken = 0;
    // processStub has already read the first number, so it is stored before another token is asked
    // for. A short line leaves the later settings alone: 8 2 60 sets field width, decimals and
    // page length.
    do {
        if (taken < 5)
            *fields[taken] = tokenInt();
        else
            setTitleWidth(t, tokenInt());
        ++taken;
    } while (taken < 6 && nextToken(r) == 'n');
    if (taken == 6 && t->toSheet()) t->wk1Writer->writeColWidth(0, t->titleWidth);
}

short dataRow(TableLine* t, Chopper& r, int first, bool nameFont = true) {
    // evaluateRow raises a flag for an alternative that fails, so the flags of the previous row
    // must be cleared first.
    for (int i = 0; i < kMaxAlternatives; ++i) t->altFlags[i] = 0;
    if (!firstRowDone) {
        if (t->newPage() == -1) return -1;
        firstRow(t);
    }
    int ended = 0;
    // The caller consumed the first character to recognise the line, so it is put back in front of
    // the expression.
    std::string expr = std::string(1, static_cast<char>(first)) + readUntil(r, ';', &ended);
    if (ended != ';') {
        conPrintf("\nBad line in stub file:\n%s\n  Skipping ...\n", expr.c_str());
        return 0;
    }
    // The title is read before the lengths are checked, so that a refused row is still consumed to
    // its line end.
    std::string title = readUntil(r, -2, nullptr);
    if (expr.size() > static_cast<size_t>(kExprField)) {
        conPrintf("\nError:  expression longer than %d characters, page %d line %d.  Line skipped.\n", kExprField,
                  pageNumber, pageLine);
        return 0;
    }
    if (title.size() > static_cast<size_t>(kTextField)) {
        conPrintf("\nError:  row title longer than %d characters, page %d line %d.  Line skipped.\n", kTextField,
                  pageNumber, pageLine);
        return 0;
    }
    t->rowTitle = title;
    if (stubDebug) conPrintf("%s\r\n\n", expr.c_str());
    // The results are not tested: an alternative that fails shows zeros, and the row is still
    // printed for the others.
    for (int i = 0; i < std::min(t->altCount, static_cast<int>(kMaxAlternatives)); ++i)
        evaluateRow(t, i, expr.c_str());
    t->textRow = 0;
    // Rows collected for sorting are printed by the sort command, not here.
    if (sortActive) return collectSortRow(t, r);
    return (nameFont ? printWithNameFont(t) : t->printRow()) == -1 ? -1 : 0;
}

}  // namespace

short rereadDataRow(TableLine* t, Chopper& r) {
    rowStart = r.position();
    int c;
    do c = r.getChar();
    while (c == ' ');
    // These must stay the same first characters that processStub accepts for a data row, or a row
    // taken there would be passed over here without printing.
    if (!(std::isalpha(c) || std::isdigit(c) || c == '-' || c == '(' || c == '@')) return 0;
    return dataRow(t, r, c, false);
}

short evaluateRow(TableLine* t, int alt, const char* expression) {
    std::vector<float>& values = t->altValues[alt];
    if (values.size() != static_cast<size_t>(kAltValues)) values.assign(kAltValues, 0.0f);
    DataBank* bank = altBanks[alt];
    int code = -1;
    {
        EvalScope scope(bank, scratchBanks[alt]);
        InputStateGuard guard;
        setboxline(expression);
        boxinput = 'y';
        listmode = 'n';
        linelist = nullptr;
        macromode = 0;  // a '%' of a stub row is the row's own text
        CmdSource src;
        char text[kExprField + RHS_TEXTMIN];
        char* cursor = text;
        if (bank) code = rhs(rowValues, &src, cursor, text + sizeof text);
    }
    // A failed alternative returns before the total is touched, so it adds nothing to an open
    // total.
    if (code == CMD_ERR || code == CMD_ESC || !bank) {
        conPrintf("(This is in bank %d.)  Continuing...\n", alt + 1);
        std::fill(values.begin(), values.end(), 0.0f);
        t->altFlags[alt] = 1;
        return -1;
    }
    std::string expr(expression);
    size_t ws = expr.find_first_of(" \t\r\n");
    // Keeps the text before the first blank, so "gdp - c" leaves "gdp". Without a blank ws is
    // npos, the largest size, and min falls back to kTextField.
    t->expression = expr.substr(0, std::min(ws, static_cast<size_t>(kTextField)));
    int n = bank->maxobs();
    const char type = bank->type();
    if (type == 'c' || type == 'h') {
        // Short years are widened in two ranges: 39 becomes 2039, 40 becomes 1940 and 99 becomes
        // 1999. Years from 1900 on are kept.
        int y = bank->baseyear();
        if (y < 40)
            y += 2000;
        else if (y < 1900)
            y += 1900;
        t->altStart[alt].year = static_cast<int16_t>(y);
        t->altStart[alt].period = 1;
        t->altStart[alt].frequency = static_cast<uchar>(bank->freq());
    } else if (type == 'w') {
        // Only the frequency is set for this type; year and period keep their earlier values.
        t->altStart[alt].frequency = static_cast<uchar>(bank->freq());
    }
    // The clamp keeps the loops below inside the kAltValues entries of the buffers; a negative
    // count becomes 0.
    obsCount = static_cast<short>(std::clamp(n, 0, static_cast<int>(kAltValues)));
    // Entries past obsCount must read as missing and not as values left from the previous row.
    std::fill(values.begin(), values.end(), MISSING);
    const bool divide = t->divisor != 1.0f;
    for (int k = 0; k < obsCount; ++k) {
        float x = rowValues[k];
        // A missing value stays missing whatever the divisor.
        values[static_cast<size_t>(k)] =
            divide && !ismissing(x) ? static_cast<float>(static_cast<double>(x) / t->divisor) : x;
    }
    // A row collected for sorting is added to an open total when it is
    // printed, not also now: it would count twice.
    if (t->totalOpen && !sortActive) {
        // The total takes values already divided: with a divisor of 1000, a value of 2500 adds
        // 2.5.
        std::vector<float>& total = t->altTotals[alt];
        if (total.size() != static_cast<size_t>(kAltValues)) total.assign(kAltValues, 0.0f);
        for (int k = 0; k < obsCount; ++k) total[static_cast<size_t>(k)] += values[static_cast<size_t>(k)];
    }
    return 0;
}

short processStub(FILE** stub, TableLine* t) {
    if (!stub || !*stub || !t) return -1;
    Chopper& r = stubReader();
    r.setFile(*stub);
    for (;;) {
        // Taken before the leading blanks are skipped, so it marks the true start of the line.
        rowStart = r.position();
        int c;
        for (c = r.getChar(); c == ' '; c = r.getChar())
            if (echoStub) conPrintf(" ");
        if (c == -1) break;
        if (c == '\n' || c == 0) continue;
        short s = 0;
        if (c == ';') {
            s = textRow(t, r);
        } else if (c == '#') {
            r.skipLine();
        } else if (c == '&') {
            s = datesRow(t);
        } else if (c == '*') {
            s = pageBreak(t, r);
        } else if (c == '\\') {
            int k = nextToken(r);
            short outcome = kStubDone;
            if (k == 'a') {
                // The vocabulary is compared letter for letter in small letters, so the typed word
                // is lowered in place first.
                for (char* p = tokenBuf; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
                const StubWord* w = findStubWord(tokenBuf);
                // An unknown word, or one without a handler, leaves the outcome at kStubDone, and
                // its line is dropped without a message.
                if (w && w->handler) outcome = w->handler(t, r);
            } else if (k == 'n') {
                numericLine(t, r);
            }
            if (outcome == kStubStop) return -1;
            // The rest of the line is discarded; a reader that met the line
            // end has discarded it already (and a character read ahead of a
            // token is still waiting, so the next line's position stays true).
            if (outcome != kStubKeepRest && !lineEnded) r.skipLine();
        } else if (std::isalpha(c) || std::isdigit(c) || c == '-' || c == '(' || c == '@') {
            s = dataRow(t, r, c);
        } else {
            conPrintf("\r\nLine beginning %c not recognized, page %d line %d.", c, pageNumber, pageLine);
            r.skipLine();
        }
        if (s == -1) return -1;
    }
    // Typed stub lines end with the console's input, which stays open.
    if (*stub != stdin) std::fclose(*stub);
    *stub = nullptr;
    return 101;
}

}  // namespace vz
