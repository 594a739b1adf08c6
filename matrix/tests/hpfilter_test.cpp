// The numeric cores of @hpfilter and @prescott.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "matrix/tests/testhost.h"
#include "matrix/vorm.h"
#include "matrix/hpfilter.h"

namespace {

// The exact trend: (I + lambda K'K) tau = y solved densely with ludecomp and
// lusolver.
std::vector<double> exacttrend(const std::vector<float>& x, double lambda) {
    int n = static_cast<int>(x.size());
    Matrix<double> a(n, n, 'n', 1, 1);
    a.fill(0);
    // Each pass adds lambda times the outer product of one second difference (1, -2, 1) placed at
    // r, so K'K builds up without K being stored. For n = 3 only r = 1 runs and the middle
    // diagonal cell gets 4 lambda.
    for (int r = 1; r <= n - 2; ++r) {
        double k[3] = {1, -2, 1};
        for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q) a[r + p][r + q] += lambda * k[p] * k[q];
    }
    // The identity keeps the system solvable: K'K alone maps every straight line to zero and is
    // singular.
    for (int i = 1; i <= n; ++i) a[i][i] += 1;
    Vector<int> perm(n, 1, 'n', 1, 1);
    // b goes in as the observations and comes back from lusolver as the trend.
    Vector<double> b(n, 1, 'n', 1, 1);
    for (int i = 1; i <= n; ++i) b[i] = x[static_cast<size_t>(i - 1)];
    int err = 0;
    ludecomp(a, perm, err);
    lusolver(a, b, perm, err, 0);
    std::vector<double> t(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i) t[static_cast<size_t>(i - 1)] = b[i];
    return t;
}

// The exact draws may differ between standard libraries, which does no harm because expected
// values are computed from the same series.
std::vector<float> series(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::normal_distribution<double> e(0, 1.5);
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        x[static_cast<size_t>(i)] = static_cast<float>(100 + 0.8 * i + 5 * std::sin(i / 4.0) + e(gen));
    return x;
}

// The tolerance is relative above magnitude 1 and absolute below it: with rel 1e-6, a trend of 100
// may be off by 1e-4, one of 0.2 by 1e-6. A size mismatch leaves only this helper, not the calling
// test.
void expectclose(const std::vector<float>& got, const std::vector<double>& want, double rel) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], rel * std::max(1.0, std::fabs(want[i]))) << "at " << i;
}

}  // namespace

TEST(HpFilter, DefaultLambda) {
    FpScope fp;
    EXPECT_EQ(hpdefaultlambda(1), 100);
    EXPECT_EQ(hpdefaultlambda(4), 1600);
    EXPECT_EQ(hpdefaultlambda(12), 14400);
    // The three defaults above equal 100 times the squared frequency, but 2 gives 1600 rather than
    // 400: other frequencies get the quarterly value.
    EXPECT_EQ(hpdefaultlambda(2), 1600);
    EXPECT_EQ(hpdefaultlambda(0), 1600);
}

TEST(HpFilter, FortyObservationsAgreeWithExactSolution) {
    HostScope hs;
    std::vector<float> x = series(40, 17);
    // effective is the lambda the result must match. The last three rows show that an explicit
    // lambda overrides the frequency, as 1600 at frequency 12 stays 1600.
    struct Case {
        int lambda;
        int freq;
        double effective;
    } cases[] = {{HP_DEFAULT_LAMBDA, 1, 100},   {HP_DEFAULT_LAMBDA, 4, 1600}, {HP_DEFAULT_LAMBDA, 12, 14400},
                 {6, 4, 6},                      {1600, 12, 1600},            {250000, 1, 250000}};
    for (const Case& c : cases) {
        std::vector<double> exact = exacttrend(x, c.effective);
        std::vector<float> hp(40), pr(40);
        ASSERT_EQ(hpfilter(x.data(), 40, c.lambda, c.freq, hp.data()), 0);
        ASSERT_EQ(prescott(x.data(), 40, c.lambda, c.freq, pr.data()), 0);
        SCOPED_TRACE(c.effective);
        expectclose(hp, exact, 1e-6);
        expectclose(pr, exact, 1e-6);
        for (int i = 0; i < 40; ++i) EXPECT_NEAR(hp[i], pr[i], 1e-6 * std::fabs(exact[i]));
    }
    EXPECT_EQ(hs.text(), "");
}

TEST(HpFilter, QuarterlyDefaultEquals1600) {
    FpScope fp;
    std::vector<float> x = series(40, 3);
    std::vector<float> a(40), b(40);
    hpfilter(x.data(), 40, HP_DEFAULT_LAMBDA, 4, a.data());
    hpfilter(x.data(), 40, 1600, 4, b.data());
    // Exact equality is expected because both calls should run the same arithmetic once the
    // default is resolved.
    EXPECT_EQ(a, b);
}

// A straight line has zero second differences, so the penalty vanishes and the line is its own
// trend for any lambda.
TEST(HpFilter, StraightLineUnchanged) {
    FpScope fp;
    std::vector<float> x(30);
    for (int i = 0; i < 30; ++i) x[i] = static_cast<float>(2.5 + 0.75 * i);
    std::vector<float> hp(30), pr(30);
    hpfilter(x.data(), 30, 1600, 4, hp.data());
    prescott(x.data(), 30, 1600, 4, pr.data());
    for (int i = 0; i < 30; ++i) {
        EXPECT_NEAR(hp[i], x[i], 1e-4);
        EXPECT_NEAR(pr[i], x[i], 1e-4);
    }
}

TEST(HpFilter, InPlaceAndShortRanges) {
    HostScope hs;
    // Lengths 3 and 4 have no row with the full five-term pattern 1, -4, 6, -4, 1; it first occurs
    // at 5.
    for (int n : {3, 4, 5, 7}) {
        std::vector<float> x = series(n, static_cast<unsigned>(n));
        std::vector<double> exact = exacttrend(x, 100);
        std::vector<float> hp = x, pr = x;
        // Input and output share one buffer, so a value overwritten before its last use would show
        // against exact, computed from the untouched x.
        ASSERT_EQ(hpfilter(hp.data(), n, 100, 1, hp.data()), 0);
        ASSERT_EQ(prescott(pr.data(), n, 100, 1, pr.data()), 0);
        SCOPED_TRACE(n);
        expectclose(hp, exact, 1e-6);
        expectclose(pr, exact, 1e-6);
    }
    // Two points have no second difference to penalise, so they come back unchanged.
    std::vector<float> two = {1.f, 5.f}, out(2);
    EXPECT_EQ(hpfilter(two.data(), 2, 100, 1, out.data()), 0);
    EXPECT_EQ(out, two);
    EXPECT_EQ(prescott(two.data(), 2, 100, 1, out.data()), 0);
    EXPECT_EQ(out, two);
    EXPECT_EQ(hpfilter(two.data(), 0, 100, 1, out.data()), 0);
}

// Zero is a real lambda, not a request for the default: the system shrinks to the identity and the
// values must match exactly.
TEST(HpFilter, LambdaZeroKeepsSeries) {
    FpScope fp;
    std::vector<float> x = series(12, 9);
    std::vector<float> hp(12), pr(12);
    hpfilter(x.data(), 12, 0, 4, hp.data());
    prescott(x.data(), 12, 0, 4, pr.data());
    EXPECT_EQ(hp, x);
    EXPECT_EQ(pr, x);
}

TEST(HpFilter, MissingValuesAreNumbers) {
    FpScope fp;
    std::vector<float> x = series(20, 5);
    // This value must enter the solution like any other observation, pulling the trend down among
    // neighbours near 100.
    x[7] = -0.000001f;
    std::vector<double> exact = exacttrend(x, 1600);
    std::vector<float> hp(20);
    hpfilter(x.data(), 20, 1600, 4, hp.data());
    expectclose(hp, exact, 1e-6);
}

TEST(Pentsolve, DimensionErrors) {
    HostScope hs;
    // For four values of y the bands need lengths 4, 3 and 2; here only d is wrong.
    Vector<double> y(4, 1, 'n', 1, 1), d(3, 1, 'n', 1, 1), e(3, 1, 'n', 1, 1), f(2, 1, 'n', 1, 1);
    Vector<double> r = pentsolve(y, d, e, f);
    EXPECT_EQ(r.data, nullptr);
    EXPECT_TRUE(hs.printed("\nError:  Inner matrix dimensions must agree."));
    // Now d4 fits y but e2 is one short, which gives the other message.
    Vector<double> d4(4, 1, 'n', 1, 1), e2(2, 1, 'n', 1, 1), f2(2, 1, 'n', 1, 1);
    Vector<double> r2 = pentsolve(y, d4, e2, f2);
    EXPECT_EQ(r2.data, nullptr);
    EXPECT_TRUE(hs.printed("\nError:  a,b,c must have the same dimension.\n"));
}

TEST(Pentsolve, SolvesGeneralSymmetricSystem) {
    FpScope fp;
    int n = 9;
    Vector<double> y(n, 1, 'n', 1, 1), d(n, 1, 'n', 1, 1), e(n - 1, 1, 'n', 1, 1), f(n - 2, 1, 'n', 1, 1);
    Matrix<double> a(n, n, 'n', 1, 1);
    a.fill(0);
    for (int i = 1; i <= n; ++i) {
        // The diagonal runs from 11 to 19 while the off-diagonals of a row sum to less than 5.3 in
        // magnitude, so elimination is stable without pivoting. All bands vary with i, so an index
        // shifted by one changes the answer.
        d[i] = 10 + i;
        a[i][i] = d[i];
        y[i] = i * 1.5 - 3;
    }
    for (int i = 1; i <= n - 1; ++i) {
        e[i] = -1.0 - 0.1 * i;
        a[i][i + 1] = a[i + 1][i] = e[i];
    }
    for (int i = 1; i <= n - 2; ++i) {
        f[i] = 0.5 + 0.05 * i;
        a[i][i + 2] = a[i + 2][i] = f[i];
    }
    // The solver gets a copy because y is needed intact for the residual check.
    Vector<double> yy(y);
    Vector<double> x = pentsolve(yy, d, e, f);
    // Stops before x is indexed if the solver returned an empty vector.
    ASSERT_EQ(x.count, n);
    for (int i = 1; i <= n; ++i) {
        double s = 0;
        for (int j = 1; j <= n; ++j) s += a[i][j] * x[j];
        EXPECT_NEAR(s, y[i], 1e-12);
    }
}
