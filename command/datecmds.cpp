// The date ranges and the date-number conversions.
#include "command/datecmds.h"

#include <cmath>

#include "command/output.h"
#include "series/workspace.h"

// Keeps the date ranges that commands share, and converts between date numbers such as 1980.2 and
// zero-based workspace positions. The fdates pair is held as a number and as a KDate, and setfdate
// writes both together. FdatesGuard copies the pair when built and puts it back when destroyed.
// obsno also sets curfreq from the decimals, and dateno reads curfreq to turn a position back into
// a date number.
float fdates[2] = {-1.0f, -1.0f};
KDate fdatek[2];
float tdates[2] = {0.0f, 0.0f};
KDate tdatek[2];
float gdates[3] = {0.0f, 0.0f, 0.0f};
float rdates[3] = {0.0f, 0.0f, 0.0f};

void setfdate(int i, float datenumber) {
    fdates[i] = datenumber;
    fdatek[i] = datenumber < 0 ? KDate() : KDate(datenumber);
}

FdatesGuard::FdatesGuard() {
    for (int i = 0; i < 2; ++i) {
        f_[i] = fdates[i];
        k_[i] = fdatek[i];
    }
}

FdatesGuard::~FdatesGuard() {
    for (int i = 0; i < 2; ++i) {
        fdates[i] = f_[i];
        fdatek[i] = k_[i];
    }
}

int isnumchar(int c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

int obsno(double datenumber) {
    double b = wsbaseyear < 1900 ? wsbaseyear + 1900 : wsbaseyear;
    double d = datenumber < 1900 ? datenumber + 1900 : datenumber;
    if (b > d + 0.00001) return -1;
    // The small addition keeps float rounding from cutting a period short: 1980.1 becomes about
    // 1980.1003, so f is 100, quarter 1.
    float df = static_cast<float>(d) + 0.0003f;
    double y = std::trunc(static_cast<double>(df));
    long f = static_cast<long>(std::trunc(1000.0 * static_cast<double>(df)) - 1000.0 * y);
    int period = 0, start = 0;
    if (f >= 1 && f <= 13) {
        curfreq = 12;
        period = static_cast<int>(f);
        start = wsfirstmonth;
    } else if (f >= 14 && f <= 449) {
        curfreq = 4;
        period = static_cast<int>(f / 100);
        start = (wsfirstmonth - 1) / 3 + 1;
    } else if (f > 450) {
        curfreq = 2;
        period = static_cast<int>((f - 400) / 100);
        start = (wsfirstmonth - 1) / 6 + 1;
    } else {
        // No decimals (and the undefined .450): an annual date.
        curfreq = 1;
    }
    // With base 1980 and first month 1, 1981.2 gives (1981 - 1980) * 4 + 2 - 1 = 5.
    double idx = std::trunc((y - b) * curfreq + period - start);
    // Clamped first, because casting a double outside int range is undefined.
    if (idx > 1e9) idx = 1e9;
    if (idx < -1e9) idx = -1e9;
    return static_cast<int>(idx);
}

double dateno(int index) {
    int b = wsbaseyear < 1900 ? wsbaseyear + 1900 : wsbaseyear;
    if (curfreq == 1) return b + index;
    if (curfreq == 4 || curfreq == 12) {
        int p = (index + 1) % curfreq;
        int y = b + (index + 1) / curfreq;
        // The last period divides evenly: quarterly index 3 from 1980 gives p 0 and y 1981,
        // corrected to 1980.4.
        if (p == 0) {
            p = curfreq;
            --y;
        }
        return curfreq == 4 ? y + p / 10.0 : y + p / 1000.0;
    }
    if (curfreq != 0) rprintf("number of observations per year must be either 1, 4, or 12 in dateno.\r\n");
    return -1;
}
