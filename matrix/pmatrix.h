// Packed matrices: sparse float matrices whose pattern of nonzero places is
// the same in every period. A VAM file only names them; each has a file of
// its own: a 119-byte header (PmatHeader), the count of stored places of each
// row, their column numbers row after row, then one block of values per
// period. Pmatrix holds the structure and one period's values in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "lang/output.h"
#include "matrix/vorm.h"
#include "platform/paths.h"
#include "series/kdate.h"

class VamFile;

constexpr int PMAT_HEADER = 119;
constexpr int PMAT_NAMELEN = 72;

struct PmatHeader {
    std::string name;
    char kind[2] = {'n', 0};
    uint8_t fper = 1, fday = 0, ffreq = 1;  // first date
    uint8_t lper = 1, lday = 0, lfreq = 1;  // last date
    int16_t fyear = 0, lyear = 0, reserved = 0;
    int16_t rows = 0, cols = 0, rowlo = 1, collo = 1, rowhi = 0, colhi = 0;
    int32_t nnz = 0, pbytes = 0;
    char state = 'n';
    int32_t reserved1 = 0, reserved2 = 0, hlen = PMAT_HEADER;

    // From the 119 header bytes; a file without the "n" marker holds annual
    // dates and its name ends at byte 71.
    void parse(const unsigned char* b);
    void encode(unsigned char* b) const;
    KDate first() const { return KDate(fyear, fper, fday, ffreq); }
    KDate last() const { return KDate(lyear, lper, lday, lfreq); }
    // Byte positions of the structure and of a period's block.
    long long countspos() const { return PMAT_HEADER; }
    long long columnspos() const { return PMAT_HEADER + 2LL * rows; }
    long long blockpos(int period) const {
        return PMAT_HEADER + 2LL * rows + 2LL * nnz + 4LL * nnz * period;
    }
    // The period (0 for the first date) of a date number, or -1 when the
    // date is no period of the file. Every reader and writer goes through
    // here, so quarterly and monthly files are addressed alike.
    int periodof(float date) const;
    int periods() const { return last() - first() + 1; }
};

// Reads the header of an open file: false when the file is shorter.
bool readpmheader(FILE* fp, PmatHeader& h);

// Reads and checks the structure of an open packed-matrix file (named file
// in the messages): R, W and N against the file's size, the row counts
// against N, and the column numbers against W. counts gets the R row counts
// (negatives as 0), cols the N column numbers (as far as the counts use
// them). false after a message naming the file.
bool readpmstructure(FILE* fp, const std::string& file, const PmatHeader& h, std::vector<int>& counts,
                     std::vector<int16_t>& cols);

// The packed-matrix file name as the VAM file gives it when a file of that
// name exists (and pmmode is not advanced), else the name in the VAM file's
// folder; empty when neither exists.
std::string pmfilepath(const VamFile& vam, const std::string& name);

// A packed-matrix file held open, closed when this goes.
class PmHandle {
public:
    PmHandle() = default;
    ~PmHandle() {
        if (f_) std::fclose(f_);
    }
    PmHandle(const PmHandle&) = delete;
    PmHandle& operator=(const PmHandle&) = delete;
    FILE* get() const { return f_; }
    void reset(FILE* f) {
        if (f_) std::fclose(f_);
        f_ = f;
    }

private:
    FILE* f_ = nullptr;
};

// The packed RAS and the packed coef and flow start alike: the packed matrix
// named file (as pmfilepath finds it beside vam) opened for update into fp,
// path its name, and its header read into h. false after a message when the
// file is missing (longName: the name may be longer than a plain message
// holds) or shorter than its header.
inline bool openpmfile(const VamFile& vam, const char* file, bool longName, std::string& path, PmHandle& fp,
                       PmatHeader& h) {
    path = pmfilepath(vam, file ? file : "");
    fp.reset(path.empty() ? nullptr : hostfopen(path, "rb+"));
    if (!fp.get()) {
        if (longName)
            rprintflong("Can not find packed matrix %s\r\n", file ? file : "");
        else
            rprintf("Can not find packed matrix %s\r\n", file ? file : "");
        return false;
    }
    if (!readpmheader(fp.get(), h)) {
        rprintf("\nError:  %s is not a sound packed-matrix file: it is shorter than its header.\n", path.c_str());
        return false;
    }
    return true;
}

class Pmatrix : public vorm {
public:
    Pmatrix();
    ~Pmatrix() override;

    // Binds to the packed entry name of the VAM file and reads the structure
    // from file (0, or -1 after a message).
    int declare(VamFile& vam, const char* entry, int, int, const char* file);
    int read(const char* file, float date);
    int store(const char* file, float date);
    float operator()(int i, int j);
    int set(int i, int j, float value);
    void freeh() override;

    Vector<float> colsums();
    Vector<float> rowsums();
    Vector<float> groupcolsums(const Vector<int>& group);  // over the rows listed
    Vector<float> grouprowsums(const Vector<int>& group);  // over the columns listed

    int32_t nnz = 0;
    char state() const { return temp; }
    int rowcount(int i) const { return counts[static_cast<size_t>(i - rowlo)]; }
    // Row i's stored places (from rowbegin up to rowend) and the column and
    // value of a place, in the order the file lists them: a kernel over the
    // stored cells walks these instead of asking operator() for every column.
    long long rowbegin(int i) const { return start[static_cast<size_t>(i - rowlo)]; }
    long long rowend(int i) const { return start[static_cast<size_t>(i - rowlo) + 1]; }
    int colat(long long k) const { return colnums[static_cast<size_t>(k)]; }
    float valueat(long long k) const { return values[static_cast<size_t>(k)]; }

private:
    bool haslists() const { return !start.empty(); }
    // Position of column j in row i's list, or -1.
    long long place(int i, int j) const;
    void release();

    std::vector<int> counts;        // per row
    std::vector<long long> start;   // first place of each row, R + 1 of them
    std::vector<int16_t> colnums;   // the column lists, row after row
    std::vector<float> values;      // parallel to colnums
};
