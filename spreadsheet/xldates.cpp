// The date buffer of the Excel object: a run of date cells read in one call,
// the frequency the dates are taken at, the current date and its label, and
// the dates of single entries that place the values of a dated read.
#include <algorithm>
#include <cmath>
#include <ctime>

#include "lang/output.h"
#include "spreadsheet/excel.h"

namespace {

// The short date of the system, with the time of day when there is one.
std::string shortDate(double serial) {
    int y, m, d;
    civilFromSerial(serial, y, m, d);
    std::tm t{};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    const double frac = serial - std::floor(serial);
    const char* form = "%x";
    if (frac > 0 && std::isfinite(frac)) {
        const long secs = std::lround(frac * 86400.0);
        t.tm_hour = static_cast<int>(secs / 3600 % 24);
        t.tm_min = static_cast<int>(secs / 60 % 60);
        t.tm_sec = static_cast<int>(secs % 60);
        form = "%x %X";
    }
    char buf[64];
    std::strftime(buf, sizeof buf, form, &t);
    return buf;
}

int periodOf(int month, int quarter, int freq) {
    switch (freq) {
    case 12: return month;
    case 4: return quarter;
    case 2: return month <= 6 ? 1 : 2;
    default: return 1;
    }
}

}  // namespace

int Excel::ReadDates(const std::string& c1, int r1, std::string& out, const std::string& c2, int r2) {
    if (!hasWorksheet || worksheet == 0) {
        rprintf("Error:  cannot read dates.  Excel worksheet is not open.\n");
        return -1;
    }
    try {
        const int first = ColLettersToNum(c1), last = ColLettersToNum(c2);
        const int columns = last - first + 1, rows = r2 - r1 + 1;
        const bool down = rows > 1;
        const int count = std::max(rows, columns);
        // A block written backwards, or longer than the buffer can count, is no run of dates.
        if (first < 1 || last < 1 || rows < 1 || columns < 1 || count > 65535) throw SheetError("bad block");
        CellBlock b;
        if (down) range(c1, r1, c1, r1 + count - 1, b);
        else range(c1, r1, ColNumToLetters(first + count - 1), r1, b);
        const std::vector<CellValue> cells = application->values(b);
        if (cells.size() != static_cast<size_t>(count)) throw SheetError("short block");
        dates.reset(new double[static_cast<size_t>(count)]());
        datecount = static_cast<uint16_t>(count);
        dateOfCell.assign(static_cast<size_t>(count), -1);
        int stored = 0;
        for (int p = 0; p < count; ++p) {
            double number = 0;
            std::string text;
            const int kind = cellToNumber(cells[static_cast<size_t>(p)], number, text);
            if (kind == 'd') {
                dateOfCell[static_cast<size_t>(p)] = stored;
                dates[stored++] = number;
            } else if (!(kind == 'n' && std::fabs(number - static_cast<double>(replacevalue)) < 0.000001 &&
                         count >= 2)) {
                rprintf("\nError:  in XL read dates; got bad value.\n");
                if (down) rprintf("In Excel file, Column %s, Row %d.\n", c1.c_str(), r1 + p);
                else rprintf("In Excel file, Column %s, Row %d.\n", ColOffset(c1, p).c_str(), r1);
                return -1;
            }
        }
        if (stored > 0) {
            setDateFrom(dates[stored - 1]);
            out = shortDate(dates[stored - 1]);
        } else {
            out.clear();
        }
        return 0;
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel::ReadDates().\n");
        return -1;
    }
}

int Excel::setFrequency(int f) {
    if (f != 1 && f != 2 && f != 4 && f != 12) return -1;
    frequency = static_cast<int16_t>(f);
    return 0;
}

// The label reads back as a date in the float form of KDate: 1990, 1990.2
// (a quarter), 1990.003 (a month); a half-year is written 1990.5 or 1990.6,
// the float form's own code for the first and second half.
std::string Excel::dateLabel() const {
    std::string s = std::to_string(year);
    switch (frequency) {
    case 12: s += month < 10 ? ".00" : ".0"; s += std::to_string(month); break;
    case 4: s += "." + std::to_string(quarter); break;
    case 2: s += month <= 6 ? ".5" : ".6"; break;
    default: break;
    }
    return s;
}

KDate Excel::rowDate(int i) const {
    if (i < 0) {
        return KDate(year, static_cast<uchar>(periodOf(month, quarter, frequency)), static_cast<uchar>(day),
                     static_cast<uchar>(frequency));
    }
    if (!dates || i >= static_cast<int>(datecount)) return KDate();
    int y, m, d;
    civilFromSerial(dates[i], y, m, d);
    const int q = (m - 1) / 3 + 1;
    return KDate(static_cast<short>(y), static_cast<uchar>(periodOf(m, q, frequency)), static_cast<uchar>(d),
                 static_cast<uchar>(frequency));
}

int Excel::dateEntryOfCell(int p) const {
    if (!dates || p < 0 || static_cast<size_t>(p) >= dateOfCell.size()) return -1;
    return dateOfCell[static_cast<size_t>(p)];
}

int Excel::latestDate() {
    if (!dates) return 0;
    int at = 0;
    for (int i = 1; i < static_cast<int>(datecount); ++i)
        if (dates[i] > dates[at]) at = i;
    setDateFrom(dates[at]);
    return at;
}

int Excel::earliestDate() {
    if (!dates) return 0;
    int at = 0;
    for (int i = 1; i < static_cast<int>(datecount); ++i) {
        int y, m, d;
        civilFromSerial(dates[i], y, m, d);
        if (y >= 1900 && dates[i] < dates[at]) at = i;
    }
    setDateFrom(dates[at]);
    return at;
}
