// Vormik: a read-only bank on the results of a multi-sector model run. A text
// description (VORMIK.DAT) names the model's vector kinds, its vectors and the
// file of macro variable names; the forecast file (.vmk) holds one record of
// H floats per series, and an optional history file (.dhs) one record of Y
// floats per series, spliced in front of the forecast. Series are macro
// variables (gdp) or vector elements (out12).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "series/databank.h"

constexpr int VORMIK_MAXKINDS = 12;
constexpr int VORMIK_MAXNAMES = 175;   // vector names of one kind
constexpr int VORMIK_MAXMACROS = 750;
constexpr int VORMIK_LINELEN = 238;    // longest description line
constexpr int VORMIK_HEADER = 97;      // bytes of the forecast file's header record
constexpr int VORMIK_MACROKIND = 6;    // the kind whose block names the macro-name file

class Vormik : public DataBank {
public:
    Vormik(const char* root, const char* descfile);
    ~Vormik() override;

    int readdesc();
    // 0 found, -1 failure, -2 not found; dst (MAXOBS values) gets the values
    // at the workspace dates, missing outside the bank's years.
    int getser(const char* name, float* dst, int count) override;
    // 0 for a macro variable or a vector element within the vector's size, else -1.
    int find(const char* name) override;
    // Values from the bank's first year on (index 0 = baseyear()); an element
    // past the vector's size is not found.
    int readmacro(const char* name, float* dst);
    int readvector(const char* stem, int element, float* dst);
    int baseyear() override;
    int listnames(FILE* out, const char* pattern, int columns) override;
    int namelist(std::vector<std::string>& list, const char* pattern, int columns) override;
    int info(int slot) override;

    // Record number of element e (from 1) of vector name i (from 0) of kind k.
    int vectorrecord(int k, int i, int e) const { return Q[k - 1] + 1 + i + B[k] * (e - 1); }
    int macrorecord(int m) const { return Q[5] + 1 + m; }
    int kinds() const { return K; }
    int forecastyears() const { return F; }
    bool hashistory() const { return histopen; }

private:
    bool readline(std::string& line);
    int badline(const std::string& line);
    int splice(long long record, float* dst, bool macro);
    void clear(float* dst, int upto) const;

    FILE* desc = nullptr;
    FILE* fcst = nullptr;
    FILE* hist = nullptr;
    FILE* macf = nullptr;
    int F = 0;
    int H = 0;
    int Y = 0;
    int histfirst = 0;
    std::string descname;
    std::string histname;
    bool histopen = false;
    int K = 0;
    bool descread = false;
    int macrooffset = 0;
    int A[VORMIK_MAXKINDS + 1] = {};
    int B[VORMIK_MAXKINDS + 1] = {};
    int Q[VORMIK_MAXKINDS + 1] = {};
    int M = 0;
    std::vector<std::string> macros;
    std::string macroname;
    std::vector<std::string> vnames[VORMIK_MAXKINDS + 1];
    int nvec = 0;  // vector series, before the macro names are added
    std::unordered_map<std::string, int> macroindex;
    std::unordered_map<std::string, std::pair<int, int>> vectorindex;  // first kind and index
};
