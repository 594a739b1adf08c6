// The output channel to the results pane, the message boxes of the command
// language and the floating-point check.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// printf-style output collected into lines; an unfinished line is handed on
// early at 500 characters (rprintflong: 2999).
void rprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void rprintflong(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// rprintf("%s", text) without the formatting, for text already formed.
void rputs(std::string_view text);

// OK/Cancel box: 27 for Cancel (or a closed box), else 0.
int okcancel(const char* text, const char* caption);
// A question that only pauses (its answer would decide nothing): shown by a
// window or asked on a terminal; without either nothing is printed and the
// command goes on.
void pausebox(const char* text, const char* caption);
// Box with OK only, captioned "K Message"; always 0.
int okbox(const char* text);
// Reports and clears pending floating-point exceptions: 0, 27 or -1.
int fpecheck(const char* where, int number);
// fpecheck(where, -1) with where formed by printf from fmt and k, and formed
// only when there is something to report (loops check after every step).
int fpecheckat(const char* fmt, int k) __attribute__((format(printf, 1, 0)));
// Pause hook of paged listings; returns at once.
int getkey();
// Hook called after an allocator failed; adds nothing.
void nomem(const char* where);

// Formats like sprintf into a growing string.
std::string kformat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The pending output line (text printed since the last finished line).
const std::string& pendingoutput();
// The number of texts printed and boxes shown so far: a caller compares two
// counts to tell whether a routine reported anything.
unsigned long outputcount();
// Drops the pending line (start of a fresh program or test).
void resetoutput();

// Catch file state, owned by the catch command.
extern char catchflag;
extern FILE* catchfp;
// Called by the catch command once catchfp is open: the name for messages,
// and the file's size then, which a failed write never cuts into.
void catchstarted(const std::string& name);
// Writes text into the catch file and flushes it, so that what is caught is
// on the disk line by line. A failed write (a full disk) cuts the file back
// to its last whole line (an appended file to its old part at least),
// closes it and stops catching with a message; the failure is kept for the
// command loop, which fails the command that was running (takecatchfailure
// tells and clears it). False then.
bool catchwrite(std::string_view text);
bool takecatchfailure();
