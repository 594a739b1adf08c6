// The sorted rows of \startsort .. \printsort: each collected data row is
// kept as the file position of its stub line and its key; printing sorts the
// keys and reads each line again, so a row costs no more memory than that.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace vz {

class Chopper;
struct TableLine;

// Sorts index (entries 0 .. n-1 on entry) so that the keys it points at
// ascend; the keys are not moved. Equal keys come out in no set order.
void qcksrt(int n, const float* keys, int16_t* index);

class SortTable {
public:
    // text is the row's own line when it was kept, else empty (read it at the stub file's position).
    using RowPrinter = std::function<short(FILE* stub, const std::string& text)>;

    // A maximum not above 0 is refused with its message (-1); else 0.
    int init(int maxRows);
    // The row's index, or -1 with the message when the table is full.
    // text, when given, is the row's line itself, kept for a row read from
    // another file than the stub file (an add file is closed by the time the
    // rows print, so its positions would be read in the wrong file).
    int addRow(long position, float key, const std::string& text = std::string());
    // Prints n rows ('a' ascending, else descending) through printer, the
    // stub file positioned at each row's line; n, or 0 when none was kept.
    int print(int n, char order, const RowPrinter& printer, FILE* stub);

    int count() const { return count_; }
    FILE* stubFile() const { return stubFile_; }
    void setStubFile(FILE* f) { stubFile_ = f; }

private:
    int16_t count_ = 0;
    int maxRows_ = 0;
    FILE* stubFile_ = nullptr;
    std::vector<long> positions_;
    std::vector<std::string> texts_;
    std::vector<float> keys_;
};

// Drops the run's sort table and the date of its keys; rows print again.
void resetSortState();

// A data row while sorting is active (its values evaluated): its key and
// rowStart are stored; -1 when the table is full.
short collectSortRow(TableLine* t, Chopper& r);

// Commands of totals and sorted rows.
short starttotalCmd(TableLine* t, Chopper& r);
short endtotalCmd(TableLine* t, Chopper& r);
short printtotalCmd(TableLine* t, Chopper& r);
short startsortCmd(TableLine* t, Chopper& r);
short endsortCmd(TableLine* t, Chopper& r);
short printsortCmd(TableLine* t, Chopper& r);

}  // namespace vz
