// CompBank: a read-only compressed bank on the pair root.cbk (title, the
// records, and a table of record positions) and root.cin (the names in the
// order of that table). Each series is one record of its own length and start
// date, delta-coded (series/bankrecord.h). The program never writes these
// files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "series/bankrecord.h"
#include "series/databank.h"

constexpr int COMPBANK_TITLELEN = 80;
constexpr int COMPBANK_HEADER = 86;  // title, count, table position

class CompBank : public DataBank {
public:
    CompBank(const char* root, int quiet = 0);
    ~CompBank() override;

    // dst holds MAXOBS values (index 0 the workspace start); null only asks.
    int getser(const char* name, float* dst, int count) override;
    int find(const char* name) override;
    int listnames(FILE* out, const char* pattern, int columns) override;
    int namelist(std::vector<std::string>& list, const char* pattern, int columns) override;
    int info(int slot) override;
    int show(const char*, int, CmdSource*) override { return 1; }

    int count() const { return static_cast<int>(names.size()); }
    const char* nameat(int i) const { return names[static_cast<size_t>(i)].c_str(); }
    const BankRecord& lastrecord() const { return rec; }

private:
    bool readfiles(int quiet);

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    int32_t nameslen = 0;
    std::vector<std::string> names;
    std::vector<int32_t> positions;
    int32_t tablepos = 0;
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> lookup;  // first index of each name
    BankRecord rec;
};
