// The stub-file processor: reads a stub file line by line through stubReader
// and turns it into comparison tables. Each line is a data row (an
// expression, a semicolon and a row title, evaluated once per alternative), a
// text row, a dates row, a page break, a comment, a numeric settings line or
// a backslash command of the stub vocabulary.
#pragma once

#include <cstdio>

namespace vz {

struct TableLine;
class Chopper;

// 101 at the end of the file (closed, *stub set to null); -1 when a row or a
// dates row could not be printed or a command stopped the run (the file is
// left open).
short processStub(FILE** stub, TableLine* table);

// Evaluates expression (without its line end) in alternative alt into the
// alternative's row buffer, as a data row does; -1 after the bank message
// (the row shows zeros there), else 0.
short evaluateRow(TableLine* table, int alt, const char* expression);

// The data row on the reader's next line, printed without the row-title font
// (the rows of \printsort, read again at their stored positions); -1 when it
// could not be printed.
short rereadDataRow(TableLine* table, Chopper& reader);

// The first row, dates row or page break of the run starts the first page's
// widths; after the first time, nothing.
void firstRow(TableLine* table);

}  // namespace vz
