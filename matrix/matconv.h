// What every matrix command of the VAM router does alike: the held view
// stored first, operand names with a bank prefix, the optional year, the f
// range cut to the operands' files, and the loop of load, transform, mark and
// store over the periods. Also the load-failure box and the out-of-memory
// stop that the matrix and balancing commands share.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "lang/cmdstatus.h"
#include "lang/tokens.h"
#include "series/kdate.h"

class VamFile;

// The out-of-memory stop: memfatal shows its box and throws this; the
// command that called it catches it and ends with -1, so the workspace and
// the open files survive.
struct MemFatal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// OK box "Unable to load vector in %s." (text in place of %s), caption
// "Load failure"; 0. The file is not used.
int loadfailure(VamFile* vam, const char* text);
// OK box "Ran out of memory %s.\n", caption "Fatal Error"; then throws MemFatal.
[[noreturn]] void memfatal(const char* text);

// Stores the view that vam holds, if any, so that no command's writes can
// later be overwritten by it.
void storeheld(VamFile* vam);

// The tokens of one command line: once the line has ended every further read
// gives its end again, so that a short line never reads into the next.
struct LineTokens {
    FILE* fp;
    int last = 0;
    char tok[80] = {};
    int get() {
        if (last == TK_EOL || last == TK_EOF || last == TK_ABORT) {
            tok[0] = 0;
            return last;
        }
        last = gettoken(tok, fp, 0, 78);
        return last;
    }
    void unget() {
        ungettoken();
        last = 0;
    }
    void finish() {
        if (last != TK_EOL && last != TK_EOF && last != TK_ABORT) skipline(fp);
    }
};

// A matrix or vector operand: its file, directory index and shape, and the
// name as typed (prefix included) for the messages.
struct MatOperand {
    VamFile* vam = nullptr;
    int idx = -1;
    std::string typed;
    std::string name;
    int rows = 0;
    int cols = 0;
    char type = 0;
    bool packed() const { return type == 'p'; }
};

// Looks typed up: with prefixok a name whose second character is '.' names
// the entry after the point in the VAM file of slot letter typed[0]; else
// deflt. False when the file or the entry is missing (no message).
bool findoperand(const char* typed, VamFile* deflt, bool prefixok, MatOperand& op);
// As findoperand, for an operand that must be a matrix ('m' or 'p'): false
// after "\r\nNo such matrix as %s\r\n" with the name as typed.
bool findmatrix(const char* typed, VamFile* deflt, bool prefixok, MatOperand& op);

// The year argument: the token's value as a decimal number; 0 (also for a
// word or the end of the line) leaves the f dates.
float yearof(const char* token);

// The periods a command runs over: the year alone, or the f dates, cut to
// the periods that every listed file holds. count 0 when nothing is left.
struct PeriodSpan {
    KDate first;
    int count = 0;
    KDate at(int k) const { return first + k; }
};
PeriodSpan matperiods(float year, std::initializer_list<const VamFile*> files);

// The period loop on one matrix operand: for each period its view y is
// loaded and handed to step (the table row-major, rows x cols, and the date);
// when step returns 0 the view is marked and stored, otherwise it is dropped
// unwritten and the loop ends with step's result. A failed load shows the
// load-failure box with ctx and gives LOAD_FAILED. 0 after the last period.
constexpr int LOAD_FAILED = -2;
template <class Step>
int eachperiod(MatOperand& op, const PeriodSpan& span, const char* ctx, Step step);

// Loads the y view of op for date and copies it into out (rows x cols);
// false after the load-failure box with ctx.
bool loadcopy(const MatOperand& op, float date, const char* ctx, std::vector<float>& out);
// Loads the y view of op for date: the table, or null after the box.
float* loady(const MatOperand& op, float date, const char* ctx);
// Marks the view of op modified and stores it: 0 or -1.
int storeview(const MatOperand& op);
// Drops the view of op unwritten.
void dropheld(const MatOperand& op);

template <class Step>
int eachperiod(MatOperand& op, const PeriodSpan& span, const char* ctx, Step step) {
    for (int k = 0; k < span.count; ++k) {
        const KDate d = span.at(k);
        float* a = loady(op, d.tofloat(), ctx);
        if (!a) return LOAD_FAILED;
        const int r = step(a, d);
        if (r != 0) {
            dropheld(op);
            return r;
        }
        if (storeview(op) != 0) return CMD_ERR;
    }
    return CMD_OK;
}
