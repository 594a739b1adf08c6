// Charts of table rows (the \xlgraph command's closing line).
#pragma once

namespace vz {

struct TableLine;
class XlsBook;

// One chart of the rows the writer recorded: the first row (the dates) gives
// the categories, every later one a series named in column A. 0, or -1 after
// its messages (more than 30 rows, no date columns, a chart not made).
short stubxlgraph(TableLine* t, XlsBook& writer);

}  // namespace vz
