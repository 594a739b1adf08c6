// Writing and reading runs of cells: a series goes to the sheet, and comes
// back, as one block in one call; only missing values are written cell by cell.
#include <cmath>

#include "lang/output.h"
#include "series/kdate.h"
#include "series/missing.h"
#include "spreadsheet/excel.h"

namespace {

// Serial day (days from 1899-12-30) of a civil date.
double serialOf(int y, int m, int d) {
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153L * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return static_cast<double>(era * 146097 + doe - 719468 + 25569);
}

// Values going left stop before A with ColMinusOne's lines.
std::string stepLeft(const std::string& col, int k) {
    std::string c = col;
    for (int i = 0; i < k && c != "-1"; ++i) c = Excel::ColMinusOne(c);
    return c;
}

}  // namespace

int Excel::WriteNumberArray(const std::string& col, int row, char direction, int n, const float* values,
                            int frequency) {
    if (!hasWorksheet || worksheet == 0) {
        rprintf("\nError:  in \"XL write\", worksheet is not open.\n");
        return -1;
    }
    if (n < 1 || !values) return 0;
    std::string first = col, last = col;
    int top = row, bottom = row;
    try {
        switch (direction) {
        case 'd': bottom = row + n - 1; break;
        case 'u': top = row - n + 1; break;
        // Values and dates alike stop at IV with ColOffset's line, before
        // anything is written: a cell beyond it would be lost in an .xls file.
        case 'r': last = ColOffset(col, n - 1); break;
        case 'l': first = frequency ? ColOffset(col, 1 - n) : stepLeft(col, n - 1); break;
        default:
            rprintf(frequency ? "Error:  invalid direction for printing dates.\n" : "Error:  invalid direction;\n");
            return -1;
        }
        if (first == "-1" || last == "-1") return -1;
        CellBlock b;
        if (frequency != 0) {
            // The date series is computed here: the first day of each period's
            // first month, rising down or right whatever the direction.
            int unit_months;
            switch (frequency) {
            case 1: unit_months = 12; break;
            case 2: unit_months = 6; break;
            case 4: unit_months = 3; break;
            case 12: unit_months = 1; break;
            default:
                rprintf("Error:  Cannot set date series in Excel::WriteNumberArray().\n");
                return -1;
            }
            const KDate start(values[0]);
            int month = frequency == 1 ? 1 : start.period;
            if (frequency == 4) month = 3 * (start.period - 1) + 1;
            if (frequency == 2) month = start.period == 2 ? 7 : 1;
            if (frequency == 12 || frequency == 4 || frequency == 2) {
                // The float form carries the first month of the period.
                const double frac = std::round((values[0] - std::floor(values[0])) * 1000.0);
                if (frac >= 1 && frac <= 12) month = static_cast<int>(frac);
            }
            range(first, top, last, bottom, b);
            std::vector<CellValue> cells(static_cast<size_t>(n));
            long m = static_cast<long>(start.year) * 12 + (month - 1);
            for (auto& c : cells) {
                c = CellValue{CellValue::Date, serialOf(static_cast<int>(m / 12), static_cast<int>(m % 12) + 1, 1), {}};
                m += unit_months;
            }
            application->setValues(b, cells);
            application->setNumberFormat(b, "mmm-yy");
            if (formatWritten(first, top, last, bottom) != 0) {
                rprintf("Error:  Cannot set cell format in Excel::WriteNumberArray().\n");
                return -1;
            }
            return 0;
        }
        range(first, top, last, bottom, b);
        // Value k sits k steps from the start cell, in the block's own order.
        std::vector<CellValue> cells(static_cast<size_t>(n), CellValue::num(0));
        std::vector<int> missingAt;
        for (int k = 0; k < n; ++k) {
            const int at = direction == 'u' || direction == 'l' ? n - 1 - k : k;
            if (ismissing(values[k])) missingAt.push_back(at);
            else cells[static_cast<size_t>(at)] = CellValue::num(values[k]);
        }
        application->setValues(b, cells);
        if (direction == 'd') {
            if (setFormatDecimal(first, top, last, bottom, decimals) != 0) return -1;
            if (formatWritten(first, top, last, bottom) != 0) {
                rprintf("Error:  Cannot set cell format in Excel::WriteNumberArray().\n");
                return -1;
            }
        } else {
            if (formatWritten(first, top, last, bottom) != 0) {
                rprintf("Error:  Cannot set cell format in Excel::WriteNumberArray().\n");
                return -1;
            }
            if (setFormatDecimal(first, top, last, bottom, decimals) != 0) return -1;
        }
        const CellValue symbol = missingCell();
        for (int at : missingAt) {
            CellBlock c = b;
            if (b.rows() > 1) c.row1 = c.row2 = b.row1 + at;
            else c.col1 = c.col2 = b.col1 + at;
            application->setNumberFormat(c, "@");
            application->setValues(c, {symbol});
            // The block's fill already covers the cell: only its font again.
            const std::string letters = ColNumToLetters(c.col1);
            if (formatCell(letters, c.row1, letters, c.row1, defaultFont) != 0) {
                rprintf("Error:  Cannot set cell format in Excel::WriteNumberArray().\n");
                return -1;
            }
        }
        return 0;
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel::WriteNumberArray().\n");
        rprintf("In column %s, row %d,  attempting to set as %f.\n", first.c_str(), row,
                static_cast<double>(values[0]));
        return -1;
    }
}

int Excel::ReadNumberArray(const std::string& col, int row, char direction, int n, float* values,
                           bool withDates) {
    if (!hasWorksheet || worksheet == 0) {
        rprintf("\nError:  in Excel::ReadNumberArray().  Excel worksheet is not open.\n");
        return -1;
    }
    if (n < 1 || !values) return 0;
    // Dated: the value of cell p goes to the place of the date in cell p of
    // the date block, counted in periods from the earliest buffered date; a
    // cell whose date cell was empty has no place: it is left out with a
    // warning that names it.
    const bool dated = withDates && dates;
    KDate base;
    if (dated) {
        earliestDate();
        base = rowDate(-1);
    }
    std::string first = col, last = col;
    int top = row, bottom = row;
    switch (direction) {
    case 'd': bottom = row + n - 1; break;
    case 'u': top = row - n + 1; break;
    case 'r': last = ColOffset(col, n - 1); break;
    case 'l': first = ColOffset(col, 1 - n); break;
    default: rprintf("Error:  invalid direction;\n"); return -1;
    }
    if (first == "-1" || last == "-1") return -1;
    try {
        CellBlock b;
        range(first, top, last, bottom, b);
        const std::vector<CellValue> cells = application->values(b);
        if (cells.size() != static_cast<size_t>(n)) throw SheetError("short block");
        for (int p = 0; p < n; ++p) {
            const int at = direction == 'u' || direction == 'l' ? n - 1 - p : p;
            double v = 0;
            std::string text;
            if (cellToNumber(cells[static_cast<size_t>(at)], v, text) != 'n') {
                const int r = b.rows() > 1 ? b.row1 + at : b.row1;
                const int c = b.rows() > 1 ? b.col1 : b.col1 + at;
                rprintf("\nError:  in XL read; got bad value.\n");
                rprintf("In Excel file, Column %s, Row %d.\n", ColNumToLetters(c).c_str(), r);
                return -1;
            }
            if (!dated) {
                values[p] = static_cast<float>(v);
                continue;
            }
            const int entry = dateEntryOfCell(p);
            if (entry < 0) {
                const int r = b.rows() > 1 ? b.row1 + at : b.row1;
                const int c = b.rows() > 1 ? b.col1 : b.col1 + at;
                rprintf("\nWarning:  in xl read, no date for the value in Column %s, Row %d; the value is skipped.\n",
                        ColNumToLetters(c).c_str(), r);
            } else if (const KDate d = rowDate(entry); d.year != 0) {
                const int place = d - base;
                if (place >= 0 && place < n) values[place] = static_cast<float>(v);
            }
        }
        return 0;
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel::ReadNumberArray().\n");
        return -1;
    }
}
