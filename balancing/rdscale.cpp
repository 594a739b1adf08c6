// Right-direction scaling: one factor s, positives multiplied and the rest
// divided, so that a total that must rise makes the positive elements grow and
// the negative ones shrink in magnitude (and the other way round).
#include <cmath>

#include "balancing/pscale.h"
#include "lang/alloc.h"
#include "lang/output.h"

namespace {
constexpr double RD_ZERO = 1e-7;
bool rdlisted(int i, int n) { return i >= 1 && i <= n; }
}  // namespace

int rdscaledouble(double* x, int16_t n, const int16_t* list, int16_t count, double control, double& factor) {
    double P = 0, N = 0;
    bool allzero = true;
    for (int j = 0; j < count; ++j) {
        const int i = list[j];
        if (!rdlisted(i, n)) continue;
        if (x[i] > 0)
            P += x[i];
        else
            N += x[i];
        if (std::fabs(x[i]) >= RD_ZERO) allzero = false;
    }
    fpecheck(" in rdscale middle.", -1);
    const double T = control;
    factor = 0;
    if (std::fabs(T - P - N) < RD_ZERO) return PSCALE_OK;
    if (allzero && std::fabs(T) > RD_ZERO) return PSCALE_ERROR;
    // s solves P s + N / s = T; with N <= 0 the discriminant is at least T * T.
    double s;
    if (P > RD_ZERO) {
        const double disc = T * T - 4 * P * N;
        const double q = disc > 1e-10 ? std::sqrt(disc) : 0.0;
        s = (q + T) / (2 * P);
    } else if (std::fabs(T) >= RD_ZERO) {
        s = N / T;
    } else {
        s = 0;
    }
    fpecheck(" in rdscale bottom.", count + 2);
    for (int j = 0; j < count; ++j) {
        const int i = list[j];
        if (!rdlisted(i, n)) continue;
        if (x[i] > 0)
            x[i] *= s;
        else
            x[i] = std::fabs(s) >= 1e-6 ? x[i] / s : 0.0;
    }
    factor = s;
    fpecheck(" in rdscale at end.", -1);
    return RDSCALE_DONE;
}

int rdscale(float* v, int16_t n, const int16_t* list, int16_t count, float control, float& factor) {
    factor = 0;
    double* x = dvector(1, n > 0 ? n : 1);
    if (!x) {
        rprintf("Error:  cannot allocate memory in the rdscale function\n");
        return PSCALE_ERROR;
    }
    for (int i = 1; i <= n; ++i) x[i] = v[i];
    double f = 0;
    const int code = rdscaledouble(x, n, list, count, static_cast<double>(control), f);
    factor = static_cast<float>(f);
    for (int i = 1; i <= n; ++i) v[i] = static_cast<float>(x[i]);
    free_dvector(x, 1);
    return code;
}
