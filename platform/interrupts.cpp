// The handlers of SIGINT, SIGTERM and SIGHUP (see interrupts.h). The flags
// are process-wide because a signal handler can reach nothing else.
#include "platform/interrupts.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t escapeflag = 0;
volatile std::sig_atomic_t stopflag = 0;
int pipefd[2] = {-1, -1};

extern "C" void onstop(int sig) {
    const int saved = errno;
    if (sig != SIGINT) {
        if (stopflag != 0) {
            // Asked twice: the orderly stop is taking too long.
            std::signal(sig, SIG_DFL);
            raise(sig);
        }
        stopflag = sig;
    }
    escapeflag = 1;
    if (pipefd[1] >= 0) {
        const char c = 0;
        const ssize_t r = write(pipefd[1], &c, 1);
        (void)r;
    }
    errno = saved;
}
}  // namespace

namespace {
void install(std::initializer_list<int> sigs) {
    static bool piped = false;
    if (!piped) {
        piped = true;
        if (pipe2(pipefd, O_CLOEXEC | O_NONBLOCK) != 0) pipefd[0] = pipefd[1] = -1;
    }
    struct sigaction sa {};
    sa.sa_handler = onstop;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&sa.sa_mask, sig);
    // No SA_RESTART: a read from the terminal or a pipe returns, so that a
    // program waiting for its next line stops too.
    sa.sa_flags = 0;
    for (int sig : sigs) sigaction(sig, &sa, nullptr);
}
}  // namespace

void catchinterrupts() { install({SIGINT}); }
void catchstopsignals() { install({SIGTERM, SIGHUP}); }

bool escapelatched() { return escapeflag != 0; }
void latchescape() { escapeflag = 1; }
void clearescapelatch() { escapeflag = stopflag != 0 ? 1 : 0; }
int stopsignal() { return stopflag; }
int wakefd() { return pipefd[0]; }

void drainwakefd() {
    if (pipefd[0] < 0) return;
    char buf[64];
    while (read(pipefd[0], buf, sizeof buf) > 0) {
    }
}

void endbystopsignal() {
    const int sig = stopflag;
    if (sig == 0) return;
    std::fflush(nullptr);
    std::signal(sig, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    raise(sig);
    _exit(128 + sig);
}
