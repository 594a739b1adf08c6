// The column dates of a comparison table: the date tokens of a dates list,
// and DateStruct, the date of one column (a single date, a growth range
// d1-d2, a sum range d1+d2 or an average range d1|d2) with its heading text.
#pragma once

#include <cstdint>
#include <string>

#include "series/kdate.h"

namespace vz {

// Longest date token kept; a longer one refuses its list.
constexpr int kDateTokenMax = 31;
// Longest dates text of a \dates line.
constexpr int kDatesText = 1023;
// Longest line of dates typed or read from the answers.
constexpr int kDatesLine = 599;

enum DateTokenKind : int {
    kDateSingle = 0,  // a date, or a spacer s<n>
    kDateGrowth = 1,  // d1-d2
    kDateSum = 2,     // d1+d2
    kDateAverage = 3, // d1|d2
    kDateSpan = 4,    // d1:d2, one column a period
    kDateEnd = -2,    // ended at a line end or the end of the text
    kDateIllegal = -1,
};

struct DateStruct {
    int16_t growthRange = 0;
    int16_t sumRange = 0;
    int16_t averageRange = 0;
    KDate first;
    KDate last;

    DateStruct() = default;
    // From a column's date text: split at its first '-', '+' or '|'.
    explicit DateStruct(const std::string& text);
    bool isRange() const { return growthRange || sumRange || averageRange; }
    // The heading text with the year format (0 two-digit years, 2 ranges with full years).
    std::string text(int yearFormat) const;
};

// Copies the next token (blanks skipped; 'S' kept as 's') into token and its
// kind into kind; returns the position at the blank that ended it, or null
// when the scan ended at a line end, at the end of the text or at a character
// not allowed in dates (reported). A token longer than kDateTokenMax is cut
// there and tooLong set.
const char* scanDateToken(const char* position, std::string& token, int& kind, bool* tooLong = nullptr);

// True for a spacer column s<n>; blanks receives n.
bool isSpacer(const std::string& text, int* blanks = nullptr);

}  // namespace vz
