// Column values: what one column of the table shows for one alternative in
// the current row. Figures are worked in double and stored as float.
#include <cmath>

#include "platform/console.h"
#include "series/missing.h"
#include "vevozed/columndates.h"
#include "vevozed/dates.h"
#include "vevozed/tableline.h"

namespace vz {

namespace {

bool goodFrequency(int f) { return f == 1 || f == 4 || f == 12; }

KDate previousPeriod(KDate d) {
    if (d.period > 1) {
        --d.period;
    } else {
        --d.year;
        d.period = d.frequency;
    }
    return d;
}

// Reads the values of one alternative's row for the column computations. Any
// date that falls outside the buffer is reported and makes the column 0.
class Reader {
public:
    Reader(const std::vector<float>& values, const KDate& start, int alt, int yearFormat)
        : v_(values), s_(start), alt_(alt), yf_(yearFormat) {}

    // Observation number of d (frequency of the series), or -1 after a message.
    long index(const KDate& d) const {
        long i = (static_cast<long>(d.year) - s_.year) * s_.frequency + (d.period - s_.period);
        return check(i, i, d) ? i : -1;
    }

    // Value of column period d (frequency f, the series frequency a multiple r
    // of it): the average of its present observations, missing when none is.
    bool period(const KDate& d, double& out) const {
        int f = d.frequency;
        int r = s_.frequency / f;
        int first = f == 1 ? 1 : (d.period - 1) * r + 1;
        long i0 = (static_cast<long>(d.year) - s_.year) * s_.frequency + (first - s_.period);
        if (!check(i0, i0 + r - 1, d)) return false;
        double sum = 0;
        int n = 0;
        for (long i = i0; i < i0 + r; ++i) {
            float x = v_[static_cast<size_t>(i)];
            if (!ismissing(x)) {
                sum += x;
                ++n;
            }
        }
        out = n ? sum / n : static_cast<double>(MISSING);
        return true;
    }

    double at(long i) const { return v_[static_cast<size_t>(i)]; }

private:
    // Both ends of a run of observations lie in the buffer.
    bool check(long lo, long hi, const KDate& d) const {
        if (lo < 0) {
            conPrintf("Date %s specified is before starting date for alternative %d.\n", dateText(d, yf_).c_str(),
                      alt_);
            return false;
        }
        if (hi >= static_cast<long>(v_.size()) || hi >= kAltValues) {
            conPrintf("Date %s specified is past the last of the %d observations held for alternative %d.\n",
                      dateText(d, yf_).c_str(), kAltValues, alt_);
            return false;
        }
        return true;
    }

    const std::vector<float>& v_;
    KDate s_;
    int alt_;
    int yf_;
};

bool missingValue(double x) { return ismissing(static_cast<float>(x)); }

// A growth rate of q = x1 / x0 over span periods, by type.
double rate(char type, double q, double span) {
    if (q < 1e-7) return 0;
    if (type == 'p') return 100.0 * (q - 1) / span;
    if (type == 'c') return 100.0 * (std::exp(std::log(q) / span) - 1);
    return 100.0 * std::log(q) / span;
}

}  // namespace

float TableLine::computeColumn(int alt, int column, const DateStruct& ds) {
    if (alt < 0 || alt >= kMaxAlternatives) return 0;
    // Until the base run's figure is had, the column has none: when it
    // cannot be had (flagged or failed, shown as 0) the other runs are
    // compared with the missing value, not with 0 or the previous row's base.
    if (alt == 0 && column >= 0 && static_cast<size_t>(column) < baseValues.size())
        baseValues[static_cast<size_t>(column)] = MISSING;
    if (altFlags[alt]) return 0;
    const std::vector<float>& values = printingTotal ? altTotals[alt] : altValues[alt];
    if (values.empty()) return 0;
    const KDate& s = altStart[alt];
    const int B = s.frequency;
    const int F = ds.first.frequency;
    const int yf = yearFormat == 0 ? 0 : 1;
    auto illegal = [&](const KDate& d) {
        conPrintf("Illegal date conversion for series. Date: %s.\n", dateText(d, yf).c_str());
        return 0.0f;
    };
    if (!goodFrequency(B) || !goodFrequency(F) || B % F != 0) return illegal(ds.first);
    if (ds.isRange() && ds.last.frequency != F) return illegal(ds.last);
    Reader rd(values, s, alt, yf);
    const double missing = MISSING;
    double R = 0;

    if (growth == 'g') {
        double x1 = 0, x0 = 0;
        if (!rd.period(ds.first, x1) || !rd.period(previousPeriod(ds.first), x0)) return 0;
        bool unusable = std::fabs(x0) < 1e-7 || missingValue(x0) || missingValue(x1);
        double q = unusable ? 0 : x1 / x0;
        double g = 0;
        if (!unusable) {
            if (growthType == 'p' || growthType == 'c')
                g = (x1 - x0) * 100.0 / x0;
            else
                g = q > 0 ? 100.0 * std::log(q) : (std::fabs(x1) < 1e-7 ? 0 : missing);
        }
        if (annualRates != 'y') {
            R = g;
        } else if (aggType == 'i') {
            R = missingValue(g) ? missing : g * F;
        } else if (unusable) {
            R = 0;
        } else {
            R = q > 0 ? 100.0 * (std::exp(F * std::log(q)) - 1) : (std::fabs(x1) < 1e-7 ? 0 : missing);
        }
    } else if (ds.growthRange) {
        double x0 = 0, x1 = 0;
        long n = (static_cast<long>(ds.last.year) - ds.first.year) * F + (ds.last.period - ds.first.period);
        if (n < 0) {
            conPrintf("Growth rate %s is backwards!\n", ds.text(yearFormat).c_str());
            return 0;
        }
        if (B == F) {
            long i0 = rd.index(ds.first), i1 = i0 < 0 ? -1 : rd.index(ds.last);
            if (i0 < 0 || i1 < 0) return 0;
            x0 = rd.at(i0);
            x1 = rd.at(i1);
        } else if (!rd.period(ds.first, x0) || !rd.period(ds.last, x1)) {
            return 0;
        }
        if (n == 0) return 0;
        bool usable = !missingValue(x0) && !missingValue(x1) && std::fabs(x0) >= 1e-7 && std::fabs(x1) >= 1e-7 &&
                      x1 / x0 >= 0;
        if (!usable) {
            R = std::fabs(x1) < 1e-7 ? 0 : missing;
        } else {
            double q = x1 / x0;
            if (F == 1 || annualRates != 'y')
                R = rate(growthType, q, static_cast<double>(n));
            else if (aggType == 'i')
                R = rate(growthType, q, static_cast<double>(n) / F);
            else
                R = q < 1e-7 ? 0 : 100.0 * (std::exp(F * std::log(q) / static_cast<double>(n)) - 1);
        }
    } else if (ds.sumRange || ds.averageRange) {
        if (B != F) return illegal(ds.first);
        long i0 = rd.index(ds.first);
        if (i0 < 0) return 0;
        long i1 = (static_cast<long>(ds.last.year) - s.year) * B + (ds.last.period - s.period);
        double sum = 0;
        int n = 0;
        if (i1 >= i0) {
            i1 = rd.index(ds.last);
            if (i1 < 0) return 0;
            for (long i = i0; i <= i1; ++i) {
                double x = rd.at(i);
                if (!missingValue(x)) {
                    sum += x;
                    ++n;
                }
            }
        }
        R = n == 0 ? 0 : ds.sumRange ? sum : sum / n;
    } else if (B == F) {
        long i = rd.index(ds.first);
        if (i < 0) return 0;
        R = rd.at(i);
    } else if (!rd.period(ds.first, R)) {
        return 0;
    }

    if (alt == 0) {
        if (column >= 0 && static_cast<size_t>(column) < baseValues.size())
            baseValues[static_cast<size_t>(column)] = static_cast<float>(R);
        return static_cast<float>(R);
    }
    double b = column >= 0 && static_cast<size_t>(column) < baseValues.size()
                   ? baseValues[static_cast<size_t>(column)]
                   : 0.0;
    // The base keeps its figure as a float; the alternative's is compared in
    // the same precision, so two runs with the same data differ by exactly 0
    // rather than by the last bits of a double.
    const double r = static_cast<float>(R);
    switch (mode) {
    case 'a': return static_cast<float>(R);
    case 'd': return missingValue(r) || missingValue(b) ? MISSING : static_cast<float>(r - b);
    case 'p':
        if (missingValue(r) || missingValue(b)) return MISSING;
        if (std::fabs(b) < 1e-7) return 0;
        return static_cast<float>((r - b) * 100.0 / b);
    default: return 0;
    }
}

}  // namespace vz
