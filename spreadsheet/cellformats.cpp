// Cell formats of a block (font items, alignments, wrapping, number formats),
// column widths and row heights, and deleting columns and rows. Each format
// item is one call on the spreadsheet for the whole block.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "lang/output.h"
#include "spreadsheet/excel.h"

namespace {

// Compares only as many characters as head has, so "Underlined" matches the head "underline"; a
// text shorter than head does not match.
bool startsNoCase(const std::string& s, const char* head) {
    return strncasecmp(s.c_str(), head, std::strlen(head)) == 0;
}

// Gives 0 past the end of the text, so callers can ask for a second letter without testing the
// length. The cast is needed because tolower is undefined for negative char values.
int lower(const std::string& s, size_t i) {
    return i < s.size() ? std::tolower(static_cast<unsigned char>(s[i])) : 0;
}

// A row written as text, read as an integer; anything else addresses row 0.
int rowNumber(const std::string& text) {
    // Leading digits are enough: "12abc" is row 12, while "abc" gives 0, which range() refuses.
    // The clamp keeps a huge number from wrapping into a small valid row when it is narrowed to
    // int.
    const long v = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp(v, -1L, 1L << 30));
}

}  // namespace

// The block from its first to its last cell, made the current range. Letters
// that name no column or a row below 1 address no cell: the spreadsheet
// refuses the call.
bool Excel::range(const std::string& c1, int r1, const std::string& c2, int r2, CellBlock& b) {
    // There is no false result: a refused block throws SheetError, so callers need a catch. They
    // must also have checked that a worksheet is open, since the handle is copied into the block
    // untested.
    const int a = ColLettersToNum(c1);
    const int z = ColLettersToNum(c2);
    if (a < 1 || z < 1 || r1 < 1 || r2 < 1) throw SheetError("no such cell");
    // Calc would take columns beyond IV and rows beyond 65536, which a saved
    // .xls drops without a word: the sheet ends where these commands' sheets do.
    if (a > columnLimit || z > columnLimit) {
        rprintf("\nError:  cannot have columns before \"A\" or beyond \"IV\".\n");
        throw SheetError("beyond the sheet");
    }
    // Unlike the column limit, this prints no line of its own; the user sees only what the
    // caller's catch prints.
    if (r1 > rowLimit || r2 > rowLimit) throw SheetError("beyond the sheet");
    b.sheet = worksheet;
    // The two corners may come in any order: C5 to A2 becomes columns 1 to 3 and rows 2 to 5.
    b.col1 = std::min(a, z);
    b.col2 = std::max(a, z);
    b.row1 = std::min(r1, r2);
    b.row2 = std::max(r1, r2);
    // Set last, so a refused block leaves the previous current range in place.
    currentRange = b;
    return true;
}

// Applies one item to the block and returns 0, or -1 on failure. The words in value are tested
// before code: "bold", "italic" and "clear" act as such under every code, and code then counts
// only as on (nonzero) or off (0) for bold and italic.
int Excel::setFormat(const std::string& c1, int r1, const std::string& c2, int r2, const std::string& value,
                     char code) {
    if (!hasWorksheet || worksheet == 0) {
        rprintf("Error:  in 'setFormatText,' worksheet is not open.\n");
        return -1;
    }
    try {
        CellBlock b;
        range(c1, r1, c2, r2, b);
        SheetBackend& app = *application;
        if (strcasecmp(value.c_str(), "bold") == 0) {
            app.setBold(b, code != 0);
        } else if (strcasecmp(value.c_str(), "italic") == 0) {
            // The catch below turns a refused block or a failing spreadsheet call into one printed
            // line and -1, so no exception derived from std::exception leaves this method.
            app.setItalic(b, code != 0);
        } else if (strcasecmp(value.c_str(), "clear") == 0) {
            // Resets the font items and both alignments; number format, wrapping and fill are not
            // touched here.
            app.setBold(b, false);
            app.setItalic(b, false);
            app.setUnderline(b, -4142);
            app.setHAlign(b, 0);
            app.setVAlign(b, 0);
            app.setColor(b, 0);
            app.setFontName(b, "Arial");
            app.setFontSize(b, 10);
        } else if (startsNoCase(value, "underline") || value.find("underline") != std::string::npos ||
                   code == 'u') {
            if (code == 'u') {
                // With code 'u' the value is a mark whose first character picks the style.
                // formatCell passes a single character, which cannot match the words tested above.
                app.setUnderline(b, underlineOfMark(value.empty() ? 0 : value[0]));
            } else if (strcasecmp(value.c_str(), "underline") == 0) {
                app.setUnderline(b, underlinecode);
            } else {
                // Any other text is taken as the spreadsheet's underline number.
                char* end = nullptr;
                const long v = std::strtol(value.c_str(), &end, 10);
                if (end == value.c_str() || *end != 0) throw SheetError("not an underline style");
                app.setUnderline(b, static_cast<int>(v));
            }
        } else if (code == 'F') {
            app.setNumberFormat(b, value);
        } else if (code == 'c') {
            app.setColor(b, std::strtol(value.c_str(), nullptr, 10));
        } else if (code == 'f' || code == 't') {
            app.setFontName(b, value);
        } else if (code == 'n') {
            // Whole points only: "10.5" is read as 10.
            app.setFontSize(b, static_cast<double>(std::strtol(value.c_str(), nullptr, 10)));
        } else if (code == 'w') {
            // Only the exact text "0" turns wrapping off; an empty value turns it on.
            app.setWrap(b, value != "0");
        } else if (code == 'h') {
            // The first letter decides, in either case, so "center" and "C" are the same. A letter
            // not listed falls back to the object's halign.
            const int c = lower(value, 0);
            app.setHAlign(b, c == 'j' ? -4130 : c == 'c' ? -4108 : c == 'r' ? -4152 : c == 'l' ? -4131 : halign);
        } else if (code == 'v') {
            // "t" and "b" need one letter, but "vc" and "vj" need two. A lone letter such as "c"
            // matches none of them and keeps valign, the object's own setting.
            const int c = lower(value, 0), c2 = lower(value, 1);
            int v = valign;
            if (c == 't') v = -4160;
            else if (c == 'v' && c2 == 'c') v = -4108;
            else if (c == 'b') v = -4107;
            else if (c == 'v' && c2 == 'j') v = -4130;
            app.setVAlign(b, v);
        } else {
            // An unknown code fails without a message, after range() has already moved the current
            // range.
            return -1;
        }
        return 0;
    } catch (const std::exception&) {
        rprintf("Error:  in Excel::setFormat().\n");
        return -1;
    }
}

// Applies the items the font has set, one setFormat call each, and stops at the first failure;
// items applied before it stay on the cells. Unset items are skipped, not reset: a font without
// bold leaves bold cells bold, and a font with nothing set returns 0 without touching the sheet.
int Excel::formatCell(const std::string& c1, int r1, const std::string& c2, int r2, const KFont& font) {
    try {
        const char u = font.getUnderline();
        if (u) {
            const std::string mark(1, u);
            setUnderlineStyle(mark);
            if (setFormat(c1, r1, c2, r2, mark, 'u') != 0) {
                rprintf("\nError:  cannot set \"underline\" format to \"%s\" in Excel file.\n", mark.c_str());
                return -1;
            }
        }
        if (font.getBold() && setFormat(c1, r1, c2, r2, "bold", 1) != 0) {
            rprintf("\nError:  cannot set format to \"bold\" in Excel file.\n");
            return -1;
        }
        if (font.getItalic() && setFormat(c1, r1, c2, r2, "italic", 1) != 0) {
            rprintf("\nError:  cannot set format to \"italic\" in Excel file.\n");
            return -1;
        }
        if (const char h = font.getHorizontal()) {
            const std::string letter(1, h);
            // Comes before setFormat, which reads halign for a letter it does not match itself.
            setHAlign(letter);
            if (setFormat(c1, r1, c2, r2, letter, 'h') != 0) {
                rprintf("\nError:  cannot set format to \"%s\" in Excel file.\n", letter.c_str());
                return -1;
            }
        }
        if (const char v = font.getVertical()) {
            const std::string letter(1, v);
            // The order matters more here than for the horizontal letter: setFormat knows only "t"
            // and "b" as single letters and takes valign for the others.
            setVAlign(letter);
            if (setFormat(c1, r1, c2, r2, letter, 'v') != 0) {
                rprintf("\nError:  cannot set format to \"%s\" in Excel file.\n", letter.c_str());
                return -1;
            }
        }
        const std::string name = font.getName();
        if (!name.empty() && setFormat(c1, r1, c2, r2, name, 't') != 0) {
            rprintf("\nError:  cannot set font to \"%s\" in Excel file.\n", name.c_str());
            return -1;
        }
        // The larger of the two wins: size 12 with point 10 gives 12. setGraphTitle differs, as
        // there a nonzero point size overrides the size.
        const int size = std::max(font.getSize(), font.getPoint());
        if (size > 0) {
            const std::string s = std::to_string(size);
            if (setFormat(c1, r1, c2, r2, s, 'n') != 0) {
                rprintf("\nError:  cannot set font size to \"%s\" in Excel file.\n", s.c_str());
                return -1;
            }
        }
        const std::string color = font.getColor();
        if (!color.empty() && setFormat(c1, r1, c2, r2, color, 'c') != 0) {
            rprintf("\nError:  cannot set font color to \"%s\" in Excel file.\n", color.c_str());
            return -1;
        }
        const std::string fmt = font.getNumberFormat();
        if (!fmt.empty() && setFormat(c1, r1, c2, r2, fmt, 'F') != 0) {
            rprintf("\nError:  cannot set format to \"%s\" in Excel file.\n", fmt.c_str());
            return -1;
        }
        return 0;
    } catch (const std::exception&) {
        rprintf("Error:  in Excel::formatCell().\n");
        return -1;
    }
}

// The default font goes on first, and the fill is tried only if that succeeded. With no default
// background the font alone counts as success.
int Excel::formatWritten(const std::string& c1, int r1, const std::string& c2, int r2) {
    if (formatCell(c1, r1, c2, r2, defaultFont) != 0) return -1;
    if (defaultBackground.empty()) return 0;
    return setFormatBackground(c1, r1, c2, r2, defaultBackground, 'c');
}

// Sets a fixed-decimals number format, which replaces the one on the block. When a default font
// has a number format too, the later call wins: WriteNumberArray calls this before formatWritten
// going down, after it in the other directions.
int Excel::setFormatDecimal(const std::string& c1, int r1, const std::string& c2, int r2, int n) {
    if (!hasWorksheet || worksheet == 0) {
        rprintf("Error:  in 'setFormatDecimal,' worksheet is not open.\n");
        return -1;
    }
    std::string pattern = "0";
    // n = 2 gives "0.00"; 0 or a negative n gives "0", and anything above 30 is cut to 30
    // decimals.
    if (n > 0) pattern += "." + std::string(static_cast<size_t>(std::min(n, 30)), '0');
    try {
        CellBlock b;
        range(c1, r1, c2, r2, b);
        application->setNumberFormat(b, pattern);
        return 0;
    } catch (const std::exception&) {
        rprintf("Error:  in Excel::setFormatDecimal().\n");
        return -1;
    }
}

int Excel::setColWidth(const std::string& col, float width) {
    if (!hasWorksheet || worksheet == 0) {
        rprintf("Error:  in \"Excel::setColWidth()\",\nworksheet is not open.\n");
        return -1;
    }
    try {
        CellBlock b;
        // Row 1 merely completes a cell address, so that range() can check the column and turn it
        // into a number. The current range moves to that cell even if the width is then refused.
        range(col, 1, col, 1, b);
        // The spreadsheet refuses widths beyond 255 characters.
        if (!(width >= 0 && width <= 255)) throw SheetError("no such width");
        // Reached only with a width from 0 to 255, both included. The negated test above also
        // stops a NaN, for which every comparison is false.
        application->setColumnWidth(worksheet, b.col1, width);
        return 0;
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel setColWidth() function.\n");
        return -1;
    }
}

int Excel::deleteCol(const std::string& col) {
    if (!hasWorksheet || worksheet == 0) {
        rprintf("Error:  in \"Excel::deleteCol()\",\nworksheet is not open.\n");
        return -1;
    }
    try {
        CellBlock b;
        // A column that range() refuses throws here, before anything is deleted.
        range(col, 1, col, 1, b);
        application->deleteColumn(worksheet, b.col1);
        return 0;
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel deleteCol() function.\n");
        return -1;
    }
}

int Excel::setRowHeight(const std::string& row, float height) {
    if (!hasWorksheet || worksheet == 0) {
        rprintf("Error:  in \"Excel::setRowHeight()\",\nworksheet is not open.\n");
        return -1;
    }
    try {
        CellBlock b;
        // Column A only completes the address; range() checks the row.
        range("A", rowNumber(row), "A", rowNumber(row), b);
        // ... and heights beyond 409 points.
        if (!(height >= 0 && height <= 409)) throw SheetError("no such height");
        application->setRowHeight(worksheet, b.row1, height);
        return 0;
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel setRowHeight() function.\n");
        return -1;
    }
}

int Excel::deleteRow(const std::string& row) {
    if (!hasWorksheet || worksheet == 0) {
        rprintf("Error:  in \"Excel::deleteRow()\",\nworksheet is not open.\n");
        return -1;
    }
    try {
        CellBlock b;
        // Text that is no number becomes row 0 and is refused here, so a mistyped row deletes
        // nothing. "7x" still counts as row 7.
        range("A", rowNumber(row), "A", rowNumber(row), b);
        application->deleteRow(worksheet, b.row1);
        return 0;
    } catch (const std::exception&) {
        rprintf("\nError:  in Excel deleteRow() function.\n");
        return -1;
    }
}
