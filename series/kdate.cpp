// KDate: parsing, number and text forms, shifting, differences, comparisons
// and the workspace index of a date.
#include "series/kdate.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "lang/output.h"
#include "series/workspace.h"

namespace {
const int monthdays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

bool leap(int y) { return y % 4 == 0 && (y % 400 == 0 || y % 100 != 0); }

// Leap years in 1..y (proleptic Gregorian), for y >= 0 and below.
long leapsupto(long y) {
    auto fdiv = [](long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    return fdiv(y, 4) - fdiv(y, 100) + fdiv(y, 400);
}

// Days of the years from..to-1.
long daysbetween(long from, long to) {
    return (to - from) * 365 + (leapsupto(to - 1) - leapsupto(from - 1));
}

// Day number of a civil date (any day value, taken as an offset within the
// month) and its inverse; both exact over the proleptic Gregorian calendar.
long daysfromcivil(long y, unsigned m, long d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long>(doe) - 719468 + (d - 1);
}

void civilfromdays(long z, long& y, unsigned& m, unsigned& d) {
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// Value of the leading decimal digits of text (0 when it starts otherwise).
int leadingnumber(const char* text, int maxchars) {
    int v = 0;
    for (int i = 0; i < maxchars && text[i] >= '0' && text[i] <= '9'; ++i) v = v * 10 + (text[i] - '0');
    return v;
}

int16_t clampyear(long y) {
    if (y > 32767) return 32767;
    if (y < -32768) return -32768;
    return static_cast<int16_t>(y);
}
}  // namespace

int daysinyear(int year) { return leap(year) ? 366 : 365; }

int daysinmonth(int year, int month) {
    if (month < 1 || month > 12) {
        rprintf("Invalid month %d.\n", month);
        return -1;
    }
    if (month == 2 && leap(year)) return 29;
    return monthdays[month - 1];
}

namespace {
bool comparisonyears = false;
}

void kdatecomparisonyears(bool on) { comparisonyears = on; }

int centuryyear(int year) {
    if (comparisonyears) {
        if (year >= 0 && year <= 24) return year + 2000;
        if (year >= 25 && year <= 199) return year + 1900;
        return year;
    }
    if (year >= 0 && year <= 24) return year + 2000;
    if (year >= 25 && year <= 299) return year + 1900;
    return year;
}

KDate::KDate(float datenumber) { setfloat(datenumber); }

KDate::KDate(short y, uchar p, uchar d, uchar f)
    : year(clampyear(centuryyear(y))), period(p), day(d), frequency(f) {}

KDate::KDate(short y, short month, int freq) { setmonth(y, month, freq); }

KDate::KDate(const char* text) { parse(text); }

int KDate::set(int y, int p, int d, int f) {
    // A two-digit year goes to this century only for a date with a frequency.
    signed char sf = static_cast<signed char>(f);
    if (y >= 0 && y < 25)
        y += sf > 0 ? 2000 : 1900;
    else
        y = centuryyear(y);
    year = clampyear(y);
    period = static_cast<uchar>(p);
    day = static_cast<uchar>(d);
    frequency = static_cast<uchar>(f);
    return 0;
}

int KDate::setmonth(int y, int month, int freq) {
    year = clampyear(centuryyear(y));
    day = 0;
    frequency = static_cast<uchar>(freq);
    switch (freq) {
    case 1:
        period = 1;
        break;
    case 2:
        period = static_cast<uchar>((month - 1) / 6 + 1);
        break;
    case 4:
        period = static_cast<uchar>((month - 1) / 3 + 1);
        break;
    case 13:
        period = static_cast<uchar>(month);
        day = 1;
        break;
    default:
        period = static_cast<uchar>(month);
        break;
    }
    return 0;
}

int KDate::parse(const char* text) {
    year = 0;
    period = 0;
    day = 0;
    frequency = 0;
    if (!text) text = "";
    if (std::strchr(text, '.')) {
        // A number beyond every float is not narrowed (NaN stands for it);
        // setfloat takes either as no date.
        const double v = std::strtod(text, nullptr);
        const bool fits = std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max();
        setfloat(fits ? static_cast<float>(v) : std::numeric_limits<float>::quiet_NaN());
        return 0;
    }
    long y = 0;
    const char* p = text;
    while (*p >= '0' && *p <= '9') {
        if (y < 1000000) y = y * 10 + (*p - '0');
        ++p;
    }
    year = clampyear(centuryyear(static_cast<int>(y)));
    frequency = 1;
    period = 1;
    if (*p == 0) return 0;
    char letter = *p++;
    int value = 0;
    switch (letter) {
    case 'q':
        value = leadingnumber(p, 1);
        if (*p) ++p;
        frequency = 4;
        break;
    case 'm':
        if (*p) {
            int n = (p[1] >= '0' && p[1] <= '9') ? 2 : 1;
            value = leadingnumber(p, n);
            p += n;
        }
        frequency = 12;
        break;
    case 's':
        value = leadingnumber(p, 1);
        if (*p) ++p;
        frequency = 2;
        break;
    default:
        rprintf("Unrecognized period indicator in %c.", letter);
        return -1;
    }
    period = static_cast<uchar>(value);
    if (*p == 'd') {
        ++p;
        if (*p) {
            int n = (p[1] >= '0' && p[1] <= '9') ? 2 : 1;
            day = static_cast<uchar>(leadingnumber(p, n));
        }
        frequency = 13;
    }
    return 0;
}

int KDate::setfloat(float x) {
    year = 0;
    period = 0;
    day = 0;
    frequency = 0;
    // A number whose year does not fit the 16-bit year (NaN, the infinities,
    // anything from 32768 on or below -32768) is no date: it stays the date
    // without frequency, which tofloat gives as 0 and wsindex as -32000.
    // Tested before any conversion to an integer, which would be undefined;
    // NaN first, since an ordered comparison with it raises "invalid".
    if (std::isnan(x) || x <= -32769.0f || x >= 32768.0f) return -1;
    const double t = std::trunc(static_cast<double>(x));
    year = clampyear(centuryyear(static_cast<int>(t)));
    frequency = 1;
    period = 1;
    float c = static_cast<float>(static_cast<double>(x) + 0.0005);
    double g = std::trunc(1000.0 * static_cast<double>(c)) - 1000.0 * std::trunc(static_cast<double>(c));
    long code = std::isfinite(g) ? static_cast<long>(g) : 0;
    if (code >= 1 && code <= 13) {
        frequency = 12;
        period = static_cast<uchar>(code);
    } else if (code >= 14 && code <= 449) {
        frequency = 4;
        period = static_cast<uchar>(code / 100);
    } else if (code > 450) {
        frequency = 2;
        period = static_cast<uchar>((code - 400) / 100);
    }
    return 0;
}

float KDate::tofloat() const {
    float y = static_cast<float>(year);
    switch (frequency) {
    case 1:
        return y;
    case 4:
        return y + 0.1f * static_cast<float>(period);
    case 12:
        return y + 0.001f * static_cast<float>(period);
    default:
        return 0.0f;
    }
}

char* KDate::format(char* buf, char style) const {
    if (style != '2' && style != '3' && style != '4') style = '2';
    char yp[8];
    if (style == '2')
        std::snprintf(yp, sizeof yp, "%02d", year >= 2000 ? year - 2000 : year - 1900);
    else if (style == '3')
        std::snprintf(yp, sizeof yp, "%3d", year - 1900);
    else
        std::snprintf(yp, sizeof yp, "%4d", static_cast<int>(year));
    // Formed at ease, then cut to the ten bytes that every caller holds.
    char t[40];
    const size_t room = sizeof t;
    switch (frequency) {
    case 1:
        std::snprintf(t, room, "%s", yp);
        break;
    case 2:
        std::snprintf(t, room, "%ss%d", yp, period);
        break;
    case 4:
        std::snprintf(t, room, "%s.%d", yp, period);
        break;
    case 12:
        std::snprintf(t, room, "%s.%03d", yp, period);
        break;
    case 0:
        std::snprintf(t, room, "%s", yp);
        break;
    default:
        if (frequency > 12)
            std::snprintf(t, room, "%s%02d%02d", yp, period % 100, day % 100);
        else
            std::snprintf(t, room, "%s", yp);
        break;
    }
    size_t n = std::strlen(t);
    if (n > 9) n = 9;
    std::memcpy(buf, t, n);
    buf[n] = 0;
    return buf;
}

char* KDate::formatnew(char style) const {
    char* b = new char[10];
    return format(b, style);
}

std::string KDate::text(char style) const {
    char b[KDATE_TEXTLEN];
    return format(b, style);
}

int KDate::wsindex() const {
    const int y0 = wsstart.year;
    const int m0 = wsstart.period;
    switch (frequency) {
    case 0:
        return -32000;
    case 1:
        return year - y0;
    case 2:
        return (year - y0) * 2 + period - ((m0 - 1) / 6 + 1);
    case 4:
        return (year - y0) * 4 + period - ((m0 - 1) / 3 + 1);
    case 12:
        // From the first month covered, as the half-years and quarters count
        // from the period that holds it: the data command stores a monthly
        // series from that month and every bank record starts there, so
        // counting from January would move monthly values M0-1 months later.
        return (year - y0) * 12 + period - (m0 > 0 ? m0 : 1);
    case 13:
        return *this - wsstart;
    default:
        rprintf("Bad frequency in date %d.\n", frequency);
        return -1;
    }
}

KDate KDate::tofreq(int target) const {
    KDate r = *this;
    if (target != 1 && target != 2 && target != 4 && target != 12) {
        rprintf("Error:  illegal target frequency\n");
        return r;
    }
    // A daily date (or one without frequency) is taken by its month.
    int src = frequency > 12 || frequency == 0 ? 12 : frequency;
    int p = period;
    int month;  // first month of the source period
    switch (src) {
    case 1:
        month = 1;
        break;
    case 2:
        month = p <= 1 ? 1 : 7;
        break;
    case 4:
        month = (p - 1) * 3 + 1;
        break;
    default:
        month = p;
        break;
    }
    if (frequency == 0 || frequency > 12) {
        if (target == 12) {
            r.day = 0;
            r.frequency = 12;
            return r;
        }
    }
    int np;
    switch (target) {
    case 1:
        np = 1;
        break;
    case 2:
        np = month <= 6 ? 1 : 2;
        break;
    case 4:
        np = (month - 1) / 3 + 1;
        if (month < 1) np = 1;
        break;
    default:
        np = month;
        break;
    }
    if (src == 2 && target == 4) np = p <= 1 ? 1 : 3;
    if (src == 2 && target == 2) np = p;
    if (src == 4 && target == 4) np = p;
    r.period = static_cast<uchar>(np);
    r.day = 0;
    r.frequency = static_cast<uchar>(target);
    return r;
}

KDate KDate::operator+(int n) const {
    KDate r = *this;
    if (frequency == 1) {
        r.year = clampyear(static_cast<long>(year) + n);
        return r;
    }
    if (frequency >= 2 && frequency <= 12) {
        const long f = frequency;
        long a = static_cast<long>(period) + n;
        long y = year;
        long p;
        if (a >= 1 && a <= f) {
            p = a;
        } else if (a > f) {
            y += (a - 1) / f;
            p = (a - 1) % f + 1;
        } else {
            y += a / f - 1;
            p = f - ((-a) % f);
        }
        r.year = clampyear(y);
        r.period = static_cast<uchar>(p);
        return r;
    }
    if (frequency == 0) {
        rprintf("\nError:  no frequency set in KDate + routine.  Please report it, \nand please check your results.\n");
        r.year = clampyear(static_cast<long>(year) + period + n - 1);
        return r;
    }
    // Daily: the calendar date n days on.
    if (period < 1 || period > 12) {
        daysinmonth(year, period);
        return r;
    }
    long dn = daysfromcivil(year, period, day) + n;
    long y;
    unsigned m, d;
    civilfromdays(dn, y, m, d);
    r.year = clampyear(y);
    r.period = static_cast<uchar>(m);
    r.day = static_cast<uchar>(d);
    return r;
}

KDate KDate::operator-(int n) const { return *this + (-n); }

int KDate::operator-(const KDate& o) const {
    if (frequency != o.frequency) {
        rprintf("Cannot subtract dates of different frequencies.\n");
        return -1;
    }
    if (frequency <= 12) return (year - o.year) * frequency + period - o.period;
    if (year == o.year) return dayofyear() - o.dayofyear();
    if (year > o.year) return static_cast<int>(o.daysleft() + daysbetween(o.year + 1, year) + dayofyear());
    return -static_cast<int>(daysleft() + daysbetween(year + 1, o.year) + o.dayofyear());
}

int KDate::operator==(const KDate& o) const {
    return year == o.year && frequency == o.frequency && period == o.period && day == o.day;
}

namespace {
// -2: years decide less, 2: years decide greater, 0: equal years, same frequency.
// Different years decide before the frequencies are looked at (1989q1 is
// before 1990m5, without a message), as the comparison has always worked;
// refusing them here would change what every caller prints for such dates.
// A caller that must have one frequency tests it itself (f, @mean, @stdev,
// @ggr, @max and @min do).
int compareyears(const KDate& a, const KDate& b, const char* msg) {
    uint16_t ya = static_cast<uint16_t>(a.year), yb = static_cast<uint16_t>(b.year);
    if (ya < yb) return -2;
    if (ya > yb) return 2;
    if (a.frequency != b.frequency) {
        rprintf("%s", msg);
        return -1;
    }
    return 0;
}
const char* kCompareMsg = "Dates of different frequencies cannot be compared.\n";
}  // namespace

int KDate::operator<(const KDate& o) const {
    int c = compareyears(*this, o, kCompareMsg);
    if (c == -1) return -1;
    if (c != 0) return c < 0;
    if (period != o.period) return period < o.period;
    return day < o.day;
}

int KDate::operator<=(const KDate& o) const {
    int c = compareyears(*this, o, kCompareMsg);
    if (c == -1) return -1;
    if (c != 0) return c < 0;
    if (period != o.period) return period < o.period;
    return day <= o.day;
}

int KDate::operator>(const KDate& o) const {
    int c = compareyears(*this, o, kCompareMsg);
    if (c == -1) return -1;
    if (c != 0) return c > 0;
    if (period != o.period) return period > o.period;
    return day > o.day;
}

int KDate::operator>=(const KDate& o) const {
    int c = compareyears(*this, o, "Two dates of different frequencies cannot be compared.\n");
    if (c == -1) return -1;
    if (c != 0) return c > 0;
    if (period != o.period) return period > o.period;
    if (daily()) return day >= o.day;
    return 1;
}

int16_t KDate::dayofyear() const {
    if (day == 0) {
        rprintf("Not a daily date.\n");
        return -1;
    }
    if (period < 1 || period > 12) {
        rprintf("Month %d invalid.\n", period);
        return -1;
    }
    int n = day;
    for (int m = 1; m < period; ++m) n += daysinmonth(year, m);
    return static_cast<int16_t>(n);
}

int16_t KDate::daysleft() const { return static_cast<int16_t>(daysinyear(year) - dayofyear()); }
