// Test fixtures of the code generator: a scratch folder per test, build.cfg,
// and bank files written field by field.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sys/types.h>
#include <string>
#include <utility>
#include <vector>

#include "platform/tests/scratchfolder.h"

namespace vqtest {

// A fresh working folder for one run; the old working folder comes back at
// the end.
class ScratchDir : public ScratchFolder {
public:
    ScratchDir() : ScratchFolder("vanteq-test") {}
};

void writeText(const std::string& name, const std::string& text);
std::string readText(const std::string& name);
std::vector<unsigned char> readBytes(const std::string& name);
bool fileExists(const std::string& name);

// The twelve lines of build.cfg as the model dialog writes them.
std::string buildCfg(const std::string& ws = "ws", const std::string& deflt = "hist.bnk",
                     const std::string& limits = "1980 1995 2005", int base = 1970, int nobs = 40);

struct BankSeries {
    std::string name;
    int freq;
    std::vector<float> values;
};
void writeStandardBank(const std::string& root, int base, int firstMonth, int nobs,
                       const std::vector<BankSeries>& series);

// Bytes of one compressed record.
struct PackedRecord {
    int year;        // years since 1900
    int freq, period;
    int packing;     // 255 for plain floats, else shift<<4 | decimals
    std::vector<float> plain;
    int32_t base = 0;
    std::vector<int16_t> diffs;
};
std::vector<unsigned char> packRecord(const PackedRecord& r);
void writeCompressedBank(const std::string& root, const std::vector<std::pair<std::string, PackedRecord>>& series);
void writeHashedBank(const std::string& root, int buckets, const std::vector<std::pair<std::string, PackedRecord>>& series);

// Runs vanteq in the current folder with standard input from `input`;
// returns the exit status, the console output in `out`.
int run(const std::vector<std::string>& args, std::string& out, const std::string& input = "");

// Little-endian readers over a byte vector.
int16_t i16(const std::vector<unsigned char>& b, size_t at);
float f32(const std::vector<unsigned char>& b, size_t at);

// The standard fixture: hist.bnk with x, z and q, annual from 1970, and the
// build.cfg of the twelve lines.
void standardFixture();

// The exit status of the shell command line (-1 when it did not exit).
int shell(const std::string& cmd);

// A program run beside the test: its standard input a pipe the test writes,
// its output (standard output and error together) read as it comes.
struct Running {
    pid_t pid = -1;
    int in = -1, out = -1;
    std::string text;

    explicit Running(const std::vector<std::string>& argv);
    // A program the test did not finish (an assertion left early) is killed
    // and collected: a kuvo waiting for a file in a removed folder would
    // otherwise wait for ever.
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;
    void type(const std::string& s);
    void closeinput();
    // Reads until the output holds want (true) or the program ends or a
    // minute passes (false).
    bool waitfor(const std::string& want);
    // Closes its input, reads its output to the end; its exit status.
    int finish();
};

}  // namespace vqtest
