// Console layer: ANSI colours and termios in place of a console API. Nothing
// here may block a batch run.
#include "platform/console.h"

#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/format.h"

FILE* conIn = stdin;

namespace {

// Borrowed, not owned: the string must live until conCapture gets another sink or null. While it
// is set, conPrintf and errPrintf text both land here in call order.
std::string* captureSink = nullptr;
bool forcedBatch = false;
bool coloursSet = false;
bool handlersInstalled = false;

// Saved terminal mode while a key is read; restored by a signal arriving then.
struct termios savedTio;
volatile sig_atomic_t tioChanged = 0;

// Captured output counts as no terminal, which keeps escape sequences out of the string.
bool outIsTerminal() { return captureSink == nullptr && isatty(STDOUT_FILENO) != 0; }

void writeRaw(const char* s, size_t n) {
    if (captureSink) {
        captureSink->append(s, n);
        return;
    }
    fwrite(s, 1, n, stdout);
    // Flushed on every write because a prompt may end without a newline and the key reads go
    // straight to the descriptor, which would not push out stdio's buffer.
    fflush(stdout);
}

void writeEscape(const char* seq) {
    if (outIsTerminal()) writeRaw(seq, std::char_traits<char>::length(seq));
}

// Harmless to repeat: the flag is cleared after the first restore, so the key reader, the signal
// handler and the exit handler may each call it.
void restoreTerminalNow() {
    if (tioChanged) {
        tcsetattr(STDIN_FILENO, TCSANOW, &savedTio);
        tioChanged = 0;
    }
}

void onSignal(int sig) {
    restoreTerminalNow();
    if (coloursSet && isatty(STDOUT_FILENO)) {
        static const char reset[] = "\x1b[0m\n";
        // Plain write, as stdio must not be entered from a signal handler; the - 1 leaves out the
        // terminating zero.
        ssize_t r = write(STDOUT_FILENO, reset, sizeof reset - 1);
        (void)r;
    }
    // With the default action back, raising the signal again ends the program by that signal, so
    // its parent sees the true cause.
    signal(sig, SIG_DFL);
    raise(sig);
}

void onExit() {
    restoreTerminalNow();
    // restoreConsole clears coloursSet, so after a normal restore no second reset is written.
    if (coloursSet && isatty(STDOUT_FILENO)) {
        fputs("\x1b[0m", stdout);
        fflush(stdout);
    }
}

void installHandlers() {
    // Without this guard each key read would register onExit once more.
    if (handlersInstalled) return;
    handlersInstalled = true;
    atexit(onExit);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, onSignal);
}

// Saves the terminal's mode (put back at exit and on signals) and clears the
// local flags lflags and the input flags iflags, a read returning each byte
// as it comes; false when the mode cannot be read.
bool enterRaw(tcflag_t lflags, tcflag_t iflags) {
    installHandlers();
    if (tcgetattr(STDIN_FILENO, &savedTio) != 0) return false;
    struct termios raw = savedTio;
    raw.c_lflag &= static_cast<tcflag_t>(~lflags);
    raw.c_iflag &= static_cast<tcflag_t>(~iflags);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // Set before the mode changes: a signal between the two lines then merely restores a mode
    // still in force, whereas the other order could leave the terminal raw.
    tioChanged = 1;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    return true;
}

}  // namespace

std::string strPrintf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vstrprintf(fmt, ap);
    va_end(ap);
    return s;
}

void conPrintf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vstrprintf(fmt, ap);
    va_end(ap);
    writeRaw(s.data(), s.size());
}

void conPuts(const std::string& s) { writeRaw(s.data(), s.size()); }

void errPrintf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string s = vstrprintf(fmt, ap);
    va_end(ap);
    if (captureSink) {
        captureSink->append(s);
        return;
    }
    // Pushes out earlier standard output first, so that both streams appear in the order they were
    // printed.
    fflush(stdout);
    fwrite(s.data(), 1, s.size(), stderr);
    fflush(stderr);
}

bool conInteractive() {
    // Keys are read from the standard input descriptor, never from conIn, so a substituted input
    // source means no keys.
    if (forcedBatch || conIn != stdin) return false;
    if (isatty(STDIN_FILENO) == 0) return false;
    return feof(stdin) == 0;
}

int getKey() {
    if (!conInteractive()) return kNoKey;
    // ISIG stays on here, unlike in ConRawMode: Ctrl+C during the wait still raises SIGINT, and
    // onSignal puts the mode back.
    if (!enterRaw(ICANON | ECHO, 0)) return kNoKey;
    unsigned char c = 0;
    ssize_t n = read(STDIN_FILENO, &c, 1);
    restoreTerminalNow();
    if (n != 1) return kNoKey;
    return c;
}

ConRawMode::ConRawMode() {
    if (!conInteractive()) return;
    // Without ICRNL Enter arrives as 13 instead of 10; without IXON Ctrl+S and Ctrl+Q arrive as
    // bytes instead of halting and resuming output.
    active_ = enterRaw(ICANON | ECHO | ISIG, ICRNL | IXON);
}

ConRawMode::~ConRawMode() {
    if (active_) restoreTerminalNow();
}

int ConRawMode::next(int timeoutMs) {
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    int ready = poll(&p, 1, timeoutMs < 0 ? -1 : timeoutMs);
    if (ready == 0) return -2;
    // A failed poll, one interrupted by a handled signal included, is reported like the end of
    // input.
    if (ready < 0) return -1;
    unsigned char c = 0;
    ssize_t n = read(STDIN_FILENO, &c, 1);
    return n == 1 ? c : -1;
}

int waitKey() {
    conPrintf(":\t\t\t\t\tTap any key to continue.");
    // In a batch run this returns kNoKey at once, so the prompt and the newline are printed
    // without a wait.
    int k = getKey();
    conPrintf("\n");
    return k;
}

void setupConsole() {
    // coloursSet then stays false, which makes restoreConsole do nothing either.
    if (!outIsTerminal()) return;
    installHandlers();
    coloursSet = true;
    // Bright white on blue.
    writeEscape("\x1b[1;37;44m");
    // Must follow the colour sequence: the erased area takes the background colour in force.
    clearScreen();
}

void restoreConsole(bool clear) {
    if (!coloursSet) return;
    // The reset comes before the clear so that the blanked area gets the terminal's default
    // colours.
    writeEscape("\x1b[0m");
    coloursSet = false;
    if (clear) clearScreen();
}

void clearScreen() { writeEscape("\x1b[J"); }

void clearWindow() { writeEscape("\x1b[2J\x1b[H"); }

void conCapture(std::string* sink) { captureSink = sink; }
void conSetInput(FILE* in) { conIn = in ? in : stdin; }
void conForceNonInteractive(bool on) { forcedBatch = on; }
