// The observation loops of the least-squares engine against the loops they
// replace, one observation at a time: the fitted values and the hat values
// must agree to the last bit, in each vector form and in the baseline form,
// for equation sizes and observation counts that leave short blocks, and with
// values whose products round differently in another order.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "regression/regkernels.h"
#include "regression/regress.h"

namespace {
struct Lcg {
    uint64_t s;
    double next() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>((s >> 11) & ((1ULL << 53) - 1)) / static_cast<double>(1ULL << 53);
    }
};

// Rows of floats spread over many magnitudes and both signs, so that a
// change of order in a sum would show in the last bits.
std::vector<std::vector<float>> rows(Lcg& g, int n, int count) {
    std::vector<std::vector<float>> x(static_cast<size_t>(n) + 1, std::vector<float>(static_cast<size_t>(count) + 1));
    for (auto& r : x)
        for (float& v : r) v = static_cast<float>((g.next() - 0.4) * std::pow(10.0, 6 * g.next() - 3));
    return x;
}

bool samebits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool samebits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Limit {
    explicit Limit(int most) : was(reglimit(most)) {}
    ~Limit() { reglimit(was); }
    int was;
};
}  // namespace

TEST(RegKernels, FittedAndHatValuesMatchOneObservationAtATime) {
    const int sizes[] = {0, 1, 3, 4, 5, 21, 22};
    const int counts[] = {1, 7, 8, 9, 17, 200};
    for (int level : {2, 1, 0}) {
        Limit lim(level);
        for (int n : sizes)
            for (int count : counts) {
                SCOPED_TRACE(testing::Message() << "n " << n << ", count " << count << ", level " << reglevel());
                Lcg g{static_cast<uint64_t>(n * 1000 + count)};
                auto x = rows(g, n, count);
                std::vector<const float*> p(x.size());
                for (size_t k = 0; k < x.size(); ++k) p[k] = x[k].data();

                // Fitted values: b and x from 1.
                std::vector<double> coef(static_cast<size_t>(n) + 1);
                for (double& c : coef) c = (g.next() - 0.5) * std::pow(10.0, 4 * g.next() - 2);
                std::vector<double> yh(static_cast<size_t>(count));
                regfitted(coef.data(), p.data(), n, count, yh.data());
                for (int t = 0; t < count; ++t) {
                    double want = 0;
                    for (int k = 1; k <= n; ++k) want += coef[static_cast<size_t>(k)] * p[k][t];
                    ASSERT_TRUE(samebits(yh[static_cast<size_t>(t)], want)) << "t " << t;
                }

                // Hat values: a table of ld columns, the block from (0, 0),
                // rows 0..n-1 of x.
                if (n == 0) continue;
                const size_t ld = static_cast<size_t>(n) + 3;
                std::vector<double> c(ld * ld);
                for (double& v : c) v = (g.next() - 0.5) * std::pow(10.0, 4 * g.next() - 2);
                std::vector<float> h(static_cast<size_t>(count) + 1, 99.0f);
                reghat(c.data(), ld, p.data(), n, count, h.data());
                for (int t = 0; t < count; ++t) {
                    std::vector<double> v(static_cast<size_t>(n), 0.0);
                    for (int k = 0; k < n; ++k) {
                        const double xk = p[k][t];
                        for (int j = 0; j < n; ++j) v[static_cast<size_t>(j)] += xk * c[static_cast<size_t>(k) * ld + j];
                    }
                    double want = 0;
                    for (int j = 0; j < n; ++j) want += v[static_cast<size_t>(j)] * p[j][t];
                    ASSERT_TRUE(samebits(h[static_cast<size_t>(t)], static_cast<float>(want))) << "t " << t;
                }
                EXPECT_EQ(h[static_cast<size_t>(count)], 99.0f) << "written past the observations";
            }
    }
}

// The moment matrix of the fit period and its sweep, in every form the
// processor has, against the baseline: the same bits in every cell, with and
// without a constant, for equation sizes that leave rows and blocks short.
TEST(RegKernels, MomentsAndSweepAreTheSameInEveryForm) {
    const char was = predictflag;
    predictflag = 'n';  // the sweep alone, no table
    for (int n : {1, 2, 5, 8, 21})
        for (int count : {3, 9, 200})
            for (int intercept : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "n " << n << ", count " << count << ", intercept " << intercept);
                Lcg g{static_cast<uint64_t>(n * 7919 + count * 31 + intercept)};
                auto rows0 = rows(g, n + 1, count);
                DataRows data(rows0.begin(), rows0.end());
                if (intercept) std::fill(data[1].begin(), data[1].end(), 1.0f);
                std::vector<std::vector<double>> want;
                for (int level : {0, 1, 2}) {
                    Limit lim(level);
                    Moments m;
                    std::vector<double> means, pssr(static_cast<size_t>(n) + 2);
                    std::vector<float> sigma;
                    NameTable names(static_cast<size_t>(n) + 2, "v");
                    DataRows d = data;
                    ASSERT_EQ(xpx(d, m, means, n, intercept, count, sigma), 0);
                    std::vector<double> got;
                    for (int k = 0; k <= n; ++k)
                        for (int l = 0; l <= n; ++l) got.push_back(m[k][l]);
                    xpxinv(d, m, means, n, names, count, count, intercept, sigma, d.back().data(), 1, pssr);
                    for (int k = 0; k <= n; ++k)
                        for (int l = 0; l <= n; ++l) got.push_back(m[k][l]);
                    got.insert(got.end(), pssr.begin(), pssr.end());
                    if (want.empty()) {
                        want.push_back(got);
                        continue;
                    }
                    ASSERT_EQ(got.size(), want[0].size());
                    for (size_t i = 0; i < got.size(); ++i)
                        ASSERT_TRUE(samebits(got[i], want[0][i])) << "cell " << i << ", level " << reglevel();
                }
            }
    predictflag = was;
}
