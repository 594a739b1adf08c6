// The element loops of series arithmetic. The compiler keeps a loop whose
// comparisons could raise a floating-point flag element by element, so the
// four-wide form is written out with SSE2. It computes every lane and picks
// results with masks; a lane looks at an operand only where the plain loop
// does, and computes on 0 or 1 where the plain loop computes nothing, so the
// status word ends as the plain loop leaves it, NaN and subnormal values
// included. One float operation gives the bits that the double operation
// rounded to float gives: a double holds more than twice a float's digits,
// so rounding twice cannot differ from rounding once for + - * /, and the
// flags agree too. The comparisons with the double limits of the missing band
// are made on floats against the nearest float limits, which gives the same
// answer for every float.
#include "series/serieskernels.h"

#include <bit>
#include <cstdint>

#include "series/missing.h"

#if defined(__SSE2__)
#include <immintrin.h>
#define KUVO_SERIES_SSE2 1
#endif

namespace {
void mulplain(float* T, const float* V, int n) {
    for (int i = 0; i < n; ++i) {
        if (ismissing(T[i])) continue;
        if (ismissing(V[i]))
            T[i] = MISSING;
        else
            T[i] = static_cast<float>(static_cast<double>(T[i]) * V[i]);
    }
}

void divplain(float* T, const float* V, int n) {
    for (int i = 0; i < n; ++i) {
        if (ismissing(T[i])) continue;
        if (ismissing(V[i]))
            T[i] = MISSING;
        else if (static_cast<double>(V[i]) > -1e-7 && static_cast<double>(V[i]) < 1e-7)
            T[i] = 0.0f;
        else
            T[i] = static_cast<float>(static_cast<double>(T[i]) / V[i]);
    }
}

void addplain(float* R, const float* T, int n, double sign) {
    for (int i = 0; i < n; ++i) {
        if (ismissing(T[i]))
            R[i] = MISSING;
        else if (!ismissing(R[i]))
            R[i] = static_cast<float>(static_cast<double>(R[i]) + sign * T[i]);
    }
}

#ifdef KUVO_SERIES_SSE2
// Smallest float not below x, and largest float not above x. Worked out by
// the compiler: a conversion at run time would raise the inexact flag.
constexpr float nextfloat(float f, bool up) {
    uint32_t u = std::bit_cast<uint32_t>(f);
    if (f == 0.0f) return std::bit_cast<float>(up ? 1u : 0x80000001u);
    u = ((f > 0.0f) == up) ? u + 1 : u - 1;
    return std::bit_cast<float>(u);
}
constexpr float floatatleast(double x) {
    const float f = static_cast<float>(x);
    return static_cast<double>(f) < x ? nextfloat(f, true) : f;
}
constexpr float floatatmost(double x) {
    const float f = static_cast<float>(x);
    return static_cast<double>(f) > x ? nextfloat(f, false) : f;
}
constexpr float MISSLO = floatatleast(-1.1e-6), MISSHI = floatatmost(-9e-7);
constexpr float TINYLO = floatatmost(-1e-7), TINYHI = floatatleast(1e-7);
static_assert(static_cast<double>(MISSLO) >= -1.1e-6 && static_cast<double>(nextfloat(MISSLO, false)) < -1.1e-6);
static_assert(static_cast<double>(MISSHI) <= -9e-7 && static_cast<double>(nextfloat(MISSHI, true)) > -9e-7);
static_assert(static_cast<double>(TINYLO) <= -1e-7 && static_cast<double>(nextfloat(TINYLO, true)) > -1e-7);
static_assert(static_cast<double>(TINYHI) >= 1e-7 && static_cast<double>(nextfloat(TINYHI, false)) < 1e-7);

struct KernelLimits {
    __m128 misslo, misshi;  // v >= misslo && v <= misshi: missing
    __m128 tinylo, tinyhi;  // v > tinylo && v < tinyhi: a divisor taken as 0
    __m128 missing, one, zero;
    KernelLimits()
        : misslo(_mm_set1_ps(MISSLO)), misshi(_mm_set1_ps(MISSHI)), tinylo(_mm_set1_ps(TINYLO)),
          tinyhi(_mm_set1_ps(TINYHI)),
          missing(_mm_set1_ps(MISSING)), one(_mm_set1_ps(1.0f)), zero(_mm_setzero_ps()) {}
};
const KernelLimits& kernellimits() {
    static const KernelLimits l;
    return l;
}

inline __m128 missingmask(const KernelLimits& l, __m128 v) {
    return _mm_and_ps(_mm_cmpge_ps(v, l.misslo), _mm_cmple_ps(v, l.misshi));
}
inline __m128 pick(__m128 mask, __m128 yes, __m128 no) {
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}

// Eight at a time where the processor has AVX.
#define KUVO_AVX __attribute__((target("avx")))
KUVO_AVX inline __m256 missing8(__m256 v, __m256 lo, __m256 hi) {
    return _mm256_and_ps(_mm256_cmp_ps(v, lo, _CMP_GE_OS), _mm256_cmp_ps(v, hi, _CMP_LE_OS));
}

KUVO_AVX inline __m256 pick8(__m256 mask, __m256 yes, __m256 no) {
    return _mm256_or_ps(_mm256_and_ps(mask, yes), _mm256_andnot_ps(mask, no));
}

KUVO_AVX void mulavx(float* T, const float* V, int n) {
    const __m256 lo = _mm256_set1_ps(MISSLO), hi = _mm256_set1_ps(MISSHI);
    const __m256 one = _mm256_set1_ps(1.0f), miss = _mm256_set1_ps(MISSING);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 t = _mm256_loadu_ps(T + i), v = _mm256_loadu_ps(V + i);
        const __m256 tm = missing8(t, lo, hi);
        const __m256 vm = missing8(pick8(tm, one, v), lo, hi);
        const __m256 skip = _mm256_or_ps(tm, vm);
        const __m256 p = _mm256_mul_ps(pick8(skip, one, t), pick8(skip, one, v));
        _mm256_storeu_ps(T + i, pick8(tm, t, pick8(vm, miss, p)));
    }
    mulplain(T + i, V + i, n - i);
}

KUVO_AVX void divavx(float* T, const float* V, int n) {
    const __m256 lo = _mm256_set1_ps(MISSLO), hi = _mm256_set1_ps(MISSHI);
    const __m256 tlo = _mm256_set1_ps(TINYLO), thi = _mm256_set1_ps(TINYHI);
    const __m256 one = _mm256_set1_ps(1.0f), miss = _mm256_set1_ps(MISSING);
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 t = _mm256_loadu_ps(T + i), v = _mm256_loadu_ps(V + i);
        const __m256 tm = missing8(t, lo, hi);
        const __m256 vs = pick8(tm, one, v);
        const __m256 vm = missing8(vs, lo, hi);
        const __m256 tiny =
            _mm256_andnot_ps(vm, _mm256_and_ps(_mm256_cmp_ps(vs, tlo, _CMP_GT_OS), _mm256_cmp_ps(vs, thi, _CMP_LT_OS)));
        const __m256 skip = _mm256_or_ps(_mm256_or_ps(tm, vm), tiny);
        const __m256 q = _mm256_div_ps(pick8(skip, one, t), pick8(skip, one, v));
        const __m256 r = pick8(vm, miss, _mm256_andnot_ps(tiny, q));
        _mm256_storeu_ps(T + i, pick8(tm, t, r));
    }
    divplain(T + i, V + i, n - i);
}

KUVO_AVX void addavx(float* R, const float* T, int n, double sign) {
    const __m256 lo = _mm256_set1_ps(MISSLO), hi = _mm256_set1_ps(MISSHI);
    const __m256 miss = _mm256_set1_ps(MISSING);
    const bool add = sign > 0;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        const __m256 r = _mm256_loadu_ps(R + i), t = _mm256_loadu_ps(T + i);
        const __m256 tm = missing8(t, lo, hi);
        const __m256 rm = missing8(_mm256_andnot_ps(tm, r), lo, hi);
        const __m256 skip = _mm256_or_ps(tm, rm);
        const __m256 a = _mm256_andnot_ps(skip, r), b = _mm256_andnot_ps(skip, t);
        const __m256 sum = add ? _mm256_add_ps(a, b) : _mm256_sub_ps(a, b);
        _mm256_storeu_ps(R + i, pick8(tm, miss, pick8(rm, r, sum)));
    }
    addplain(R + i, T + i, n - i, sign);
}

bool haveavx() {
    static const bool yes = __builtin_cpu_supports("avx");
    return yes;
}
#endif
}  // namespace

void seriesmul(float* T, const float* V, int n) {
#ifdef KUVO_SERIES_SSE2
    if (haveavx()) return mulavx(T, V, n);
    const KernelLimits& l = kernellimits();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 t = _mm_loadu_ps(T + i), v = _mm_loadu_ps(V + i);
        const __m128 tm = missingmask(l, t);
        const __m128 vm = missingmask(l, pick(tm, l.one, v));  // V is not looked at where T is missing
        const __m128 skip = _mm_or_ps(tm, vm);
        const __m128 p = _mm_mul_ps(pick(skip, l.one, t), pick(skip, l.one, v));
        _mm_storeu_ps(T + i, pick(tm, t, pick(vm, l.missing, p)));
    }
    mulplain(T + i, V + i, n - i);
#else
    mulplain(T, V, n);
#endif
}

void seriesdiv(float* T, const float* V, int n) {
#ifdef KUVO_SERIES_SSE2
    if (haveavx()) return divavx(T, V, n);
    const KernelLimits& l = kernellimits();
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 t = _mm_loadu_ps(T + i), v = _mm_loadu_ps(V + i);
        const __m128 tm = missingmask(l, t);
        const __m128 vs = pick(tm, l.one, v);
        const __m128 vm = missingmask(l, vs);
        const __m128 tiny = _mm_andnot_ps(vm, _mm_and_ps(_mm_cmpgt_ps(vs, l.tinylo), _mm_cmplt_ps(vs, l.tinyhi)));
        const __m128 skip = _mm_or_ps(_mm_or_ps(tm, vm), tiny);
        const __m128 q = _mm_div_ps(pick(skip, l.one, t), pick(skip, l.one, v));
        _mm_storeu_ps(T + i, pick(tm, t, pick(vm, l.missing, _mm_andnot_ps(tiny, q))));
    }
    divplain(T + i, V + i, n - i);
#else
    divplain(T, V, n);
#endif
}

void seriesadd(float* R, const float* T, int n, double sign) {
#ifdef KUVO_SERIES_SSE2
    if (haveavx()) return addavx(R, T, n, sign);
    const KernelLimits& l = kernellimits();
    const bool add = sign > 0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 r = _mm_loadu_ps(R + i), t = _mm_loadu_ps(T + i);
        const __m128 tm = missingmask(l, t);
        const __m128 rm = missingmask(l, _mm_andnot_ps(tm, r));  // R is not looked at where T is missing
        const __m128 skip = _mm_or_ps(tm, rm);
        const __m128 a = _mm_andnot_ps(skip, r), b = _mm_andnot_ps(skip, t);
        const __m128 sum = add ? _mm_add_ps(a, b) : _mm_sub_ps(a, b);
        _mm_storeu_ps(R + i, pick(tm, l.missing, pick(rm, r, sum)));
    }
    addplain(R + i, T + i, n - i, sign);
#else
    addplain(R, T, n, sign);
#endif
}
