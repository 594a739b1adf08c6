// The element loops of series arithmetic. The compiler keeps a loop whose
// comparisons could raise a floating-point flag element by element, so the
// four-wide form is written out with SSE2. It computes every lane and picks
// results with masks; lanes whose result is dropped compute on harmless
// operands (0 or 1), and an array holding a NaN, an infinity or a subnormal
// value goes to the element-by-element loop, so no lane raises a flag the
// plain loop would not raise. The comparisons with the double limits of the
// missing band are made on floats against the nearest float limits, which
// gives the same answer for every float that is not a NaN.
#include "series/serieskernels.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "series/missing.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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
// Smallest float not below x, and largest float not above x.
float floatatleast(double x) {
    float f = static_cast<float>(x);
    if (static_cast<double>(f) < x) f = std::nextafter(f, std::numeric_limits<float>::infinity());
    return f;
}
float floatatmost(double x) {
    float f = static_cast<float>(x);
    if (static_cast<double>(f) > x) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
    return f;
}

struct Limits {
    __m128 misslo, misshi;  // v >= misslo && v <= misshi: missing
    __m128 tinylo, tinyhi;  // v > tinylo && v < tinyhi: a divisor taken as 0
    __m128 missing, one, zero;
    Limits()
        : misslo(_mm_set1_ps(floatatleast(-1.1e-6))), misshi(_mm_set1_ps(floatatmost(-9e-7))),
          tinylo(_mm_set1_ps(floatatmost(-1e-7))), tinyhi(_mm_set1_ps(floatatleast(1e-7))),
          missing(_mm_set1_ps(MISSING)), one(_mm_set1_ps(1.0f)), zero(_mm_setzero_ps()) {}
};
const Limits& limits() {
    static const Limits l;
    return l;
}

// NaN, an infinity or a subnormal value among n values of a or b.
bool unusual(const float* a, const float* b, int n) {
    const __m128i absmask = _mm_set1_epi32(0x7FFFFFFF);
    const __m128i maxfinite = _mm_set1_epi32(0x7F7FFFFF);
    const __m128i minnormal = _mm_set1_epi32(0x00800000);
    const __m128i zero = _mm_setzero_si128();
    __m128i bad = zero;
    auto check = [&](__m128i x) {
        const __m128i m = _mm_and_si128(x, absmask);
        bad = _mm_or_si128(bad, _mm_cmpgt_epi32(m, maxfinite));
        bad = _mm_or_si128(bad, _mm_and_si128(_mm_cmpgt_epi32(m, zero), _mm_cmplt_epi32(m, minnormal)));
    };
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        check(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i)));
        check(_mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i)));
    }
    if (_mm_movemask_epi8(bad) != 0) return true;
    auto odd = [](float v) {
        const uint32_t m = std::bit_cast<uint32_t>(v) & 0x7FFFFFFFu;
        return m > 0x7F7FFFFFu || (m > 0 && m < 0x00800000u);
    };
    for (; i < n; ++i)
        if (odd(a[i]) || odd(b[i])) return true;
    return false;
}

inline __m128 missingmask(const Limits& l, __m128 v) {
    return _mm_and_ps(_mm_cmpge_ps(v, l.misslo), _mm_cmple_ps(v, l.misshi));
}
inline __m128 pick(__m128 mask, __m128 yes, __m128 no) {
    return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no));
}
// Four floats to two pairs of doubles, through op, and back to four floats.
template <typename Op>
inline __m128 indouble(__m128 a, __m128 b, Op op) {
    const __m128d lo = op(_mm_cvtps_pd(a), _mm_cvtps_pd(b));
    const __m128d hi = op(_mm_cvtps_pd(_mm_movehl_ps(a, a)), _mm_cvtps_pd(_mm_movehl_ps(b, b)));
    return _mm_movelh_ps(_mm_cvtpd_ps(lo), _mm_cvtpd_ps(hi));
}
#endif
}  // namespace

void seriesmul(float* T, const float* V, int n) {
#ifdef KUVO_SERIES_SSE2
    if (T != V && !unusual(T, V, n)) {
        const Limits& l = limits();
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            const __m128 t = _mm_loadu_ps(T + i), v = _mm_loadu_ps(V + i);
            const __m128 tm = missingmask(l, t), vm = missingmask(l, v);
            const __m128 skip = _mm_or_ps(tm, vm);
            const __m128 p = indouble(pick(skip, l.one, t), pick(skip, l.one, v),
                                      [](__m128d x, __m128d y) { return _mm_mul_pd(x, y); });
            _mm_storeu_ps(T + i, pick(tm, t, pick(vm, l.missing, p)));
        }
        mulplain(T + i, V + i, n - i);
        return;
    }
#endif
    mulplain(T, V, n);
}

void seriesdiv(float* T, const float* V, int n) {
#ifdef KUVO_SERIES_SSE2
    if (T != V && !unusual(T, V, n)) {
        const Limits& l = limits();
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            const __m128 t = _mm_loadu_ps(T + i), v = _mm_loadu_ps(V + i);
            const __m128 tm = missingmask(l, t), vm = missingmask(l, v);
            const __m128 tiny = _mm_and_ps(_mm_cmpgt_ps(v, l.tinylo), _mm_cmplt_ps(v, l.tinyhi));
            const __m128 skip = _mm_or_ps(_mm_or_ps(tm, vm), tiny);
            const __m128 q = indouble(pick(skip, l.one, t), pick(skip, l.one, v),
                                      [](__m128d x, __m128d y) { return _mm_div_pd(x, y); });
            _mm_storeu_ps(T + i, pick(tm, t, pick(vm, l.missing, pick(tiny, l.zero, q))));
        }
        divplain(T + i, V + i, n - i);
        return;
    }
#endif
    divplain(T, V, n);
}

void seriesadd(float* R, const float* T, int n, double sign) {
#ifdef KUVO_SERIES_SSE2
    if (R != T && !unusual(R, T, n)) {
        const Limits& l = limits();
        const __m128d s = _mm_set1_pd(sign);
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            const __m128 r = _mm_loadu_ps(R + i), t = _mm_loadu_ps(T + i);
            const __m128 tm = missingmask(l, t), rm = missingmask(l, r);
            const __m128 skip = _mm_or_ps(tm, rm);
            const __m128 sum = indouble(pick(skip, l.zero, r), pick(skip, l.zero, t),
                                        [s](__m128d x, __m128d y) { return _mm_add_pd(x, _mm_mul_pd(s, y)); });
            _mm_storeu_ps(R + i, pick(tm, l.missing, pick(rm, r, sum)));
        }
        addplain(R + i, T + i, n - i, sign);
        return;
    }
#endif
    addplain(R, T, n, sign);
}
