// The workbook writer: naming and making the workbook, the held-back row of
// numbers, the cell writers, worksheet names, frozen panes and the save.
#include "vevozed/xlsbook.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <vector>

#include "platform/console.h"
#include "platform/paths.h"
#include "series/missing.h"
#include "spreadsheet/officelock.h"
#include "vevozed/globals.h"
#include "vevozed/tableline.h"
#include "vevozed/wk1sheet.h"

namespace vz {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool allDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// A cell word: its column letters (one or two) and its row digits.
bool splitCell(const std::string& word, std::string& letters, std::string& digits) {
    const size_t d = word.find_first_of("0123456789");
    if (d == std::string::npos) return false;
    letters = word.substr(0, d);
    digits = word.substr(d);
    return allDigits(digits);
}

// The column number of one or two letters, -1 for anything else; longer
// letters would be read by their first two and name the wrong column.
int columnOf(const std::string& letters) {
    return letters.size() <= 2 ? Excel::ColLettersToNum(letters) : -1;
}

long rowOf(const std::string& digits) { return digits.size() > 9 ? -1 : std::atol(digits.c_str()); }

// The workbooks being made. A run that quits on the way (a refusal that ends
// vevozed, Esc at a key) leaves by exit, and the table holding its workbook
// is destroyed only after the office's runtime, when the workbook can no
// longer be written or saved: talking to the office then crashes. Each one is
// given up first, while its office is still there.
std::set<XlsBook*>& liveWorkbooks() {
    static std::set<XlsBook*> books;
    return books;
}

void abandonLiveWorkbooks() {
    std::set<XlsBook*>& live = liveWorkbooks();
    const std::vector<XlsBook*> books(live.begin(), live.end());
    live.clear();
    for (XlsBook* b : books) b->abandon();
}

}  // namespace

void workbookName(const std::string& path, const std::string& fileType, std::string& work, std::string& extension) {
    const size_t start = lastComponent(path);
    if (!fileType.empty()) {
        work = cutExtension(path);
        extension = fileType;
        return;
    }
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot < start) {
        work = path;
        extension = "xls";
        return;
    }
    work = path.substr(0, dot);
    extension = path.substr(dot + 1);
}

bool workbookExtensionKnown(const std::string& extension) {
    static const char* const known[] = {"xls", "xlsx", "ods"};
    for (const char* k : known)
        if (strcasecmp(extension.c_str(), k) == 0) return true;
    return false;
}

std::string sheetNameOf(const std::string& base, const std::string& suffix) {
    std::string b = base.empty() ? std::string("Page-") : base;
    for (char& c : b)
        if (c != 0 && std::strchr("[]:*?/\\", c)) c = '_';
    const size_t room = suffix.size() >= static_cast<size_t>(kSheetNameMax) ? 0 : kSheetNameMax - suffix.size();
    if (b.size() > room) b.resize(room);
    return (b + suffix).substr(0, static_cast<size_t>(kSheetNameMax));
}

XlsBook::XlsBook(std::string& path, TableLine* table) : table_(table) {
    std::fill(std::begin(pendingValues_), std::end(pendingValues_), MISSING);
    excel_.setChartWording(true);
    std::string work;
    workbookName(path, table_ ? table_->fileType : std::string(), work, extension_);
    if (!workbookExtensionKnown(extension_)) {
        // No save filter writes this kind of file; saving it as something else
        // under its name would mislead whoever opens it.
        conPrintf("Unable to open %s for writing.\n", work.c_str());
        return;
    }
    // The workbook of this name, exactly as typed (not one that differs only
    // in case, nor one named without the extension), is replaced only when
    // the new one is saved whole: until then it stays as it is.
    const std::string file = work + "." + extension_;
    std::string exact = hostpath(file);
    const std::string leaf = file.substr(lastComponent(file));
    if (exact.substr(lastComponent(exact)) != leaf) exact = exact.substr(0, lastComponent(exact)) + leaf;
    std::error_code ec;
    std::filesystem::path full = std::filesystem::path(exact);
    if (full.is_relative()) full = std::filesystem::current_path(ec) / full;
    fullName_ = full.lexically_normal().string();
    if (std::filesystem::is_directory(fullName_, ec)) {
        conPrintf("\nError:  cannot delete %s.\n", work.c_str());
        conPrintf("If the file is open, please close it.\n");
        return;
    }
    const std::string holder = workbookHolder(fullName_);
    if (!holder.empty()) {
        conPrintf("\nError:  the workbook %s is in use by %s.\n", file.c_str(), holder.c_str());
        conPrintf("If the file is open, please close it.\n");
        return;
    }
    // The new workbook is made in a folder of its own beside the old one
    // (the same disk, so that putting it in place is a rename), under the
    // name it will have.
    std::string stage = fullName_ + ".new-XXXXXX";
    if (!mkdtemp(stage.data())) {
        conPrintf("Unable to open %s for writing.\n", work.c_str());
        return;
    }
    stageDir_ = stage;
    stagePath_ = stageDir_ + "/" + leaf;
    if (excel_.CreateNew(stagePath_, "wb", "", "1") != 0) {
        conPrintf("Unable to open %s for writing.\n", work.c_str());
        dropStage();
        return;
    }
    // Registered once the office runs, so that it runs before the office's
    // runtime goes; the list first, so that it is still there then.
    liveWorkbooks().insert(this);
    static const bool registered = std::atexit(abandonLiveWorkbooks) == 0;
    (void)registered;
    path = leaf;
    // The first page's sheet: the \wstitle text, the heading, or Page-1.
    const std::string base = pageBase();
    const std::string first = uniqueName(base, base == "Page-" ? "1" : "", "");
    if (excel_.setWorksheetName(first) != 0) {
        conPrintf("\nError:  cannot name worksheet %d.\n", 1);
        return;
    }
    currentSheet_ = first;
    sheetNames_.insert(lower(first));
    sheetCount_ = 1;
    excel_.setUnderlineStyle("xlUnderlineStyleNone");
    openMode_ = 1;
    opened_ = 1;
    noteRunFile(fullName_, RunFileKind::Sheet);
}

XlsBook::~XlsBook() {
    liveWorkbooks().erase(this);
    // A workbook that was made is saved, also after a sheet was refused: the
    // pages written before it are kept.
    bool saved = false;
    if (opened_ && excel_.workbookOpen()) {
        flush(true);
        saved = excel_.SaveWorksheet(stagePath_, extension_, 2) == 0;
    }
    if (excel_.backend()) excel_.CloseExcel();
    if (opened_) {
        // Only a workbook saved whole takes the old one's place.
        const char* why = nullptr;
        if (!saved) {
            why = "the office could not save it";
        } else {
            std::error_code ec;
            std::filesystem::rename(stagePath_, fullName_, ec);
            if (ec) why = "it could not be put in place";
        }
        if (why) {
            conPrintf("\nError:  cannot finish writing %s (%s); the old file is left as it was.\n", fullName_.c_str(),
                      why);
            outputFailed = true;
        }
    }
    dropStage();
    if (table_) table_->chartRecording = false;
}

void XlsBook::abandon() {
    liveWorkbooks().erase(this);
    opened_ = 0;
    if (excel_.backend()) excel_.CloseExcel();
    dropStage();
}

void XlsBook::dropStage() {
    if (stageDir_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(stageDir_, ec);
    stageDir_.clear();
}

std::string workbookHolder(const std::string& path) {
    OfficeLock lock;
    bool present = false;
    if (readofficelock(path, lock, present)) return officelockholder(lock);
    if (present) return "another program";
    // An office that has the file open keeps a record lock on it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::string();
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    const bool held = ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
    ::close(fd);
    return held ? "another program" : std::string();
}

std::string XlsBook::pageBase() const {
    if (!table_) return "Page-";
    if (!table_->xlsName.empty()) return table_->xlsName;
    if (table_->headingGiven && !table_->heading.empty()) return table_->heading;
    return "Page-";
}

std::string XlsBook::uniqueName(const std::string& base, const std::string& suffix, const std::string& skip) {
    std::string name = sheetNameOf(base, suffix);
    const std::string own = lower(skip);
    for (int k = 2; sheetNames_.count(lower(name)) && lower(name) != own; ++k)
        name = sheetNameOf(base, suffix + "-" + std::to_string(k));
    return name;
}

void XlsBook::clearPending() {
    if (holdsNumbers())
        std::fill(pendingValues_ + firstColumn_, pendingValues_ + lastColumn_ + 1, MISSING);
    pendingRow_ = -1;
    firstColumn_ = lastColumn_ = 0;
    rowDecimals_ = -99;
}

int XlsBook::flush(bool inDestructor) {
    if (!holdsNumbers()) return 0;
    if (excel_.setDecimals(rowDecimals_) != 0) {
        // The workbook shows 0 to 9 decimals: the values are written all the
        // same, with the nearest it has, or the row would stay held back and
        // take the next row's numbers with it.
        conPrintf("\nError:  cannot format values in Excel file.\n");
        excel_.setDecimals(std::clamp(rowDecimals_, 0, 9));
    }
    excel_.setFont(rowFont_);
    const int r = excel_.WriteNumberArray(Excel::ColNumToLetters(firstColumn_ + 1), pendingRow_ + 1, 'r',
                                          lastColumn_ - firstColumn_ + 1, pendingValues_ + firstColumn_, 0);
    ++rangeWrites_;
    ++numberBlocks_;
    excel_.setFont(defaultFont_);
    if (r != 0) {
        conPrintf(inDestructor ? "\nError:  cannot write data to Excel file.\n"
                               : "\nError:  cannot write text to Excel file.\n");
        return -1;
    }
    clearPending();
    return 0;
}

bool XlsBook::columnFits(int column) {
    if (column < kSheetColumns) return true;
    conPrintf("\nError:  column %d lies beyond IV, the last column of a worksheet.  Cell not written.\n", column + 1);
    return false;
}

int XlsBook::writeNumber(int row, int column, double value, int decimals) {
    if (openMode_ != 1) return -1;
    row = std::max(row, 0);
    column = std::max(column, 0);
    if (!columnFits(column)) return -1;
    rowFont_ = defaultFont_;
    const bool continues =
        holdsNumbers() && row == pendingRow_ && column == lastColumn_ + 1 && decimals == rowDecimals_;
    if (holdsNumbers() && !continues && flush(false) != 0) return -1;
    if (!holdsNumbers()) {
        pendingRow_ = row;
        firstColumn_ = lastColumn_ = column;
        rowDecimals_ = decimals;
    } else {
        lastColumn_ = column;
    }
    pendingValues_[column] = static_cast<float>(value);
    if (recordRows_) pushRow(row + 1);
    return 1;
}

int XlsBook::writeInteger(int row, int column, long value) {
    if (openMode_ != 1) return -1;
    row = std::max(row, 0);
    column = std::max(column, 0);
    if (!columnFits(column)) return -1;
    const int before = excel_.getDecimals();
    excel_.setDecimals(0);
    const float v = static_cast<float>(value);
    const int r = excel_.WriteNumberArray(Excel::ColNumToLetters(column + 1), row + 1, 'r', 1, &v, 0);
    ++rangeWrites_;
    excel_.setDecimals(before);
    return r == 0 ? 1 : -1;
}

int XlsBook::writeLabel(int row, int column, const char* text, char) {
    if (openMode_ != 1) return -1;
    row = std::max(row, 0);
    column = std::max(column, 0);
    if (!columnFits(column)) return -1;
    ++rangeWrites_;
    return excel_.WriteString(Excel::ColNumToLetters(column + 1), row + 1, text ? text : "") == 0 ? 0 : -1;
}

int XlsBook::writeFormula(int firstRow, int firstColumn, int lastRow, int lastColumn, const char* formula) {
    if (openMode_ != 1) return -1;
    firstRow = std::max(firstRow, 0);
    firstColumn = std::max(firstColumn, 0);
    lastRow = std::max(lastRow, firstRow);
    lastColumn = std::max(lastColumn, firstColumn);
    if (!columnFits(lastColumn)) return -1;
    ++rangeWrites_;
    return excel_.setFormula(Excel::ColNumToLetters(firstColumn + 1), firstRow + 1,
                             Excel::ColNumToLetters(lastColumn + 1), lastRow + 1, formula ? formula : "") == 0
               ? 0
               : -1;
}

int XlsBook::writeColWidth(int column, int width) {
    if (openMode_ != 1) return -1;
    column = std::max(column, 0);
    if (column >= kSheetColumns) return 1;
    excel_.setColWidth(Excel::ColNumToLetters(column + 1), static_cast<float>(width));
    return 1;
}

int XlsBook::setDefaultFont(const KFont& font) {
    defaultFont_ = font;
    excel_.setFont(font);
    return 0;
}

int XlsBook::setMissingSymbol(const char* text) {
    return excel_.setMissingSymbol(Excel::Code(std::string(text ? text : "")));
}

int XlsBook::writeDates(int row, int column, const KDate& first, int count) {
    if (openMode_ != 1) return -1;
    row = std::max(row, 0);
    column = std::max(column, 0);
    if (holdsNumbers() && row != pendingRow_) {
        if (flush(false) != 0) return -1;
        pendingRow_ = row;
        firstColumn_ = lastColumn_ = kNoNumbers;
    }
    if (count < 1 || !columnFits(column + count - 1)) return -1;
    if (table_) excel_.setFont(table_->sheetFonts[kDatePart]);
    double coded = 0;
    switch (first.frequency) {
    case 1: coded = first.year; break;
    case 4: coded = first.year + first.period * 0.1; break;
    case 12: coded = first.year + first.period * 0.001; break;
    default: break;
    }
    const float value = static_cast<float>(coded);
    // The series steps by the dates' own frequency, so quarterly columns get
    // quarterly labels (any other steps by years: a type of 0 would read count
    // values from the one given); the dates sit over their values, from column B.
    const int type = first.frequency == 4 || first.frequency == 12 ? first.frequency : 1;
    const int r = excel_.WriteNumberArray(Excel::ColNumToLetters(column + 1), row + 1, 'r', count, &value, type);
    ++rangeWrites_;
    excel_.setFont(defaultFont_);
    if (r != 0) {
        conPrintf("\nError:  cannot write text to Excel file.\n");
        return -1;
    }
    if (recordRows_) pushRow(row + 1);
    return 0;
}

int XlsBook::newSheet(const char* baseName, int number) {
    if (openMode_ != 1) return -1;
    flush(false);
    if (table_) table_->setChartRecording(false);
    std::string base, suffix;
    if (!baseName && number < 0) {
        // Every page a sheet of its own: the page's number tells them apart.
        base = pageBase();
        suffix = std::to_string(sheetCount_ + 1);
    } else if (baseName && number < 0) {
        base = baseName;
    } else if (!baseName) {
        base = std::to_string(number);
    } else {
        base = baseName;
        suffix = std::to_string(number);
    }
    const std::string name = uniqueName(base, suffix, "");
    if (excel_.CreateNew(name, "ws", "", "after") != 0) {
        conPrintf("\nError:  cannot name worksheet.\n");
        openMode_ = -1;
        return -1;
    }
    std::string actual = name;
    excel_.getWorksheetName(actual);
    currentSheet_ = actual;
    sheetNames_.insert(lower(actual));
    ++sheetCount_;
    return 0;
}

int XlsBook::setSheetName(const std::string& name) {
    if (openMode_ != 1) return -1;
    const std::string fresh = uniqueName(name, "", currentSheet_);
    if (excel_.setWorksheetName(fresh) != 0) return -1;
    sheetNames_.erase(lower(currentSheet_));
    currentSheet_ = fresh;
    sheetNames_.insert(lower(fresh));
    return 0;
}

int XlsBook::setChartType(const std::string& name) {
    const int code = Excel::chartTypeCode(name);
    if (code == -1) return -1;
    chartType_ = code;
    return 0;
}

void XlsBook::setRecordRows(bool on) {
    if (!on) recordedRows_.clear();
    recordRows_ = on;
    rowCursor_ = 0;
}

void XlsBook::dropRepeatedRows() {
    recordedRows_.erase(std::unique(recordedRows_.begin(), recordedRows_.end()), recordedRows_.end());
    rowCursor_ = 0;
}

int XlsBook::freeze(const std::string words[3], const int kinds[3], char& kind) {
    auto given = [&](int i) { return kinds[i] == 'n' || kinds[i] == 'a'; };
    const long rows = excel_.rowCount(), columns = excel_.columnCount();
    std::string rowBefore, columnBefore, columnAfter, rowAfter;
    bool ok = openMode_ == 1 && given(0);
    // The third word, a cell, is read only after a second word.
    auto third = [&](long minRow, long minColumn) {
        if (!given(1) || !given(2)) return true;
        std::string letters, digits;
        if (kinds[2] != 'a' || !splitCell(words[2], letters, digits)) return false;
        const long r = rowOf(digits), c = columnOf(letters);
        columnAfter = letters;
        rowAfter = digits;
        return r >= minRow && r >= 1 && r <= rows && c >= minColumn && c >= 1 && c <= columns;
    };
    if (ok && kinds[0] == 'a' && words[0] == "off") {
        kind = 'o';
    } else if (ok && kinds[0] == 'n') {
        kind = 'r';
        const long r = allDigits(words[0]) ? rowOf(words[0]) : -1;
        ok = r >= 1 && r <= rows;
        if (ok && given(1)) {
            const long r2 = kinds[1] == 'n' && allDigits(words[1]) ? rowOf(words[1]) : -1;
            ok = r2 >= 1 && r2 < r;
            rowBefore = words[1];
        }
        ok = ok && third(r, 1);
    } else if (ok) {
        std::string letters, digits;
        if (splitCell(words[0], letters, digits)) {
            kind = 'b';
            const long r = rowOf(digits), c = columnOf(letters);
            ok = r >= 1 && r <= rows && c >= 1 && c <= columns;
            if (ok && given(1)) {
                std::string l2, d2;
                ok = kinds[1] == 'a' && splitCell(words[1], l2, d2);
                const long r2 = ok ? rowOf(d2) : -1, c2 = ok ? columnOf(l2) : -1;
                ok = ok && r2 >= 1 && r2 < r && c2 >= 1 && c2 < c;
                rowBefore = d2;
                columnBefore = l2;
            }
            ok = ok && third(r, c);
        } else {
            kind = 'c';
            const long c = columnOf(words[0]);
            ok = c >= 1 && c <= columns;
            if (ok && given(1)) {
                const long c2 = kinds[1] == 'a' ? columnOf(words[1]) : -1;
                ok = c2 >= 1 && c2 < c;
                columnBefore = words[1];
            }
            ok = ok && third(1, c);
        }
    }
    if (ok && excel_.setFreeze(words[0], rowBefore, columnBefore, columnAfter, rowAfter) == 0) return 0;
    conPrintf("Syntax is\n");
    conPrintf("\txl freeze <[r | c | rc | off]> [[r | c | rc] [rc]]>\n");
    return -1;
}

}  // namespace vz
