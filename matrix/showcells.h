// What the grid windows show and move, kept free of any window library: the
// text of each cell of the show grid, the clipboard text of a copied block
// (shared with the gridtype window), the fields of a pasted text, the reading
// of a typed number and the save of the grid's edits into its VAM file.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct ShowGrid;

// The text of grid cell (row, col), fixed rows and columns counted, with
// values shown with `decimals` decimals in a field of 10; titles in their
// short form. Empty outside the grid or the table. A long title (the hint's
// form) when longtitle is set and the cell holds a title.
std::string showcelltext(const ShowGrid& g, int row, int col, int decimals, bool longtitle = false);
// Whether the cell holds a value of the table, and which (line t, value c).
bool showvaluecell(const ShowGrid& g, int row, int col, int& t, int& c);
// Title forms: the short one before the first ';', the long one after it
// (the whole title when there is none); both cut to 50 characters.
std::string shorttitle(const std::string& title);
std::string longtitle(const std::string& title);

// 7 significant digits and an exponent of at least four digits: 1234.5678
// gives "1.234568E+0003".
std::string scientific7(double v);

// Blanks and tabs off both ends.
std::string_view trimblanks(std::string_view s);

// A whole text as a decimal number (blanks around it allowed): false for
// anything else, the empty text included.
bool readnumber(std::string_view text, double& v);

// The options of the copy dialog.
struct CopyOptions {
    bool title = true;
    bool fixedrows = true;   // extends the block to the first column
    bool fixedcols = true;   // extends the block to the first row
    bool scientific = false; // data cells in scientific form
};

// The clipboard text of the block of cells [top..bottom] x [left..right]:
// the caption and LF first when asked, each cell followed by a tab, the last
// tab of a row turned into CR LF, the final CR LF dropped. cell(row, col,
// scientific) gives a cell's text, trimmed by the builder.
std::string copiedtext(const std::string& caption, int top, int left, int bottom, int right, const CopyOptions& o,
                       const std::function<std::string(int, int, bool)>& cell);

// The lines of a pasted text (CR, LF or CR LF ends), each split into fields
// at commas and at runs of blanks and tabs; a field in double quotes may hold
// either, and two commas give an empty field.
std::vector<std::vector<std::string>> pastefields(std::string_view text);

// The Save of the grid window: nothing when unchanged (0); the slot's
// messages and -1 when the slot no longer holds the VAM file or the view
// cannot be loaded again; else the view is reloaded, the table copied into
// it and stored, and the grid is unchanged (0).
int showsave(ShowGrid& g);
