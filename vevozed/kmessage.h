// vevozed's message catalogue and the small console services around it: the
// texts of the bank, expression and input code found by category and number,
// the 1-based allocators that report through the catalogue, the out-of-memory
// stop, the tap-a-key pause, the console question that stands in for an
// OK/Cancel box, and a few text and series helpers.
#pragma once

struct CmdSource;

namespace vz {

// One catalogue slot: an owned copy of its text, or null.
class Msg {
public:
    Msg() = default;
    ~Msg();
    Msg(const Msg&) = delete;
    Msg& operator=(const Msg&) = delete;
    Msg& operator=(const char* text);
    const char* get() const { return text_; }

private:
    char* text_ = nullptr;
};

// Every catalogue object shares one set of tables: the first object built
// creates them and the last one destroyed frees them, so readers and banks
// may hold objects of their own without copying the texts.
class KMessage {
public:
    KMessage();
    ~KMessage();
    KMessage(const KMessage&) = delete;
    KMessage& operator=(const KMessage&) = delete;

    // The text of a slot of "msgbk", "msgk", "msglsc", "msgrhs" or "msgutil";
    // null for an empty slot, a number past the table or another category.
    const char* text(const char* category, int number) const;

    // Shared state, for tests: objects alive and whether the tables exist.
    static int alive();
    static bool built();
};

// The program's own catalogue object, alive from start-up to exit.
KMessage& catalogue();

// Allocators of arrays indexed lo..hi (a row-pointer matrix for matrix); on
// failure they print their catalogue message and give null.
float* vector(long lo, long hi);
short* ivector(long lo, long hi);
int* lvector(long lo, long hi);
float** matrix(long rlo, long rhi, long clo, long chi);
void free_vector(float* v, long lo);
void free_ivector(short* v, long lo);
void free_lvector(int* v, long lo);
void free_matrix(float** m, long rlo, long rhi, long clo);
// Test hook: the allocation number (counting from 1) that is made to fail, 0 for none.
void failAllocation(int nth);

// "Out of memory at <place>." and exit code 1.
[[noreturn]] void outOfMemory(const char* place);
// "Tap a key to continue.  ESC to exit." and one key; Escape ends the program
// with exit code 1. Returns the key (kNoKey without a terminal).
int tapKey();
// Title and text, then one key: w or W go on (0); any other key, or no
// terminal to ask, cancels (27).
int consoleQuestion(const char* text, const char* title);

void trimTrailingBlanks(char* text);
void cutAtBlank(char* text);
void dropFirstWord(char* text);

// Bridges the first run of missing values at or after from (and before to)
// by a straight line between its neighbours; returns where the scan stopped:
// to when there was no gap, the index after the gap otherwise. A gap with no
// value before it or none after it is left as it is.
int interpolateGaps(float* values, int from, int to);

// @lshort(x): every inner gap of x bridged by a straight line, scanning from
// its first non-zero value to the end of the series range. An @-function of
// the comparison program; main adds it to the evaluator.
int atlshort(float* result, CmdSource* src, char*& cursor, int);

}  // namespace vz
