// Frequency conversions of data expressions (aggregation, cubic interpolation
// of flows and levels, distribution along an indicator) and @interp.
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include "codegen/expr.h"
#include "codegen/state.h"
#include "platform/console.h"
#include "platform/paths.h"

namespace vq {

namespace {

// Converts series between frequencies and looks values up in a table, working on whole observation
// vectors. Each command first parses its own arguments through evalExpr, builds its result in a
// work vector of workLen() entries, or changes the buffer directly for the table, and then sets
// curFreq for the enclosing expression. The two interpolations share the lagrange weights and
// slide a four-node window along the source, taking the middle section of each window and the
// outer sections only at the two ends. Buffers must not be longer than workLen(), since the copy
// back runs over their full size.
size_t workLen() { return std::max(static_cast<size_t>(cfg.allocLen), static_cast<size_t>(cfg.nobs)); }

// Cubic Lagrange weights of u for four nodes; false when two nodes coincide.
bool lagrange(double u, const double z[4], double w[4]) {
    // Each weight is 1 at its own node and 0 at the other three, so the curve passes through the
    // given points. For nodes 0, 1, 2, 3 and u = 0.5 the weights are 0.3125, 0.9375, -0.3125 and
    // 0.0625, which add up to 1.
    for (int j = 0; j < 4; ++j) {
        double p = 1;
        for (int i = 0; i < 4; ++i) {
            if (i == j) continue;
            double d = z[j] - z[i];
            if (d == 0) return false;
            p *= (u - z[i]) / d;
        }
        w[j] = p;
    }
    return true;
}

// Fails as well when the expression ends in anything but ")", such as a comma or the end of the
// line.
bool argumentOf(std::vector<float>& buf, Source src) {
    std::string tok;
    if (getToken(tok, src) != '(') return false;
    return evalExpr(buf, src) == ')';
}

}  // namespace

int aggregate(std::vector<float>& buf, Source src, int k, bool endOfPeriod) {
    if (!argumentOf(buf, src)) {
        conPrintf("syntax error in conversion function");
        return -1;
    }
    size_t n = std::min(static_cast<size_t>(cfg.nobs), buf.size());
    size_t L = 0;
    // L is one past the last value that is not exactly 0, so trailing zeros count as no data.
    for (size_t t = 0; t < n; ++t)
        if (buf[t] != 0.0f) L = t + 1;
    // Only full groups are converted: with k = 3 and L = 14 there are 4 results, and the last two
    // observations are left out.
    size_t P = L / static_cast<size_t>(k);
    std::vector<float> out(workLen(), 0.0f);
    for (size_t p = 0; p < P; ++p) {
        size_t a = p * static_cast<size_t>(k);
        if (endOfPeriod) {
            out[p] = buf[a + static_cast<size_t>(k) - 1];
        } else {
            double s = 0;
            for (int j = 0; j < k; ++j) s += buf[a + static_cast<size_t>(j)];
            out[p] = static_cast<float>(s / k);
        }
    }
    for (size_t t = 0; t < buf.size(); ++t) buf[t] = out[t];
    // Groups of 3 turn months into quarters (4) and groups of 2 give half-years (2); other sizes
    // give annual data (1).
    curFreq = k == 3 ? 4 : k == 2 ? 2 : 1;
    return 0;
}

int interpolate(std::vector<float>& buf, Source src, int k, bool endOfPeriod) {
    if (!argumentOf(buf, src)) {
        conPrintf("syntax error in interpolation function");
        return -1;
    }
    size_t len = workLen();
    std::vector<float> x(len, kMissing);
    for (size_t t = 0; t < buf.size() && t < len; ++t) x[t] = buf[t];
    auto xv = [&](long j) -> double { return (j >= 0 && static_cast<size_t>(j) < len) ? x[static_cast<size_t>(j)] : 0.0; };

    // Weights at u = 0, h, 2h ... 3, h stepped in float.
    std::vector<std::array<double, 4>> weights;
    const double nodes[4] = {0, 1, 2, 3};
    float h = 1.0f / static_cast<float>(k);
    float u = 0.0f;
    for (int i = 0; i <= 3 * k; ++i, u += h) {
        std::array<double, 4> w;
        // The last point is set to exactly 3, because repeated float steps of a fraction such as
        // 1/3 need not land on it.
        lagrange(i == 3 * k ? 3.0 : static_cast<double>(u), nodes, w.data());
        weights.push_back(w);
    }
    size_t n = std::min(static_cast<size_t>(cfg.nobs), len);
    long i0 = -1, i1 = -1;
    for (size_t t = 0; t < n; ++t)
        if (!ismissing(x[t])) {
            if (i0 < 0) i0 = static_cast<long>(t);
            i1 = static_cast<long>(t);
        }
    std::vector<float> out(len, kMissing);
    if (i0 >= 0) {
        auto at = [&](long w, long idx) {  // interpolated value at point idx of window w
            const auto& wt = weights[static_cast<size_t>(idx)];
            double c[4];
            if (endOfPeriod) {
                for (int j = 0; j < 4; ++j) c[j] = xv(w + j);
            } else {
                // Flows are interpolated through their running totals. The sub-period values are
                // later taken as differences of that curve, which keeps each period's average
                // equal to its source value.
                c[0] = 0;
                c[1] = xv(w);
                c[2] = c[1] + xv(w + 1);
                c[3] = c[2] + xv(w + 2);
            }
            return wt[0] * c[0] + wt[1] * c[1] + wt[2] * c[2] + wt[3] * c[3];
        };
        auto writeWindow = [&](long w, long s, long target) {
            for (long r = 0; r < k; ++r) {
                long dst = target + r;
                if (dst < 0 || static_cast<size_t>(dst) >= len) continue;
                long idx = s * k + r;
                // The factor k brings a sub-period flow to the rate of the whole period. For flows
                // 4, 8, 12 and k = 4 the totals are 0, 4, 12, 24, and the first period becomes
                // 2.5, 3.5, 4.5, 5.5, whose mean is 4.
                double v = endOfPeriod ? at(w, idx) : k * (at(w, idx + 1) - at(w, idx));
                out[static_cast<size_t>(dst)] = static_cast<float>(v);
            }
        };
        // A level belongs to the last sub-period of its period: with k = 4 the value of period 0
        // goes to index 3. A flow starts at the first sub-period.
        long target = endOfPeriod ? i0 * k + k - 1 : i0 * k;
        writeWindow(i0, 0, target);
        long lastW = i0;
        // A window spans four levels but only three flows, because the totals supply their own
        // zero as the first node.
        long wEnd = endOfPeriod ? i1 - 3 : i1 - 2;
        for (long w = i0; w <= wEnd; ++w) {
            // Stops before a section that would not fit whole into the work vector.
            if (static_cast<size_t>(target + 2 * k) > len) break;
            target += k;
            writeWindow(w, 1, target);
            lastW = w;
        }
        target += k;
        if (static_cast<size_t>(target + k) <= len) {
            writeWindow(lastW, 2, target);
            // The sections stop just short of the window's last node, so the final known level is
            // put in directly.
            if (endOfPeriod && static_cast<size_t>(target + k) < len) out[static_cast<size_t>(target + k)] = x[static_cast<size_t>(i1)];
        }
    }
    for (size_t t = 0; t < buf.size(); ++t) buf[t] = out[t];
    curFreq = k == 3 ? 12 : 4;
    return 0;
}

int indicatorInterpolate(std::vector<float>& buf, Source src, int k) {
    std::string tok;
    std::vector<float> ind = newSeries(0.0f);
    // The short-circuit order is the parsing order: "(", the source, ",", the indicator, ")".
    if (getToken(tok, src) != '(' || evalExpr(buf, src) != ',' || evalExpr(ind, src) != ')') {
        conPrintf("\r\nError in inint.\r\n");
        return -1;
    }
    size_t len = workLen();
    auto xv = [&](long j) -> double { return (j >= 0 && static_cast<size_t>(j) < buf.size()) ? buf[static_cast<size_t>(j)] : 0.0; };
    auto iv = [&](long j) -> double { return (j >= 0 && static_cast<size_t>(j) < ind.size()) ? ind[static_cast<size_t>(j)] : 0.0; };
    size_t n = std::min(static_cast<size_t>(cfg.nobs), buf.size());
    long t0 = -1, t1 = -1;
    for (size_t t = 0; t < n; ++t)
        if (!ismissing(buf[t])) {
            if (t0 < 0) t0 = static_cast<long>(t);
            t1 = static_cast<long>(t);
        }
    std::vector<float> out(len, 0.0f);
    std::vector<double> ci(static_cast<size_t>(3 * k + 1)), cv(static_cast<size_t>(3 * k + 1));
    // A window needs three source periods, so with fewer the loop does not run and the result
    // stays zero.
    for (long t = t0; t0 >= 0 && t <= t1 - 2; ++t) {
        ci[0] = 0;
        for (long m = 1; m <= 3 * k; ++m) ci[static_cast<size_t>(m)] = ci[static_cast<size_t>(m - 1)] + iv(k * t + m - 1);
        // The nodes are the indicator's running totals at the period ends, and the cubic maps them
        // to the running totals of the source. With an indicator of 1, 2, 3, 4 in each year and a
        // source of 20, the curve is a line of slope 2 and the quarters become 8, 16, 24, 32,
        // averaging 20.
        double z[4] = {0, ci[static_cast<size_t>(k)], ci[static_cast<size_t>(2 * k)], ci[static_cast<size_t>(3 * k)]};
        double c[4] = {0, xv(t), xv(t) + xv(t + 1), xv(t) + xv(t + 1) + xv(t + 2)};
        for (long m = 0; m <= 3 * k; ++m) {
            double w[4];
            // Two nodes coincide when the indicator adds up to zero between two period ends, for
            // instance where it has run out.
            if (!lagrange(ci[static_cast<size_t>(m)], z, w)) {
                conPrintf("Indicator shorter than source.\n");
                conPrintf("\r\nError in inint.\r\n");
                return -1;
            }
            cv[static_cast<size_t>(m)] = w[0] * c[0] + w[1] * c[1] + w[2] * c[2] + w[3] * c[3];
        }
        auto fill = [&](long year, long from) {
            for (long q = 0; q < k; ++q) {
                long dst = k * year + q;
                if (dst < 0 || static_cast<size_t>(dst) >= len) continue;
                out[static_cast<size_t>(dst)] =
                    static_cast<float>(k * (cv[static_cast<size_t>(from + q + 1)] - cv[static_cast<size_t>(from + q)]));
            }
        };
        if (t == t0) fill(t, 0);
        fill(t + 1, k);
        if (t == t1 - 2) fill(t + 2, 2 * k);
    }
    for (size_t t = 0; t < buf.size(); ++t) buf[t] = out[t];
    curFreq = 4;
    return 0;
}

double tableValue(double v, const std::vector<double>& xs, const std::vector<double>& ys) {
    size_t np = xs.size();
    if (np == 0) return 0;
    // Outside the table the nearest end value is used; the cubic is not extended beyond the
    // points.
    if (v <= xs[0]) return ys[0];
    if (v > xs[np - 1]) return ys[np - 1];
    size_t i = 0;
    while (i < np && xs[i] < v) ++i;
    size_t m = std::min<size_t>(4, np);
    // Chooses the points so that v lies between the second and third where it can. With 6 points
    // and v between xs[3] and xs[4], i is 4 and points 2 to 5 are used; near the ends the window
    // is shifted to stay inside. Tables of fewer than four points use them all, at a lower degree.
    size_t s = i < 3 ? 0 : i - 2;
    if (s + m > np) s = np - m;
    double r = 0;
    for (size_t j = s; j < s + m; ++j) {
        double p = ys[j];
        for (size_t q = s; q < s + m; ++q)
            if (q != j) p *= (v - xs[q]) / (xs[j] - xs[q]);
        r += p;
    }
    return r;
}

int interpCmd(std::vector<float>& buf, Source src) {
    std::string tok, file;
    auto fail = [] {
        conPrintf("\r\nError in @interp function.\r\n");
        return -1;
    };
    if (getToken(tok, src) != '(' || getToken(file, src) != kName || getToken(tok, src) != ',') return fail();
    int freq;
    // The whole argument list is consumed before the file is opened, so a missing file does not
    // leave part of it unread.
    if (evalExpr(buf, src) != ')') return fail();
    freq = curFreq;
    FILE* f = hostfopen(file, "r");
    if (!f) {
        conPrintf("\r\nCannot open %s\r\n", file.c_str());
        return fail();
    }
    std::vector<double> xs, ys;
    float a, b;
    bool tooMany = false;
    while (fscanf(f, "%f %f", &a, &b) == 2) {
        // Reaching this with 99 points stored means a 100th pair was read.
        if (xs.size() == 99) {
            tooMany = true;
            break;
        }
        xs.push_back(a);
        ys.push_back(b);
    }
    fclose(f);
    if (tooMany) conPrintf("\r\nMore than 99 points in %s\r\n", file.c_str());
    bool rising = true;
    // The x values must rise strictly, since tableValue divides by their differences and searches
    // them in order.
    for (size_t i = 1; i < xs.size(); ++i) rising = rising && xs[i] > xs[i - 1];
    if (tooMany || xs.empty() || !rising) return fail();
    size_t n = std::min(static_cast<size_t>(cfg.nobs), buf.size());
    for (size_t t = 0; t < n; ++t) buf[t] = static_cast<float>(tableValue(buf[t], xs, ys));
    curFreq = freq;
    return 0;
}

}  // namespace vq
