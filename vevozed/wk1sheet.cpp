// The .wk1 worksheet writer: naming, the cell writers and the closing records.
#include "vevozed/wk1sheet.h"

#include <cstring>

#include "platform/atomicfile.h"
#include "platform/console.h"
#include "platform/paths.h"
#include "spreadsheet/wk1records.h"
#include "vevozed/globals.h"

namespace vz {

// A path without a separator gives 0, and "out/tab.txt" gives 4. A path that ends in a separator
// gives its own length, which substr still accepts and answers with an empty name.
size_t lastComponent(const std::string& path) {
    size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? 0 : slash + 1;
}

namespace {

// Row and column numbers pass through here before they are narrowed to int16_t, so the casts in
// the cell writers cannot change them. Negative numbers are refused too.
bool fits16(long v) { return v >= 0 && v <= 32767; }

}  // namespace

// Only the last extension goes: my.table.v2.txt and my.table.v3.txt must not both become
// my.rtf (or my.wk1) and replace a file neither of them names.
std::string cutExtension(const std::string& path) {
    size_t dot = path.rfind('.');
    // In "runs/v1.2/tab" the last point is at 7 but the last component begins at 10, so the point
    // belongs to the folder and the path comes back whole.
    return dot == std::string::npos || dot < lastComponent(path) ? path : path.substr(0, dot);
}

// With no file type "tab.v2.out" becomes "tab.v2.wk1"; with the type "prn" it becomes
// "tab.v2.prn".
std::string wk1WorkName(const std::string& path, const std::string& fileType) {
    return cutExtension(path) + "." + (fileType.empty() ? std::string("wk1") : fileType);
}

Wk1Sheet::Wk1Sheet(const std::string& root, const std::string& fileType) {
    workName_ = root + "." + (fileType.empty() ? std::string("wk1") : fileType);
    // Written beside its name and put in its place when finished whole.
    atomic_ = std::make_unique<AtomicFile>(hostpath(workName_));
    wk1Stream_ = atomic_->open();
    if (!wk1Stream_) {
        conPrintf("Unable to open %s for writing.\n", workName_.c_str());
        return;
    }
    // Cells arrive one at a time; a large buffer keeps them from being small writes.
    std::setvbuf(wk1Stream_, buffer_, _IOFBF, sizeof buffer_);
    // Reached only after a successful open, so a worksheet that could not be opened is not noted
    // among the run's files.
    noteRunFile(workName_, RunFileKind::Sheet);
    // This is the first write to the stream, and it has to stay after setvbuf, which may only be
    // called before any other operation on a stream.
    wk1::RecordWriter(wk1Stream_).bof();
}

Wk1Sheet::~Wk1Sheet() {
    if (wk1Stream_) {
        // The closing record must be written before the commit, which puts the file in place under
        // its name.
        wk1::RecordWriter(wk1Stream_).eof();
        wk1Stream_ = nullptr;
        if (!atomic_->commit()) {
            conPrintf("\nError:  cannot finish writing %s (%s); the old file is left as it was.\n", workName_.c_str(),
                      atomic_->error().c_str());
            // A destructor has no result to return, so the failure is passed on through this
            // global flag.
            outputFailed = true;
        }
    }
}

int Wk1Sheet::writeRange(int firstRow, int firstColumn, int lastRow, int lastColumn) {
    if (!wk1Stream_) return -1;
    if (!fits16(firstRow) || !fits16(firstColumn) || !fits16(lastRow) || !fits16(lastColumn)) return 0;
    // The record takes column before row, the reverse of this method's own arguments; the other
    // cell writers swap them in the same way.
    return wk1::RecordWriter(wk1Stream_).dimensions(static_cast<int16_t>(firstColumn), static_cast<int16_t>(firstRow),
                                                    static_cast<int16_t>(lastColumn), static_cast<int16_t>(lastRow))
               ? 1
               : 0;
}

int Wk1Sheet::writeLabel(int row, int column, const char* text, char prefix) {
    if (!wk1Stream_) return -1;
    if (!fits16(row) || !fits16(column) || !text) return 0;
    const size_t n = std::strlen(text);
    // A label of exactly kMaxLabel characters is still written. A longer one is refused whole, not
    // cut, and the message counts row and column from 1.
    if (n > static_cast<size_t>(wk1::kMaxLabel)) {
        conPrintf("\nError:  a worksheet label holds at most %d characters; the label of row %d, column %d "
                  "(%d characters) is not written.\n",
                  wk1::kMaxLabel, row + 1, column + 1, static_cast<int>(n));
        return 0;
    }
    return wk1::RecordWriter(wk1Stream_).label(static_cast<int16_t>(column), static_cast<int16_t>(row), prefix,
                                               std::string(text, n))
               ? 1
               : 0;
}

int Wk1Sheet::writeNumber(int row, int column, double value, int decimals) {
    if (!wk1Stream_) return -1;
    if (!fits16(row) || !fits16(column)) return 0;
    // The format byte holds the decimals in its low four bits.
    const int d = decimals < 0 ? 0 : decimals > 15 ? 15 : decimals;
    return wk1::RecordWriter(wk1Stream_).number(static_cast<uint8_t>(wk1::kFixedFormat + d),
                                                static_cast<int16_t>(column), static_cast<int16_t>(row), value)
               ? 1
               : 0;
}

int Wk1Sheet::writeInteger(int row, int column, long value) {
    if (!wk1Stream_) return -1;
    // Unlike the row and column, the value may be negative. 40000 is refused here; the cast would
    // turn it into -25536.
    if (!fits16(row) || !fits16(column) || value < -32768 || value > 32767) return 0;
    return wk1::RecordWriter(wk1Stream_).integer(static_cast<int16_t>(column), static_cast<int16_t>(row),
                                                 static_cast<int16_t>(value))
               ? 1
               : 0;
}

int Wk1Sheet::writeColWidth(int column, int width) {
    if (!wk1Stream_) return -1;
    // The width is stored in one unsigned byte, where 256 would wrap to 0.
    if (!fits16(column) || width < 0 || width > 255) return 0;
    return wk1::RecordWriter(wk1Stream_).colWidth(static_cast<int16_t>(column), static_cast<uint8_t>(width)) ? 1 : 0;
}

}  // namespace vz
