// The one narrow seam between the Excel object and a spreadsheet program: every
// object-model call of the spreadsheet layer goes through SheetBackend, so the
// layer can run against LibreOffice Calc over UNO or against the in-memory fake
// of the tests, and so the calls a command makes can be counted. Each method is
// one call on the program; a block of cells is read or written in one call.
// Failures are thrown as SheetError, which the Excel methods turn into their
// own messages.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct SheetError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A cell's content as the spreadsheet reports it. Dates and booleans are
// numbers told apart by their number format; date numbers are serial days
// counted from 1899-12-30.
struct CellValue {
    enum Kind { Empty, Number, Boolean, Date, Text, Error };
    Kind kind = Empty;
    double number = 0;
    std::string text;

    static CellValue num(double v) { return {Number, v, {}}; }
    static CellValue str(std::string s) { return {Text, 0, std::move(s)}; }
};

// Handles name documents and sheets inside a backend; 0 is none.
using SheetHandle = int;

// A block of one sheet, columns and rows counted from 1, first <= last.
struct CellBlock {
    SheetHandle sheet = 0;
    int col1 = 1, row1 = 1, col2 = 1, row2 = 1;
    int columns() const { return col2 - col1 + 1; }
    int rows() const { return row2 - row1 + 1; }
};

class SheetBackend {
public:
    virtual ~SheetBackend() = default;

    // The application.
    virtual void setVisible(bool on) = 0;
    virtual bool visible() = 0;
    virtual void setScreenUpdating(bool on) = 0;
    virtual bool screenUpdating() = 0;
    // Ends the program; the backend is unusable afterwards.
    virtual void quit() = 0;
    // Ends the program at once, without a word to it, and removes what it
    // leaves behind: for the end of the process, when the runtime that would
    // carry the words may be gone. The backend is not destroyed afterwards.
    virtual void abandon() {}

    // Documents.
    virtual SheetHandle newDocument() = 0;
    virtual SheetHandle openDocument(const std::string& path) = 0;
    // The document's own file (empty when it was never saved).
    virtual std::string documentPath(SheetHandle doc) = 0;
    virtual bool modified(SheetHandle doc) = 0;
    virtual void store(SheetHandle doc) = 0;
    // Stores under path with the program's filter name and its options.
    virtual void storeAs(SheetHandle doc, const std::string& path, const std::string& filter,
                         const std::string& options) = 0;
    virtual void closeDocument(SheetHandle doc) = 0;
    // Documents open in the program, and the title a never-saved one shows.
    virtual std::vector<SheetHandle> documents() = 0;
    virtual std::string documentTitle(SheetHandle doc) = 0;

    // Sheets: worksheets, or chart sheets (a sheet that holds one chart and no cells).
    virtual std::vector<SheetHandle> sheets(SheetHandle doc, bool charts) = 0;
    virtual SheetHandle activeSheet(SheetHandle doc) = 0;
    virtual void activate(SheetHandle sheet) = 0;
    // A new sheet before or after the given one, named name (empty: a new
    // default name of the program's own).
    virtual SheetHandle addSheet(SheetHandle doc, SheetHandle beside, bool before, bool chart,
                                 const std::string& name) = 0;
    virtual std::string sheetName(SheetHandle sheet) = 0;
    virtual void setSheetName(SheetHandle sheet, const std::string& name) = 0;

    // Blocks. Values are rows by columns, row after row.
    virtual std::vector<CellValue> values(const CellBlock& b) = 0;
    virtual void setValues(const CellBlock& b, const std::vector<CellValue>& v) = 0;
    virtual void setNumberFormat(const CellBlock& b, const std::string& pattern) = 0;
    virtual void setBold(const CellBlock& b, bool on) = 0;
    virtual void setItalic(const CellBlock& b, bool on) = 0;
    // The spreadsheet's underline codes: none -4142, single 2, double -4119,
    // single accounting 4, double accounting 5.
    virtual void setUnderline(const CellBlock& b, int code) = 0;
    // Colour in the Windows layout: red + 256 green + 65536 blue.
    virtual void setColor(const CellBlock& b, long rgb) = 0;
    virtual void setFontName(const CellBlock& b, const std::string& name) = 0;
    virtual void setFontSize(const CellBlock& b, double points) = 0;
    // Alignment codes of the spreadsheet (left -4131, centre -4108, right -4152,
    // justify -4130, top -4160, bottom -4107); 0 the standard alignment.
    virtual void setHAlign(const CellBlock& b, int code) = 0;
    virtual void setVAlign(const CellBlock& b, int code) = 0;
    virtual void setWrap(const CellBlock& b, bool on) = 0;
    // Width in characters of the default font's "0"; height in points.
    virtual void setColumnWidth(SheetHandle sheet, int col, double chars) = 0;
    virtual void setRowHeight(SheetHandle sheet, int row, double points) = 0;
    virtual void deleteColumn(SheetHandle sheet, int col) = 0;
    virtual void deleteRow(SheetHandle sheet, int row) = 0;

    // The calls below have a default that refuses them, so a backend (or a
    // test's fake) offers only what it can do.

    // A block of numbers in one call, rows by columns, row after row.
    virtual void setNumbers(const CellBlock& b, const std::vector<double>& v) {
        std::vector<CellValue> cells(v.size());
        for (size_t i = 0; i < v.size(); ++i) cells[i] = CellValue::num(v[i]);
        setValues(b, cells);
    }
    // Background fill of the block in the Windows colour layout; a negative
    // colour removes the fill.
    virtual void setBackground(const CellBlock&, long) { refuse("background"); }
    // A formula as typed at the block's first cell, in the English grammar
    // with ',' between arguments; every other cell of the block gets it with
    // its relative references moved along. An empty text empties the cells.
    virtual void setFormula(const CellBlock&, const std::string&) { refuse("formula"); }
    // Raises (or lowers) length characters of one cell's text from start (from 1).
    virtual void raiseCharacters(const CellBlock&, int, int, bool) { refuse("superscript"); }
    virtual void setMerged(const CellBlock&, bool) { refuse("merge"); }

    // The window of the sheet's document: selection, scroll position (first
    // row and column shown, from 1), frozen panes at the selection's first
    // cell, gridlines.
    virtual void select(const CellBlock&) { refuse("select"); }
    virtual void setScrollRow(SheetHandle, int) { refuse("scroll"); }
    virtual void setScrollColumn(SheetHandle, int) { refuse("scroll"); }
    virtual void setFreezePanes(SheetHandle, bool) { refuse("freeze"); }
    virtual void setGridlines(SheetHandle, bool) { refuse("gridlines"); }
    virtual void setGridlineColor(SheetHandle, long) { refuse("gridlines"); }

    // One property of a border: edge is the spreadsheet's border index (5 and
    // 6 the diagonals, 7 to 10 left, top, bottom, right, 11 and 12 the inner
    // vertical and horizontal lines) or 0 for all edges and inner lines;
    // value is the spreadsheet's weight or line-style constant, or a colour.
    enum BorderItem { BorderWeight, BorderStyle, BorderColor };
    virtual void setBorder(const CellBlock&, int, BorderItem, long) { refuse("border"); }

    // Page set-up and printing of a sheet; an area with no rows removes it.
    virtual void setPrintArea(const CellBlock&) { refuse("print area"); }
    virtual void setLandscape(SheetHandle, bool) { refuse("orientation"); }
    virtual void printSheet(SheetHandle) { refuse("print"); }

    // A chart sheet's chart drawn over the blocks (one source), with the
    // spreadsheet's chart-type code, series in rows or columns, the first row
    // and column as labels, a legend and the titles; extra is the title of a
    // 3-D chart's series axis or a second value axis, not drawn (see drawChart).
    virtual void drawChart(SheetHandle, const std::vector<CellBlock>&, int, bool, const std::string&,
                           const std::string&, const std::string&, const std::string&) {
        refuse("chart");
    }
    // The chart's title and one item of its font (colour in the Windows
    // layout, underline code, bold, italic, typeface, size in points).
    enum FontItem { FontColor, FontUnderline, FontBold, FontItalic, FontName, FontSize };
    virtual std::string chartTitle(SheetHandle) { refuse("chart title"); }
    virtual void setChartTitle(SheetHandle, const std::string&) { refuse("chart title"); }
    virtual void setChartTitleFont(SheetHandle, FontItem, double, const std::string&) { refuse("chart title"); }

    // Conditional formats of a block: type 1 compares the cell value by the
    // spreadsheet's operator constant, type 2 is an expression (formula 1,
    // English grammar); their look is set item by item on format i (from 1).
    virtual void deleteConditions(const CellBlock&) { refuse("conditional format"); }
    virtual void addCondition(const CellBlock&, int, int, const std::string&, const std::string&) {
        refuse("conditional format");
    }
    virtual void setConditionFont(const CellBlock&, int, FontItem, long) { refuse("conditional format"); }
    virtual void setConditionBackground(const CellBlock&, int, long) { refuse("conditional format"); }

    // Calls made on the program since the backend was made.
    long calls() const { return calls_; }

protected:
    long calls_ = 0;
    [[noreturn]] static void refuse(const char* what) {
        throw SheetError(std::string("this program cannot set the ") + what);
    }
};

// How the Excel object gets its program. visible: a window is wanted.
// Returns null after printing why the program cannot be started.
using SheetBackendFactory = std::function<std::unique_ptr<SheetBackend>(bool visible)>;
