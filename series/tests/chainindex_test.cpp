// The chain indexes, @bmk, @csum and @agg against values worked out here from
// their definitions (Fisher's ideal index chained period by period, straight
// lines between benchmarks), not against saved output.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "series/tests/atexpr.h"

namespace {
using Vec = std::vector<double>;

// Fisher chain of quantities q[i] and prices p[i]: quantity and price indexes,
// both 1 at period 0.
void fisherbyhand(const std::vector<Vec>& q, const std::vector<Vec>& p, Vec& qi, Vec& pi) {
    // The first quantity series sets the number of periods; every other series must be at least as
    // long.
    const size_t T = q[0].size();
    qi.assign(T, 1.0);
    pi.assign(T, 1.0);
    for (size_t t = 1; t < T; ++t) {
        double a = 0, b = 0, c = 0, d = 0;  // p0q1, p0q0, p1q0, p1q1
        for (size_t i = 0; i < q.size(); ++i) {
            a += p[i][t - 1] * q[i][t];
            b += p[i][t - 1] * q[i][t - 1];
            c += p[i][t] * q[i][t - 1];
            d += p[i][t] * q[i][t];
        }
        // Each link is the geometric mean of growth at the old weights and at the new ones. The
        // quantity and price links multiply to d / b, the growth of the nominal total, so the two
        // indexes together account for all of it.
        qi[t] = qi[t - 1] * std::sqrt((a / b) * (d / c));
        pi[t] = pi[t - 1] * std::sqrt((c / b) * (d / a));
    }
}

std::vector<float> tofloat(const Vec& v) { return std::vector<float>(v.begin(), v.end()); }

// Stores three sectors as q1-q3, p1-p3 and n1-n3, annual from 1990, with n = p * q, so the chwt
// functions can be checked against the same prices though they are given only n and q. The f range
// 1990 to 1994 covers exactly the five values.
struct ChainFixture : AtFixture {
    std::vector<Vec> q = {{10, 11, 12, 12.5, 13}, {5, 5, 6, 7, 6.5}, {3, 2.5, 2, 2.2, 2.9}};
    std::vector<Vec> p = {{1, 1.1, 1.2, 1.25, 1.3}, {2, 2, 2.1, 2.3, 2.2}, {4, 4.4, 4.1, 3.9, 4.5}};
    ChainFixture() : AtFixture(16, 1990) {
        for (size_t i = 0; i < q.size(); ++i) {
            put(("q" + std::to_string(i + 1)).c_str(), 1, tofloat(q[i]));
            put(("p" + std::to_string(i + 1)).c_str(), 1, tofloat(p[i]));
            Vec nom(q[i].size());
            for (size_t t = 0; t < nom.size(); ++t) nom[t] = p[i][t] * q[i][t];
            put(("n" + std::to_string(i + 1)).c_str(), 1, tofloat(nom));
        }
        setfdate(0, 1990);
        setfdate(1, 1994);
    }
};
}  // namespace

TEST(ChainIndex, FisherChainsMatchTheFormulaAtEveryBaseDate) {
    ChainFixture f;
    Vec qi, pi;
    fisherbyhand(f.q, f.p, qi, pi);
    for (int b = 0; b < 5; ++b) {
        const std::string base = std::to_string(1990 + b);
        // The price call lists its series one by one and the quantity call uses the group form, so
        // both ways of writing the arguments are covered; quantities come before prices in each.
        const AtEval pc = f.eval("@pchain(q1, q2, q3, p1, p2, p3, " + base + ")");
        const AtEval qc = f.eval("@qchain(q(1-3), p(1-3), " + base + ")");
        ASSERT_EQ(pc.code, RHS_EOL) << pc.out;
        ASSERT_EQ(qc.code, RHS_EOL) << qc.out;
        double qsum = 0;
        for (const Vec& s : f.q) qsum += s[static_cast<size_t>(b)];
        for (size_t t = 0; t < 5; ++t) {
            // Rebasing divides by the index at the base date, so prices are 1 there. Quantities
            // are also scaled to the plain sum of the base year's quantities, 10 + 5 + 3 = 18 for
            // 1990; the wider tolerance goes with those larger values.
            EXPECT_NEAR(pc.v[t], pi[t] / pi[static_cast<size_t>(b)], 2e-6) << "base " << base << " t " << t;
            EXPECT_NEAR(qc.v[t], qi[t] * qsum / qi[static_cast<size_t>(b)], 2e-5) << "base " << base << " t " << t;
        }
        // Both indexes are kept in the workspace whichever one is the value.
        const auto chwqi = f.series("chwqi"), chwpi = f.series("chwpi");
        // Stops the test here, since the lines below index into the vector.
        ASSERT_FALSE(chwqi.empty());
        EXPECT_NEAR(chwqi[3], qc.v[3], 1e-5);
        EXPECT_NEAR(chwpi[3], pc.v[3], 1e-6);
        // Index 5 is 1995, past the end of the f range, and must not have been filled.
        EXPECT_TRUE(ismissing(chwqi[5]));
    }
}

TEST(ChainIndex, TheIssueExample) {
    AtFixture f(16, 1990);
    f.put("q1", 1, {10, 11, 12});
    f.put("q2", 1, {5, 5, 6});
    f.put("p1", 1, {1, 1.1f, 1.2f});
    f.put("p2", 1, {2, 2, 2.1f});
    setfdate(0, 1990);
    setfdate(1, 1992);
    const AtEval pc = f.eval("@pchain(q1, q2, p1, p2, 1990)");
    const AtEval qc = f.eval("@qchain(q1, q2, p1, p2, 1990)");
    // sqrt(21/20 * 22.1/21) and so on, worked out by hand.
    const double g1 = std::sqrt(22.1 / 20.0);
    // In the first step old prices on new quantities and new prices on old quantities both come to
    // 21 and cancel, so price and quantity grow alike: 15 * 1.051190 = 15.76785.
    EXPECT_NEAR(pc.v[1], g1, 1e-6);
    EXPECT_NEAR(pc.v[1], 1.051190, 1e-6);
    // The second link is sqrt(23.7/22.1 * 27/25.2) = 1.071913, and 1.051190 * 1.071913 = 1.126784.
    EXPECT_NEAR(pc.v[2], 1.126784, 1e-6);
    EXPECT_NEAR(qc.v[0], 15.0, 1e-6);
    EXPECT_NEAR(qc.v[1], 15.76785, 1e-4);
    EXPECT_NEAR(qc.v[2], 17.97150, 1e-4);
}

TEST(ChainIndex, ChainWeightingFromNominalValues) {
    ChainFixture f;
    Vec qi, pi;
    fisherbyhand(f.q, f.p, qi, pi);
    const AtEval qw = f.eval("@qchwt(n1, n2, n3, q1, q2, q3, 1992)");
    const AtEval pw = f.eval("@pchwt(n1, n2, n3, q1, q2, q3, 1992)");
    ASSERT_EQ(qw.code, RHS_EOL) << qw.out;
    ASSERT_EQ(pw.code, RHS_EOL) << pw.out;
    Vec sn(5, 0.0);
    for (size_t t = 0; t < 5; ++t)
        for (size_t i = 0; i < 3; ++i) sn[t] += f.p[i][t] * f.q[i][t];
    for (size_t t = 0; t < 5; ++t) {
        // The quantity index is scaled to equal the nominal total in the base year: 14.4 + 12.6 +
        // 8.2 = 35.2 in 1992. The price result is the nominal total over this, hence 1 in 1992.
        const double want = qi[t] / qi[2] * sn[2];
        EXPECT_NEAR(qw.v[t], want, 2e-4) << t;
        EXPECT_NEAR(pw.v[t], sn[t] / want, 2e-6) << t;
    }
    EXPECT_NEAR(pw.v[2], 1.0, 1e-6);
    const auto chwni = f.series("chwni");
    EXPECT_NEAR(chwni[4], sn[4], 1e-4);
}

TEST(ChainIndex, RefusalsAndTheZeroOption) {
    ChainFixture f;
    // An odd count cannot be split into quantities and prices. A base year outside the f range
    // gets the same message as one of another frequency, and @qchain refuses the zero option that
    // @qchwt accepts below.
    struct Case {
        const char* expr;
        const char* message;
    } cases[] = {
        {"@pchain(q1, q2, p1, 1990)", "Odd number of series: 3."},
        {"@qchwt(n1, q1, 1990.1)", "frequency for base date does not match fdates"},
        {"@qchain(q1, p1, 1999)", "frequency for base date does not match fdates"},
        {"@qchain(q1, p1, 1990, zero)", "Error:  when reading text in chain routine."},
        {"@qchwt(n1, nope, 1990)", "Error in chwt function!"},
    };
    for (const Case& c : cases) {
        const AtEval r = f.eval(c.expr);
        EXPECT_NE(r.code, RHS_EOL) << c.expr;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << c.expr << "\n" << r.out;
    }
    // Without an f range there is nothing to chain over.
    setfdate(0, -1);
    setfdate(1, -1);
    EXPECT_NE(f.eval("@pchain(q1, p1, 1990)").code, RHS_EOL);

    // The range has to be put back first, or the next calls would fail for want of it and not for
    // the missing value. That value is at index 2, the 1992 of the message.
    setfdate(0, 1990);
    setfdate(1, 1994);
    f.put("nm", 1, {1, 2, MISSING, 4, 5});
    const AtEval miss = f.eval("@qchwt(nm, q1, 1990)");
    EXPECT_NE(miss.code, RHS_EOL);
    EXPECT_NE(miss.out.find("there is a missing value in nm in 1992.000000"), std::string::npos) << miss.out;
    EXPECT_EQ(f.eval("@qchwt(nm, q1, 1990, zero)").code, RHS_EOL);
}

// The benchmarks set a ratio to the mover, which is drawn between them and held flat outside them,
// then multiplied by the mover.
TEST(Benchmarks, StretchesBetweenBenchmarks) {
    AtFixture f(12, 1990);
    const float M = MISSING;
    f.put("one", 1, std::vector<float>(12, 1.0f));
    f.put("b37", 1, {M, M, M, 5, M, M, M, 9, M, M, M, M});
    f.put("b0", 1, {4, M, M, M, M, M, M, M, M, M, M, M});
    f.put("none", 1, std::vector<float>(12, M));
    f.put("mov", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    setfdate(0, 1990);
    setfdate(1, 2001);

    const AtEval d = f.eval("@bmk(b37, one)");
    ASSERT_EQ(d.code, RHS_EOL) << d.out;
    // With a mover of 1 the result is the ratio itself: from 5 in 1993 to 9 in 1997 it rises by 1
    // a year, with 5 before and 9 after.
    const double line[] = {5, 5, 5, 5, 6, 7, 8, 9, 9, 9, 9, 9};
    for (size_t t = 0; t < 12; ++t) EXPECT_NEAR(d.v[t], line[t], 1e-6) << t;

    // Method g grows geometrically from the first benchmark to near the second.
    const AtEval g = f.eval("@bmk(b37, one, g)");
    const double rate = std::pow(9.0 / 5.0, 0.25);
    for (size_t t = 3; t <= 7; ++t) EXPECT_NEAR(g.v[t], 5.0 * std::pow(rate, double(t) - 3), 1e-5) << t;

    const AtEval s = f.eval("@bmk(b0, mov)");
    // A single benchmark fixes one ratio, 4 / 1, for the whole range, so the last value is 4 * 12
    // = 48.
    for (size_t t = 0; t < 12; ++t) EXPECT_NEAR(s.v[t], 4.0 * (t + 1), 1e-5) << t;

    const AtEval z = f.eval("@bmk(none, mov)");
    // With no benchmark at all the result is zero, not missing.
    for (size_t t = 0; t < 12; ++t) EXPECT_EQ(z.v[t], 0.0f) << t;

    const AtEval bad = f.eval("@bmk(b37, one, x)");
    EXPECT_NE(bad.code, RHS_EOL);
    EXPECT_NE(bad.out.find("syntax error in @bmk(bench,mover)"), std::string::npos);
}

TEST(SectorSums, CsumAndAgg) {
    AtFixture f(4, 1990);
    const float M = MISSING;
    // Each sector has its own decimal place, so a sum shows which sectors went in: 10111 is
    // sectors 1, 2, 3 and 5 without 4. The c series below do the same with powers of two.
    f.put("out1", 1, {1, 2, 3, 4});
    f.put("out2", 1, {10, 20, 30, 40});
    f.put("out3", 1, {100, 200, 300, 400});
    f.put("out4", 1, {1000, 2000, 3000, 4000});
    f.put("out5", 1, {10000, 20000, M, 40000});
    f.put("c31", 1, {1, 1, 1, 1});
    f.put("c311", 1, {2, 2, 2, 2});
    f.put("c312", 1, {4, 4, M, 4});
    f.put("c3121", 1, {8, 8, 8, 8});
    f.put("c31x", 1, {16, 16, 16, 16});

    const AtEval cs = f.eval("@csum(out, 1-3 5)");
    ASSERT_EQ(cs.code, RHS_EOL) << cs.out;
    EXPECT_EQ(cs.v[0], 10111.0f);
    EXPECT_EQ(cs.v[3], 40444.0f);
    // The gap in out5 makes the 1992 sum missing rather than a sum of the others.
    EXPECT_TRUE(ismissing(cs.v[2]));
    EXPECT_NE(f.eval("@csum(out, 1-6)").out.find("Error reading series out6 from bank."), std::string::npos);
    EXPECT_NE(f.eval("@csum(out)").out.find("No default vam file has been specified."), std::string::npos);

    const AtEval ag = f.eval("@agg(c31)");
    ASSERT_EQ(ag.code, RHS_EOL) << ag.out;
    // 14 = 2 + 4 + 8: the series whose names go on from c31 with more digits. c31 itself (1) and
    // c31x (16) stay out; for c3 the series c31 joins in, giving 15.
    EXPECT_EQ(ag.v[0], 14.0f);
    EXPECT_TRUE(ismissing(ag.v[2]));
    EXPECT_EQ(f.eval("@agg(c3)").v[0], 15.0f);
    // A name that matches nothing sums to zero and is no error.
    EXPECT_EQ(f.eval("@agg(zz9)").v[1], 0.0f);
    EXPECT_EQ(f.eval("@agg(w.c31)").v[0], 14.0f);
    struct Bad {
        const char* expr;
        const char* message;
    } bads[] = {
        {"@agg(c)", "\"c\" is not a valid argument."},
        {"@agg(12)", "\"12\" is not a valid argument."},
        {"@agg(1.c31)", "Invalid bank letter (1.c31)."},
        {"@agg(q.c31)", "Invalid bank letter (q.c31)."},
    };
    for (const Bad& b : bads) {
        const AtEval r = f.eval(b.expr);
        EXPECT_NE(r.code, RHS_EOL) << b.expr;
        EXPECT_NE(r.out.find(b.message), std::string::npos) << b.expr << "\n" << r.out;
    }
    // Escape ends the sum early; the function still succeeds with what it has.
    HeadlessHost::pressEscape();
    const AtEval esc = f.eval("@agg(c31)");
    // Cleared before the checks, so the key press does not carry over into later work.
    f.cap.h.clearEscape();
    EXPECT_EQ(esc.code, RHS_EOL) << esc.out;
    // Zero instead of 14: Escape was already pending when the sum began, so no series was added.
    EXPECT_EQ(esc.v[0], 0.0f);
}
