// The table of contents, the filling of the last page and rule rows.
#include "vevozed/toc.h"

#include <cstdlib>

#include "platform/console.h"
#include "vevozed/globals.h"
#include "vevozed/rtf.h"
#include "vevozed/tablerows.h"
#include "vevozed/tableline.h"
#include "vevozed/wk1file.h"

namespace vz {

// Collects table titles with their pages and prints them as a contents page, and also finishes the
// last page and draws rule rows. Entries are appended in call order, and printToc later walks them
// in that order, numbering them from 1. Its lines are laid out as plain text first and turned into
// rich text only when written. The page operations instead work on a TableLine and the shared page
// and sheet counters.
void TocEntry::set(const char* text, int16_t pageNo) {
    title = text ? text : "";
    page = pageNo;
}

// Even an empty or null text marks the heading as set, so printToc still gives it its line and the
// spacing around it.
void toc::setHeading(const char* text) {
    heading = text ? text : "";
    headingSet = true;
}

int16_t toc::addEntry(const char* text, int16_t page) {
    // Tested before the write, since the entries are a fixed array: the last one that fits goes to
    // index 499 and returns 500.
    if (count + 1 > kMaxTables) {
        conPrintf("You have requested more than the maximum (%d) number of tables.\r\n", kMaxTables);
        conPrintf("Now exiting ...\r\n");
        std::exit(1);
    }
    entries[count].set(text, page);
    return ++count;
}

namespace {

// A centred text on an otherwise blank line: from column (width - length) / 2
// - 15, but never before column 0, and ended at width.
std::string centredLine(const std::string& text, int width) {
    // For "TABLE OF CONTENTS", 17 characters, at width 132: (132 - 17) / 2 = 57, less 15 gives
    // column 42. The sum is signed because a text longer than the width makes it negative.
    long col = (static_cast<long>(width) - static_cast<long>(text.size())) / 2 - 15;
    if (col < 0) col = 0;
    std::string line(static_cast<size_t>(col), ' ');
    line += text;
    if (width >= 0 && line.size() > static_cast<size_t>(width)) line.resize(static_cast<size_t>(width));
    return line;
}

void put(FILE* out, const std::string& line, bool rtf) {
    // Converted last, so that padding and cutting count visible characters and cannot split the
    // rich text codes.
    const std::string text = rtf ? rtfText(line) : line;
    std::fwrite(text.data(), 1, text.size(), out);
}

}  // namespace

int16_t toc::printToc(FILE* out, int16_t width, const char* pagePrefix, const char* lineEnd, bool rtf) const {
    if (!out) return 0;
    auto ends = [&](int n) {
        for (int i = 0; i < n; ++i) std::fputs(lineEnd, out);
    };
    if (headingSet) {
        ends(3);
        put(out, centredLine(heading, width), rtf);
        ends(3);
    }
    put(out, centredLine("TABLE OF CONTENTS", width), rtf);
    ends(3);
    for (int i = 0; i < count; ++i) {
        std::string line = strPrintf("TABLE %2d. %s", i + 1, entries[i].title.c_str());
        const std::string page = strPrintf("%s %d", pagePrefix, entries[i].page);
        if (line.size() < 80) line.resize(80, ' ');
        // Puts the page at column 80 whatever the title's length: a short line was padded up to
        // there, and a longer one loses its tail. "TABLE  1. " takes 10 columns, which leaves 70
        // for the title.
        line.replace(80, std::string::npos, page);
        if (width >= 0 && line.size() > static_cast<size_t>(width)) line.resize(static_cast<size_t>(width));
        put(out, line, rtf);
        ends(2);
    }
    return 0;
}

int16_t fillPage(TableLine* t) {
    if (t->toSpreadsheet) return -1;
    if (!t->timestamp.empty() && pageNumber != 0 && !t->prn) {
        while (pageLine < t->pageLength - t->bottomMargin - 3) {
            if (t->tableFile) std::fputs(t->lineEnd, t->tableFile);
            ++pageLine;
        }
        t->printCentered(t->timestamp, t->pageWidth);
    }
    return 0;
}

int16_t underlineRow(TableLine* t, char mark) {
    // A negative width counts as zero; cast to size_t as it is, it would ask for an enormous
    // string.
    std::string rule(static_cast<size_t>(t->lineWidth > 0 ? t->lineWidth : 0), mark);
    if (t->prn) rule = quoteField(rule, 100);
    if (t->toSheet()) {
        if (excelOpen) {
            t->wk1Writer->setDefaultFont(t->sheetFonts[kNamePart]);
            // The workbook gets a formula rather than the rule text, so its length there does not
            // depend on lineWidth: for '-' it is =REPT("-",600).
            const std::string formula = strPrintf("=REPT(\"%c\",%d)", mark, 600);
            const int row = sheetRow;
            if (t->wk1Writer->writeFormula(row, 0, row, 0, formula.c_str()) == -1) {
                conPrintf("\nError:  cannot write formula to Excel file.\n");
                return -1;
            }
            t->wk1Writer->setDefaultFont(t->sheetFonts[kBasePart]);
        } else {
            t->wk1Writer->writeLabel(sheetRow, 0, rule.c_str(), '\'');
        }
    } else {
        t->writeRaw(rule);
    }
    TableLine::countLine();
    return 0;
}

}  // namespace vz
