// kuvo's own Lotus 1-2-3 worksheet writer, behind the p123 and rp123
// commands: one object a command, which opens the file, writes its cells
// record by record through one buffered stream and, when it goes, ends the
// file with its end record. The records themselves are laid out by the shared
// wk1::RecordWriter; this class adds the file naming, the checks that keep a
// cell within its record's fields and the open/closed state the commands ask.
#pragma once

#include <cstdio>
#include <string>

#include "platform/atomicfile.h"

// The name a worksheet is written under: the last component of the path in
// lower case with its extension forced to wk1 (everything after its last
// point replaced, or ".wk1" appended when it has none). Folders before it
// keep their case, so a path into a folder with capitals still reaches it.
std::string wk1FileName(const std::string& path);

class WK1File {
public:
    // A label's text area holds the text and its NUL.
    static constexpr int kLabelArea = 240;

    // Opens wk1FileName(path) for writing and writes the beginning of file.
    // On failure prints "Unable to open %s for writing.\n" on standard
    // output, and isOpen gives 0.
    explicit WK1File(const std::string& path);
    // Writes the end of file and closes the file (finish()).
    ~WK1File();
    WK1File(const WK1File&) = delete;
    WK1File& operator=(const WK1File&) = delete;

    int isOpen() const { return file_ ? 1 : 0; }
    // Writes the end of file and puts the sheet in the place of the file of
    // its name; false (after "Unable to finish writing %s.\n") when the sheet
    // could not be written whole, and the old file is then as it was.
    bool finish();
    // Drops what was written: a command that fails part way leaves the file
    // of the name as it was (or no file), never a sheet cut short.
    void abandon();
    // The path as the constructor changed it.
    const std::string& path() const { return path_; }

    // Each write gives -1 when the file is not open for writing, 1 when the
    // record was written, 0 when it was not: a failed write, or a cell that
    // its record cannot hold (a row or column outside 0..32767, decimals
    // outside 0..15, a width outside 0..255, a label over 239 characters).
    int writeNumber(int row, int column, float value, int decimals);
    int writeLabel(int row, int column, const char* text, char prefix);
    int writeColWidth(int column, int width);
    int writeRange(int firstRow, int firstColumn, int lastRow, int lastColumn);

private:
    int writeBOF();
    int writeEOF();
    // -1 when not open for writing; else 1 when write put its record out.
    template <typename Write>
    int put(Write write);

    std::string path_;
    AtomicFile atomic_;
    FILE* file_ = nullptr;
    bool finished_ = false;
    // Cells come one at a time; a large buffer makes them few large writes.
    char buffer_[1 << 16];
};
