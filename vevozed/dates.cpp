// Date rules of the comparison tables over the engine's KDate value type.
#include "vevozed/dates.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/console.h"

namespace vz {

// Makes KDate values for the comparison tables and compares, steps and prints them. dateFromText
// and dateFromNumber only work out a year, a period and a frequency; both end in setDate, which
// checks the three together and writes d only when all are accepted. The comparing functions take
// dates of one frequency and give a negative result otherwise, so callers must test for that
// before using the answer.
int setDate(KDate& d, int year, int period, int freq) {
    int ok = 0;
    int y = year;
    if (year >= 200 && year <= 1899) {
        conPrintf("Year doesn't look right: %d.\n", year);
        ok = -1;
    } else if (year < 25) {
        y = 2000 + year;
    } else if (year < 1900) {
        y = 1900 + year;
    }
    // A year past what the date holds would come back as another year.
    if (ok == 0 && (y > 9999 || y < 0)) {
        conPrintf("Year doesn't look right: %d.\n", year);
        ok = -1;
    }
    // Tested even after a refused year, so one call can report both faults.
    if (freq != 1 && freq != 4 && freq != 12) {
        conPrintf("Frequency must be 1, 4, or 12.\n");
        ok = -1;
    } else if (period < 1 || period > freq) {
        conPrintf("Period must be >= 1, <= freq.\n");
        ok = -1;
    }
    if (ok != 0) return -1;
    d.year = static_cast<int16_t>(y);
    d.period = static_cast<uchar>(period);
    d.day = 0;
    d.frequency = static_cast<uchar>(freq);
    return 0;
}

int dateFromText(KDate& d, const char* text) {
    const char* t = text ? text : "";
    size_t ny = std::strspn(t, "0123456789");
    const char* rest = t + ny;
    size_t np = 0;
    if (*rest == '.') np = std::strspn(rest + 1, "0123456789");
    // At most five digits keep atoi within range. The text must end after the year or after the
    // digits behind the point: "1995." passes, "1995.2x" does not.
    bool wellFormed = ny > 0 && ny <= 5 && (*rest == 0 || (*rest == '.' && rest[1 + np] == 0));
    int year = wellFormed ? std::atoi(t) : 0;
    bool zeroPeriod = np == 0 || std::strspn(rest + 1, "0") == np;
    int period = np > 0 && np <= 3 ? std::atoi(rest + 1) : 0;
    if (wellFormed && zeroPeriod) return setDate(d, year, 1, 1);
    // The count of digits gives the frequency: 1995.2 is quarter 2, 1995.002 is month 2, and
    // 1995.02 matches neither and is reported.
    if (wellFormed && np == 1) return setDate(d, year, period, 4);
    if (wellFormed && np == 3) return setDate(d, year, period, 12);
    conPrintf("Error in Date: %s.  Invalid period.\n", t);
    return -1;
}

int dateFromNumber(KDate& d, double number) {
    // Refused before the cast below, because converting a NaN or a number outside int's range is
    // undefined.
    if (!std::isfinite(number) || number < 0 || number >= 32768) {
        conPrintf("Year doesn't look right: %d.\n", std::isfinite(number) && std::fabs(number) < 1e9
                                                        ? static_cast<int>(number)
                                                        : 0);
        return -1;
    }
    int year = static_cast<int>(number);
    // Rounded, so that 1995.011 held as a float still reads as month 11.
    int digits = static_cast<int>(std::lround((number - year) * 1000.0));
    // Rounding can reach the next year: 1995.9997 gives 1000 and becomes annual 1996.
    if (digits >= 1000) {
        ++year;
        digits = 0;
    }
    if (digits >= 1 && digits <= 13) return setDate(d, year, digits, 12);
    if (digits >= 14 && digits <= 449) return setDate(d, year, digits / 100, 4);
    if (digits >= 451) return setDate(d, year, (digits - 400) / 100, 2);
    return setDate(d, year, 1, 1);
}

std::string dateText(const KDate& d, int fullYear) {
    int y = d.year;
    // 1995 becomes 95 and 2005 becomes 5; 2000 becomes 100, which setDate reads back as 2000.
    if (fullYear == 0) y = y <= 2000 ? y - 1900 : y - 2000;
    if (d.frequency == 4) return strPrintf("%d.%d", y, d.period);
    if (d.frequency == 12) return strPrintf("%d.%03d", y, d.period);
    return strPrintf("%d", y);
}

int dateIndex(const KDate& d, const KDate& start) {
    if (d.frequency != start.frequency) return -1;
    // Quarterly from 1995.3 to 1997.1: 2 * 4 + (1 - 3) = 6.
    int i = (d.year - start.year) * d.frequency + (d.period - start.period);
    return i < 0 ? -2 : i;
}

namespace {
int compare(const KDate& a, const KDate& b, bool orEqual) {
    if (a.frequency != b.frequency) {
        conPrintf("Two dates of different frequencies cannot be compared.\n");
        return -1;
    }
    if (a.year != b.year) return a.year < b.year ? 1 : 0;
    return (orEqual ? a.period <= b.period : a.period < b.period) ? 1 : 0;
}
}  // namespace

int dateBefore(const KDate& a, const KDate& b) { return compare(a, b, false); }
int dateAtMost(const KDate& a, const KDate& b) { return compare(a, b, true); }

void nextPeriod(KDate& d) {
    // An annual date always meets this test at period 1, so each step adds a year; quarterly
    // 1995.4 goes to 1996.1.
    if (d.period >= d.frequency) {
        d.period = 1;
        ++d.year;
    } else {
        ++d.period;
    }
}

}  // namespace vz
