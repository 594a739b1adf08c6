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

#include "spreadsheet/kfont.h"
#include "spreadsheet/sheetbackend.h"

class Excel {
public:
    // A missing-value code or the printed symbol: a text or a single-precision number.
    using Code = std::variant<std::string, float>;
    static constexpr int maxMissing = 10;

    Excel();
    ~Excel();
    Excel(const Excel&) = delete;
    Excel& operator=(const Excel&) = delete;

    // Where OpenExcel gets its program (the UNO library installs one).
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

    // Cell formats, rows and columns.
    int setUnderlineStyle(const std::string& markOrWord);
    int setHAlign(const std::string& word);
    int setVAlign(const std::string& word);
    int setFormat(const std::string& c1, int r1, const std::string& c2, int r2, const std::string& value,
                  char code);
    int formatCell(const std::string& c1, int r1, const std::string& c2, int r2, const KFont& font);
    int setFormatDecimal(const std::string& c1, int r1, const std::string& c2, int r2, int n);
    int setColWidth(const std::string& col, float width);
    int deleteCol(const std::string& col);
    int setRowHeight(const std::string& row, float height);
    int deleteRow(const std::string& row);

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
    int16_t day = 0, month = 1, quarter = 1, year = 2000, frequency = 1;
    uint16_t datecount = 0;
    bool alertsOn = true;
};

// The one object of the program, built before the window exists.
extern Excel theExcel;
