// The table of contents of a run: the heading and one entry per table title,
// collected while the tables are written and printed on a page of its own at
// the end of the run. The number of a table is its entry's position plus 1.
// Beside it, the page operations around the tables: the last page run out to
// its time stamp, and rule rows.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace vz {

struct TableLine;

constexpr int kMaxTables = 500;

class TocEntry {
public:
    void set(const char* text, int16_t page);
    std::string title;  // empty when unused
    int16_t page = 0;
};

class toc {
public:
    void setHeading(const char* text);
    // Appends an entry and returns the new count; the 501st title ends the
    // program with its message and exit status 1.
    int16_t addEntry(const char* text, int16_t page);
    // The contents page: the heading and "TABLE OF CONTENTS" centred, then
    // one line per table with its page from column 80, cut at width. When
    // rtf is set, the texts are written as rich text.
    int16_t printToc(FILE* out, int16_t width, const char* pagePrefix, const char* lineEnd, bool rtf = false) const;

    int16_t count = 0;
    bool headingSet = false;
    std::string heading;
    TocEntry entries[kMaxTables];
};

// The last page filled with empty lines to three above its bottom margin and
// the time stamp centred under them; -1 (nothing done) for a worksheet.
int16_t fillPage(TableLine* table);
// A rule row of lineWidth marks; 0, or -1 when a workbook refused it.
int16_t underlineRow(TableLine* table, char mark);

}  // namespace vz
