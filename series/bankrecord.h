// The series record shared by the compressed and the hashed banks: a small
// header (start year, frequency and first period, pack byte, count) followed
// either by plain floats or by a scaled base and 16-bit deltas. One decoder
// serves both banks, and so does the name listing they share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A record never holds more than this many deltas (packed) or floats (plain);
// a count beyond them means a damaged file, not a long series.
constexpr int BANKREC_MAXDELTAS = 3998;
constexpr int BANKREC_MAXFLOATS = 3999;
constexpr int BANKREC_HEADER = 5;

struct BankRecord {
    uint8_t year = 0;     // start year - 1900
    uint8_t freqper = 0;  // frequency (high four bits), first period (low four bits)
    uint8_t pack = 0;     // 255 plain floats; else shift (high) and decimals (low)
    int16_t count = 0;
    int freq = 1;         // of the record last read
    int firstper = 1;
    int end = 0;          // workspace index one past its last value
};

enum { RECORD_OK = 0, RECORD_SHORT = -1, RECORD_TOOLONG = -2 };

// Decodes the record at pos into dst (MAXOBS values, index 0 the workspace
// start; everything else missing). RECORD_SHORT for a failed seek or short
// read, RECORD_TOOLONG for a count outside the format; dst is then unchanged
// except that it may already hold missing values.
int readbankrecord(FILE* fp, long long pos, float* dst, BankRecord& rec);

// The info lines of a bank of such records (no base year: each record
// carries its own start); always 0.
int recordbankinfo(const std::string& title, int maxobs, int nser, int slot);

// Writes matching names as "%-15s", five a line (columns non-zero) or one,
// on the results pane with the "=== more ====" paging every 24 lines, or
// into a file.
class NameLister {
public:
    NameLister(FILE* out, int columns);
    // False when the listing is to stop (Escape, or Escape at the paging).
    bool put(const std::string& name);
    // Ends the last line in a file.
    void finish();
    bool pane() const { return pane_; }
    int found() const { return found_; }

private:
    FILE* out_;
    bool pane_;
    int perline_;
    int found_ = 0;
    int lines_ = 0;
};
