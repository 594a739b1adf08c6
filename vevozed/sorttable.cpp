// The sort table and the \startsort, \endsort and \printsort commands.
#include "vevozed/sorttable.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/console.h"
#include "vevozed/chopper.h"
#include "vevozed/columndates.h"
#include "vevozed/globals.h"
#include "vevozed/stubcmds.h"
#include "vevozed/stubfile.h"
#include "vevozed/tableline.h"

namespace vz {

namespace {

// Each postponed part takes two entries, its left and right ends, so 25 parts fit.
constexpr int kSortStack = 50;
constexpr int kSortDefaultRows = 500;

// The table outlives the collecting: endsort clears sortActive but keeps the rows until printsort
// or resetSortState drops them.
std::unique_ptr<SortTable> sortTable;
std::string sortDate;

// Sorts the row numbers in index[l..r] by their keys; the keys stay in place. Equal keys keep
// their order, and a range of one or no rows is left as it is.
void insertion(const float* keys, int16_t* index, int l, int r) {
    for (int j = l + 1; j <= r; ++j) {
        int16_t t = index[j];
        float a = keys[t];
        int i = j - 1;
        for (; i >= 0 && keys[index[i]] > a; --i) index[i + 1] = index[i];
        index[i + 1] = t;
    }
}

}  // namespace

// Quicksort of row numbers into ascending key order. The caller fills index with 0 to n - 1; keys
// are not moved. Rows with equal keys may end up in any order.
void qcksrt(int n, const float* keys, int16_t* index) {
    int l = 0, r = n - 1;
    long f = 0;
    int stack[kSortStack];
    int top = 0;
    for (;;) {
        // Parts of up to seven rows go to insertion, as does an empty table, where r is -1.
        if (r - l < 7) {
            insertion(keys, index, l, r);
            if (top == 0) return;
            r = stack[--top];
            l = stack[--top];
            continue;
        }
        // A small repeatable generator picks the pivot, so rows that arrive already sorted do not
        // lead to lopsided splits. f stays below 7875, which keeps q within l..r: for 100 rows the
        // first f is 1663 and q is l + 21.
        f = (211 * f + 1663) % 7875;
        int q = l + static_cast<int>((static_cast<long>(r - l + 1) * f) / 7875);
        int16_t t = index[q];
        float a = keys[t];
        // The pivot's row number is held in t, which frees slot l. The loop then fills the free
        // slot from the right and the left in turn until i and j meet, and t goes there.
        index[q] = index[l];
        int i = l, j = r;
        for (;;) {
            while (j >= 0 && a < keys[index[j]]) --j;
            if (j <= i) {
                index[i] = t;
                break;
            }
            index[i] = index[j];
            ++i;
            while (i < n && a > keys[index[i]]) ++i;
            if (j <= i) {
                i = j;
                index[j] = t;
                break;
            }
            index[j] = index[i];
            --j;
        }
        if (top + 2 > kSortStack) {
            // Past what a 16-bit row count can need: the part is finished by
            // straight insertion rather than left unsorted.
            conPrintf("NSTACK too small in QCKSRT");
            insertion(keys, index, l, r);
            if (top == 0) return;
            r = stack[--top];
            l = stack[--top];
            continue;
        }
        // The larger part is postponed and the smaller one sorted first. Each postponed part at
        // least halves the work at hand, so the stack grows with the logarithm of the row count.
        if (r - i >= i - l) {
            stack[top++] = i + 1;
            stack[top++] = r;
            r = i - 1;
        } else {
            stack[top++] = l;
            stack[top++] = i - 1;
            l = i + 1;
        }
    }
}

int SortTable::init(int maxRows) {
    // Row numbers are sorted as 16-bit values, so the limit must fit one: 40000 turns into -25536
    // and is refused below.
    maxRows = static_cast<int16_t>(maxRows);
    if (maxRows <= 0) {
        conPrintf("Error:  in startsort command, illegal maximum number of rows (%d).\n", maxRows);
        return -1;
    }
    positions_.assign(static_cast<size_t>(maxRows), 0);
    texts_.assign(static_cast<size_t>(maxRows), std::string());
    keys_.assign(static_cast<size_t>(maxRows), 0.0f);
    maxRows_ = maxRows;
    count_ = 0;
    return 0;
}

// Returns the new row's number, counted from 0, or -1 when the table is full. An empty text means
// that the row is to be read again from the stub file at position.
int SortTable::addRow(long position, float key, const std::string& text) {
    if (count_ >= maxRows_) {
        conPrintf("\nError:  too many lines in the sort table.  Have %d, but maximum is %d.\n", count_, maxRows_);
        return -1;
    }
    positions_[static_cast<size_t>(count_)] = position;
    texts_[static_cast<size_t>(count_)] = text;
    keys_[static_cast<size_t>(count_)] = key;
    return count_++;
}

int SortTable::print(int n, char order, const RowPrinter& printer, FILE* stub) {
    if (count_ < 1) {
        conPrintf("\nError:  need to provide series to sort before printing.\n");
        return 0;
    }
    std::unique_ptr<int16_t[]> index(new int16_t[static_cast<size_t>(count_)]);
    for (int i = 0; i < count_; ++i) index[static_cast<size_t>(i)] = static_cast<int16_t>(i);
    qcksrt(count_, keys_.data(), index.get());
    for (int i = 0; i < n && i < count_; ++i) {
        // The index is ascending, so any order but 'a' reads it from the back. Keys 5, 1, 3 give
        // the index 1, 2, 0; descending output takes rows 0, 2, 1.
        int k = order == 'a' ? index[static_cast<size_t>(i)] : index[static_cast<size_t>(count_ - 1 - i)];
        const std::string& text = texts_[static_cast<size_t>(k)];
        if (stub && text.empty()) std::fseek(stub, positions_[static_cast<size_t>(k)], SEEK_SET);
        printer(stub, text);
    }
    return n;
}

void resetSortState() {
    sortTable.reset();
    sortDate.clear();
    sortActive = 0;
}

short collectSortRow(TableLine* t, Chopper& r) {
    if (!sortTable) return 0;
    DateStruct date(sortDate);
    float key = t->computeColumn(0, 0, date);
    std::string text;
    // A position is of use only in the file that startsort was read from. A row from elsewhere
    // keeps its text instead, and an empty line is stored as a newline so that print does not take
    // it for a row without text.
    if (r.file() != sortTable->stubFile()) {
        text = r.lineText();
        if (text.empty()) text = "\n";
    }
    return sortTable->addRow(rowStart, key, text) < 0 ? -1 : 0;
}

short startsortCmd(TableLine*, Chopper& r) {
    int c;
    do c = r.getChar();
    while (c == ' ' || c == '\t');
    std::string text;
    for (; c != -1 && c != '\n' && c != 0 && c != ' ' && c != '\t'; c = r.getChar())
        text.push_back(static_cast<char>(c));
    // The line end that closed the date still ends the line for the next token.
    if (c == '\n' || c == 0) r.putBack('\n');
    std::string token;
    int kind = 0;
    std::string scan = text + " ";
    bool valid = !text.empty() && scanDateToken(scan.c_str(), token, kind) != nullptr && kind != kDateIllegal;
    if (!valid) {
        conPrintf("Check startsort (ss) command\r\n");
        conPrintf(" Format is \\startsort <datestring> [<alloc>]\r\n");
        if (c != -1) r.skipLineTokens();
        lineEnded = 1;
        return kStubDone;
    }
    int maxRows = kSortDefaultRows;
    // The row limit is optional; without a number the default of 500 holds.
    if (nextToken(r) == 'n') maxRows = tokenInt();
    std::unique_ptr<SortTable> table(new SortTable);
    // The old table goes before the new limit is checked, so a refused limit leaves no sort in
    // progress.
    sortTable.reset();
    sortActive = 0;
    if (table->init(maxRows) < 0) return kStubDone;
    table->setStubFile(r.file());
    sortTable = std::move(table);
    sortDate = text;
    sortActive = 1;
    return kStubDone;
}

short endsortCmd(TableLine*, Chopper& r) {
    if (!sortActive || !sortTable) {
        conPrintf("You cannot give the endsort command before the startsort command.\n\r");
        r.skipLineTokens();
        lineEnded = 1;
        return kStubDone;
    }
    sortActive = 0;
    return kStubDone;
}

short printsortCmd(TableLine* t, Chopper& r) {
    if (!sortTable) {
        conPrintf("\nError:  need to provide series to sort before printing.\n");
        return kStubStop;
    }
    // Without arguments all rows are printed in descending order. A row count is read only after
    // an order word and is cut to the rows collected.
    char order = 'd';
    int n = sortTable->count();
    int k = nextToken(r);
    if (k == 'a') {
        order = tokenBuf[0] == 'a' ? 'a' : 'd';
        k = nextToken(r);
        if (k == 'n') n = std::min(tokenInt(), sortTable->count());
    }
    if (!lineEnded) r.skipLine();
    lineEnded = 1;
    FILE* file = r.file();
    // Taken after the rest of the command line has been skipped, because reading resumes here once
    // the rows are printed.
    long resume = r.position();
    if (sortTable->stubFile() != file) {
        // The rows were collected in an add file that has been closed since:
        // its positions mean nothing in this file.
        conPrintf("\nError:  the sorted rows were collected in another stub file.\n");
        resetSortState();
        return kStubDone;
    }
    // Collecting ends here even if endsort was not given, before the rows are read again.
    sortActive = 0;
    sortTable->print(
        n, order,
        [&](FILE* stub, const std::string& text) {
            r.setFile(stub);
            if (!text.empty()) r.setString(text.c_str());
            return rereadDataRow(t, r);
        },
        file);
    if (file) {
        // Printing has moved the file position and may have set the reader to stored text, so both
        // are put back.
        std::fseek(file, resume, SEEK_SET);
        r.setFile(file);
    }
    // The rows can be printed once; another printsort needs a new startsort.
    resetSortState();
    return kStubDone;
}

}  // namespace vz
