// Single cells of the open worksheet as the xl commands need them: one text or
// number written, one cell read back as text, and cells picked by column and
// row numbers read into a matrix in one block call.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "series/datecmds.h"
#include "lang/output.h"
#include "matrix/vorm.h"
#include "spreadsheet/excel.h"

namespace {

// A text of digits, signs and points becomes a number when it converts whole:
// with a point a double, else a 32-bit integer. "1-2" and "+" stay text.
bool numberOf(const std::string& text, double& v) {
    // v may have been changed even when the answer is false, so callers use it only on true.
    if (text.empty()) return false;
    for (char c : text)
        if (!isnumchar(static_cast<unsigned char>(c))) return false;
    const char* s = text.c_str();
    char* end = nullptr;
    // The conversions set errno on overflow but do not clear it on success, so a leftover value
    // would make a good number look bad.
    errno = 0;
    if (text.find('.') != std::string::npos) {
        v = std::strtod(s, &end);
    } else {
        const long n = std::strtol(s, &end, 10);
        // Where long is wider than int this turns 3000000000 into text; where both are 32 bits
        // strtol overflows and the errno test below refuses it. "3000000000.0" has a point and
        // stays a number.
        if (n < INT_MIN || n > INT_MAX) return false;
        v = static_cast<double>(n);
    }
    // The whole text must be used up: "1.2.3" stops at the second point and so stays text.
    return errno == 0 && end != s && *end == 0;
}

// Fifteen significant digits hide binary rounding: 0.1 + 0.2 prints as 0.3, and a whole 3.0 prints
// as 3. The longest result, with sign and exponent, fits well inside the buffer.
std::string general(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.15g", v);
    return buf;
}

}  // namespace

int Excel::WriteString(const std::string& col, int row, const std::string& text) {
    if (!hasWorksheet || worksheet == 0) {
        rprintf("Error:  in 'XL write \"%s\",\nworksheet is not open.\n", text.c_str());
        return -1;
    }
    try {
        CellBlock b;
        range(col, row, col, row, b);
        // An empty text writes a default CellValue and returns before the number format is
        // touched.
        if (text.empty()) {
            application->setValues(b, {CellValue{}});
            return 0;
        }
        double v = 0;
        const CellValue value = numberOf(text, v) ? CellValue::num(v) : CellValue::str(text);
        // "@" is Excel's text format. It goes on before the value because Excel reads an entry
        // under the format the cell has at that moment, and "1-2" under a general format can turn
        // into a date.
        application->setNumberFormat(b, "@");
        application->setValues(b, {value});
        // A failure here returns -1 with the value already in the cell.
        if (formatWritten(col, row, col, row) != 0) {
            rprintf("Error:  Cannot set cell format in Excel::WriteString().\n");
            return -1;
        }
        return 0;
    } catch (const std::exception&) {
        rprintf("Error:  in Excel::WriteString().\n");
        return -1;
    }
}

// The two kinds of failure reach the caller differently: with no open worksheet the text "-1"
// comes back, while trouble with the cell itself is reported and thrown as Errors, which the
// caller has to catch.
std::string Excel::readcell(const std::string& col, const std::string& row) {
    if (!hasWorksheet || worksheet == 0) {
        rprintf("Error:  cannot read string.  Excel worksheet is not open.\n");
        return "-1";
    }
    const int r = std::atoi(row.c_str());
    try {
        CellBlock b;
        range(col, r, col, r, b);
        const std::vector<CellValue> v = application->values(b);
        if (v.size() != 1) throw SheetError("short block");
        switch (v[0].kind) {
        case CellValue::Empty: return {};
        case CellValue::Text: return v[0].text;
        // Booleans and dates come back as their stored number in text form, not as a word or a
        // formatted date.
        case CellValue::Number:
        case CellValue::Boolean:
        case CellValue::Date: return general(v[0].number);
        case CellValue::Error: break;
        }
        throw SheetError("error value");
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel::readcell().\n");
        rprintf("In Excel file, Column %s, Row %d.\n", col.c_str(), r);
        throw Errors("Error:  problem in Cell1.");
    }
}

// Unlike readcell, this reports trouble with the cell through the return value instead of throwing
// Errors. out is changed only on success.
int Excel::ReadString(const std::string& col, int row, std::string& out) {
    if (!hasWorksheet || worksheet == 0) {
        rprintf("Error:  cannot read string.  Excel worksheet is not open.\n");
        return -1;
    }
    try {
        CellBlock b;
        range(col, row, col, row, b);
        const std::vector<CellValue> v = application->values(b);
        if (v.size() != 1) throw SheetError("short block");
        double number = 0;
        std::string text;
        const int kind = cellToNumber(v[0], number, text);
        if (kind == 'a') {
            out = text;
        } else if (kind == 'n') {
            // A number equal to replacevalue, within a tiny tolerance, is handed back as empty
            // text instead of its digits.
            out = std::abs(number - static_cast<double>(replacevalue)) < 0.000000001 ? std::string() : general(number);
        } else {
            rprintf("Error:  cannot read string.\n");
            return -1;
        }
        return 0;
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel::ReadString().\n");
        rprintf("In Excel file, Column %s, Row %d.\n", col.c_str(), row);
        return -1;
    }
}

// The cells wanted may lie anywhere; their bounding block comes in one call
// and each wanted cell is picked out of it, which gives the same values as a
// call per cell at a fraction of the round trips.
int Excel::ReadNumberMatrix(const int* cols, int nc, const int* rows, int nr, float** matrix) {
    // matrix is filled from index 1 in both directions, row first, so it needs nr + 1 row pointers
    // and nc + 1 floats in each row. Values follow the order of cols and rows as given, not sheet
    // order, and a repeated number just repeats its values.
    if (!hasWorksheet || worksheet == 0) {
        rprintf("\nError:  in Excel::ReadNumberMatrix().  Excel worksheet is not open.\n");
        return -1;
    }
    // An empty request counts as success and leaves matrix alone, but a closed worksheet is
    // reported first.
    if (nc < 1 || nr < 1 || !cols || !rows || !matrix) return 0;
    int c1 = cols[0], c2 = cols[0], r1 = rows[0], r2 = rows[0];
    for (int i = 0; i < nc; ++i) c1 = std::min(c1, cols[i]), c2 = std::max(c2, cols[i]);
    for (int q = 0; q < nr; ++q) r1 = std::min(r1, rows[q]), r2 = std::max(r2, rows[q]);
    // letters and row live outside the try so that the catch can name the cell being worked on
    // when something failed.
    std::string letters = ColNumToLetters(cols[0]);
    int row = rows[0];
    try {
        if (c1 < 1 || c2 > 256 || r1 < 1 || r2 > 65536) {
            // Name the first cell outside the sheet, as a call on it would.
            for (int i = 0; i < nc; ++i)
                if (cols[i] < 1 || cols[i] > 256) letters = ColNumToLetters(cols[i]);
            for (int q = 0; q < nr; ++q)
                if (rows[q] < 1 || rows[q] > 65536) row = rows[q];
            throw SheetError("no such cell");
        }
        CellBlock b{worksheet, c1, r1, c2, r2};
        currentRange = b;
        const std::vector<CellValue> cells = application->values(b);
        const size_t width = static_cast<size_t>(b.columns());
        // The indexing below relies on a full block, so a short one must stop here or the reads
        // would run past the end of cells.
        if (cells.size() != width * static_cast<size_t>(b.rows())) throw SheetError("short block");
        for (int i = 1; i <= nc; ++i) {
            letters = ColNumToLetters(cols[i - 1]);
            for (int q = 1; q <= nr; ++q) {
                row = rows[q - 1];
                // Cells lie row after row. With columns 2 and 5 and rows 10 and 12 the block is 4
                // wide and 3 high; column 5 of row 12 is at 2 * 4 + 3 = 11, the last of its 12
                // cells.
                const CellValue& v =
                    cells[static_cast<size_t>(row - r1) * width + static_cast<size_t>(cols[i - 1] - c1)];
                double number = 0;
                std::string text;
                // One cell that does not read as a number ends the whole call. Columns are filled
                // one at a time, so the values stored before it stay in matrix.
                if (cellToNumber(v, number, text) != 'n') {
                    rprintf("\nError:  in XL read; got bad value.\n");
                    rprintf("In Excel file, Column %s, Row %d.\n", letters.c_str(), row);
                    return -1;
                }
                // Narrowing to float keeps about seven significant digits of the cell's value.
                matrix[q][i] = static_cast<float>(number);
            }
        }
        return 0;
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel::ReadNumberMatrix().\n");
        rprintf("In Excel file, Column %s, Row %d.\n", letters.c_str(), row);
        return -1;
    }
}
