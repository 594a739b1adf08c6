// Excel: the one object through which the system drives the spreadsheet
// program (LibreOffice Calc here). It holds at most one connection, one open
// workbook, and in it at most one open worksheet and one open chart sheet.
// Every method returns 0 or -1 and prints its own failure; the program is
// reached only through a SheetBackend, so the tests can put a fake in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "series/kdate.h"
#include "spreadsheet/kfont.h"
#include "spreadsheet/sheetbackend.h"

// The settings of one xl border command.
struct XLBorderSetting {
    std::string edge;
    long color = 0;  // 0: none given, unless colorGiven says black was given
    bool colorGiven = false;
    bool hasColor() const { return colorGiven || color != 0; }
    std::string lineStyle;
    std::string weight;
    std::string clear;  // "clear" or empty
};

// One conditional format of the xl cf command.
struct XLConditFormatSetting {
    std::string type;  // "v" the cell value, else an expression
    std::string conditionOperator;
    std::string formula1;
    int formula1IsCell = 0;  // formula 1 is a cell written column:row
    std::string formula2;
    int formula2IsCell = 0;
    XLBorderSetting border;
    KFont font;
    long background = -1;  // -1: none
    void reset() { *this = XLConditFormatSetting{}; }
};

// One series of a chart: its first and last cell.
struct XLSeries {
    std::string text;
    std::string startColumn;
    int startRow = 0;  // below 1 ends the list of a chart
    std::string endColumn;
    int endRow = 0;
};
constexpr int XL_MAXSERIES = 30;

class Excel {
public:
    // A missing-value code or the printed symbol: a text or a single-precision number.
    using Code = std::variant<std::string, float>;
    static constexpr int maxMissing = 10;
    // The sheet's last column (IV) and row.
    static constexpr int columnLimit = 256;
    static constexpr int rowLimit = 65536;

    Excel();
    ~Excel();
    Excel(const Excel&) = delete;
    Excel& operator=(const Excel&) = delete;

    // Where OpenExcel gets its program (a program's services give the UNO one).
    static void setBackendFactory(SheetBackendFactory f);
    static bool hasBackendFactory();
    // The windowed program asks for a visible office; KUVO_OFFICE_VISIBLE=1 does too.
    static void setWindowed(bool on);

    // The application.
    int OpenExcel();
    int CloseExcel();
    int CheckExcelStatus();
    int setVisible(bool flag);

    // Missing values.
    int addMissingText(const std::string& text);
    int addMissingNumber(float number);
    int clearMissing();
    int setReplaceValue(float v);
    int setMissingSymbol(const Code& symbol);
    int missingCount() const { return missingcount; }

    // Defaults applied by the writing routines.
    int setDecimals(int n);
    int setFont(const KFont& font);
    // The fill colour text (decimal RGB) that xl setbackground makes the default.
    int setBackground(const std::string& colour) {
        defaultBackground = colour;
        return 0;
    }

    // Accessors of the %-keywords.
    std::string getLastString() const { return lastString; }
    std::string dateText(unsigned i) const;
    std::string getYear() const { return std::to_string(year); }
    std::string getQuarter() const { return std::to_string(quarter); }
    std::string getMonth() const { return std::to_string(month); }
    std::string getDay() const { return std::to_string(day); }

    // Workbooks, worksheets and chart sheets.
    int OpenWorkbook(const std::string& name);
    int OpenWorksheet(const std::string& name);
    int OpenChart(const std::string& name);
    int CreateNew(const std::string& name, const std::string& kind, const std::string& format,
                  const std::string& position);
    int CloseWorkbook();
    int CloseWorksheet();
    int CloseChart();
    int SaveWorksheet(const std::string& name, const std::string& format, int mode);
    int SaveAs(const std::string& name, const std::string& format, int mode);
    int setWorksheetName(const std::string& name);
    int setChartName(const std::string& name);
    int getWorksheetName(std::string& out);
    int getChartName(std::string& out);
    int rowCount() const;
    int columnCount() const;

    // Column letters.
    static std::string ColOffset(const std::string& letters, int k);
    static std::string colmath(const std::string& letters);
    static std::string ColMinusOne(const std::string& letters);
    static std::string ColNumToLetters(int n);
    static int ColLettersToNum(const std::string& letters);

    // Cells.
    int cellToNumber(const CellValue& v, double& number, std::string& text);
    int WriteNumberArray(const std::string& col, int row, char direction, int n, const float* values,
                         int frequency);
    int ReadNumberArray(const std::string& col, int row, char direction, int n, float* values,
                        bool withDates);
    int WriteString(const std::string& col, int row, const std::string& text);
    // The cell's own text, codes not applied; throws Errors when it cannot be read.
    std::string readcell(const std::string& col, const std::string& row);
    int ReadString(const std::string& col, int row, std::string& out);
    // matrix[q][i] (1-based) := the cell of column cols[i-1] and row rows[q-1].
    int ReadNumberMatrix(const int* cols, int nc, const int* rows, int nr, float** matrix);

    // The date buffer and the current date.
    int ReadDates(const std::string& c1, int r1, std::string& out, const std::string& c2, int r2);
    int setFrequency(int f);
    int getFrequency() const { return frequency; }
    std::string dateLabel() const;
    KDate rowDate(int i) const;
    // The buffer entry of the date in cell p of the date block, or -1.
    int dateEntryOfCell(int p) const;
    int latestDate();
    int earliestDate();
    bool hasDates() const { return static_cast<bool>(dates); }
    unsigned dateCount() const { return datecount; }

    // Texts the xl commands keep between commands.
    void setLastString(const std::string& s) { lastString = s; }
    std::string getSeriesName() const { return lastSeriesName; }
    void setSeriesName(const std::string& s) { lastSeriesName = s; }
    int seriesNameLength() const { return static_cast<int>(lastSeriesName.size()); }
    const Code& missingCode(int i) const { return missing[i]; }
    const Code& missingSymbolValue() const { return missingSymbol; }
    int getDecimals() const { return decimals; }

    // Cell formats, rows and columns.
    int setUnderlineStyle(const std::string& markOrWord);
    int setHAlign(const std::string& word);
    int setVAlign(const std::string& word);
    int setFormat(const std::string& c1, int r1, const std::string& c2, int r2, const std::string& value,
                  char code);
    int formatCell(const std::string& c1, int r1, const std::string& c2, int r2, const KFont& font);
    // The default font and fill (xl setfont, xl setbackground) on cells just written.
    int formatWritten(const std::string& c1, int r1, const std::string& c2, int r2);
    int setFormatDecimal(const std::string& c1, int r1, const std::string& c2, int r2, int n);
    int setColWidth(const std::string& col, float width);
    int deleteCol(const std::string& col);
    int setRowHeight(const std::string& row, float height);
    int deleteRow(const std::string& row);

    // Background, formula and a block of numbers.
    int setFormatBackground(const std::string& c1, int r1, const std::string& c2, int r2,
                            const std::string& setting, char mode);
    int setFormula(const std::string& c1, int r1, const std::string& c2, int r2, const std::string& formula);
    // values[r][j]: row r, column j of the block from the start cell.
    int WriteFloatArray(const std::string& col, int row, int columns, int rows, const float* const* values);

    // Panes, merged cells, raised characters, gridlines.
    int setFreeze(const std::string& position, const std::string& rowBefore, const std::string& columnBefore,
                  const std::string& columnAfter, const std::string& rowAfter);
    int setMerge(const std::string& c1, const std::string& r1, const std::string& c2, const std::string& r2,
                 bool merge);
    int Superscript(const std::string& col, int row, int start, int length, bool subscript,
                    const std::string& text);
    // show < 0 leaves the display; colour is the decimal text of a colour, or null.
    int setGridlines(int show, const char* colour = nullptr);

    // Borders.
    int CellBorder(const std::string& c1, int r1, const std::string& c2, int r2, const XLBorderSetting& setting);
    static bool isBorderEdge(const std::string& word);
    static bool isBorderWeight(const std::string& word);
    static bool isBorderLineStyle(const std::string& word);

    // Page set-up and printing.
    int setWorksheetPrintArea(const std::string& c1, int r1, const std::string& c2, int r2);
    int setWorksheetOrientation(const std::string& orientation);
    int PrintSheet();

    // Charts and conditional formats.
    static int chartTypeCode(const std::string& name);
    int setGraph(const XLSeries* series, int type, const std::string& title, const std::string& categoryTitle,
                 const std::string& valueTitle, const std::string& extraTitle, const std::string& direction);
    int setGraphTitle(std::string& title, const KFont& font);
    // The comparison program's build names the chart builder setChart in its two messages.
    void setChartWording(bool comparisonProgram) { graphWord = comparisonProgram ? "setChart" : "setGraph"; }
    int ConditionalFormat(const std::string& c1, int r1, const std::string& c2, int r2, unsigned count,
                          const XLConditFormatSetting* settings);
    // The spreadsheet's underline code of a KFont underline mark.
    static int underlineOfMark(char mark);

    // Inspection, for the tests and the benchmark.
    SheetBackend* backend() const { return application.get(); }
    bool workbookOpen() const { return hasWorkbook; }
    bool worksheetOpen() const { return hasWorksheet; }
    bool chartOpen() const { return hasChart; }
    int openSheetKind() const { return openkind; }
    int worksheetCount() const { return worksheetcount; }
    int chartCount() const { return chartcount; }
    int underlineCode() const { return underlinecode; }
    int hAlignCode() const { return halign; }
    int vAlignCode() const { return valign; }
    float replaceValue() const { return replacevalue; }

private:
    int closeSheet(bool chart);
    int openSheet(const std::string& name, bool chart);
    int createSheet(const std::string& name, bool chart, const std::string& position);
    bool range(const std::string& c1, int r1, const std::string& c2, int r2, CellBlock& b);
    void closeLeftDocuments();
    bool savesSilently() const { return !alertsOn; }
    void setDateFrom(double serial);
    // What a missing value's cell receives: the symbol of xl print missing.
    CellValue missingCell() const;

    std::unique_ptr<SheetBackend> application;
    SheetHandle workbook = 0;
    SheetHandle worksheet = 0;
    SheetHandle chartsheet = 0;
    // A server object may exist without being attached yet (0 handle).
    bool hasWorkbook = false;
    bool hasWorksheet = false;
    bool hasChart = false;
    CellBlock currentRange;
    uint8_t openkind = 0;
    Code missing[maxMissing];
    Code missingSymbol = -0.000001f;
    int32_t missingcount = 0;
    int32_t worksheetcount = 0;
    int32_t chartcount = 0;
    float replacevalue = -0.000001f;
    std::string lastSeriesName;
    std::string lastString;
    int32_t decimals = 2;
    int32_t underlinecode = 2;
    int32_t halign = 0;
    int32_t valign = 0;
    KFont defaultFont;
    std::string defaultBackground;
    std::unique_ptr<double[]> dates;
    // For each cell of the block the dates came from, its entry in the buffer
    // (-1: the cell held no date). The buffer itself has no gaps, so without
    // this a value beside an empty date cell would take the next row's date.
    std::vector<int> dateOfCell;
    int16_t day = 0, month = 1, quarter = 1, year = 2000, frequency = 1;
    uint16_t datecount = 0;
    bool alertsOn = true;
    const char* graphWord = "setGraph";
};

// The one object of the program, built before the window exists.
extern Excel theExcel;

// The civil year, month and day of a serial day (days from 1899-12-30); a
// serial beyond the years a sheet can show counts as day 0.
void civilFromSerial(double serial, int& y, int& m, int& d);
