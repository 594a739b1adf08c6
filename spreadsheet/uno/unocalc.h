// The Calc side of the spreadsheet methods that have no direct counterpart
// in Calc's API: formulas in the English grammar, raised characters, the
// view (selection, scrolling, frozen panes, gridlines), borders made of
// weight and style, print areas and orientation, printing, charts on their
// own sheet and conditional formats. The backend calls these with the
// office objects it holds; colours arrive already in Calc's 0xRRGGBB form.
#pragma once

#include <string>
#include <vector>

#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <rtl/ustring.hxx>

#include "spreadsheet/sheetbackend.h"

namespace unocalc {

using com::sun::star::uno::Reference;
namespace css = com::sun::star;

// Writes a formula typed at the range's first cell into every cell of it.
void setFormula(const Reference<css::sheet::XSpreadsheetDocument>& doc, const Reference<css::table::XCellRange>& range,
                const std::string& formula);
// Raises or lowers length characters of the cell's text from start (from 1).
void raise(const Reference<css::table::XCellRange>& cell, int start, int length, bool lower);

void select(const Reference<css::frame::XModel>& doc, const Reference<css::table::XCellRange>& range);
void scrollTo(const Reference<css::frame::XModel>& doc, bool row, int n);
// Freezes at the selection's first cell, the window showing from the given
// column and row (from 1) before it; or unfreezes.
void freeze(const Reference<css::frame::XModel>& doc, bool on, int firstColumn, int firstRow);
// known: the sheet's gridlines as last set (0 or 1), -1 when not set here.
void showGrid(const Reference<css::frame::XModel>& doc, bool on, int known = -1);
void gridColor(const Reference<css::frame::XModel>& doc, int color);

// Colours of BorderColor arrive as Calc colours.
void setBorder(const Reference<css::table::XCellRange>& range, int edge, SheetBackend::BorderItem item, long value);

void setPrintArea(const Reference<css::sheet::XSpreadsheet>& sheet, const Reference<css::table::XCellRange>& range);
void setLandscape(const Reference<css::sheet::XSpreadsheetDocument>& doc,
                  const Reference<css::sheet::XSpreadsheet>& sheet, bool on);
void print(const Reference<css::frame::XModel>& doc, const Reference<css::sheet::XSpreadsheet>& sheet);
// The sheet's pages, as printing would lay them out (print area, orientation),
// into a PDF file at the file URL url.
void exportPdf(const Reference<css::frame::XModel>& doc, const Reference<css::sheet::XSpreadsheet>& sheet,
               const rtl::OUString& url);

void drawChart(const Reference<css::sheet::XSpreadsheet>& chartSheet, const std::vector<Reference<css::table::XCellRange>>& source,
               int type, bool byRows, const std::string& title, const std::string& categoryTitle,
               const std::string& valueTitle, const std::string& extraTitle);
std::string chartTitle(const Reference<css::sheet::XSpreadsheet>& chartSheet);
void setChartTitle(const Reference<css::sheet::XSpreadsheet>& chartSheet, const std::string& text);
// Colours of FontColor arrive as Calc colours.
void setChartTitleFont(const Reference<css::sheet::XSpreadsheet>& chartSheet, SheetBackend::FontItem item,
                       double number, const std::string& text);

void deleteConditions(const Reference<css::table::XCellRange>& range);
void addCondition(const Reference<css::sheet::XSpreadsheetDocument>& doc, const Reference<css::table::XCellRange>& range,
                  int type, int op, const std::string& formula1, const std::string& formula2);
// item: a SheetBackend::FontItem, or -1 for the background; colours as Calc colours.
void setConditionLook(const Reference<css::sheet::XSpreadsheetDocument>& doc, const Reference<css::table::XCellRange>& range,
                      int index, int item, long value);

}  // namespace unocalc
