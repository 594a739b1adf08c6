// The workbook kind of the worksheet writer: the comparison tables in a
// workbook of the spreadsheet program, one worksheet a printed page, through
// an Excel object of the writer's own (its private headless office). Numbers
// of a table line are held back and reach the workbook as one block per run
// of adjacent cells with the same decimals, so a line costs one range write,
// not one per cell. The writer also records the rows of a chart of table rows
// and freezes panes.
#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "spreadsheet/excel.h"
#include "spreadsheet/kfont.h"
#include "vevozed/wk1file.h"

namespace vz {

struct TableLine;

// Columns A to IV: the widest row the writer holds back.
constexpr int kSheetColumns = 256;
// Longest worksheet name the spreadsheet programs accept.
constexpr int kSheetNameMax = 31;

// The work name and extension of a workbook path: the case is kept, and the
// extension is what follows the last '.' of the last path component. A
// non-empty file type takes the extension's place (and cuts the name at the
// first '.' of its last component). No '.' at all gives "xls".
void workbookName(const std::string& path, const std::string& fileType, std::string& work, std::string& extension);
// True for an extension the office has a save filter for: xls, xlsx or ods.
bool workbookExtensionKnown(const std::string& extension);
// base + suffix as a worksheet name: [ ] : * ? / \ become '_', and base is
// cut so that the name holds at most 31 characters; an empty base is "Page-".
std::string sheetNameOf(const std::string& base, const std::string& suffix);
// Who holds the file at path open, for a message (the office's lock file beside
// it names its user; a record lock on it is "another program"); empty when nobody.
std::string workbookHolder(const std::string& path);

class XlsBook : public WK1File {
public:
    // Creates the workbook in a private folder beside the exact path (saved
    // once there under its work name and extension) and names its first
    // sheet from the table's \wstitle text, its heading or "Page-1". A
    // workbook of that path that another program holds open is refused. On
    // failure prints a message ("Unable to open %s for writing." when the
    // workbook cannot be made) and isOpen gives 0; the file of the path is
    // left as it was.
    XlsBook(std::string& path, TableLine* table);
    // Flushes the held-back numbers, saves the workbook, ends the office and
    // puts the saved workbook in the place of the file of its path; when it
    // cannot, that file stays as it was and the run fails.
    ~XlsBook() override;
    XlsBook(const XlsBook&) = delete;
    XlsBook& operator=(const XlsBook&) = delete;
    // Gives the workbook up unsaved: its office is closed, the private folder
    // removed, and the file of its path stays as it was.
    void abandon();

    int isOpen() const override { return opened_; }
    XlsBook* book() override { return this; }
    const std::string& fullName() const { return fullName_; }
    std::string fileName() const override { return fullName_; }
    const std::string& extension() const { return extension_; }
    Excel& excel() { return excel_; }

    // Cell writers, rows and columns from 0 (a negative one is taken as 0; a
    // column beyond IV is refused with a message). -1 while the writer is not open.
    int writeRange(int, int, int, int) override { return openMode_ == 1 ? 1 : -1; }
    int writeFormula(int firstRow, int firstColumn, int lastRow, int lastColumn, const char* formula) override;
    int writeLabel(int row, int column, const char* text, char prefix) override;
    int writeNumber(int row, int column, double value, int decimals) override;
    int writeInteger(int row, int column, long value) override;
    int writeColWidth(int column, int width) override;
    int setDefaultFont(const KFont& font) override;
    int setMissingSymbol(const char* text) override;
    int newSheet(const char* baseName, int number) override;
    int writeDates(int row, int column, const KDate& first, int count) override;
    bool recordsChartRows() const override { return recordRows_; }

    // Renames the open worksheet (made a valid, unused name first).
    int setSheetName(const std::string& name);
    // Freezes panes from up to three words with their token kinds ('n', 'a',
    // or another kind when absent); kind receives 'o', 'r', 'b' or 'c'. 0, or
    // -1 after the syntax lines.
    int freeze(const std::string words[3], const int kinds[3], char& kind);
    // The chart type of a chart-type name; -1 for a name not known (unchanged).
    int setChartType(const std::string& name);
    int chartType() const { return chartType_; }
    // The workbook's current cell font, the writer's own font left as it is.
    int setCellFont(const KFont& font) { return excel_.setFont(font); }
    const KFont& rowFont() const { return rowFont_; }

    // Rows recorded for a chart, one-based, in the order written.
    void setRecordRows(bool on);
    void pushRow(int row) { recordedRows_.push_back(row); }
    void dropRepeatedRows();
    int recordedRowCount() const { return static_cast<int>(recordedRows_.size()); }
    void rewindRows() { rowCursor_ = 0; }
    int nextRow() { return rowCursor_ < recordedRows_.size() ? recordedRows_[rowCursor_++] : -1; }

    // Range writes sent so far (blocks of numbers, labels, dates), and the
    // blocks of held-back numbers among them; for the benchmark.
    long rangeWrites() const { return rangeWrites_; }
    long numberBlocks() const { return numberBlocks_; }

private:
    // Sends the held-back numbers; inDestructor picks the destructor's wording.
    int flush(bool inDestructor);
    void clearPending();
    // Removes the private folder the workbook was made in, with what is left in it.
    void dropStage();
    bool holdsNumbers() const { return pendingRow_ >= 0 && firstColumn_ != kNoNumbers; }
    // A column the workbook has, else the message and false.
    bool columnFits(int column);
    // name made unique among the workbook's sheets (ignoring case), other than skip.
    std::string uniqueName(const std::string& base, const std::string& suffix, const std::string& skip);
    // The first sheet's name, or a later page's base name.
    std::string pageBase() const;

    static constexpr int kNoNumbers = 9999999;

    int openMode_ = -1;
    int opened_ = 0;
    TableLine* table_;
    Excel excel_;
    float pendingValues_[kSheetColumns];
    int pendingRow_ = -1;  // -1: nothing held back
    int firstColumn_ = 0;
    int lastColumn_ = 0;
    int rowDecimals_ = -99;
    KFont defaultFont_;
    KFont rowFont_;
    std::string extension_;
    std::string fullName_;   // the workbook's own path, made full
    std::string stageDir_;   // the private folder beside it, while it exists
    std::string stagePath_;  // the workbook as written, in that folder
    std::vector<int> recordedRows_;
    size_t rowCursor_ = 0;
    bool recordRows_ = false;
    int chartType_ = 4;  // line
    int sheetCount_ = 0;
    std::unordered_set<std::string> sheetNames_;  // in small letters
    std::string currentSheet_;
    long rangeWrites_ = 0;
    long numberBlocks_ = 0;
};

}  // namespace vz
