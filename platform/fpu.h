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
