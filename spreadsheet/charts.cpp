// A chart of series that stand in the open worksheet, drawn on a new chart
// sheet; the worksheet stays the open and the active sheet, and the object's
// open chart sheet is left as it was.
#include "lang/output.h"
#include "spreadsheet/charttypes.h"
#include "spreadsheet/excel.h"

int Excel::setGraph(const XLSeries* series, int type, const std::string& title, const std::string& categoryTitle,
                    const std::string& valueTitle, const std::string& extraTitle, const std::string& direction) {
    if (!hasWorksheet || worksheet == 0) {
        rprintf("Error:  in '%s,' worksheet is not open.\n", graphWord);
        return -1;
    }
    const SheetHandle sheet = worksheet;
    const CellBlock before = currentRange;
    try {
        std::vector<CellBlock> source;
        for (int i = 0; series && i < XL_MAXSERIES && series[i].startRow >= 1; ++i) {
            CellBlock b;
            range(series[i].startColumn, series[i].startRow, series[i].endColumn, series[i].endRow, b);
            source.push_back(b);
        }
        currentRange = before;
        if (source.empty()) throw SheetError("no series");
        if (const ChartType* as = chartDrawnAs(type))
            rprintf("Warning:  chart type %s is drawn as %s.\n", chartTypeOf(type)->name, as->name);
        const bool byRows = !direction.empty() && direction[0] == 'r';
        SheetBackend& app = *application;
        const SheetHandle chart = app.addSheet(workbook, 0, false, true, "");
        // Calc refusing the chart is a failure, not a chart sheet left empty.
        app.drawChart(chart, source, type, byRows, title, categoryTitle, valueTitle, extraTitle);
        worksheet = sheet;
        app.activate(worksheet);
        return 0;
    } catch (const std::exception&) {
        currentRange = before;
        rprintf("Error:  in Excel::%s().\n", graphWord);
        return -1;
    }
}
