// Charts of table rows: the rows a workbook writer records between two
// \xlgraph lines become the series of one chart, the alternatives' rows named
// in column A, drawn by the spreadsheet layer's chart builder.
#include "vevozed/rowchart.h"

#include "platform/console.h"
#include "vevozed/tableline.h"
#include "vevozed/wk1file.h"
#include "vevozed/xlsbook.h"

namespace vz {

void TableLine::setChartRecording(bool on) {
    chartRecording = on;
    if (XlsBook* book = wk1Writer ? wk1Writer->book() : nullptr) book->setRecordRows(on);
}

namespace {

short chartFails(XlsBook& writer, const KFont& kept, bool syntax) {
    if (syntax) {
        conPrintf("Syntax is\n");
        conPrintf("\txlgraph <date1><date2><graph style>\n");
        conPrintf("\t...\n");
        conPrintf("\txlgraph\n");
    }
    writer.setCellFont(kept);
    return -1;
}

}  // namespace

short stubxlgraph(TableLine* t, XlsBook& writer) {
    const KFont kept = writer.rowFont();
    const int n = writer.recordedRowCount();
    if (n > XL_MAXSERIES) {
        conPrintf("\nError:  in \"xlgraph\"\n");
        conPrintf("too many series have been specified.  The limit is %d series.\n", XL_MAXSERIES);
        return chartFails(writer, kept, true);
    }
    XLSeries series[XL_MAXSERIES];
    int rows[XL_MAXSERIES] = {};
    writer.rewindRows();
    for (int i = 0; i < n; ++i) rows[i] = writer.nextRow();
    writer.setCellFont(t->sheetFonts[kNamePart]);
    // Series 0 is the dates row; after it come the alternatives' lines of
    // each row, the base line keeping the row title the table printer wrote.
    const int alts = t->altCount > 0 ? t->altCount : 1;
    for (int i = 1; i < n; ++i) {
        const int g = (i - 1) / alts, j = (i - 1) % alts;
        if (j == 0) continue;
        const std::string label = "Alternative " + std::to_string(g + 1) + static_cast<char>('a' + j - 1);
        writer.writeLabel(rows[i] - 1, 0, label.c_str(), '^');
    }
    if (t->columnCount <= 0) {
        conPrintf("\nError:  in \"xlgraph, valid dates must be specified.\n");
        return chartFails(writer, kept, true);
    }
    const std::string lastColumn = Excel::ColOffset("A", t->columnCount);
    // Rows that follow one another go to the chart as one block: the same
    // cells, and the office then reads the first row of the first block (the
    // dates) as the categories, as it does for any block of rows.
    int blocks = 0, starts[XL_MAXSERIES] = {}, ends[XL_MAXSERIES] = {};
    for (int i = 0; i < n; ++i) {
        if (blocks == 0 || rows[i] != ends[blocks - 1] + 1) starts[blocks++] = rows[i];
        ends[blocks - 1] = rows[i];
    }
    for (int b = 0; b < blocks; ++b) series[b] = XLSeries{std::string(), "A", starts[b], lastColumn, ends[b]};
    const std::string title = t->chartSubtitle.empty() ? t->chartTitle : t->chartTitle + "\n" + t->chartSubtitle;
    if (lastColumn == "-1" || writer.excel().setGraph(series, writer.chartType(), title, "", t->chartAxisTitle,
                                                      t->chartSubtitle, "r") != 0)
        return chartFails(writer, kept, true);
    writer.setCellFont(kept);
    return 0;
}

}  // namespace vz
