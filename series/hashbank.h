// HashBank: a read-only bank for more series than a 16-bit count holds, on
// the pair root.hbk (title and records coded as in the compressed bank) and
// root.hin (the names split into hash buckets, each with the record positions
// of its names). Only the bucket tables stay in memory; a lookup reads the
// one bucket its name hashes to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "series/bankrecord.h"
#include "series/databank.h"

constexpr int HASHBANK_TITLELEN = 80;
// One bucket's names and its count are 16-bit quantities of the format.
constexpr int HASHBANK_MAXBUCKET = 32767;
// Names longer than this are never stored.
constexpr int HASHBANK_MAXNAME = 79;

class HashBank : public DataBank {
public:
    HashBank(const char* root, int quiet = 0);
    ~HashBank() override;

    int hash(const char* name) const;
    // The byte position of the name's record in the .hbk file, or -1.
    int find(const char* name) override;
    int getser(const char* name, float* dst, int count) override;
    int readrecord(long long pos, float* dst);
    int listnames(FILE* out, const char* pattern, int columns) override;
    int namelist(std::vector<std::string>& list, const char* pattern, int columns) override;
    int info(int slot) override;
    int show(const char*, int, CmdSource*) override { return 0; }

    int32_t count() const { return n; }
    int buckets() const { return nbuckets; }
    // The names of bucket k in order, with their record positions; false when
    // the bucket cannot be read.
    bool bucket(int k, std::vector<std::string>* names, std::vector<int32_t>* positions);

private:
    bool readfiles(int quiet);
    bool readbucket(int k);

    int32_t n = 0;
    uint16_t nbuckets = 0;
    std::vector<uint16_t> counts;
    std::vector<uint16_t> lens;
    std::vector<int32_t> pos;
    BankRecord rec;
    std::vector<unsigned char> buf;  // the bucket last read
};
