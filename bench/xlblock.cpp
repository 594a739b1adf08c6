// Writes and reads 2,000 blocks of 200 values through the Excel object against
// a real LibreOffice, and prints the calls made on the office and the time.
// Each block should cost a handful of calls, whatever its length. Then one
// block of 1,000 x 50 numbers through WriteFloatArray.
#include <chrono>
#include <cstdio>
#include <vector>

#include "spreadsheet/excel.h"

int main() {
    constexpr int blocks = 2000, n = 200, across = 250;
    using clock = std::chrono::steady_clock;
    auto ms = [](clock::time_point a, clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    const auto t0 = clock::now();
    if (theExcel.OpenExcel() != 0 || theExcel.CreateNew("", "wb", "", "") != 0) return 1;
    const auto t1 = clock::now();
    std::vector<float> v(n), back(n);
    auto place = [&](int b, std::string& col, int& row) {
        col = Excel::ColNumToLetters(1 + b % across);
        row = 1 + (b / across) * n;
    };
    const long c0 = theExcel.backend()->calls();
    for (int b = 0; b < blocks; ++b) {
        for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<float>(b) + static_cast<float>(i) / 256.0f;
        std::string col;
        int row;
        place(b, col, row);
        if (theExcel.WriteNumberArray(col, row, 'd', n, v.data(), 0) != 0) return 1;
    }
    const auto t2 = clock::now();
    const long c1 = theExcel.backend()->calls();
    long wrong = 0;
    for (int b = 0; b < blocks; ++b) {
        std::string col;
        int row;
        place(b, col, row);
        if (theExcel.ReadNumberArray(col, row, 'd', n, back.data(), false) != 0) return 1;
        for (int i = 0; i < n; ++i)
            if (back[static_cast<size_t>(i)] != static_cast<float>(b) + static_cast<float>(i) / 256.0f) ++wrong;
    }
    const auto t3 = clock::now();
    const long c2 = theExcel.backend()->calls();
    std::printf("office start and new workbook: %.0f ms\n", ms(t0, t1));
    std::printf("write %d blocks of %d values: %ld calls (%.2f a block), %.0f ms (%.3f ms a block)\n", blocks, n,
                c1 - c0, double(c1 - c0) / blocks, ms(t1, t2), ms(t1, t2) / blocks);
    std::printf("read  %d blocks of %d values: %ld calls (%.2f a block), %.0f ms (%.3f ms a block)\n", blocks, n,
                c2 - c1, double(c2 - c1) / blocks, ms(t2, t3), ms(t2, t3) / blocks);
    std::printf("values read back wrong: %ld\n", wrong);

    // A block of 1,000 rows by 50 columns in one WriteFloatArray, as xl
    // vecwrite writes a run of matrix columns: one data-array call, the number
    // format and the font, whatever the size; with no missing value nothing
    // is written cell by cell. Then the same block with 1 % missing values,
    // each of which costs its two calls.
    constexpr int rows = 1000, cols = 50;
    std::vector<float> block(static_cast<size_t>(rows) * cols);
    std::vector<const float*> rowp(rows);
    for (int r = 0; r < rows; ++r) {
        rowp[static_cast<size_t>(r)] = block.data() + static_cast<size_t>(r) * cols;
        for (int j = 0; j < cols; ++j) block[static_cast<size_t>(r) * cols + j] = static_cast<float>(r) + static_cast<float>(j) / 64.0f;
    }
    if (theExcel.CreateNew("Floats", "ws", "", "after") != 0) return 1;
    KFont font;
    font.setBold(1);
    theExcel.setFont(font);
    const long c3 = theExcel.backend()->calls();
    const auto t4 = clock::now();
    if (theExcel.WriteFloatArray("B", 2, cols, rows, rowp.data()) != 0) return 1;
    const auto t5 = clock::now();
    const long c4 = theExcel.backend()->calls();
    for (size_t k = 0; k < block.size(); k += 100) block[k] = -0.000001f;
    if (theExcel.WriteFloatArray("B", 2, cols, rows, rowp.data()) != 0) return 1;
    const auto t6 = clock::now();
    const long c5 = theExcel.backend()->calls();
    std::printf("WriteFloatArray %d x %d, bold font, no missing value: %ld calls, %.0f ms\n", rows, cols, c4 - c3,
                ms(t4, t5));
    std::printf("WriteFloatArray %d x %d, %zu missing values: %ld calls, %.0f ms\n", rows, cols, block.size() / 100,
                c5 - c4, ms(t5, t6));
    theExcel.CloseExcel();
    return wrong == 0 ? 0 : 1;
}
