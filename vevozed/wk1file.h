// The worksheet side of the table printers: what a row, a dates row or a page
// start asks of a worksheet or workbook writer. The writer itself (a .wk1
// file or a workbook of the spreadsheet application) implements it; the
// printers reach it only through TableLine::toSheet.
#pragma once

#include <string>

#include "series/kdate.h"

class KFont;

namespace vz {

class XlsBook;

class WK1File {
public:
    virtual ~WK1File() = default;
    // 0 when construction failed; the caller gives up the line that asked for it.
    virtual int isOpen() const { return 1; }
    // The used range of the sheet, written before the writer is finished.
    virtual int writeRange(int, int, int, int) { return 0; }
    // A formula over a range (workbooks only; a .wk1 worksheet writes nothing and gives 0).
    virtual int writeFormula(int, int, int, int, const char*) { return 0; }
    // Rows and columns count from 0; prefix is the label's alignment character.
    virtual int writeLabel(int row, int column, const char* text, char prefix) = 0;
    virtual int writeNumber(int row, int column, double value, int decimals) = 0;
    virtual int writeInteger(int row, int column, long value) = 0;
    virtual int writeColWidth(int column, int width) = 0;
    virtual int setDefaultFont(const KFont& font) = 0;
    virtual int setMissingSymbol(const char* text) = 0;
    // A new worksheet of the workbook; non-zero when none could be added.
    virtual int newSheet(const char* baseName, int number) = 0;
    // The dates of a dates row at once, from a first date, count columns.
    virtual int writeDates(int row, int column, const KDate& first, int count) = 0;
    // True for a workbook writer that records its rows as chart series.
    virtual bool recordsChartRows() const { return false; }
    // The workbook kind itself (its sheets, panes and charts); null for a .wk1 worksheet.
    virtual XlsBook* book() { return nullptr; }
    // The file the writer puts its sheet in when finished (empty when it writes none).
    virtual std::string fileName() const { return std::string(); }
};

}  // namespace vz
