// Fuzz target of the .wk1 record reader: any bytes are read as a worksheet;
// an image that reads is written back record by record and must read again
// to the same cells.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "spreadsheet/wk1records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<wk1::Record> recs;
    std::string why;
    if (!wk1::readRecords(data, size, recs, &why)) return 0;
    char* buf = nullptr;
    size_t len = 0;
    FILE* f = open_memstream(&buf, &len);
    if (!f) return 0;
    wk1::RecordWriter w(f);
    // Holds just the records written back, in writing order, so that again can be compared index
    // by index.
    std::vector<wk1::Record> cells;
    for (const wk1::Record& r : recs) {
        switch (r.opcode) {
        case wk1::kNumber: w.number(r.format, r.column, r.row, r.number); cells.push_back(r); break;
        case wk1::kInteger: w.integer(r.column, r.row, r.integer); cells.push_back(r); break;
        case wk1::kLabel:
            // A longer label is neither written nor expected, which keeps both lists aligned.
            if (r.text.size() <= static_cast<size_t>(wk1::kMaxLabel)) {
                w.label(r.column, r.row, r.prefix, r.text);
                cells.push_back(r);
            }
            break;
        default: break;
        }
    }
    w.eof();
    // Closing the stream makes buf and len final; they must not be used before this. The buffer is
    // then ours to free.
    std::fclose(f);
    std::vector<wk1::Record> again;
    if (!wk1::readRecords(reinterpret_cast<const unsigned char*>(buf), len, again, &why)) std::abort();
    // The extra record is the end marker from eof(): three cells must read back as four records.
    if (again.size() != cells.size() + 1) std::abort();
    for (size_t i = 0; i < cells.size(); ++i) {
        const wk1::Record& a = cells[i];
        const wk1::Record& b = again[i];
        // Numbers are compared by their bytes, so a NaN matches itself and -0.0 differs from 0.0.
        // The format is checked for numbers alone, since the other two writers are not given one.
        if (a.opcode != b.opcode || a.row != b.row || a.column != b.column || a.text != b.text ||
            a.integer != b.integer || (a.opcode == wk1::kNumber && (a.format != b.format || std::memcmp(&a.number, &b.number, 8) != 0)))
            std::abort();
    }
    std::free(buf);
    return 0;
}
