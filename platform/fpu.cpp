// Status word from <cfenv> and, on x86, the SSE register's denormal flag,
// which <cfenv> does not expose.
#include "platform/fpu.h"

#include <cfenv>
#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#define KUVO_HAVE_MXCSR 1
#endif

unsigned fpstatus() {
    unsigned w = 0;
    int e = std::fetestexcept(FE_ALL_EXCEPT);
    if (e & FE_INVALID) w |= FPE_INVALID;
    if (e & FE_DIVBYZERO) w |= FPE_ZERODIVIDE;
    if (e & FE_OVERFLOW) w |= FPE_OVERFLOW;
    if (e & FE_UNDERFLOW) w |= FPE_UNDERFLOW;
    if (e & FE_INEXACT) w |= FPE_PRECISION;
#ifdef KUVO_HAVE_MXCSR
    if (_mm_getcsr() & 0x0002u) w |= FPE_DENORMAL;
#endif
    return w;
}

void fpclear() {
    std::feclearexcept(FE_ALL_EXCEPT);
#ifdef KUVO_HAVE_MXCSR
    _mm_setcsr(_mm_getcsr() & ~0x003Fu);
#endif
}

void fprestore(unsigned w) {
    fpclear();
    int e = 0;
    if (w & FPE_INVALID) e |= FE_INVALID;
    if (w & FPE_ZERODIVIDE) e |= FE_DIVBYZERO;
    if (w & FPE_OVERFLOW) e |= FE_OVERFLOW;
    if (w & FPE_UNDERFLOW) e |= FE_UNDERFLOW;
    if (w & FPE_PRECISION) e |= FE_INEXACT;
    // Raised with every exception masked: only the flags are set.
    if (e) std::feraiseexcept(e);
#ifdef KUVO_HAVE_MXCSR
    if (w & FPE_DENORMAL) _mm_setcsr(_mm_getcsr() | 0x0002u);
#endif
}
