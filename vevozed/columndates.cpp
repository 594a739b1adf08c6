// Column dates: tokens of a dates list, DateStruct and the lists of columns.
#include "vevozed/columndates.h"

#include <cstdlib>
#include <cstring>

#include "platform/console.h"
#include "vevozed/dates.h"
#include "vevozed/tableline.h"

namespace vz {

namespace {

// Blanks are absent because scanDateToken treats them as separators before it asks here.
bool allowedInDate(int c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == '|' || c == ':' || c == 's' ||
           c == 'S';
}

// Short years count from 1900 or 2000: 1995 gives 95 and 2003 gives 03. A quarter has one digit
// and a month three, as in 03.2 and 03.011; other frequencies show the year alone.
std::string twoDigits(const KDate& d, bool full) {
    int y = d.year;
    if (!full) y = y < 2000 ? y - 1900 : y - 2000;
    if (d.frequency == 4) return strPrintf(full ? "%4d.%d" : "%02d.%d", y, d.period);
    if (d.frequency == 12) return strPrintf(full ? "%4d.%03d" : "%02d.%03d", y, d.period);
    return strPrintf(full ? "%4d" : "%02d", y);
}

}  // namespace

// The first mark found decides the kind, so at most one of the three flags is set. Without a mark
// only first is filled and isRange is false.
DateStruct::DateStruct(const std::string& text) {
    size_t cut = text.find_first_of("-+|");
    if (cut == std::string::npos) {
        dateFromText(first, text.c_str());
        return;
    }
    growthRange = text[cut] == '-';
    sumRange = text[cut] == '+';
    averageRange = text[cut] == '|';
    dateFromText(first, text.substr(0, cut).c_str());
    dateFromText(last, text.substr(cut + 1).c_str());
}

// Format 1 differs between the two cases: a single date shows 1995, while a range stays short, as
// 95-00.
std::string DateStruct::text(int yearFormat) const {
    if (!isRange()) return twoDigits(first, yearFormat != 0);
    char mark = growthRange ? '-' : sumRange ? '+' : '|';
    bool full = yearFormat == 2;
    return twoDigits(first, full) + mark + twoDigits(last, full);
}

const char* scanDateToken(const char* p, std::string& token, int& kind, bool* tooLong) {
    token.clear();
    if (tooLong) *tooLong = false;
    if (!p) {
        kind = kDateEnd;
        return nullptr;
    }
    while (*p == ' ') ++p;
    for (;; ++p) {
        int c = static_cast<unsigned char>(*p);
        if (c == ' ') break;
        // The token keeps what was read before the line end. A caller that wants a last token with
        // no blank after it must look at token even though the result is null.
        if (c == 0 || c == '\n' || c == '\r') {
            kind = kDateEnd;
            return nullptr;
        }
        if (!allowedInDate(c)) {
            conPrintf("Illegal character in date: %c.\n", c);
            kind = kDateIllegal;
            return nullptr;
        }
        if (static_cast<int>(token.size()) < kDateTokenMax)
            token.push_back(c == 'S' ? 's' : static_cast<char>(c));
        else if (tooLong)
            *tooLong = true;
    }
    // The marks are tested in a fixed order, so a token with both - and : is a growth range, not a
    // span.
    if (token.find('-') != std::string::npos)
        kind = kDateGrowth;
    else if (token.find('+') != std::string::npos)
        kind = kDateSum;
    else if (token.find('|') != std::string::npos)
        kind = kDateAverage;
    else if (token.find(':') != std::string::npos)
        kind = kDateSpan;
    else
        kind = kDateSingle;
    // Points at the blank itself, which the next call skips.
    return p;
}

// Only a small s counts, which holds for scanned tokens because scanDateToken stores S as s. The
// number is held within 0 to 600, and an s alone gives 0.
bool isSpacer(const std::string& text, int* blanks) {
    if (text.empty() || text[0] != 's') return false;
    if (blanks) {
        long n = std::strtol(text.c_str() + 1, nullptr, 10);
        *blanks = n < 0 ? 0 : n > 600 ? 600 : static_cast<int>(n);
    }
    return true;
}

namespace {

void tokenTooLong(const std::string& token) {
    conPrintf("\nError:  date %s... is longer than %d characters.  Dates not changed.\n", token.c_str(),
              kDateTokenMax);
}

void tooManyColumns() {
    conPrintf("\nError:  more than %d date columns.  Dates not changed.\n", kMaxColumns);
}

// The columns of a span d1:d2, one a period; false (after a message) when it
// cannot be expanded.
bool expandSpan(const std::string& token, int yearFormat, std::vector<std::string>& out) {
    size_t cut = token.find(':');
    KDate d1, d2;
    if (dateFromText(d1, token.substr(0, cut).c_str()) != 0 || dateFromText(d2, token.substr(cut + 1).c_str()) != 0)
        return false;
    // The loop below steps d in the periods of d1, so both ends must share one frequency.
    if (d1.frequency != d2.frequency) {
        conPrintf("\nError:  dates of span %s have different frequencies.  Dates not changed.\n", token.c_str());
        return false;
    }
    // Both ends are included: 95.1:95.4 gives four columns.
    for (KDate d = d1; dateAtMost(d, d2) == 1; nextPeriod(d)) {
        // out already holds the columns of earlier tokens, so the limit applies to the whole list
        // and not to one span.
        if (static_cast<int>(out.size()) >= kMaxColumns) {
            tooManyColumns();
            return false;
        }
        out.push_back(dateText(d, yearFormat == 0 ? 0 : 1));
    }
    return true;
}

// baseValues gets one entry a column, because computeColumn stores and looks up base figures only
// within its size. The callers keep cols within kMaxColumns.
void storeColumns(TableLine& t, const std::vector<std::string>& cols, int growth) {
    t.columnCount = static_cast<int>(cols.size());
    for (size_t i = 0; i < cols.size(); ++i) t.dateTexts[i] = cols[i];
    t.growthRanges = growth;
    t.baseValues.assign(cols.size(), 0.0f);
}

}  // namespace

// Columns are gathered in cols and stored only at the end, so a return of -1 leaves the table's
// dates as they were.
short TableLine::setDates(const char* text) {
    std::vector<std::string> cols;
    int growth = 0;
    std::string token;
    int kind = 0;
    bool tooLong = false;
    for (const char* p = scanDateToken(text, token, kind, &tooLong); p;
         p = scanDateToken(p, token, kind, &tooLong)) {
        if (tooLong) {
            tokenTooLong(token);
            return -1;
        }
        if (kind == kDateSpan) {
            if (!expandSpan(token, yearFormat, cols)) return -1;
            continue;
        }
        // One growth range anywhere in the list sets the flag for the whole table.
        if (kind == kDateGrowth) growth = 1;
        if (static_cast<int>(cols.size()) >= kMaxColumns) {
            tooManyColumns();
            return -1;
        }
        cols.push_back(token);
    }
    storeColumns(*this, cols, growth);
    return 0;
}

short TableLine::readDates(FILE* file) {
    // Cleared before anything can fail, so a null file or the end of input leaves the table
    // without columns.
    columnCount = 0;
    if (!file) return -1;
    std::string line;
    bool any = false;
    for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
        any = true;
        if (c == '\n') break;
        // The rest of an overlong line is read and dropped, so the next read from the file starts
        // on a new line.
        if (static_cast<int>(line.size()) < kDatesLine) line.push_back(static_cast<char>(c));
    }
    // An empty line is not the end of input: it goes on, stores no columns and returns 0.
    if (!any) return -1;
    std::vector<std::string> cols;
    int growth = 0;
    std::string token;
    int kind = 0;
    bool tooLong = false;
    const char* p = line.c_str();
    for (;;) {
        p = scanDateToken(p, token, kind, &tooLong);
        if (kind == kDateIllegal) break;
        if (tooLong) {
            tokenTooLong(token);
            break;
        }
        // Empty when the line is empty or ends in blanks.
        if (!token.empty()) {
            if (static_cast<int>(cols.size()) >= kMaxColumns) {
                tooManyColumns();
                break;
            }
            // The last token on the line arrives as kDateEnd, which hides its kind, so its text is
            // searched for the growth mark: in "95 95-00" only this finds the range.
            if (kind == kDateGrowth || (kind == kDateEnd && token.find('-') != std::string::npos)) growth = 1;
            cols.push_back(token);
        }
        // Tested after the token is stored, since the last one comes together with a null
        // position.
        if (!p) break;
    }
    storeColumns(*this, cols, growth);
    return 0;
}

}  // namespace vz
