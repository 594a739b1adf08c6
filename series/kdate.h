// KDate: the date of an observation (year, period, day, frequency), with its
// text and number forms, its arithmetic and the observation index of the
// workspace. A small value type: no heap storage, copied freely.
#pragma once

#include <cstdint>
#include <string>

using uchar = unsigned char;

// Days of a year (Gregorian rule) and of a month; -1 for a month outside 1..12.
int daysinyear(int year);
int daysinmonth(int year, int month);

// The century rule for years taken from callers and texts: 0..24 are 2000..2024,
// 25..299 are 1925..2199, other years stay.
int centuryyear(int year);
// The comparison program's year rule, off by default: 0..24 are 2000..2024,
// 25..199 are 1925..2099 and every other year stays (it reports 200..1899 as
// not looking right instead of moving them to another century).
void kdatecomparisonyears(bool on);

// Room a caller's buffer needs for KDate::format.
constexpr int KDATE_TEXTLEN = 12;

class KDate {
public:
    int16_t year = 0;
    uchar period = 0;     // annual 1; half-year 1-2; quarter 1-4; month 1-12 (daily: the month)
    uchar day = 0;        // daily dates: 1-31; otherwise 0
    uchar frequency = 0;  // 0 none, 1, 2, 4, 12; above 12 daily (13)

    KDate() = default;
    explicit KDate(float datenumber);
    KDate(short year, uchar period, uchar day, uchar freq);
    KDate(short year, short month, int freq);
    explicit KDate(const char* text);

    int set(int year, int period, int day, int freq);
    int setmonth(int year, int month, int freq);
    int parse(const char* text);
    // 0; or -1 for a number whose year a KDate cannot hold (NaN, infinite,
    // 32768 or more, below -32768), which leaves the date without frequency
    // (all fields 0, as default-constructed).
    int setfloat(float datenumber);
    float tofloat() const;

    // Writes the date into buf (KDATE_TEXTLEN bytes) in year style '2', '3' or '4'.
    char* format(char* buf, char style) const;
    // The same text in new storage of 10 bytes; the caller frees it with delete[].
    char* formatnew(char style) const;
    std::string text(char style) const;

    int wsindex() const;
    KDate tofreq(int target) const;

    KDate operator+(int n) const;
    KDate operator-(int n) const;
    int operator-(const KDate& other) const;
    int operator==(const KDate& o) const;
    // 1 true, 0 false, -1 when the years are equal and the frequencies differ.
    int operator<(const KDate& o) const;
    int operator<=(const KDate& o) const;
    int operator>(const KDate& o) const;
    int operator>=(const KDate& o) const;

    int16_t dayofyear() const;
    int16_t daysleft() const;

    bool daily() const { return frequency > 12; }
};
