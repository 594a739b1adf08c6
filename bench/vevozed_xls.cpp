// Workbook output of the comparison tables: 500 table rows for 3
// alternatives over 20 date columns printed by the row printer into the
// workbook writer, against the in-memory spreadsheet of the tests, which
// counts every call. Prints the time, the range writes per table line and
// the spreadsheet calls per table line; run by hand.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/console.h"
#include "series/missing.h"
#include "spreadsheet/excel.h"
#include "spreadsheet/tests/fakebackend.h"
#include "vevozed/globals.h"
#include "vevozed/tableline.h"
#include "vevozed/xlsbook.h"

namespace {

// What the spreadsheet was asked, kept past the office's end.
struct Counts {
    long calls = 0, blocks = 0;
};

class CountingBackend : public FakeBackend {
public:
    explicit CountingBackend(Counts* c) : counts(c) {}
    ~CountingBackend() override {
        counts->calls = calls();
        for (const auto& l : log) counts->blocks += l == "setValues" || l == "setNumbers";
    }
    Counts* counts;
};

}  // namespace

int main() {
    const int kRows = 500, kAlts = 3, kColumns = 20, kRounds = 5;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "vevozed-xls-bench";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    std::string console;
    conCapture(&console);
    Counts counts;
    Excel::setBackendFactory([&](bool) { return std::make_unique<CountingBackend>(&counts); });
    double best = 1e30;
    long lines = 0, rangeWrites = 0, numberBlocks = 0;
    for (int round = 0; round < kRounds; ++round) {
        vz::resetRunState();
        counts = Counts{};
        vz::TableLine t;
        t.altCount = kAlts;
        t.mode = 'a';
        std::string dates;
        for (int c = 0; c < kColumns; ++c) dates += std::to_string(1990 + c) + " ";
        t.setDates(dates.c_str());
        t.datesGiven = 1;
        for (int a = 0; a < kAlts; ++a) {
            t.altStart[a].year = 1990;
            t.altStart[a].period = 1;
            t.altStart[a].frequency = 1;
            t.altValues[a].assign(vz::kAltValues, MISSING);
        }
        auto start = std::chrono::steady_clock::now();
        vz::excelOpen = 1;
        std::string name = "tables.xls";
        auto* book = new vz::XlsBook(name, &t);
        t.wk1Writer = book;
        t.toSpreadsheet = 1;
        if (!book->isOpen()) return 1;
        for (int r = 0; r < kRows; ++r) {
            for (int a = 0; a < kAlts; ++a)
                for (int c = 0; c < kColumns; ++c)
                    t.altValues[a][static_cast<size_t>(c)] = 100.0f + r * 0.5f + a + c * 0.25f;
            t.rowTitle = "Row " + std::to_string(r);
            if (t.printRow() != 0) return 1;
        }
        lines = kRows * kAlts;
        // The last line is still held back; it goes with the save.
        rangeWrites = book->rangeWrites() + 1;
        numberBlocks = book->numberBlocks() + 1;
        delete book;
        t.wk1Writer = nullptr;
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds < best) best = seconds;
    }
    conCapture(nullptr);
    std::printf("xls writer: %d rows x %d alternatives x %d columns, %ld table lines: best of %d %.4f s\n", kRows,
                kAlts, kColumns, lines, kRounds, best);
    std::printf("  range writes by the writer: %ld (%.2f a table line), of them blocks of numbers: %ld (%.2f a "
                "table line)\n",
                rangeWrites, static_cast<double>(rangeWrites) / static_cast<double>(lines), numberBlocks,
                static_cast<double>(numberBlocks) / static_cast<double>(lines));
    std::printf("  blocks of cells the spreadsheet received: %ld (%.2f a table line); its calls: %ld (%.1f a table "
                "line)\n",
                counts.blocks, static_cast<double>(counts.blocks) / static_cast<double>(lines), counts.calls,
                static_cast<double>(counts.calls) / static_cast<double>(lines));
    std::filesystem::current_path("/");
    std::filesystem::remove_all(folder);
    return 0;
}
