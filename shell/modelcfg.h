// Reading the configuration and answers files of the model tool chain with
// the command language's token reader. The reader is switched to the file
// alone (no echo, no %-expansion) and put back as it was on every way out, so
// that a dialog may read its file while an add file is paused.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

#include "lang/tokens.h"

class CfgFileInput {
public:
    // Takes the open file; it is closed with the input.
    explicit CfgFileInput(FILE* f);
    ~CfgFileInput();
    CfgFileInput(const CfgFileInput&) = delete;
    CfgFileInput& operator=(const CfgFileInput&) = delete;
    FILE* file() const { return f_; }

private:
    InputStateGuard guard_;
    int addprint_;
    char copy1_, copy2_;
    FILE* f_;
};

// A file name from the current place: blanks skipped, then a quoted text or a
// word up to the next blank or line end (so that folders with '/' stay
// whole, as vanteq reads them). The character that ends it is read again
// next. False when there is none before the line ends.
bool readword(std::string& out, FILE* f);
// Like cfgentry, for a value that is a file name: skips to the next ';' and
// reads the name after it with readword. 0 (an empty value too), 101 at the
// end of the file.
int cfgword(std::string& out, FILE* f);

// The text before its first line break or carriage return.
std::string cutline(const std::string& s);
// The root of a name typed into a form: the text before its first line
// break, carriage return or '.'.
std::string rootof(const std::string& s);

// The readers of the three kinds of file, free of the forms so that they can
// be tried on any bytes. Each takes the open file and closes it; an item is
// set only when it was read, so that a form keeps what it showed for the
// rest.

// tables.in: the count of banks (1 to 10; 0 when the first line is not one,
// and nothing more is read), per bank its type index (1 workspace, 2 vam,
// 3 hashed, 4 compressed, 5 vormik, 0 none) and root name, the mode (0
// actual values, 1 differences, 2 percent differences), the stub root and
// the output file. error: reading stopped at a malformed item.
constexpr int kTablesMaxBanks = 10;
struct TablesAnswers {
    int count = 0;
    std::optional<int> type[kTablesMaxBanks];
    std::optional<std::string> name[kTablesMaxBanks];
    std::optional<int> mode;
    std::optional<std::string> stub, out;
    bool error = false;
};
void readTablesAnswers(FILE* f, TablesAnswers& a);
// The type letters of tables.in by type index.
constexpr char kTablesTypeLetters[] = {0, 'w', 'v', 'h', 'c', 'd'};

// Build.cfg: the values vanteq's form shows. rd3FromRd2: the limits line
// has no third value, so the third repeats the second.
struct BuildCfgValues {
    std::optional<std::string> ws, hist, path, rd1, rd2, rd3, dby, month, obs, converge, global;
    bool rd3FromRd2 = false;
};
void readBuildCfgValues(FILE* f, BuildCfgValues& v);

// Quorlixer.cfg and Rostle.cfg: the roots of the four names.
void readFixToolValues(FILE* f, std::optional<std::string> (&v)[4]);

// The name cut before the first '.' of its last component; whole when that
// component has none or begins with it.
std::string withoutExtension(const std::string& name);

// A model's run configuration (MODEL.cfg), sixteen lines of a label, a ';'
// and a value. readCfgValue reads the next line's value into buf: 0, or -1
// at the end of the file (silently), on a line without ';' ("Config line
// missing ;: %s\n"; buf keeps the last value) and on a value of more than n
// characters ("Config line too long: %s\n"; buf holds the first n).
int readCfgValue(FILE* f, std::string& buf, size_t n);

// The most each line's value may hold, lines 1 to 16.
constexpr size_t kModelRunLimits[16] = {76, 4, 4, 4, 4, 3, 60, 60, 60, 60, 5, 3, 239, 5, 3, 3};
enum class SimType { Deterministic = 0, Stochastic = 1, Optimizing = 2 };

// What readModelRunValues found: lines 1 to 12 as their controls get them
// (a failed line still gives its buffer), and the simulation type with its
// parameters once lines 1 to 12 were read without failure.
struct ModelRunValues {
    std::string head[12];
    std::optional<SimType> type;
    std::string opt;    // line 13 when Optimizing
    std::string draws;  // line 14 when Stochastic
    std::optional<bool> addErr, coefErr;
    bool stochComplete = false;  // lines 15 and 16 both read
    bool error = false;          // "Error in reading configuration file.\n" printed
};
// Reads an open MODEL.cfg and closes it.
void readModelRunValues(FILE* f, ModelRunValues& v);
