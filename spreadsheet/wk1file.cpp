// The worksheet writer of p123 and rp123: naming, the cell checks and the
// opening and closing records.
#include "spreadsheet/wk1file.h"

#include <cstring>

#include "platform/atomicfile.h"
#include "platform/console.h"
#include "platform/paths.h"
#include "spreadsheet/wk1records.h"

namespace {

// Record fields are int16, so this must be checked before the casts below: 32768 would otherwise
// wrap to -32768. Negative positions are refused too.
bool fits16(int v) { return v >= 0 && v <= 32767; }

}  // namespace

// The range checks sit inside write, so a file that is not open gives -1 even for a cell that
// would not fit. A refused cell and a failed write both come out as 0.
template <typename Write>
int WK1File::put(Write write) {
    if (!file_) return -1;
    wk1::RecordWriter w(file_);
    return write(w) ? 1 : 0;
}

std::string wk1FileName(const std::string& path) {
    // Scripts may give Windows paths: either slash ends a folder.
    const size_t slash = path.find_last_of("/\\");
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    // The extension is looked for in the last component only, so a point in a folder name is never
    // taken for one. For example, Out.D/My.Data.XLS becomes Out.D/my.data.wk1.
    std::string name = path.substr(base);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        name += ".wk1";
    else if (name.compare(dot + 1, std::string::npos, "wk1") != 0)
        name.replace(dot + 1, std::string::npos, "wk1");
    return path.substr(0, base) + name;
}

// path_ is declared before atomic_ and so is initialized first; hostpath(path_) relies on that
// order.
WK1File::WK1File(const std::string& path) : path_(wk1FileName(path)), atomic_(hostpath(path_)) {
    file_ = atomic_.open();
    if (!file_) {
        conPrintf("Unable to open %s for writing.\n", path_.c_str());
        return;
    }
    // setvbuf must come before the first output on the stream, hence before writeBOF. The buffer
    // is a member, so it lives as long as the object.
    std::setvbuf(file_, buffer_, _IOFBF, sizeof buffer_);
    writeBOF();
}

WK1File::~WK1File() { finish(); }

bool WK1File::finish() {
    // A repeated call returns the first outcome. After a failed open or abandon() that is false.
    if (!file_) return finished_;
    // The end record goes out while file_ is still set, since put refuses to write once it is
    // null.
    writeEOF();
    file_ = nullptr;
    // The buffer holds the last cells until here: a full disk shows now, and
    // the sheet takes the old file's place only when all of it was written.
    finished_ = atomic_.commit();
    if (!finished_) conPrintf("Unable to finish writing %s.\n", path_.c_str());
    return finished_;
}

void WK1File::abandon() {
    if (!file_) return;
    // With file_ null, the destructor's finish() returns at once and does not commit the dropped
    // sheet.
    file_ = nullptr;
    atomic_.abort();
}

int WK1File::writeBOF() {
    return put([](wk1::RecordWriter& w) { return w.bof(); });
}

int WK1File::writeEOF() {
    return put([](wk1::RecordWriter& w) { return w.eof(); });
}

int WK1File::writeNumber(int row, int column, float value, int decimals) {
    return put([&](wk1::RecordWriter& w) {
        // Decimals up to 15 fit the low four bits of the format byte: 2 decimals give 0x80 | 2 =
        // 0x82.
        return fits16(row) && fits16(column) && decimals >= 0 && decimals <= 15 &&
               w.number(static_cast<uint8_t>(wk1::kFixedFormat | decimals), static_cast<int16_t>(column),
                        static_cast<int16_t>(row), static_cast<double>(value));
    });
}

int WK1File::writeLabel(int row, int column, const char* text, char prefix) {
    return put([&](wk1::RecordWriter& w) {
        const size_t n = text ? std::strlen(text) : 0;
        // The limit counts the NUL, so 239 characters is the longest label. Null text is refused,
        // while an empty string is written as an empty label.
        return fits16(row) && fits16(column) && text && n < static_cast<size_t>(kLabelArea) &&
               w.label(static_cast<int16_t>(column), static_cast<int16_t>(row), prefix, std::string(text, n));
    });
}

int WK1File::writeColWidth(int column, int width) {
    return put([&](wk1::RecordWriter& w) {
        return fits16(column) && width >= 0 && width <= 255 &&
               w.colWidth(static_cast<int16_t>(column), static_cast<uint8_t>(width));
    });
}

int WK1File::writeRange(int firstRow, int firstColumn, int lastRow, int lastColumn) {
    return put([&](wk1::RecordWriter& w) {
        return fits16(firstRow) && fits16(firstColumn) && fits16(lastRow) && fits16(lastColumn) &&
               w.dimensions(static_cast<int16_t>(firstColumn), static_cast<int16_t>(firstRow),
                            static_cast<int16_t>(lastColumn), static_cast<int16_t>(lastRow));
    });
}
