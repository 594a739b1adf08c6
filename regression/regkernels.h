// The loops of the least-squares engine that run over every observation:
// the fitted values and the hat values. Each works on
// several observations (or rows) at once, in vector registers where the
// processor has them, while every single value is still formed by the same
// operations in the same order as one observation at a time would form it,
// so the results are identical to the last bit and raise the same
// floating-point flags.
#pragma once

#include <cstddef>
#include <cstring>

// yh[t] = b[1] x[1][t] + ... + b[n] x[n][t] for t = 0..count-1, summed from
// 0.0 in the order k = 1..n (x[k][t] taken as a double); b and x are indexed
// from 1.
void regfitted(const double* b, const float* const* x, int n, int count, double* yh);

// h[t] = sum over j of v_j x_j[t], v_j = sum over k of x_k[t] C[k][j], for
// t = 0..count-1, both sums from 0.0 in the order of k and j = 0..n-1; C[k][j]
// is c[k * ld + j], x[k] the rows (from 0). h is stored as a float.
void reghat(const double* c, size_t ld, const float* const* x, int n, int count, float* h);

// The instruction set the kernels run at: 0 the baseline, 1 AVX2, 2 AVX-512
// (each where the processor has it, up to the limit below).
int reglevel();
// Keeps the kernels to level most and below (tests compare every form);
// returns the previous limit.
int reglimit(int most);

// The target of the AVX-512 forms: vectors of eight doubles, which GCC's
// generic tuning would otherwise split in two (clang takes no such option in
// the attribute).
#if defined(__clang__)
#define KUVO_TARGET_512 "avx512f"
#else
#define KUVO_TARGET_512 "avx512f,prefer-vector-width=512"
#endif

// Vectors of two, four and eight doubles (GCC's vector extension, which clang
// also takes): the forms above and the moment matrix's sum in their lanes,
// each lane as one value would be.
typedef double Vec2 __attribute__((vector_size(16)));
typedef double Vec4 __attribute__((vector_size(32)));
typedef double Vec8 __attribute__((vector_size(64)));
// Unaligned loads and stores of such a vector, written out in place: a
// function taking or giving a vector by value would depend on the instruction
// set.
#define KUVO_LOADV(v, p) std::memcpy(&(v), (p), sizeof(v))
#define KUVO_STOREV(p, v) std::memcpy((p), &(v), sizeof(v))
