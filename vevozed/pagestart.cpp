// Page start, dates row and centred lines of the comparison tables.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "vevozed/columndates.h"
#include "vevozed/globals.h"
#include "vevozed/tableline.h"
#include "vevozed/tablerows.h"
#include "vevozed/wk1file.h"

namespace vz {

namespace {

// Puts text into line from column col, widening the line as needed.
void place(std::string& line, long col, const std::string& text) {
    // A negative column counts as 0. The padding on the next line must come first, because replace
    // throws when its start lies past the end of the string. Text already under the new text is
    // overwritten, not pushed right.
    size_t at = col < 0 ? 0 : static_cast<size_t>(col);
    if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
    line.replace(at, text.size(), text);
}

// A negative count gives an empty string; cast straight to size_t it would ask for a huge one.
std::string blanks(int n) { return std::string(n > 0 ? static_cast<size_t>(n) : 0, ' '); }

std::string trimRight(std::string s) {
    // A string of blanks alone has no last non-blank, so npos is turned into length 0.
    size_t n = s.find_last_not_of(' ');
    s.resize(n == std::string::npos ? 0 : n + 1);
    return s;
}

// The title field of a dates or value line: blanks, quoted at both ends in the printer-file layout.
std::string titleField(const TableLine& t) {
    std::string f = blanks(t.titleWidth);
    // front and back need at least one character, so a title width of 0 or less yields an empty
    // field without quotes.
    if (t.prn && !f.empty()) f.front() = f.back() = '"';
    return f;
}

}  // namespace

// Prints one centred line, cutting text that is longer than width. A worksheet gets the cut text
// itself as a label in column 1, without the centring blanks. Returns -1 when output goes to a
// sheet but no workbook is open.
short TableLine::printCentered(std::string text, int width) {
    if (toSheet() && !excelOpen) return -1;
    if (width < 0) width = 0;
    if (static_cast<int>(text.size()) > width) text.resize(static_cast<size_t>(width));
    std::string line = blanks(width);
    // Width 10 and a text of 4 characters start at (10 - 4) / 2 = 3; an odd remainder leaves the
    // extra blank on the right.
    place(line, (width - static_cast<long>(text.size())) / 2, text);
    int row = sheetRow;
    if (toSheet())
        wk1Writer->writeLabel(row, 1, text.c_str(), '"');
    else
        writeLine(line);
    countLine();
    return 0;
}

// Closes the current page, if there is one, and starts the next: foot, page break, printer set-up,
// top margin, heading, title, subtitle and the notes on alternative runs, in that order. The one
// failure, -1, is a new worksheet that could not be made; printDates passes it on. Data output and
// one-per-line output have no pages and return 0 at once.
short TableLine::newPage() {
    if (gdata || onePerLine) return 0;
    const bool sheet = toSheet();
    auto emptyLine = [&] {
        if (!sheet) writeRaw("");
        countLine();
    };
    // Foot of the page being closed.
    if (!timestamp.empty() && pageNumber != 0 && !prn && !toSpreadsheet) {
        // pageNumber still holds the number of the page being closed, and 0 means that none has
        // been started, so the first page gets no foot above it.
        writeRaw("");
        printCentered(timestamp, pageWidth);
    }
    if (!prn && pageNumber != 0) {
        for (int i = 0; i < bottomMargin; ++i) emptyLine();
        if (!sheet) {
            // The blank after \page ends the rich-text control word; without it, letters that
            // follow would be read as part of the word.
            if (tableFile) std::fputs(toRtf ? "\\page " : "\f", tableFile);
        } else if (excelOpen) {
            if (wk1Writer->newSheet(nullptr, -1) != 0) return -1;
            // The title column's width is set again for the new sheet, and the row counter returns
            // to the top.
            wk1Writer->writeColWidth(0, titleWidth);
            sheetRow = 0;
        }
    }
    // printDates compares this count with the page length, so it restarts before the top margin is
    // counted.
    pageLine = 0;
    // Printer set-up of the new page.
    if (!noFormat && !excelOpen && tableFile) {
        if (leftMargin != 0) std::fprintf(tableFile, "\x1b&a%dL", leftMargin);
        std::fputs(landscape ? "\x1b&l1O" : "\x1b&l0O", tableFile);
        // The line spacing goes out in the printer's units of 1/48 inch: 60 lines per page give
        // 480 / 60 = 8.0000, which is six lines to the inch. Zero lines per page would divide by
        // zero and leaves the spacing alone.
        if (linesPerPage != 0) std::fputs(strPrintf("%s%6.4fC", "\x1b&l", 480.0 / linesPerPage).c_str(), tableFile);
    }
    for (int i = 0; i < topMargin; ++i) emptyLine();
    // Raised after the foot and the break have tested the old number, and before the heading
    // prints the new one.
    ++pageNumber;

    // The heading line with the page number. Every worksheet row comes from
    // the running sheetRow: a row from pageLine would start again on each
    // page and write page 2's heading over page 1's.
    auto sheetLabel = [&](const std::string& text, int row) {
        // Several callers pass sheetRow - 1, which is -1 while sheetRow is 0; such a label goes to
        // row 0.
        wk1Writer->writeLabel(row < 0 ? 0 : row, 0, text.c_str(), '\'');
    };
    if (!prn) {
        std::string line = blanks(pageWidth);
        int digits = pageNumber < 10 ? 1 : pageNumber < 100 ? 2 : 3;
        std::string page = strPrintf("%s %*d", pagePrefix, digits, pageNumber);
        // With a page width of 80 and the text "Page 7", the column is 80 - 6 - 1 = 73, which
        // leaves one blank column at the right edge.
        long col = static_cast<long>(pageWidth) - static_cast<long>(page.size()) - 1;
        if (col < 0) col = 0;
        if (headingGiven && !heading.empty()) {
            // In that example the heading is cut to 72 characters and its added blank fills column
            // 72, so it cannot run into the page number at 73. Without page numbers the heading
            // may use the full width.
            long room = pageNumbers ? col - 1 : pageWidth;
            std::string h = heading.substr(0, static_cast<size_t>(room > 0 ? room : 0));
            place(line, 0, h + " ");
        }
        // An open workbook gets the heading without the page number.
        if (pageNumbers && !excelOpen) place(line, col, page);
        fontOn(kHeadPart);
        if (sheet) {
            sheetLabel(trimRight(line), sheetRow - 1);
            countLine();
            countLine();
        } else {
            writeLine(line);
            countLine();
        }
        fontOff(kHeadPart);
    } else if (headingGiven && !sheet) {
        writeRaw(quoteField(heading, 100));
    }
    for (int i = 0; i < spaceHead; ++i) emptyLine();
    // The centring below depends on this width, so it is set before the title. Ten columns of 8
    // and a title width of 30 make 110.
    lineWidth = fieldWidth * columnCount + titleWidth;

    if (titleGiven) {
        std::string text = tocWanted && !prn ? strPrintf("TABLE %2d.  ", contents.count) + title
                           : prn              ? quoteField(title, 100)
                                              : title;
        // A title of 40 characters in a line of 110 starts at column 35. One wider than the line
        // gives a negative column and starts at 0. Worksheet labels ignore the column.
        long col = (lineWidth - static_cast<long>(text.size())) / 2;
        std::string line;
        place(line, col < 0 ? 0 : col, text);
        fontOn(kTitlePart);
        if (sheet) {
            sheetLabel(text, sheetRow - 1);
            countLine();
            countLine();
        } else {
            writeLine(line);
            countLine();
        }
        fontOff(kTitlePart);
    }
    if (subtitleGiven) {
        // Trailing blanks are dropped before the length is taken, otherwise they would shift the
        // visible text to the left.
        std::string text = trimRight(prn ? quoteField(subtitle, 100) : subtitle);
        long col = (lineWidth - static_cast<long>(text.size())) / 2;
        if (col < 0 || col > 1000) col = 0;
        std::string line;
        place(line, col, text);
        fontOn(kTitlePart);
        if (sheet)
            sheetLabel(text, sheetRow);
        else
            writeLine(line);
        countLine();
        fontOff(kTitlePart);
    }

    fontOn(kBankPart);
    if (showAltTitles && altCount > 1) {
        const char* modeText = mode == 'p'   ? "percent difference from base"
                               : mode == 'd' ? "difference from base"
                                             : "values in levels";
        emptyLine();
        const std::string head = prn ? quoteField("Titles of Alternate Runs", 100) : "Titles of Alternate Runs";
        long x = (lineWidth - static_cast<long>(head.size())) / 2;
        long x2 = x - 20;
        // The run titles start 20 columns left of their head. A line of 110 puts the 24-character
        // head at 43 and the titles at 23; a line of 60 gives 18 and -2, so both fall back to
        // column 5.
        if (x2 < 0 || x2 > 1000) x = x2 = 5;
        auto put = [&](const std::string& text, long col) {
            if (sheet) {
                sheetLabel(text, sheetRow - 1);
            } else {
                std::string line;
                place(line, col, text);
                writeLine(line);
            }
            countLine();
        };
        put(head, x);
        for (int i = 0; i < altCount && i < kMaxAlternatives; ++i) {
            // The first run's line carries its title alone; the later ones also say how their
            // values are expressed.
            std::string text = i == 0 ? strPrintf("Line %d: ", 1) + altTitles[0]
                                      : strPrintf("Line %d: ", i + 1) + altTitles[i] + " - " + modeText;
            put(prn ? quoteField(text, 100) : text, x2);
        }
    }
    emptyLine();
    if (altCount > 1) {
        const char* sentence = mode == 'a'   ? "Alternatives are shown as actual values."
                               : mode == 'd' ? "Alternatives are shown in deviations from base values."
                               : mode == 'p' ? "Alternatives are shown in percentage deviations from base."
                                             : nullptr;
        // A mode other than a, d or p has no sentence. The worksheet branch still counts two lines
        // then, and the text branch still writes its two blank ones.
        std::string text = sentence ? (prn ? quoteField(sentence, 100) : std::string(sentence)) : std::string();
        if (sheet) {
            if (sentence) sheetLabel(text, sheetRow);
            countLine();
            countLine();
        } else {
            writeRaw(blanks(12));
            countLine();
            if (sentence) {
                writeRaw(text);
                countLine();
            }
            writeRaw("");
            countLine();
        }
    }
    fontOff(kBankPart);
    return 0;
}

// Prints the dates above the columns and, if asked, a line of marks under them. A first pass turns
// the dates into texts and widths and checks them; a second writes them, so a date that is too
// wide stops the row before any of its cells is written. Each exit after fontOn calls fontOff.
short TableLine::printDates() {
    if (gdata || !datesGiven) return 0;
    const int foot = bottomMargin + (timestamp.empty() ? 0 : 1);
    // The foot of the page is kept free. With a page length of 60, a bottom margin of 3 and a
    // timestamp, foot is 4 and a new page starts once pageLine reaches 56.
    if (pageLength - foot < pageLine + 1 && newPage() == -1) return -1;
    const bool sheet = toSheet();
    // Taken after newPage, which may have moved to a new sheet and set sheetRow back to 0.
    const int row = sheetRow;
    std::string line = titleField(*this);
    fontOn(kDatePart);
    const bool chartDates = sheet && excelOpen && wk1Writer->recordsChartRows();
    std::vector<std::string> texts(static_cast<size_t>(std::max(columnCount, 0)));
    std::vector<int> widths(texts.size(), 0);
    for (int c = 0; c < columnCount && c < kMaxColumns; ++c) {
        int n = 0;
        if (isSpacer(dateTexts[c], &n)) {
            // A spacer's width is stored negated, so the later loops can tell it from a date by w
            // <= 0.
            widths[static_cast<size_t>(c)] = -n;
            continue;
        }
        DateStruct ds(dateTexts[c]);
        std::string dt = ds.text(yearFormat);
        // A growthWidth of -1 means that growth ranges have no width of their own and use the
        // common field width.
        int w = ds.growthRange && growthWidth != -1 ? growthWidth : fieldWidth;
        // The %*s format pads but does not cut, so a longer date would push the columns after it
        // out of line.
        if (static_cast<int>(dt.size()) > w) {
            conPrintf("Date %s is wider than specified field width: %d.\n  Increase the field width.\n", dt.c_str(),
                      w);
            fontOff(kDatePart);
            return -1;
        }
        texts[static_cast<size_t>(c)] = dt;
        widths[static_cast<size_t>(c)] = w;
    }
    if (chartDates) {
        DateStruct first(dateTexts[0]);
        // The writer receives the first date and the number of columns, not the separate texts.
        if (wk1Writer->writeDates(row, 1, first.first, columnCount) != 0) {
            conPrintf("\nError:  When printing dates to worksheet.\n");
            fontOff(kDatePart);
            return -1;
        }
    } else {
        for (int c = 0; c < columnCount && c < kMaxColumns; ++c) {
            int w = widths[static_cast<size_t>(c)];
            if (w <= 0) {
                line += blanks(-w);
                // Sheet column 0 belongs to the titles, so table column c is sheet column c + 1.
                if (sheet && excelOpen) wk1Writer->writeColWidth(c + 1, -w);
                continue;
            }
            const std::string& dt = texts[static_cast<size_t>(c)];
            std::string cell = prn ? strPrintf("\"%*s\"", w, dt.c_str()) : strPrintf("%*s", w, dt.c_str());
            line += cell;
            if (!sheet) continue;
            if (!excelOpen) {
                wk1Writer->writeLabel(row, c + 1, cell.c_str(), '"');
                continue;
            }
            // A workbook gets real numbers where it can: "1995" goes in as an integer, "1995.1" as
            // a number, and a text with any other character as a label.
            bool digitsOnly = dt.find_first_not_of("0123456789.") == std::string::npos;
            size_t point = dt.rfind('.');
            if (digitsOnly && point != std::string::npos)
                wk1Writer->writeNumber(row, c + 1, std::atof(dt.c_str()), static_cast<int>(dt.size() - point));
            else if (digitsOnly)
                wk1Writer->writeInteger(row, c + 1, std::atol(dt.c_str()));
            else
                wk1Writer->writeLabel(row, c + 1, dt.c_str(), '"');
        }
    }
    if (!sheet) writeLine(line);
    countLine();
    if (underlineMark && !(sheet && excelOpen)) {
        std::string under = titleField(*this);
        for (int c = 0; c < columnCount && c < kMaxColumns; ++c) {
            int w = widths[static_cast<size_t>(c)];
            if (w <= 0) {
                under += blanks(-w);
                continue;
            }
            // The marks are as long as the date text and right-aligned like it: "1995" in a field
            // of 8 gets four blanks and four marks.
            std::string run(texts[static_cast<size_t>(c)].size(), underlineMark);
            std::string cell = strPrintf("%*s", w, run.c_str());
            under += cell;
            if (sheet) wk1Writer->writeLabel(sheetRow, c + 1, cell.c_str(), '"');
        }
        if (!sheet) writeLine(under);
        countLine();
    }
    fontOff(kDatePart);
    return 0;
}

}  // namespace vz
