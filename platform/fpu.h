// The floating-point status word: the five exception flags that the command loop
// reports (invalid, denormal, divide by zero, overflow, underflow) and the
// precision flag, which nobody looks at.
#pragma once

enum : unsigned {
    FPE_INVALID = 0x01,
    FPE_DENORMAL = 0x02,
    FPE_ZERODIVIDE = 0x04,
    FPE_OVERFLOW = 0x08,
    FPE_UNDERFLOW = 0x10,
    FPE_PRECISION = 0x20,
    FPE_REPORTED = 0x1F,
};

// The status word built from the pending exceptions.
unsigned fpstatus();
// Clears every pending exception.
void fpclear();
// Sets the status word to exactly w (the flags of fpstatus).
void fprestore(unsigned w);

// Keeps the status word of the code around it: what runs inside (the
// window's own drawing and dialogs while a command waits) leaves no flag
// behind for the command loop to report.
class FpKeep {
public:
    FpKeep() : saved_(fpstatus()) {}
    ~FpKeep() { fprestore(saved_); }
    FpKeep(const FpKeep&) = delete;
    FpKeep& operator=(const FpKeep&) = delete;

private:
    unsigned saved_;
};
