// The console of the programs that run in a terminal (vanteq, vevozed):
// printing, colours, clearing and one-key input. Escape sequences are written
// only to a terminal, the terminal mode is changed only while a key is read and
// is restored on every exit path (signals included), and no read ever waits
// when standard input is not a terminal or is at its end.
#pragma once

#include <cstdio>
#include <string>

// Printf-style output to the console (standard output, or a capture string).
void conPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void conPuts(const std::string& s);
// The error stream.
void errPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Formats into a growing string.
std::string strPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The standard-input command source (stdin unless a test sets another).
extern FILE* conIn;

// True when keys can be read: standard input is a terminal and not at its end.
bool conInteractive();

// One key without echo. kNoKey when no key can be had (not a terminal, or end
// of input): callers treat it as the answer that continues.
inline constexpr int kNoKey = -1;
int getKey();

// ":\t\t\t\t\tTap any key to continue.", one key, "\n"; returns the key.
int waitKey();

// Raw keys for a line editor: while an object lives the terminal delivers
// every byte at once, without echo, Ctrl+C arriving as a byte; the mode is
// put back by the destructor, at exit and on signals. Nothing changes when
// standard input is not a terminal.
class ConRawMode {
public:
    ConRawMode();
    ~ConRawMode();
    ConRawMode(const ConRawMode&) = delete;
    ConRawMode& operator=(const ConRawMode&) = delete;
    bool active() const { return active_; }
    // The next byte; -1 at the end of input, -2 when none came within
    // timeoutMs milliseconds (a negative timeout waits).
    int next(int timeoutMs);

private:
    bool active_ = false;
};

// Console set-up and restore (white on blue while the program runs).
void setupConsole();
// A fatal message stays on screen: clear only after a normal run.
void restoreConsole(bool clear = true);
// Blank the screen from the cursor on, in the current colours.
void clearScreen();
// Clear the whole window and home the cursor (the clear and cls commands).
void clearWindow();

// Test hooks: capture console output into a string instead of the terminal,
// feed standard input from a file, and force the non-interactive answers.
void conCapture(std::string* sink);
void conSetInput(FILE* in);
void conForceNonInteractive(bool on);
