// A block of numbers written in one call: xl vecwrite's runs of columns or
// rows. Missing values are written as 0 with the block, then marked one by
// one with the text format and the missing symbol.
#include <memory>

#include "lang/output.h"
#include "series/missing.h"
#include "spreadsheet/excel.h"

int Excel::WriteFloatArray(const std::string& col, int row, int columns, int rows, const float* const* values) {
    const std::string last = columns >= 1 ? ColOffset(col, columns - 1) : "-1";
    if (!hasWorksheet || worksheet == 0) {
        rprintf("\nError:  in xl writing routine, worksheet is not open.\n");
        return -1;
    }
    // A block that would run past IV names no cell: refused before the
    // spreadsheet sees any of it.
    if (last == "-1" || ColLettersToNum(col) < 1 || row < 1 || rows < 1 || !values) {
        rprintf("\nError:  in Excel::WriteFloatArray().\n");
        return -1;
    }
    const int lastRow = row + rows - 1;
    const size_t n = static_cast<size_t>(columns) * static_cast<size_t>(rows);
    try {
        std::vector<double> block(n, 0.0);
        std::unique_ptr<bool[]> flags(new bool[n]());
        size_t nmissing = 0;
        for (int r = 0; r < rows; ++r)
            for (int j = 0; j < columns; ++j) {
                const size_t k = static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(j);
                const float v = values[r][j];
                if (ismissing(v)) {
                    flags[k] = true;
                    ++nmissing;
                } else {
                    block[k] = static_cast<double>(v);
                }
            }
        CellBlock b;
        range(col, row, last, lastRow, b);
        application->setNumbers(b, block);
        if (setFormatDecimal(col, row, last, lastRow, decimals) != 0) return -1;
        if (formatWritten(col, row, last, lastRow) != 0) {
            rprintf("Error:  Cannot set cell format in Excel::WriteFloatArray().\n");
            return -1;
        }
        if (nmissing > 0) {
            const std::vector<CellValue> one{missingCell()};
            for (int j = 0; j < columns; ++j) {
                const std::string letters = ColNumToLetters(b.col1 + j);
                for (int r = 0; r < rows; ++r) {
                    if (!flags[static_cast<size_t>(r) * static_cast<size_t>(columns) + static_cast<size_t>(j)]) continue;
                    CellBlock c;
                    range(letters, row + r, letters, row + r, c);
                    application->setNumberFormat(c, "@");
                    application->setValues(c, one);
                }
            }
        }
        return 0;
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel::WriteFloatArray().\n");
        return -1;
    }
}
