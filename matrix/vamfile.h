// VamFile: the bank of named vectors and matrices that hold one value set per
// period, kept in one .vam file (a 102-byte header, the directory of entries,
// then one block of floats per period). It answers the directory questions of
// the VAM routines, resolves element series (gdp3, flows2.5) for the series
// lookup and keeps one loaded view (a vector, or a row, column or period of a
// matrix) that the VAM commands and the show grid work on.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "matrix/pmatrix.h"
#include "platform/filelock.h"
#include "platform/journal.h"
#include "series/databank.h"
#include "series/kdate.h"

constexpr int VAM_HEADER = 102;        // fixed header bytes before the directory
constexpr int VAM_TITLELEN = 80;       // the file's own title field
constexpr int VAM_PMNAMELEN = 32;      // one packed-matrix file name
constexpr int VAM_STUBLEN = 30;        // one title-file name
constexpr int VAM_NAMELEN = 32;        // room for the loaded entry's name
constexpr int VAM_MAXVECELEMS = 16000;  // MaxVecElems: largest vector declared from a file

// Why a date number is no period a VAM file holds (years 1 to 9999; annual,
// quarterly or monthly), or null when it is one.
const char* vamdatefault(float x);

// One directory entry.
struct VamEntry {
    std::string name;
    uint32_t size = 0;   // rows x cols
    uint16_t rows = 0;
    uint16_t cols = 0;
    int16_t lag = 0;     // lags of a 'l' vector; packed number of a 'p' matrix
    char type = 0;       // 'v' vector, 'l' lagged vector, 'm' matrix, 'p' packed matrix
    std::string rowtitle;  // name of the row-title file
    std::string coltitle;  // name of the column-title file
};

struct ShowGrid;

// A program that compares runs against the base VAM file gives every VAM file
// it opens one fixed title; empty (the default) keeps the usual blank title.
void vamfixedtitle(const char* title);

class VamFile : public DataBank {
public:
    // Opens root.vam for reading and writing; on failure the type letter is
    // 'x' and isopen() is false (quiet suppresses "Cannot open").
    explicit VamFile(const char* root, int quiet = 0);
    // Creates root.vam (and the .glb and .rsz declaration files beside the
    // configuration file) from a configuration file read through the token
    // reader; the object is only good for destruction afterwards.
    VamFile(const char* root, const char* cfgfile);
    ~VamFile() override;

    // 0 element found (dst filled from the workspace start), 2 a whole entry
    // was loaded into the view, -1 not found. A null dst only asks.
    int getser(const char* name, float* dst, int count) override;
    int show(const char* name, int slot, CmdSource* src) override;
    // The loaded view, viewlines() lines of viewwidth() values each, line
    // after line (value c of line t at [(t - 1) * width + c - 1]); null when
    // nothing is loaded.
    float* loadeddata() override;
    int loadcmd(const char* name, char view, float line) override;
    int store() override;
    int find(const char* name) override;
    int rows(int element) override;
    int cols(int element) override;
    int elemtype(int element) override;
    int listnames(FILE* out, const char* pattern, int columns) override;
    int namelist(std::vector<std::string>& list, const char* pattern, int columns) override;
    int info(int slot) override;

    // Writes x (x[0] is the file's first period) into column j of the loaded
    // view over the fdates range with the operation op (0 copy, '+', '-',
    // '*', anything else divides); 0 or -1.
    int putseries(int j, const float* x, char op);
    // Drops the loaded view without storing it.
    int unload();
    // Puts the change a command made to column col of the held view into the
    // file before the command returns: the cells that differ from before
    // (the column as it was, one value a period) go in as one journalled
    // update, so a kill leaves every one of them or none. A view that held
    // other changes before the command (wasmodified) stays marked modified
    // for them. 0, or -1 after a message: the column is then put back as it
    // was, so that the view says what the file holds.
    int commitcolumn(int col, const float* before, bool wasmodified);
    // Fills list with exactly count titles read from the title file (as given,
    // else in the file's folder), numbering the ones the file lacks "%d;%d".
    int readtitles(const char* file, std::vector<std::string>& list, int count, FILE*& fp);

    // Directory accessors by index (-1, 0 or null past the end).
    float getFirstYear() const { return firstdate; }
    float getLastYear() const { return lastdate; }
    int nelements() const { return static_cast<int>(entries.size()); }
    int getNumPeriods() const { return nperiods; }
    int getRows(int i) const { return valid(i) ? entries[static_cast<size_t>(i)].rows : -1; }
    int getCols(int i) const { return valid(i) ? entries[static_cast<size_t>(i)].cols : -1; }
    char getType(int i) const { return valid(i) ? entries[static_cast<size_t>(i)].type : 0; }
    int getLag(int i) const { return valid(i) ? entries[static_cast<size_t>(i)].lag : -1; }
    long long getOffset(int i) const { return valid(i) ? offsets[static_cast<size_t>(i)] : -1; }
    long long getSize(int i) const { return valid(i) ? entries[static_cast<size_t>(i)].size : -1; }
    const char* getName(int i) const { return valid(i) ? entries[static_cast<size_t>(i)].name.c_str() : nullptr; }
    const VamEntry* getEntry(int i) const { return valid(i) ? &entries[static_cast<size_t>(i)] : nullptr; }
    long getDataStart() const { return datastart; }
    long getYearLength() const { return yearlen; }
    FILE* getFile() const { return isopen() ? pbank : nullptr; }
    const char* getPmFile(int j) const;
    // One header per packed matrix, by its packed number, built from the
    // directory when the file opens (the writers of packed-matrix files take
    // it as the file's header); 0.
    int pmheaders();
    const PmatHeader* pmheader(int j) const {
        return j >= 0 && j < static_cast<int>(pmheads.size()) ? &pmheads[static_cast<size_t>(j)] : nullptr;
    }
    // Fills the loaded view's table (lines x width, zeros elsewhere) from
    // packed-matrix file pnum for the view and line; 0 or -1 after a message.
    int PMLoadCmd(int pnum, char view, float line);
    // Whether the held row view of a packed entry has a stored place for
    // column col (a cell of the view, from 1): 1 or 0, or -1 after a message
    // when the packed-matrix file cannot be read. A value put into a cell
    // without a place is never written back.
    int pmstored(int col) const;
    const char* vamtitle() const { return title80.c_str(); }

    // Header changes written into the file at once; each returns 0, or -1
    // after a message when the write fails (the file is then not trusted to
    // hold the change). The title keeps at most 79 characters; the lag is
    // set with its type ('v' for one lag, else 'l'); the packed-matrix file
    // name keeps at most 31 characters.
    int writetitle(const std::string& text);
    int setlag(int i, int nlags);
    int setpmfile(int pnum, const std::string& file);

    // Cells in one line of the view (for a period view: the number of lines).
    int viewlen() const { return loadedflag != 'y' ? 0 : view == 'y' ? vlines : vwidth; }
    // Copies column col of the held x, r or c view into dst[0..periods-1];
    // 0, or -1 when no such view or column is held.
    int getcolumn(int col, float* dst) const;
    // Shifts a workspace-aligned series so that index 0 is the file's first
    // period; refuses (message, no shift) a file that begins before the
    // workspace. 0 or -1.
    int tovamdates(float* series) const;
    const std::string& folder() const { return folder_; }
    // The companion bank (root.bnk) when vammode was 'a' at opening and it opened.
    DataBank* companion() override { return companionopen ? companion_.get() : nullptr; }
    KDate firstkdate() const { return KDate(firstdate); }

    // Period index (0 = the first period) of a date number, or -1 after a
    // message naming the file when the date is not one of its periods.
    int periodindex(float date, bool report = true) const;
    // Byte position of float e (from 0) of entry i in the block of period t.
    long long floatpos(int t, int i, long long e = 0) const;
    // Little-endian float transfers at a byte position: the number moved.
    // A write is journalled, so a kill leaves all of it or none; it moves
    // nothing (after a message) when another program is writing the file.
    size_t readfloats(long long pos, float* dst, size_t n) const;
    size_t writefloats(long long pos, const float* src, size_t n) const;
    // Another program held the file's write lock when it was opened: it is
    // read as usual and never written.
    bool lockedout() const { return lockedout_; }

    // The loaded view.
    bool loaded() const { return loadedflag == 'y'; }
    char viewletter() const { return view; }
    float viewline() const { return line; }
    int viewlines() const { return vlines; }
    int viewwidth() const { return vwidth; }
    int loadedentry() const { return loadedidx; }
    const char* loadedname() const { return lname.c_str(); }
    bool modified() const { return modflag == 'y'; }
    void setmodified() { modflag = 'y'; }
    // Value c of line t of the view (both from 1); no check beyond the view.
    float& viewat(int t, int c) {
        return viewtable[static_cast<size_t>(t - 1) * static_cast<size_t>(vwidth) + static_cast<size_t>(c - 1)];
    }
    int elementrow() const { return elemrow; }

    // The grid window's flags, set by the show command and the window.
    char gridedited = 'n';
    char gridopen = 'n';
    int showrow = 1;
    KDate showdate;

private:
    // Every write into the file: through the journal, and refused while
    // another program writes the file. False after "cannot write" causes
    // have been told (the lock), or with nothing told (the write).
    bool putbytes(long long pos, const void* data, size_t n) const;
    // Several ranges as one update through the journal (all or none after a kill).
    bool putranges(const std::vector<JournalRange>& ranges) const;
    // Completes an update that a killed writer left in the journal.
    bool recover();
    bool valid(int i) const { return i >= 0 && i < static_cast<int>(entries.size()); }
    bool readheader();
    void layout();
    void openbank();
    int loadview(int idx, char v, float ln);
    int writeview();
    int writepacked();
    void freeview();
    int showimpl(const char* name, int slot, CmdSource* src);
    void closetitlefiles();

    // Header.
    float firstdate = 0;
    float lastdate = 0;
    int32_t yearlen = 0;    // F: floats per period
    int32_t datastart = 0;  // D: byte offset of the first period block
    int16_t npacked = 0;    // k
    std::string title80;    // the file's own title

    std::vector<VamEntry> entries;
    std::vector<long long> offsets;  // O(i), offsets[n] = F
    std::unordered_map<std::string, int> index;  // first entry of each name
    std::vector<std::string> pmfiles;
    std::vector<PmatHeader> pmheads;
    int nperiods = 0;
    std::string folder_;
    bool hasfolder = false;

    // Loaded view.
    char loadedflag = 'n';
    char view = 'x';
    char modflag = 'n';
    float line = 0;
    int loadedidx = -1;
    int elemrow = -1;
    std::string lname;
    int vlines = 0;
    int vwidth = 0;
    std::vector<float> viewtable;

    FileLock lock_;
    bool lockedout_ = false;

    FILE* frstb = nullptr;
    FILE* fcstb = nullptr;
    std::unique_ptr<DataBank> companion_;
    bool companionopen = false;
};

// The row or column number of a view line given as a float: cut toward zero,
// NaN taken as 0 and anything beyond an int as the int's limit, so that every
// float names a line (most of them none of the entry's) without an undefined
// float-to-int conversion.
int vamlinenumber(float line);

// Writes row (from 1) of the period of date into the packed-matrix file
// (looked up as the VAM file looks up its packed files): value j - 1 is
// column j, and only the row's stored columns are written. 0, or -1 when the
// file cannot be written or the date or row is not one of it.
int writearow(VamFile& vam, const char* file, float date, int row, const float* values, int nvalues);

// The absolute folder of a .vam file name such as ../data/hist.vam (the
// working folder with one component cut for each leading ../); ok is false
// after "could not set path".
std::string vamfolder(const std::string& datafile, bool& ok);

// A VAM bank for a bank slot (the 'v' type of the bank commands), installed
// into the series layer's bank opener at start-up.
DataBank* openvambank(const char* root);
