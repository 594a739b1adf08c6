// Scaling a chosen set of vector elements to a control total: the proportional
// routine pscale (absolute values, or order-keeping with bent weights when
// proportions would flip a sign or the control is zero), the right-direction
// routine rdscaledouble (one factor s: positives times s, the rest divided by
// s), their float forms and the explanatory texts of the case codes.
//
// Every balancing command shares these (ctrl, scale, the RAS family and the
// re-aggregation control methods), so their contracts are kept here in full:
//   - vectors are 1-based (x[1..n]; x[0] is never touched), n a 16-bit count;
//   - list holds count element numbers; an entry outside 1..n is skipped and
//     an element the list does not name is never changed;
//   - sums are formed in double; |v| <= 1e-7 counts as zero, and the same
//     tolerance decides whether a sum already equals the control;
//   - no state survives a call, so the routines may be called from anywhere
//     (each call owns its work storage, the sort included).
#pragma once

#include <cstdint>

// Case codes of pscale and rdscaledouble (and what scalemsg explains).
enum : int {
    PSCALE_ERROR = -1,     // a message was printed; elements unchanged
    PSCALE_OK = 0,         // already equal, or scaled by the order-keeping method
    PSCALE_ABS = 20,       // scaled by the absolute-value method (factor set)
    PSCALE_NEGFLIP = 21,   // (explained only; pscale takes this case order-keeping)
    PSCALE_NEGZERO = 22,   // absolute values, control = sum + abssum: negatives became 0
    PSCALE_POSZERO = 23,   // absolute values, control = sum - abssum: positives became 0
    PSCALE_POSFLIP = 24,   // (explained only)
    PSCALE_POSNEG = 25,    // absolute values, no negative element, control below zero
    PSCALE_NEGPOS = 26,    // absolute values, no positive element, control above zero
    PSCALE_CANCEL = 27,    // control zero with elements of one sign; also Cancel on a check
    PSCALE_ZEROCTRL = 28,  // order-keeping method brought non-zero elements to a zero control
    RDSCALE_DONE = 30,     // scaled by the rdscale method (factor set)
};

// Scales x[list[..]] so that they add up to control.
// Returns PSCALE_OK (nothing to do, or the order-keeping method succeeded),
// PSCALE_ABS or 22, 23, 25, 26, 27 (absolute-value method; factor = f, the
// relative change of each magnitude: positives times 1 + f, negatives times
// 1 - f, an exact zero ends at 1e-100), PSCALE_ZEROCTRL (order-keeping method
// to a zero control, after its warning), PSCALE_CANCEL after Cancel on a
// numerical check (elements possibly part-changed), or PSCALE_ERROR after a
// message with the elements unchanged. factor is 0 unless the absolute-value
// method ran.
int pscale(double* x, int16_t n, const int16_t* list, int16_t count, double control, double& factor);

// pscale on a float vector: the values are scaled in double and copied back
// (all n of them) with magnitudes beyond the largest float held to it and
// magnitudes below 1e-37 set to 0. Returns pscale's code, or -1 when the work
// vector cannot be had or Cancel is chosen on a check outside pscale.
int pscalefloat(float* v, int16_t n, const int16_t* list, int16_t count, float control, float& factor);

// Prints the explanation of a case code (one text per code, nothing for 0, 20
// and 30) and returns what a caller should take as the outcome: -1 for -1, 0
// for 28 and 30, the code itself otherwise. Callers print their own lead-in
// ("For 2001, ") first and ask whether to go on when the result is not 0.
int scalemsg(int code);

// w to the power e, with e held to the range in which a weight above 1 stays
// between about 1e-307 and 1e308 (for w <= 1 the range is that of a power of
// e). The order-keeping method bends its weights with it.
double pscalepow(double w, double e);

// The numerical check of the scaling routines: when an invalid-operation,
// denormal, divide-by-zero, overflow or underflow flag is pending, clears the
// flags, prints the scaling error and asks OK/Cancel. 0 to go on (no flag, or
// OK), PSCALE_CANCEL after Cancel.
int pscalecheck();

// Right-direction scaling: finds s with P s + N / s = control (P the sum of
// the listed positive elements, N that of the others) and multiplies the
// positive elements by s and divides the others by s (setting them to 0 when
// |s| < 1e-6). Returns PSCALE_OK (sum already equal; factor 0), -1 (all listed
// elements zero and a non-zero control; nothing changed, no message; the
// caller reports it through scalemsg) or RDSCALE_DONE (factor = s).
int rdscaledouble(double* x, int16_t n, const int16_t* list, int16_t count, double control, double& factor);

// rdscaledouble on a float vector, copied back without limiting; also -1
// (after a message) when the work vector cannot be had.
int rdscale(float* v, int16_t n, const int16_t* list, int16_t count, float control, float& factor);
