// The shared generator, the shuffled uniform draws and the normal draws,
// against sequences worked out apart from this code, and the random and
// gap-swapping @-functions.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "series/random.h"
#include "series/tests/atexpr.h"

TEST(Random, GeneratorStartsAtOne) {
    resetrandom();
    // 1 * 22695477 + 1 = 22695478, bits 16 to 30: 346; and on.
    EXPECT_EQ(runtimerand.next(), 346);
    EXPECT_EQ(runtimerand.next(), 130);
    EXPECT_EQ(runtimerand.next(), 10982);
}

TEST(Random, SeededUniformSequences) {
    resetrandom();
    struct Case {
        long seed;
        int draws[5];  // times 32768
    } cases[] = {
        {5, {27704, 22921, 18247, 10122, 8811}},
        {12, {25496, 25662, 14947, 23856, 28522}},
    };
    for (const auto& c : cases) {
        // Twice: a reseed repeats the sequence whatever was drawn before.
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(urand(c.seed), 0.0);
            for (int k = 0; k < 5; ++k) EXPECT_EQ(urand() * 32768, c.draws[k]) << c.seed << " draw " << k;
        }
    }
}

TEST(Random, SeedSetsTheSharedState) {
    resetrandom();
    urand(5);
    // Seeding draws once; the next draw of anyone is the second from 5.
    EXPECT_EQ(runtimerand.next(), 32036);
}

TEST(Random, NormalDrawsComeInPairs) {
    resetrandom();
    for (int i = 0; i < 40; ++i) urand();
    // Worked out from the generator's values, the polar method in floats.
    const double want[] = {0.3827105, -1.518144, -1.716888, 0.5189567, 0.1043597};
    for (double w : want) EXPECT_NEAR(normrand(), w, 1e-6);

    urand(7);
    double sum = 0, sq = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const double v = normrand();
        ASSERT_TRUE(std::isfinite(v));
        sum += v;
        sq += v * v;
    }
    EXPECT_NEAR(sum / n, 0.0, 0.05);
    EXPECT_NEAR(sq / n, 1.0, 0.05);
}

TEST(Random, RandomSeriesHaveNoFrequency) {
    AtFixture f(40);
    f.put("q", 4, std::vector<float>(40, 1.0f));
    AtEval r = f.eval("@rand()");
    EXPECT_EQ(r.code, RHS_EOL);
    EXPECT_EQ(r.freq, 0);
    // From the start state, the first draws of the program.
    EXPECT_EQ(r.v[0], 0.509765625f);
    EXPECT_EQ(r.v[1], 0.8695068359375f);
    for (float v : r.v) {
        EXPECT_GE(v, 0.0f);
        EXPECT_LT(v, 1.0f);
        EXPECT_EQ(v * 32768, std::floor(v * 32768));
    }
    r = f.eval("@normal() + q");
    EXPECT_EQ(r.code, RHS_EOL) << r.out;
    EXPECT_EQ(r.freq, 4);
    EXPECT_NEAR(r.v[0], 1.3827105, 1e-6);
}

TEST(Random, ZeroAndMiss) {
    AtFixture f(5);
    const float M = MISSING;
    f.put("x", 1, {M, 5, 0.00000005f, 0.0000001f, -0.00000005f});
    AtEval r = f.eval("@zero(x)");
    EXPECT_EQ(r.freq, 1);
    EXPECT_EQ(r.v, (std::vector<float>{0, 5, 0.00000005f, 0.0000001f, -0.00000005f}));
    r = f.eval("@miss(x - 5 + 5)");
    EXPECT_TRUE(ismissing(r.v[0]));
    EXPECT_EQ(r.v[1], 5.0f);
    r = f.eval("@miss(x)");
    EXPECT_TRUE(ismissing(r.v[2]));
    EXPECT_EQ(r.v[3], 0.0000001f);  // the bound itself stays
    EXPECT_TRUE(ismissing(r.v[4]));

    struct Case {
        const char* expr;
        const char* message;
    } cases[] = {
        {"@rand(x)", "\n error in @rand function \n"},   {"@rand", "\n error in @rand function \n"},
        {"@normal(", "\n error in @normal function \n"}, {"@zero x", "\n error in @zero function \n"},
        {"@miss(x, 1)", "\n error in @miss function \n"},
    };
    for (const auto& c : cases) {
        AtEval e = f.eval(c.expr);
        EXPECT_NE(e.code, RHS_EOL) << c.expr;
        EXPECT_EQ(e.out.substr(0, std::string(c.message).size()), c.message) << c.expr << "\n" << e.out;
    }
}
