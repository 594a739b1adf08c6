// The one assigned data bank that equations read history from: a standard
// bank (.bnk/.ind), a compressed bank (.cbk/.cin) or a hashed bank
// (.hbk/.hin), all read only, and the placement of their series on the
// workspace range.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "codegen/reader.h"

namespace vq {

enum class BankType { None, Standard, Compressed, Hashed };

struct AssignedBank {
    BankType type = BankType::None;
    FILE* data = nullptr;   // .bnk, .cbk or .hbk
    FILE* hin = nullptr;    // hashed index, open for lookups
    std::string dataName, hinName;
    std::string title;
    // standard bank
    int baseYear = 0, firstMonth = 0, nobs = 0;
    std::vector<std::string> names;
    std::unordered_map<std::string, int> index;   // standard: series index
    // compressed bank: name -> record position
    std::unordered_map<std::string, int32_t> records;
    // hashed bank
    int buckets = 0;
    std::vector<uint16_t> bucketCount, bucketSize;
    std::vector<int32_t> bucketPos;
    long long hinSize = 0, dataSize = 0;
};
extern AssignedBank bank;

int bankCmd(Source src);
int cbkCmd(Source src);
int hbkCmd(Source src);
void closeBank();

// Hash of a name in a hashed bank (16 bits).
uint16_t bankHash(const std::string& name);
// Record position of a name in the assigned hashed bank, -1 when absent.
long long hashedLookup(const std::string& name);

// Looks a name up in the assigned bank and reads it onto the workspace range
// (missing outside the bank's span). 1 found and read, 0 not in the bank,
// -1 found but unreadable (messages unless quiet).
int readFromBank(const std::string& name, std::vector<float>& buf, bool quiet);

// Decodes a compressed or hashed record at pos onto the workspace range.
int readPackedRecord(FILE* f, long long pos, long long fileSize, std::vector<float>& buf);

// Places a standard-bank series (nb observations from bank base year and
// first month) on the workspace range.
void placeStandard(const std::vector<float>& src, int freq, int bankBase, int bankFirstMonth,
                   std::vector<float>& buf);

}  // namespace vq
