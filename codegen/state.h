// Process-wide state of the code generator: the settings from build.cfg, the
// switches and counters that the commands share, the status codes, and the
// fatal-exit path that unwinds to main so every exit restores the console.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace vq {

inline constexpr const char* kVersion = "Version 6.115";

// Status values of every command handler and of the command loop.
inline constexpr int kDone = 0;
inline constexpr int kError = -1;
inline constexpr int kEscape = 27;
inline constexpr int kQuit = 'q';
inline constexpr int kEnd = 'e';

inline constexpr float kMissing = -0.000001f;
inline bool ismissing(float v) {
    double d = v;
    return d >= -0.0000011 && d <= -0.0000009;
}

// Thrown by fatalExit and caught by vanteqMain, which closes the files and
// restores the terminal before handing the code back.
struct FatalExit {
    int code;
};
[[noreturn]] void fatalExit(int code);

struct Settings {
    int baseYear = 0;
    int firstMonth = 1;
    int nobs = 0;              // observations per series of the workspace
    int allocLen = 200;        // length of series buffers
    double limits[3] = {0, 0, 0};
    std::string includePath;   // line 5 of build.cfg; kept, not used
    char manualSplit = 'n';    // line 11: 'y' means heart.cpp is not opened at start
    char globalInc = 'n';      // line 12
    bool echo = false;         // addprint
    bool eqEcho = true;        // copy lines read past an equation into the code
    bool eqMode = false;       // an equation's text is being evaluated
    bool fexMode = false;      // evaluating a fex equation
    bool codeOn = true;        // code-writing switch (off inside pseudo add files)
};
extern Settings cfg;

// Current frequency: 1, 2, 4, 12, or 0 for a constant.
extern int curFreq;

// Pairs recorded by the check command.
struct CheckPair {
    std::string name;
    float tolerance;
};
extern std::vector<CheckPair> checks;

// Errors reported in the master file that did not stop the run; the exit
// status tells the make step not to trust the sources.
extern int reportedErrors;
inline void noteError() { ++reportedErrors; }

// Allocation of a series buffer: the allocation length, filled with v.
std::vector<float> newSeries(float v = 0.0f);

// Resets every piece of process state to its start-up value (tests run the
// program several times in one process).
void resetState();

}  // namespace vq
