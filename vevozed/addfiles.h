// Add files (\add, \fadd) and the \f command: nested stub runs with their own
// %1..%9 arguments, and series computed into each alternative's scratch bank.
#pragma once

namespace vz {

class Chopper;
struct TableLine;

// Room for the packed argument texts of one add file (each with its NUL).
constexpr int kAddArgBuf = 200;
constexpr int kAddArgMax = 10;
// Longest argument-file line and \f text taken.
constexpr int kArgLineMax = 599;
constexpr int kFLineMax = 597;
// Deepest nesting of add files; a file that adds itself stops here.
constexpr int kAddDepthMax = 50;

short addStub(TableLine* table);
short faddStub(TableLine* table);
short stubFcmd(Chopper& reader, int alt);

// Makes cws0.. for every alternative on the first \f of the run (exits when
// one cannot be made); afterwards does nothing.
void openScratchBanks(int altCount);

// The stub handlers of add, fadd and f.
short addCmd(TableLine* t, Chopper& r);
short faddCmd(TableLine* t, Chopper& r);
short fCmd(TableLine* t, Chopper& r);

}  // namespace vz
