// The .wk1 kind of the worksheet writer: the comparison tables as a Lotus
// 1-2-3 release 2 worksheet, written record by record as the printers hand
// over their cells. A workbook of the spreadsheet application is the other
// kind (XlsBook).
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "platform/atomicfile.h"
#include "vevozed/wk1file.h"

namespace vz {

// The file name a writer opens for the name it was given: the case is kept,
// and only the last path component loses its last extension. A non-empty
// file type takes the place of "wk1".
std::string wk1WorkName(const std::string& path, const std::string& fileType);
// The name without its last extension (a point in a folder's name is none).
std::string cutExtension(const std::string& path);
// Where the last component of a path begins (after its last slash or backslash).
size_t lastComponent(const std::string& path);

class Wk1Sheet : public WK1File {
public:
    // Opens root plus the extension (wk1, or the file type) for writing and
    // writes BOF; on failure prints "Unable to open %s for writing." and
    // isOpen gives 0. The root is given already cut: cutting it again would
    // take a second extension off a name such as tab.v2.out.
    Wk1Sheet(const std::string& root, const std::string& fileType);
    ~Wk1Sheet() override;
    Wk1Sheet(const Wk1Sheet&) = delete;
    Wk1Sheet& operator=(const Wk1Sheet&) = delete;

    int isOpen() const override { return wk1Stream_ ? 1 : 0; }
    const std::string& workName() const { return workName_; }
    std::string fileName() const override { return workName_; }

    // Each gives -1 when the writer is not open, 1 when every field was
    // written, 0 when a field could not be written or the cell does not fit
    // the record (a row, column or value past 16 bits, a label over 240).
    int writeRange(int firstRow, int firstColumn, int lastRow, int lastColumn) override;
    int writeLabel(int row, int column, const char* text, char prefix) override;
    int writeNumber(int row, int column, double value, int decimals) override;
    int writeInteger(int row, int column, long value) override;
    int writeColWidth(int column, int width) override;
    // Workbook operations: a worksheet has no fonts, sheets or missing symbol.
    int setDefaultFont(const KFont&) override { return -1; }
    int setMissingSymbol(const char*) override { return -1; }
    int newSheet(const char*, int) override { return 0; }
    int writeDates(int, int, const KDate&, int) override { return -1; }

private:
    std::unique_ptr<AtomicFile> atomic_;
    FILE* wk1Stream_ = nullptr;  // null when it could not be opened
    std::string workName_;
    char buffer_[1 << 16];
};

}  // namespace vz
