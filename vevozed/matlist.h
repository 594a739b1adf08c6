// Matrix listings of VAM runs: the settings of \row, \col, \flow, \coef,
// \cutoff, \nosubtot and \nst; the configuration (an accounting identity
// between the vectors and matrices of the VAM files, the titles files of its
// sectors and the labels of its terms); the sector list of \matlist; and the
// listing itself, one term of one sector at a time, through the table printer.
#pragma once

#include <memory>
#include <string>
#include <vector>

class VamFile;

namespace vz {

class Chopper;
class TitleFile;
struct TableLine;

// The listing's settings; they keep their values for the rest of the run.
extern short matlistByRow;     // 1 a sector's row (its sales), 0 its column (its purchases)
extern short matlistFlows;     // 1 flows (coefficient x vector), 0 the coefficients
extern float cutoffRate;       // an element is listed when its share passes this
extern short cutoffYear;       // the one year tested, -1 none
extern short noSubtotals;      // no SUM rows and no closing total row
extern short noSectionTitles;  // no section titles and prefixes
// Back to the settings of a new run.
void resetMatlistSettings();

constexpr int kMaxIdentityEntries = 40;
constexpr int kTitleSlots = 40;
// Room of a titles-file name and of a label; longer texts are refused.
constexpr int kTitleFileNameRoom = 29;
constexpr int kLabelRoom = 39;
// The identity line keeps this many characters.
constexpr int kIdentityRoom = 298;

struct IdentityEntry {
    short vector = -1;  // VAM element index, -1 none
    short matrix = -1;
    short op = -1;      // '=', '+' or '-'
};

class MatListStruc {
public:
    // Opens and reads the configuration file against the first alternative's
    // VAM file; usable tells whether it can be listed.
    MatListStruc(const char* file, VamFile* vam);
    ~MatListStruc();
    MatListStruc(const MatListStruc&) = delete;
    MatListStruc& operator=(const MatListStruc&) = delete;

    // The identity line of the open configuration: 0, or -1 (usable cleared).
    int readConfig(Chopper& file);
    // The identity itself (the text after the ';').
    int readIdentity(const char* identity);

    void setSector(int n) { sector = n; }
    void setPart(int k) { part = k; }
    // sectorTotals for the current sector: the left-hand vector's element
    // (by row) or entry 1's vector's (by column) in every year; 0 or -1.
    int loadTotals();

    short usable = 1;
    int sector = 0;
    std::vector<float> sectorTotals;  // indexed by year from 1
    int entryCount = 0;
    IdentityEntry entries[kMaxIdentityEntries];
    int matrixTermCount = 0;
    std::vector<std::string> labels;
    int part = 0;
    VamFile* vam = nullptr;
    int altCount = 1;  // alternatives listed (the table's)
    std::unique_ptr<TitleFile> titles[kTitleSlots];

    // The whole vector of every year of a VAM element for one alternative,
    // read once a command: year y, element i at [(y - 1) * width + i - 1].
    struct VectorCopy {
        int element = -1;
        int width = 0;
        int years = 0;
        std::vector<float> values;
    };
    // Vector element of the alternative's VAM file (copied on first use);
    // null after "Error in loading data" when it cannot be loaded.
    const VectorCopy* vectorOf(int alt, VamFile* file, int element);

private:
    std::vector<VectorCopy> copies_[10];
};

// The sectors of the rest of the stub line (1-10 (4-7) 13, :group, ':' for
// the current member list), in increasing order.
void matlistSectors(Chopper& r, std::vector<int>& sectors);

// One term of one sector.
class MatList {
public:
    explicit MatList(MatListStruc& config);
    // Loads the term for sector s in every alternative; 0, or -1 after
    // "Error in loading data" (nothing of the term is printed then).
    int load(int s);
    // Chooses the elements to list from the first alternative; 0 or -1.
    int applyCutoff();
    void print(TableLine* table, int matrixTermNo);

    char op = '+';
    int vector = -1;
    int matrix = -1;
    std::vector<int> selected;
    std::vector<std::vector<float>> sums;  // per alternative, per year from 1
    VamFile* banks[10] = {};
    MatListStruc& config;

private:
    // Per alternative: loaded values, year y and element i at [(y - 1) * width + i - 1].
    std::vector<std::vector<float>> values_;
    int width_[10] = {};
    int years_[10] = {};
    int altCount_ = 0;
};

// \matlist: lists every sector of the line; 0, or -1 when the configuration
// is not usable.
int matlist(Chopper& r, TableLine* table);

}  // namespace vz
