// DataBank: the abstract bank of named series behind the 26 slots, with the
// in-memory series cache that the workspace bank uses in cache mode.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "lang/cmdstatus.h"
#include "series/missing.h"

// Series kept in memory by name (byte order of the names), each with its
// frequency and values. The bank writes it back in this order.
class SeriesCache {
public:
    using Entry = std::pair<int, std::vector<float>>;
    using Map = std::map<std::string, Entry, std::less<>>;
    Map map;
    void clear() { map.clear(); }
};

class DataBank {
public:
    DataBank();
    explicit DataBank(const char* unused);
    virtual ~DataBank();
    DataBank(const DataBank&) = delete;
    DataBank& operator=(const DataBank&) = delete;

    virtual int baseyear() { return baseyr; }
    // 0 found (values written to dst, index 0 = the workspace start), -1 not found
    // or failed; a null dst only asks whether the series exists.
    virtual int getser(const char* name, float* dst, int count) = 0;
    virtual int show(const char* name, int slot, CmdSource* src);
    virtual float* loadeddata() { return nullptr; }
    // view 'x' whole entry, 'r' row, 'c' column, 'y' one period; line is the
    // row or column number, or the period as a date number (1990.2).
    virtual int loadcmd(const char* name, char view, float line);
    virtual int store() { return 0; }
    virtual int find(const char* name);
    virtual int rows(int element);
    virtual int cols(int element);
    virtual int elemtype(int element);
    virtual int listnames(FILE* out, const char* pattern, int columns) = 0;
    virtual int namelist(std::vector<std::string>& list, const char* pattern, int columns) = 0;
    virtual int info(int slot);
    virtual const char* settitle(const char* newtitle);
    // The bank of series that comes with a VAM file, or null.
    virtual DataBank* companion() { return nullptr; }

    const char* filename() const { return fname.c_str(); }
    const char* indexname() const { return iname.c_str(); }
    const char* gettitle() const { return title.c_str(); }
    bool isopen() const { return openflag == 1; }
    int nseries() const { return nser; }
    int freq() const { return freq_; }
    int setfreq(int f) { return freq_ = static_cast<uint16_t>(f); }
    int maxobs() const { return maxobs_; }
    int firstperiod() const { return firstper; }
    char type() const { return btype; }

protected:
    std::string tname;
    std::string fname;
    std::string iname;
    std::string title;
    char btype = 'x';
    int16_t openflag = -1;
    FILE* pbank = nullptr;
    FILE* ipbank = nullptr;
    uint16_t baseyr = 0;
    uint16_t nser = 0;
    uint16_t freq_ = 0;
    uint16_t maxobs_ = 0;
    uint16_t firstper = 0;
    SeriesCache cache;
};
