// The signals that stop kuvo's work. Ctrl-C (SIGINT) latches Escape: the
// command under way ends at its next poll, and the script with it. SIGTERM
// and SIGHUP latch Escape as well and ask the program to end: it stops at
// the next point where its files are whole, shuts down as quit would (the
// banks' journals completed and removed, held-back indexes written), and
// then dies of the same signal, so that whoever sent it sees it obeyed.
// A second SIGTERM or SIGHUP ends the program at once, as a kill does; the
// journals it leaves are replayed by the next program to open the files.
// Waits for another process watch wakefd(), which becomes readable when any
// of these signals arrives, so that they end at once and not at the child's
// pleasure.
#pragma once

// Installs the handler of SIGINT.
void catchinterrupts();
// Installs the handlers of SIGTERM and SIGHUP: only in a program that
// polls for them (the console kuvo, and the window, which watches wakefd()).
void catchstopsignals();

// Escape latched by Ctrl-C, a stop signal or latchescape(), and not cleared
// since.
bool escapelatched();
void latchescape();
// Clears the latch of Ctrl-C; a pending stop signal stays latched.
void clearescapelatch();

// SIGTERM or SIGHUP once one has arrived, else 0.
int stopsignal();

// The read end of a pipe that receives a byte for each signal; -1 before
// catchinterrupts(). drainwakefd() empties it before a wait begins.
int wakefd();
void drainwakefd();

// Dies of the stop signal that arrived (standard output flushed first);
// returns only when none did.
void endbystopsignal();
