// The program's one pseudo-random generator and the uniform and normal draws
// built on it. urand, normrand, @rand, @normal, the seed command and the
// temporary names of print all share its state, so that a seed repeats every
// sequence that follows it.
#pragma once

#include <cstdint>

// The runtime's generator: a 32-bit linear congruence, each draw replacing
// the state by state * 22695477 + 1 (modulo 2^32) and giving bits 16 to 30 of
// the new state, 0 to 32767.
class RuntimeRand {
public:
    // The state before any seed: scripts that never seed see the same numbers
    // on every run.
    static constexpr uint32_t START = 1;
    static constexpr int RANGE = 32768;

    int next() {
        state = state * 22695477u + 1u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
    // Seeding sets the state and draws once.
    void seed(uint32_t s) {
        state = s;
        next();
    }

private:
    uint32_t state = START;
};

extern RuntimeRand runtimerand;

// The seed that asks urand for a number instead of reseeding.
constexpr long URAND_NEXT = -999999;

// With URAND_NEXT: the next uniform number in [0, 1), in steps of 1/32768,
// drawn through a shuffle table of 50 values. Any other seed reseeds the
// generator, makes the next draw rebuild the table, and returns 0.
double urand(long seed = URAND_NEXT);

// The next standard normal number (polar method; every second call returns
// the spare of the pair drawn before).
double normrand();

// Back to the start state: the generator at START, no shuffle table and no
// spare normal value held.
void resetrandom();
