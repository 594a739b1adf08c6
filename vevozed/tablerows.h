// Field helpers of the table rows: fixed-width fields, quoted fields of the
// printer-file layout and numbers with thousands separators.
#pragma once

#include <string>

namespace vz {

// At most width characters of text, padded with blanks to width.
std::string padCopy(const std::string& text, int width);
// A double quote, the first width characters of text padded to width, a double quote.
std::string quoteField(const std::string& text, int width);
// value as "%<width>.<decimals>f" gives it, with a comma between groups of
// three digits of the integer part and the leading blanks dropped.
std::string formatWithCommas(double value, int width, int decimals);

}  // namespace vz
