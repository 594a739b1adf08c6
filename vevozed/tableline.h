// TableLine: every setting of the comparison tables and the state of the
// table being written. The stub commands write it, the dialogue fills the
// alternatives' part, and the column, row and page printers read it; there is
// one in a run (theTable), built before the dialogue and gone at exit. The
// members stand in the order the program has always kept them, so that they
// are built in that order and torn down in the destructor's order.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "series/kdate.h"
#include "spreadsheet/kfont.h"
#include "vevozed/toc.h"

namespace vz {

class WK1File;
struct DateStruct;

// At most this many runs are compared; each row holds this many values per run.
constexpr int kMaxAlternatives = 10;
constexpr int kAltValues = 1999;
// The title, row-title, expression and heading fields hold this many characters.
constexpr int kTextField = 300;
// An expression of a data row, without its line end.
constexpr int kExprField = 597;
// Columns of a dates list.
constexpr int kMaxColumns = 255;
constexpr int kMissingField = 15;
constexpr int kPrefixField = 19;
constexpr int kGdataNameField = 19;
// The seven font parts of a page, in the order of sheetFonts and the part flags.
enum FontPart { kBasePart, kHeadPart, kTitlePart, kDatePart, kBankPart, kNamePart, kDataPart, kFontParts };

// A printer font named in the keywords of the printer-control translator.
struct PrinterFont {
    char typeface[40] = {};
    char point[20] = "point";
    char pitch[20] = "pitch";
};

struct TableLine {
    TableLine();
    ~TableLine();
    TableLine(const TableLine&) = delete;
    TableLine& operator=(const TableLine&) = delete;

    std::string fileType;
    std::string chartTitle;
    std::string chartSubtitle;
    std::string chartAxisTitle;
    bool chartRecording = false;
    // The \wstitle text: the worksheet name of the next pages (at most 31 characters).
    std::string xlsName;
    // Between an opening and a closing \xlgraph line; the table's own dates meanwhile.
    int graphOpen = 0;
    std::vector<std::string> savedDates;
    std::string rowTitle;
    std::string title;
    std::string subtitle;
    std::string expression;
    char missingText[kMissingField + 1] = "-0.0";
    int datesGiven = 0;
    std::string heading;
    int headingGiven = 0;
    int titleGiven = 0;
    int subtitleGiven = 0;
    char pagePrefix[kPrefixField + 1] = "Page ";
    std::string altTitles[kMaxAlternatives];
    std::string timestamp;  // empty: none set
    int showAltTitles = 0;
    int pageNumbers = 1;
    int landscape = 0;
    int gdata = 0;
    int gdataCount = 5;
    int printComments = 1;
    int growthZeroes = 1;
    int onePerLine = 0;
    char gdataName[kGdataNameField + 1] = "data";
    char lineEnd[10] = "\n";
    int textRow = 0;
    int centerRow = 0;
    int matlistRows = 0;
    char mode = 'a';  // a levels, d difference from base, p percent difference
    char growth = 'n';
    char growthType = 'e';
    char annualRates = 'y';
    char aggType = 'i';
    char underlineMark = 0;
    int pageWidth = 132;
    int growthWidth = -1;
    int pageLength = 66;
    int topMargin = 3;
    int bottomMargin = 9;
    int leftMargin = 0;
    int titleWidth = 25;
    int fieldWidth = 7;
    int lineWidth = 132;
    int spacing = 1;
    int linesPerPage = 0;
    int decimals = 1;
    int growthDecimals = 1;
    int coefDecimals = 4;
    int yearFormat = 1;
    int noFormat = 0;
    int altCount = 1;
    int tocWanted = 0;
    int prn = 0;
    int toSpreadsheet = 0;
    int toRtf = 0;
    toc contents;
    std::vector<float> altValues[kMaxAlternatives];
    std::vector<float> baseValues;
    std::vector<float> altTotals[kMaxAlternatives];
    float divisor = 1.0f;
    float threshold = 0.0f;
    KDate altStart[kMaxAlternatives];
    std::string dateTexts[kMaxColumns];
    int columnCount = 1;
    int growthRanges = 0;
    FILE* tableFile = nullptr;
    WK1File* wk1Writer = nullptr;
    int blankZeroes = 0;
    int skipZeroRows = 0;
    int printingTotal = 0;
    int totalOpen = 0;
    int totalClosed = 0;
    int altFlags[kMaxAlternatives] = {};
    int commas = 0;
    PrinterFont baseFont;
    PrinterFont headFont;
    char headColor[50] = {};
    bool partBold[kFontParts] = {};
    bool partItalic[kFontParts] = {};
    char partUnderline[kFontParts] = {};
    PrinterFont titleFont;
    PrinterFont dateFont;
    PrinterFont bankFont;
    PrinterFont nameFont;
    PrinterFont dataFont;
    char partColor[6][50] = {};
    int spaceHead = 0;
    KFont sheetFonts[kFontParts];
    bool printBase = true;

    // The column values, rows, page start and dates row.
    float computeColumn(int alt, int column, const DateStruct& date);
    short printRow();
    short printGdataRow(const char* name);
    short printOnePerLine();
    short printComment(const std::string& text);
    short newPage();
    short printDates();
    short printCentered(std::string text, int width);
    // The column dates of a dates list (a text ending with a blank) or of one
    // typed line; -1 when the list was refused and the columns kept.
    short setDates(const char* text);
    short readDates(FILE* file);

    // Rows written to the worksheet are recorded as chart series while on;
    // the writer's recorded rows are emptied when it is switched off.
    void setChartRecording(bool on);

    // The printer font texts of a part (the base part's are baseFont).
    PrinterFont& partFont(FontPart part);
    // A part's font on, and the base font back after it: on the worksheet
    // when the workbook is open, else as printer control.
    void fontOn(FontPart part);
    void fontOff(FontPart part);

    // The one place that sends a finished line to the worksheet writer or to
    // the text file. Lines go to the worksheet while toSpreadsheet is set and
    // a writer exists; every other line goes to tableFile.
    bool toSheet() const { return toSpreadsheet != 0 && wk1Writer != nullptr; }
    // Writes text with its trailing blanks removed and lineEnd (text output only).
    void writeLine(const std::string& text);
    // Writes text and lineEnd as it stands.
    void writeRaw(std::string_view text);
    // One more line on the page and on the worksheet.
    static void countLine();
    // Worksheet widths of the value columns (1 to columnCount) after the first row.
    void setSheetColumnWidths();
};

}  // namespace vz
