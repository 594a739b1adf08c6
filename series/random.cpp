// The shared generator, the shuffled uniform draws and the polar-method
// normal draws.
#include "series/random.h"

#include <cmath>

RuntimeRand runtimerand;

namespace {
struct UniformState {
    bool ready = false;
    float table[50] = {};
    float y = 0;
};
UniformState uni;

struct NormalState {
    bool held = false;
    float spare = 0;
};
NormalState nrm;
}  // namespace

double urand(long seed) {
    if (seed != URAND_NEXT) {
        uni.ready = false;
        runtimerand.seed(static_cast<uint32_t>(seed));
        return 0.0;
    }
    if (!uni.ready) {
        uni.ready = true;
        for (int i = 0; i < 97; ++i) uni.y = static_cast<float>(runtimerand.next());
        for (float& t : uni.table) t = static_cast<float>(runtimerand.next());
    }
    int j = static_cast<int>(50.0f * uni.y / static_cast<float>(RuntimeRand::RANGE));
    if (j >= 50) j = 49;
    uni.y = uni.table[j];
    uni.table[j] = static_cast<float>(runtimerand.next());
    return static_cast<double>(uni.y) / RuntimeRand::RANGE;
}

double normrand() {
    if (nrm.held) {
        nrm.held = false;
        return nrm.spare;
    }
    float a, b, s;
    // A pair at the origin is drawn again as well: its logarithm would turn
    // both values into NaN.
    do {
        a = static_cast<float>(2.0 * urand() - 1.0);
        b = static_cast<float>(2.0 * urand() - 1.0);
        s = a * a + b * b;
    } while (s >= 1.0f || s == 0.0f);
    const float f = static_cast<float>(std::sqrt(-2.0 * std::log(static_cast<double>(s)) / s));
    nrm.spare = a * f;
    nrm.held = true;
    return static_cast<double>(b * f);
}

void resetrandom() {
    runtimerand = RuntimeRand();
    uni = UniformState();
    nrm = NormalState();
}
