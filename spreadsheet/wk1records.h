// The records of a Lotus 1-2-3 release 2 worksheet (.wk1): an int16 opcode,
// an int16 body length and the body, little-endian, each field written by its
// own call so that the layout never depends on the host's structs. The writer
// is a small free-standing piece so that any table writer of the package can
// share it; the reader exists for the tests and the fuzz target, and checks
// every length against the bytes it was given.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace wk1 {

enum Opcode : uint16_t {
    kBof = 0x0000,
    kEof = 0x0001,
    kDimensions = 0x0006,
    kColWidth = 0x0008,
    kInteger = 0x000D,
    kNumber = 0x000E,
    kLabel = 0x000F,
};

constexpr uint16_t kVersion = 0x0406;
// The label area of a record holds this many text characters.
constexpr int kMaxLabel = 240;
// Cell format byte: protected, fixed, decimals in the low four bits.
constexpr uint8_t kFixedFormat = 0x80;

// Each writer returns true when every field reached the stream; it stops at
// the first field that fails.
class RecordWriter {
public:
    explicit RecordWriter(FILE* f) : f_(f) {}
    bool bof();
    bool eof();
    bool dimensions(int16_t firstColumn, int16_t firstRow, int16_t lastColumn, int16_t lastRow);
    bool colWidth(int16_t column, uint8_t width);
    bool integer(int16_t column, int16_t row, int16_t value);
    bool number(uint8_t format, int16_t column, int16_t row, double value);
    // text holds at most kMaxLabel characters (the caller refuses longer ones).
    bool label(int16_t column, int16_t row, char prefix, const std::string& text);

private:
    static unsigned char* head(unsigned char* p, uint16_t opcode, uint16_t length);
    bool put(const unsigned char* record, const unsigned char* end);
    FILE* f_;
};

// One record read back.
struct Record {
    uint16_t opcode = 0;
    std::vector<unsigned char> body;
    // Fields of the cell records (column and row of COLW1/INTEGER/NUMBER/LABEL).
    uint8_t format = 0;
    int16_t column = 0;
    int16_t row = 0;
    double number = 0;       // NUMBER
    int16_t integer = 0;     // INTEGER, BOF version
    uint8_t width = 0;       // COLW1
    char prefix = 0;         // LABEL
    std::string text;        // LABEL
    int16_t dims[4] = {};    // DIMENSIONS: first column, first row, last column, last row
};

// Reads the records of a .wk1 image up to and including EOF. false with a
// reason in *error for a record that runs past the data, a body too short for
// its opcode's fields, a label without its terminator or data after EOF.
bool readRecords(const unsigned char* data, size_t size, std::vector<Record>& out, std::string* error);

}  // namespace wk1
