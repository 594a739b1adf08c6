// Table rows: a data row as one line per alternative, a text row as one line,
// and the growth-data and one-value-per-line layouts.
#include "vevozed/tablerows.h"

#include <algorithm>
#include <cmath>

#include "platform/console.h"
#include "series/missing.h"
#include "vevozed/columndates.h"
#include "vevozed/dates.h"
#include "vevozed/globals.h"
#include "vevozed/tableline.h"
#include "vevozed/wk1file.h"

namespace vz {

// Cuts before it pads, so the result is exactly width characters long whatever the length of text.
// Callers join such fields and count on that to keep columns aligned. A width of zero or less
// gives an empty string, so a column of no width adds nothing to a line.
std::string padCopy(const std::string& text, int width) {
    if (width <= 0) return std::string();
    std::string out = text.substr(0, static_cast<size_t>(width));
    out.resize(static_cast<size_t>(width), ' ');
    return out;
}

// The two quotes come on top of width: quoteField(t, 100) is 102 characters long.
std::string quoteField(const std::string& text, int width) { return "\"" + padCopy(text, width) + "\""; }

// Works on the reversed text so that groups of three are counted from the units digit. With
// decimals 1, -1234567.5 reverses to "5.7654321-", becomes "5.765,432,1-" and turns back into
// "-1,234,567.5". The commas can make the result longer than width, and dropped blanks can make it
// shorter, so the caller must fit and align it again.
std::string formatWithCommas(double value, int width, int decimals) {
    bool negative = value < 0;
    std::string s = strPrintf("%*.*f", width, decimals, value);
    // inf and nan have no digits to group: shown as printed, never as an empty cell.
    if (!std::isfinite(value)) return s;
    std::reverse(s.begin(), s.end());
    std::string out;
    size_t i = 0;
    size_t point = s.find('.');
    if (point != std::string::npos) {
        out.append(s, 0, point + 1);
        i = point + 1;
    }
    int digits = 0;
    // Stops at the first character that is not a digit, a leading blank or the minus sign, which
    // is why the sign is put back separately below.
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // The comma goes in only when a further digit follows a full group, so 123456 gives
        // "123,456" with no comma in front.
        if (digits > 0 && digits % 3 == 0) out.push_back(',');
        out.push_back(s[i]);
        ++digits;
    }
    if (negative) out.push_back('-');
    std::reverse(out.begin(), out.end());
    return out;
}

namespace {

const char kBothGrowth1[] = " You cannot specify the \\g command in the stub file and also \n";
const char kBothGrowth2[] = "   give growth rate ranges in the \\dates command.\n";

// Keeps at most the first w characters and sets shorter text to the right of the field.
std::string cutRight(const std::string& text, int w) { return strPrintf("%*.*s", w, w, text.c_str()); }

// A number that does not fit its field is shown as a field of '*': cutting its
// text would show another number, and widening it would push every later
// column out of line.
std::string fitNumber(const std::string& text, int w) {
    if (w <= 0 || static_cast<int>(text.size()) <= w) return text;
    return std::string(static_cast<size_t>(w), '*');
}

}  // namespace

// Returns 1 when comments are switched off and 0 when the line was written. The callers here
// ignore the result.
short TableLine::printComment(const std::string& text) {
    if (!printComments) return 1;
    writeRaw("# " + text);
    return 0;
}

// Prints one row in the layout the flags select: text, growth data, one value per line, or a line
// per alternative. Returns -1 when the table cannot go on (conflicting growth settings, a page or
// date heading that failed, no dates), and 0 otherwise, also for a row left out as zero.
short TableLine::printRow() {
    if (growthRanges && growth == 'g') {
        conPrintf("%s", kBothGrowth1);
        conPrintf("%s", kBothGrowth2);
        return -1;
    }
    // A page that could not be started (a workbook refusing a new sheet) ends the table.
    if (pageLine == 0 && newPage() == -1) return -1;
    const bool sheet = toSheet();
    // A timestamp takes one more line at the foot of the page.
    const int foot = bottomMargin + (timestamp.empty() ? 0 : 1);

    if (textRow) {
        if (gdata || onePerLine) {
            printComment(rowTitle);
            return 0;
        }
        // With pageLength 60 and foot 5, a text row still fits when pageLine is 54; at 55 a new
        // page is started and the date heading repeated.
        if (pageLength - foot < pageLine + 1) {
            if (newPage() == -1 || printDates() == -1) return -1;
        }
        std::string text = prn ? quoteField(rowTitle, 100) : rowTitle;
        std::string line;
        const int width = std::max(pageWidth, 0);
        if (centerRow) {
            // Capping the length at the page width keeps the padding from going negative. A
            // 20-character title on an 80-character page gets 30 blanks.
            long n = std::min<long>(static_cast<long>(rowTitle.size()), width);
            long pad = (width - n) / 2;
            if (pad > 0)
                line = std::string(static_cast<size_t>(pad), ' ') + text;
            else
                line = text;
        } else {
            line = text;
        }
        if (static_cast<int>(line.size()) > width) line.resize(static_cast<size_t>(width));
        int row = sheetRow;
        // The sheet gets the text without padding or cutting, as the label prefix does the
        // aligning: '^' centres and an apostrophe sets left.
        if (sheet)
            wk1Writer->writeLabel(row, 0, text.c_str(), centerRow ? '^' : '\'');
        else
            writeLine(line);
        countLine();
        return 0;
    }

    if (gdata) {
        // Only -1 is a failure; the 1 returned for a row left out as zero ends as 0 here.
        if (printGdataRow(nullptr) == -1) return -1;
    } else if (onePerLine) {
        printOnePerLine();
    } else {
        if (dateTexts[0].empty()) {
            conPrintf("\nError:  Dates not set.\n");
            return -1;
        }
        // Keeps the lines of all alternatives on one page. With pageLength 60, foot 5 and three
        // alternatives, the row fits at pageLine 52 but moves to a new page at 53.
        if (pageLine + altCount > pageLength - foot) {
            if (newPage() == -1 || printDates() == -1) return -1;
        }
        const int alts = std::clamp(altCount, 0, kMaxAlternatives);
        const int cols = std::clamp(columnCount, 0, kMaxColumns);
        // Each column's date, width and decimals, and every value, worked out once.
        struct Column {
            bool spacer = false;
            int blanks = 0;
            DateStruct date;
            int width = 0;
            int decimals = 0;
        };
        std::vector<Column> columns(static_cast<size_t>(cols));
        for (int c = 0; c < cols; ++c) {
            Column& col = columns[static_cast<size_t>(c)];
            col.spacer = isSpacer(dateTexts[c], &col.blanks);
            if (col.spacer) continue;
            col.date = DateStruct(dateTexts[c]);
            // A growthWidth of -1 means that growth-range columns use the ordinary field width.
            // Rows with growth 'g' take the growth decimals below but keep fieldWidth.
            col.width = col.date.growthRange && growthWidth != -1 ? growthWidth : fieldWidth;
            col.decimals = col.date.growthRange || growth == 'g' ? growthDecimals
                           : matlistRows                        ? coefDecimals
                                                                : decimals;
        }
        // Stored alternative by alternative: with 3 columns, alternative 1 in column 2 is at 1 * 3
        // + 2 = 5. Everything is computed before any line is written, because leaving out the row
        // depends on the largest value of all.
        std::vector<float> values(static_cast<size_t>(alts * cols), 0.0f);
        double m = 0;
        for (int a = 0; a < alts; ++a)
            for (int c = 0; c < cols; ++c) {
                if (columns[static_cast<size_t>(c)].spacer) continue;
                float v = computeColumn(a, c, columns[static_cast<size_t>(c)].date);
                values[static_cast<size_t>(a * cols + c)] = v;
                // A NaN compares false and so leaves m as it was.
                m = std::max(m, std::fabs(static_cast<double>(v)));
            }
        // Returning here also leaves out the blank lines that spacing would add.
        if (m < 0.000001 && skipZeroRows) return 0;
        // The values are already divided by the divisor, so the threshold is
        // compared with them as shown; scaling it again would divide twice.
        const bool shown = m >= static_cast<double>(threshold);
        for (int a = 0; a < alts; ++a) {
            const bool written = shown && (printBase || a != 0);
            const int row = sheetRow;
            std::string line;
            if (a == 0) {
                if (prn) {
                    line = padCopy(quoteField(rowTitle, 100), titleWidth);
                    // Cutting the quoted title to titleWidth can lose its closing quote, so the
                    // last character is overwritten with one. With titleWidth 10, "Consumption"
                    // ends up as eight letters between quotes.
                    if (!line.empty()) line.back() = '"';
                } else {
                    line = padCopy(rowTitle, titleWidth);
                }
                if (sheet && shown) {
                    if (excelOpen) wk1Writer->setDefaultFont(sheetFonts[kNamePart]);
                    wk1Writer->writeLabel(row, 0, rowTitle.c_str(), '\'');
                }
            } else {
                line = std::string(static_cast<size_t>(std::max(titleWidth, 0)), ' ');
                if (prn && !line.empty()) line.front() = line.back() = '"';
            }
            if (sheet && excelOpen && written) wk1Writer->setDefaultFont(sheetFonts[kDataPart]);
            // A hidden base line is left before countLine, so alternative 1 takes its place. On a
            // sheet, the title label written above then shares a row with alternative 1.
            if (a == 0 && !printBase) continue;
            for (int c = 0; c < cols; ++c) {
                const Column& col = columns[static_cast<size_t>(c)];
                // No value is written for a spacer, but it still uses up its sheet column, since
                // columns are numbered c + 1 with the title in 0.
                if (col.spacer) {
                    line.append(static_cast<size_t>(col.blanks), ' ');
                    continue;
                }
                const int w = col.width, d = col.decimals;
                const float v = values[static_cast<size_t>(a * cols + c)];
                std::string cell;
                // Tested before the zero case, so blankZeroes never hides a missing value.
                if (ismissing(v)) {
                    cell = cutRight(missingText, w);
                    if (sheet && written) {
                        if (excelOpen)
                            wk1Writer->writeNumber(row, c + 1, MISSING, d);
                        else
                            wk1Writer->writeLabel(row, c + 1, missingText, '"');
                    }
                } else if (std::fabs(v) <= 0.000001 && blankZeroes) {
                    cell = std::string(static_cast<size_t>(std::max(w, 0)), ' ');
                    // Two quotes need a field of at least two characters.
                    if (prn && w >= 2) cell.front() = cell.back() = '"';
                } else {
                    // Grouping drops the leading blanks, so cutRight sets the number to the right
                    // again: 12345.6 in width 10 becomes "  12,345.6". The sheet receives the
                    // number itself, even where the text would be asterisks.
                    cell = commas ? cutRight(fitNumber(formatWithCommas(v, w, d), w), w) : fitNumber(strPrintf("%*.*f", w, d, v), w);
                    if (sheet && written) wk1Writer->writeNumber(row, c + 1, v, d);
                }
                line += padCopy(cell, w);
            }
            if (!written) continue;
            if (!sheet) writeLine(line);
            countLine();
        }
        // spacing counts the row itself: 1 adds nothing, 2 adds one blank line. On a sheet the
        // line is only counted.
        for (int i = 1; i < spacing; ++i) {
            if (!sheet) writeRaw("");
            countLine();
        }
    }
    // Puts the base font back so that later cells do not take the data font.
    if (sheet && excelOpen) wk1Writer->setDefaultFont(sheetFonts[kBasePart]);
    return 0;
}

namespace {

// Value of one period d of the row's series for the growth-data layout; false
// (after the message) when it cannot be had.
bool gdataValue(const TableLine& t, const KDate& d, double& out) {
    const std::vector<float>& v = t.printingTotal ? t.altTotals[0] : t.altValues[0];
    const KDate& s = t.altStart[0];
    const int B = s.frequency, F = d.frequency;
    const std::string first = DateStruct(t.dateTexts[0]).text(t.yearFormat);
    // The series must be as frequent as the date or a whole multiple of it: 12 to 4 works, 4 to 12
    // does not. Testing F first also keeps a zero out of the remainder.
    if ((B != 1 && B != 4 && B != 12) || (F != 1 && F != 4 && F != 12) || B % F != 0) {
        conPrintf("Illegal date conversion for series. Date: %s.\r\n", first.c_str());
        return false;
    }
    const int r = B / F;
    const int sub = F == 1 ? 1 : (d.period - 1) * r + 1;
    // Offset of the period's first observation. For a monthly series from month 4 of 1990 and the
    // third quarter of 1991, r is 3, sub is 7 and i0 is 12 + 3 = 15.
    const long i0 = (static_cast<long>(d.year) - s.year) * B + (sub - s.period);
    if (i0 < 0) {
        conPrintf("Date %s specified is before starting date for alternative %d.\r\n", first.c_str(), 0);
        return false;
    }
    // The whole period must be held, not just its first observation.
    if (i0 + r > static_cast<long>(v.size())) {
        conPrintf("Date %s specified is past the last of the %d observations held for alternative %d.\r\n",
                  dateText(d, t.yearFormat == 0 ? 0 : 1).c_str(), kAltValues, 0);
        return false;
    }
    double sum = 0;
    int n = 0;
    for (long i = i0; i < i0 + r; ++i) {
        float x = v[static_cast<size_t>(i)];
        if (!ismissing(x)) {
            sum += x;
            ++n;
        }
    }
    // Mean of the observations present: 10, missing, 20, 30 gives 20. Only a period with none at
    // all is missing.
    out = n ? sum / n : static_cast<double>(MISSING);
    return true;
}

}  // namespace

// Takes just the first and last column dates and prints every period between them, for alternative
// 0 only. Values are collected before anything is written, so a failing period leaves no partial
// block in the file. A given name replaces the expression in the heading.
short TableLine::printGdataRow(const char* name) {
    if (columnCount < 1 || dateTexts[0].empty()) {
        conPrintf("\nError:  Dates not set.\n");
        return -1;
    }
    DateStruct first(dateTexts[0]);
    DateStruct last(dateTexts[std::min(columnCount, kMaxColumns) - 1]);
    if (first.growthRange || last.growthRange) {
        conPrintf("\\gdata option not legal with growth rates in dates.\n");
        return -1;
    }
    if (altFlags[0]) return 0;
    const int perLine = gdataCount > 0 ? gdataCount : 1;
    std::vector<std::pair<KDate, double>> periods;
    const KDate end = last.first;
    if (first.first.frequency == end.frequency)
        for (KDate d = first.first; dateAtMost(d, end) == 1; nextPeriod(d)) {
            double x = 0;
            if (!gdataValue(*this, d, x)) return -1;
            periods.emplace_back(d, x);
            // Bounds the loop when the dates span more periods than a series can hold.
            if (static_cast<int>(periods.size()) > kAltValues) break;
        }
    bool any = false;
    for (const auto& p : periods)
        if (!ismissing(static_cast<float>(p.second)) && std::fabs(p.second) > 0.0001) any = true;
    if (!any && growthZeroes) return 1;
    if (!rowTitle.empty()) printComment(rowTitle);
    if (!tableFile) return 0;
    const int d = matlistRows ? coefDecimals : decimals;
    std::string text = std::string(gdataName) + " " + (name ? name : expression);
    for (size_t k = 0; k < periods.size(); ++k) {
        // Starts a new dated line every perLine values, the first included, so the heading stands
        // on a line of its own.
        if (k % static_cast<size_t>(perLine) == 0)
            text += strPrintf("%s %3s  ", lineEnd, dateText(periods[k].first, yearFormat == 0 ? 0 : 1).c_str());
        text += strPrintf("%*.*f", fieldWidth, d, periods[k].second);
    }
    text += lineEnd;
    std::fwrite(text.data(), 1, text.size(), tableFile);
    return 0;
}

// Prints alternative 0 only, each line holding title, date and value. All values are computed
// first because the zero and threshold tests drop the row as a whole.
short TableLine::printOnePerLine() {
    const int cols = std::clamp(columnCount, 0, kMaxColumns);
    std::vector<float> values(static_cast<size_t>(cols), 0.0f);
    std::vector<DateStruct> dates(static_cast<size_t>(cols));
    double m = 0;
    for (int c = 0; c < cols; ++c) {
        dates[static_cast<size_t>(c)] = DateStruct(dateTexts[c]);
        values[static_cast<size_t>(c)] = computeColumn(0, c, dates[static_cast<size_t>(c)]);
        m = std::max(m, std::fabs(static_cast<double>(values[static_cast<size_t>(c)])));
    }
    if ((skipZeroRows && m < 0.000001) || m < static_cast<double>(threshold)) return 0;
    for (int c = 0; c < cols; ++c) {
        const DateStruct& ds = dates[static_cast<size_t>(c)];
        // The same choice of decimals as in printRow; keep the two in step.
        const int d = ds.growthRange || growth == 'g' ? growthDecimals : matlistRows ? coefDecimals : decimals;
        std::string line = padCopy(rowTitle, titleWidth) + ds.text(yearFormat) +
                           padCopy(fitNumber(strPrintf("%*.*f", fieldWidth, d, values[static_cast<size_t>(c)]), fieldWidth), fieldWidth);
        writeLine(line);
        countLine();
    }
    return 0;
}

}  // namespace vz
